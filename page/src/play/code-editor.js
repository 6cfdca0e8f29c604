// The code editor of every lab, and the loader of the bundle that holds CodeMirror
// (editor-bundle.js). The launcher serves that bundle as a file of its own, at the path the
// page's head names; the page fetches it once boot is done and idle, so the map never
// waits for it, and a lab opened before it has come waits (session.js). It brings the
// parser that learner code is read with, too.

import { afterBootIdle, loadScript } from '../core/scripts.js';
import { useParser } from '../code/parser.js';

let editorLibrary = null;

// Resolves when the library is ready (at once when it is); rejects if it cannot load.
export function loadEditorLib() {
  if (editorLibrary) return Promise.resolve(editorLibrary);
  const src = document.querySelector('meta[name="editor-lib"]').content;
  return loadScript(src).then((lib) => {
    if (!lib) throw new Error('the code editor did not start');
    useParser(lib.parse);
    editorLibrary = lib;
    return lib;
  });
}

export function editorReady() {
  return editorLibrary !== null;
}

// The library's exports, once loaded.
function editorLib() {
  if (!editorLibrary) throw new Error('the code editor is not loaded yet');
  return editorLibrary;
}

// Calls put(piece, class) for each piece of `text` and newline() between lines.
export function colourPieces(text, put, newline) {
  editorLib().colourCode(text, put, newline);
}

export function warmEditorWhenIdle() {
  afterBootIdle(() => loadEditorLib().catch(() => { /* the first lab will say so */ }));
}

// Any element inside an editor, for the keys that mean something else elsewhere.
export function inCodeEditor(el) {
  return !!(el && el.closest && el.closest('.cm-editor'));
}

// The editor's record: `dom` to place, `value` to read or set (set is one undoable
// change), `onChange(fn)` for every change of the text, `mark(line, message)` for an
// error on a line of the learner's numbering (cleared by the next edit), `unmark()`.
export function editor(id, value, small) {
  const listeners = [];
  const ed = editorLib().makeEditor(id, value, small, () => listeners.forEach((fn) => fn()));
  ed.onChange = (fn) => listeners.push(fn);
  return ed;
}

// The record of the editor in this box (.cm-editor), read and set as the page does, or null.
export function editorIn(box) {
  return editorLib().editorIn(box);
}
