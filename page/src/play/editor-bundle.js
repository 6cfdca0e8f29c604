// CodeMirror, its JavaScript grammar and acorn (the parser the guard and the error
// positions read learner code with), built as a bundle of their own that the page
// fetches after boot (code-editor.js), so the map boots without them. The editor:
// JavaScript colours, line numbers, bracket help (a closing bracket typed or pasted
// before the one the editor put in takes its place), auto-indent and an undo history. Text
// set from outside (Reset, an example) is one undoable change, so Ctrl+Z brings the
// learner's own text back. An error can be marked on its line; the mark goes with the
// next edit. Imports no page module: this bundle stands alone.

import { closeBrackets, closeBracketsKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap, indentWithTab, isolateHistory } from '@codemirror/commands';
import { javascriptLanguage } from '@codemirror/lang-javascript';
import { bracketMatching, indentOnInput, indentUnit, syntaxHighlighting } from '@codemirror/language';
import { EditorState, RangeSet, StateEffect, StateField } from '@codemirror/state';
import {
  Decoration, EditorView, GutterMarker, drawSelection, gutter, keymap, lineNumbers,
} from '@codemirror/view';
import { classHighlighter, highlightCode } from '@lezer/highlight';
import { doubledCloser } from './closing-brackets.js';

export { parse } from 'acorn';

const setMark = StateEffect.define();

// The marked error as { from, message } (from: its line's start), or null; any edit clears it.
const markField = StateField.define({
  create: () => null,
  update(mark, tr) {
    for (const e of tr.effects) if (e.is(setMark)) return e.value;
    return tr.docChanged ? null : mark;
  },
  provide: (field) => EditorView.decorations.from(field, (mark) => {
    if (!mark) return Decoration.none;
    return Decoration.set([Decoration.line({ class: 'cm-errorLine', attributes: { title: mark.message } }).range(mark.from)]);
  }),
});

class ErrorMarker extends GutterMarker {
  constructor(message) {
    super();
    this.message = message;
  }

  toDOM() {
    const dot = document.createElement('span');
    dot.className = 'cm-errorDot';
    dot.title = this.message;
    dot.textContent = '●';
    return dot;
  }
}

const errorGutter = gutter({
  class: 'cm-errorGutter',
  markers(view) {
    const mark = view.state.field(markField);
    return mark ? RangeSet.of([new ErrorMarker(mark.message).range(mark.from)]) : RangeSet.empty;
  },
  lineMarkerChange: (u) => u.startState.field(markField) !== u.state.field(markField),
  initialSpacer: () => new ErrorMarker(''),
});

// A learner who types (or pastes) the closing bracket themselves never ends up with two:
// the one the editor closed ahead of them, after blanks or on a later line, goes.
const noDoubledClosers = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged || !(tr.isUserEvent('input.type') || tr.isUserEvent('input.paste'))) return tr;
  let single = null;
  let count = 0;
  tr.changes.iterChanges((fromA, toA, fromB, toB, text) => {
    count += 1;
    single = { end: toB, inserted: text.toString() };
  });
  if (count !== 1 || !single.inserted) return tr;
  const changes = doubledCloser(tr.startState.doc.toString(), tr.newDoc.toString(), single.inserted, single.end);
  if (!changes) return tr;
  return [tr, { changes, sequential: true }];
});

// Wrapped lines on narrow screens; the wrapped part is indented by the CSS.
const EDITOR_EXTENSIONS = [
  lineNumbers(),
  errorGutter,
  history(),
  drawSelection(),
  indentOnInput(),
  bracketMatching(),
  closeBrackets(),
  noDoubledClosers,
  syntaxHighlighting(classHighlighter),
  javascriptLanguage,
  indentUnit.of('  '),
  EditorState.tabSize.of(2),
  EditorView.lineWrapping,
  keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...historyKeymap, indentWithTab]),
  // Escape lets Tab leave for two seconds; coming back in, Tab indents again at once.
  EditorView.domEventHandlers({
    focus(e, view) {
      view.setTabFocusMode(false);
    },
  }),
];

// The editor's record: `dom` to place, `value` to read or set (undoably), `mark(line,
// message)` for an error, `unmark()`; `changed` is called on every change of the text.
export function makeEditor(id, value, small, changed) {
  const view = new EditorView({
    doc: value,
    extensions: [
      EDITOR_EXTENSIONS,
      markField,
      EditorView.editorAttributes.of({ class: small ? 'editor small' : 'editor' }),
      EditorView.contentAttributes.of({
        id, 'aria-label': 'Code editor', spellcheck: 'false', autocapitalize: 'off', autocorrect: 'off',
      }),
      EditorView.updateListener.of((u) => {
        if (u.docChanged) changed();
      }),
    ],
  });
  return recordOf(view);
}

// The record of the editor whose box (.cm-editor) this is, or null.
export function editorIn(box) {
  const view = box ? EditorView.findFromDOM(box) : null;
  return view ? recordOf(view) : null;
}

function recordOf(view) {
  return {
    dom: view.dom,
    view,
    get value() {
      return view.state.doc.toString();
    },
    set value(text) {
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        annotations: isolateHistory.of('full'),
      });
    },
    mark(line, message) {
      const doc = view.state.doc;
      const at = line > 0 ? { from: doc.line(Math.min(line, doc.lines)).from, message } : null;
      view.dispatch({ effects: setMark.of(at) });
    },
    unmark() {
      view.dispatch({ effects: setMark.of(null) });
    },
  };
}

// Read-only code: `put(text, tokenClass)` for each piece, `lineEnd()` between lines.
export function colourCode(text, put, lineEnd) {
  highlightCode(text, javascriptLanguage.parser.parse(text), classHighlighter, put, lineEnd);
}
