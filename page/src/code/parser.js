// The JavaScript parser (acorn) that reads learner code for the guard and for error
// positions. It comes with the code editor's bundle once boot is done, so the map boots
// without it; every lab is built only after that bundle has come.

import { handOver } from '../core/hand-over.js';

const parseWith = handOver('The code parser', null);

// How learner code is read: as the body of a function, so its top level may return.
export const PARSE_OPTIONS = { ecmaVersion: 'latest', sourceType: 'script', allowReturnOutsideFunction: true };
// The kinds of syntax node that are loops.
export const LOOPS = new Set(['ForStatement', 'ForInStatement', 'ForOfStatement', 'WhileStatement', 'DoWhileStatement']);

export function useParser(parse) {
  parseWith.give(parse);
}

// acorn's parse; throws when the parser has not come yet, which no lab should meet.
export function parser() {
  if (parseWith.get() === null) throw new Error('The code parser is not loaded yet.');
  return parseWith.get();
}
