// Counts in words: "1 bump", "2 bumps".

export function plural(n, one, many = one + 's') {
  return n + ' ' + (n === 1 ? one : many);
}
