// Coding lessons, c1 to c6, in play order: briefing, starter program, challenge and the
// data the coding lab's check compares against. All six are played in the coding lab.

export const CODING_LESSONS = [
  {
    id: 'c1',
    title: 'Your first program',
    goal: 'Make the computer say something.',
    explain: `<p>A <b>program</b> is a list of instructions. The computer runs them one at a time,
from the top line to the bottom one.</p>
<p>You are writing <b>JavaScript</b>, the language every web browser understands.
<code>print()</code> shows a line in the output box.</p>
<p>Text goes inside quotes, like <code>"Hello"</code>, and each instruction ends with a semicolon
<code>;</code>. Lines that start with <code>//</code> are <b>comments</b>: notes for humans that
the computer skips.</p>`,
    starter: `// Press Run ▶ to start your first program!
print("Hello, world!");
print("I am learning to code.");
`,
    challenge: `Change the program so it prints exactly three lines: <code>Ready</code>, then
<code>Set</code>, then <code>Go!</code>`,
    expect: ['Ready', 'Set', 'Go!'],
  },
  {
    id: 'c2',
    title: 'Variables and math',
    goal: 'Store values and calculate with them.',
    explain: `<p>A <b>variable</b> is a labelled box that keeps a value for later. You make one with
<code>let</code>, a name and <code>=</code>: <code>let score = 5;</code></p>
<p>Math works like a calculator, with <code>+</code> <code>-</code> <code>*</code> and
<code>/</code>.</p>
<p>When you join text and a number with <code>+</code>, you get one piece of text:
<code>"Score: " + 5</code> is <code>"Score: 5"</code>.</p>`,
    starter: `let wheels = 4;
let robots = 3;
print("Robots: " + robots);
print("Wheels in total: " + wheels * robots);
// Now change robots to 10 and press Run again.
`,
    challenge: `Make two variables, <code>width = 7</code> and <code>height = 3</code>. Use them to print
the area, then the perimeter:<br><code>Area: 21</code><br><code>Perimeter: 20</code><br>
(Area is width × height; perimeter is 2 × (width + height).)`,
    expect: ['Area: 21', 'Perimeter: 20'],
    must: /width[\s\S]*height|height[\s\S]*width/,
    mustMsg: 'Use variables named width and height for this one.',
  },
  {
    id: 'c3',
    title: 'Making decisions',
    goal: 'Run different code depending on a condition.',
    explain: `<p>Programs make choices with <code>if</code>. The code inside the curly braces runs only
when the condition is <b>true</b>; the <code>else</code> part runs when it is <b>false</b>.</p>
<p>Ways to compare: <code>===</code> equal, <code>!==</code> not equal, <code>&lt;</code> less than,
<code>&gt;</code> greater than, <code>&lt;=</code> and <code>&gt;=</code> for "or equal".</p>
<p>Join conditions with <code>&amp;&amp;</code> (and) or <code>||</code> (or).</p>`,
    starter: `let battery = 15;
if (battery < 20) {
  print("Battery low! Going back to charge.");
} else {
  print("Battery fine. Off to explore!");
}
// Try battery = 80 and run it again.
`,
    challenge: `Make a variable <code>temperature</code> with the value <code>31</code>. If the temperature
is above 30, print <code>Fan on</code>; otherwise print <code>Fan off</code>.`,
    expect: ['Fan on'],
    must: /if\s*\([\s\S]*temperature[\s\S]*else/,
    mustMsg: 'Use an if / else that checks the temperature variable.',
  },
  {
    id: 'c4',
    title: 'Loops',
    goal: 'Repeat code without copying it.',
    explain: `<p>A <b>loop</b> repeats code. A <code>for</code> loop has three parts inside its
brackets:</p>
<ol><li>where to start: <code>i = 1</code></li>
<li>the condition to keep going: <code>i &lt;= 5</code></li>
<li>the step after each round: <code>i++</code></li></ol>
<p>Robots run loops all the time: read the sensors, decide, move, repeat.</p>`,
    starter: `for (let i = 1; i <= 5; i++) {
  print("Step " + i);
}
`,
    challenge: `Use a loop to count down from 5 to 1, one number per line, then print
<code>Liftoff!</code><br>Hint: start at <code>5</code>, keep going while <code>i &gt;= 1</code>
and use <code>i--</code> to subtract 1.`,
    expect: ['5', '4', '3', '2', '1', 'Liftoff!'],
    must: /\b(for|while)\b/,
    mustMsg: 'Use a for or while loop for the countdown.',
  },
  {
    id: 'c5',
    title: 'Functions',
    goal: 'Package code into reusable recipes.',
    explain: `<p>A <b>function</b> is a named recipe: write it once, use it as often as you like.</p>
<p>The values you pass in are its <b>parameters</b>. <code>return</code> hands the result back to
whoever called it.</p>`,
    starter: `function greet(name) {
  return "Hello, " + name + "!";
}
print(greet("Ada"));
print(greet("Davurevi"));
`,
    challenge: `Write a function <code>square(n)</code> that returns <code>n * n</code>. The checker calls it
with a few numbers.`,
    expect: ['9', '144', '16'],
    must: /square/,
    mustMsg: 'Write a function named square.',
    tests: '\n;print(square(3));print(square(12));print(square(-4));',
    tail: true,
  },
  {
    id: 'c6',
    title: 'Lists (arrays)',
    goal: 'Work with many values at once.',
    explain: `<p>An <b>array</b> is a list of values inside square brackets:
<code>[12, 40, 7]</code>. Each item has a position number, its <b>index</b>, counted from 0.</p>
<ul><li><code>list[0]</code>: the first item</li>
<li><code>list.length</code>: how many items there are</li>
<li><code>list.push(x)</code>: add x to the end</li>
<li><code>for (const x of list)</code>: visit every item</li></ul>`,
    starter: `let readings = [12, 40, 7, 33];
print("First reading: " + readings[0]);
print("Number of readings: " + readings.length);
let total = 0;
for (const r of readings) {
  total = total + r;
}
print("Total: " + total);
`,
    challenge: `Write a function <code>average(list)</code> that returns the average of a list of numbers:
add them all up, then divide by how many there are.`,
    expect: ['4', '15', '5'],
    must: /average/,
    mustMsg: 'Write a function named average.',
    tests: '\n;print(average([2, 4, 6]));print(average([10, 20]));print(average([5]));',
    tail: true,
  },
];
