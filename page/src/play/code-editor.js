// The code editor of every lab, and the loader of the bundle that holds CodeMirror
// (editor-lib.js). The page carries that bundle as inert text and runs it the first time
// code is shown, so its size costs nothing until a lesson with code opens.

const EDITOR_LIB_ID = 'editor-lib';
let editorLibrary = null;
// Each editor's record by its element; the tests reach an editor through it.
const editorRecords = new WeakMap();

// The library's exports, run once from its text.
export function editorLib() {
  if (!editorLibrary) {
    const text = document.getElementById(EDITOR_LIB_ID).textContent;
    editorLibrary = Function(text + '\nreturn editorLib;')();
  }
  return editorLibrary;
}

// Runs the library once the page is idle after boot, so the first lab the learner opens
// finds it ready instead of paying for it then; a lab opened sooner runs it itself.
export function warmEditorWhenIdle() {
  const warm = () => { try { editorLib(); } catch (e) { /* the first lab will say so */ } };
  if (typeof requestIdleCallback === 'function') requestIdleCallback(warm, { timeout: 4000 });
  else setTimeout(warm, 1500);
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
  editorRecords.set(ed.dom, ed);
  return ed;
}
