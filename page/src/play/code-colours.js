// Read-only code in the editor's colours: the same parser and the same token classes,
// written as spans, with no editor behind them.

import { h } from '../core/dom.js';
import { colourPieces, editorReady, loadEditorLib } from './code-editor.js';

// Writes `text` into `pre` as coloured spans: plain until the editor's library has come,
// then coloured, unless other code has been shown there meanwhile.
export function showCode(pre, text) {
  pre.textContent = text;
  if (editorReady()) colourInto(pre, text);
  else loadEditorLib().then(() => { if (pre.textContent === text) colourInto(pre, text); }, () => {});
}

function colourInto(pre, text) {
  pre.textContent = '';
  const put = (piece, cls) => pre.append(cls ? h('span', { class: cls, text: piece }) : piece);
  colourPieces(text, put, () => pre.append('\n'));
}

// A code block (the `snippet` look) showing `text` coloured.
export function codeBlock(text) {
  const pre = h('pre', { class: 'snippet' });
  showCode(pre, text);
  return pre;
}
