// Shared lesson controls: slider, segmented choice, colour picker, and the
// double-resolution canvas set-up (the code editor is code-editor.js). Each control row ties its label to its input by an id.

import { h, nextUid } from '../core/dom.js';

function nextCtlId() {
  return 'ctl' + nextUid();
}

// A labelled range input with a readout; set() moves it without calling back.
export function slider(parent, label, min, max, step, value, fn, fmt) {
  const show = fmt || String;
  const id = nextCtlId();
  const out = h('output', { for: id, text: show(value) });
  const input = h('input', {
    type: 'range', id, min, max, step, value,
    oninput: () => {
      const v = Number(input.value);
      out.textContent = show(v);
      fn(v);
    },
  });
  parent.append(h('div', { class: 'ctl' }, h('label', { for: id, text: label }), input, out));
  return {
    input,
    set(v) {
      input.value = v;
      out.textContent = show(v);
    },
  };
}

// A row of toggle buttons; only the chosen one is pressed. A click always calls back.
export function seg(parent, label, options, value, fn) {
  const id = nextCtlId();
  const group = h('div', { class: 'seg', role: 'group', 'aria-labelledby': id });
  const buttons = options.map((o, i) => h('button', {
    type: 'button',
    'aria-pressed': String(o === value),
    onclick: () => press(i),
  }, String(o)));
  function press(i) {
    buttons.forEach((b, j) => b.setAttribute('aria-pressed', String(j === i)));
    fn(options[i]);
  }
  group.append(...buttons);
  parent.append(h('div', { class: 'ctl wide' }, h('span', { class: 'lbl', id, text: label }), group));
  return group;
}

export function colorCtl(parent, label, value, fn) {
  const id = nextCtlId();
  const input = h('input', { type: 'color', id, value, oninput: () => fn(input.value) });
  parent.append(h('div', { class: 'ctl wide' }, h('label', { for: id, text: label }), input));
}

// Twice the logical size in buffer pixels, whatever the screen's pixel ratio.
export function hiDpi(canvas, w, hgt) {
  canvas.width = 2 * w;
  canvas.height = 2 * hgt;
}
