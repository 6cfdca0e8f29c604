// A correct program for each coding lesson, as a learner might write it.
export const SOLUTIONS = {
  c1: 'print("Ready");\nprint("Set");\nprint("Go!");\n',
  c2: 'let width = 7;\nlet height = 3;\nprint("Area: " + width * height);\nprint("Perimeter: " + 2 * (width + height));\n',
  c3: 'let temperature = 31;\nif (temperature > 30) {\n  print("Fan on");\n} else {\n  print("Fan off");\n}\n',
  c4: 'for (let i = 5; i >= 1; i--) {\n  print(i);\n}\nprint("Liftoff!");\n',
  c5: 'function square(n) {\n  return n * n;\n}\n',
  c6: 'function average(list) {\n  let sum = 0;\n  for (const x of list) sum += x;\n  return sum / list.length;\n}\n',
};
