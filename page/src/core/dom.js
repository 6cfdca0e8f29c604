// Shared DOM helpers: the element builder, lookups, theme tokens and small numbers.

export const PI = Math.PI;

export function clamp(v, a, b) { return Math.max(a, Math.min(b, v)); }

// Page-wide counter for unique element ids.
let uid = 0;

export function nextUid() {
  uid += 1;
  return uid;
}

// A plain object in second place is the attribute record; anything else is a child.
function isAttrs(x) {
  return x !== null && typeof x === 'object' && !Array.isArray(x) && !(x instanceof Node);
}

function setAttr(el, key, value) {
  if (value === false || value === null || value === undefined) return;
  if (key === 'class') el.className = value;
  else if (key === 'html') el.innerHTML = value;
  else if (key === 'text') el.textContent = value;
  else if (key.startsWith('on') && typeof value === 'function') el.addEventListener(key.slice(2), value);
  else el.setAttribute(key, value === true ? '' : value);
}

function appendKid(el, kid) {
  if (kid === null || kid === undefined) return;
  el.append(kid instanceof Node ? kid : document.createTextNode(String(kid)));
}

// Builds an element: h('button', {class: 'btn', onclick: go}, 'Run', [icon, null]).
export function h(tag, attrs, ...kids) {
  const el = document.createElement(tag);
  if (isAttrs(attrs)) {
    for (const key of Object.keys(attrs)) setAttr(el, key, attrs[key]);
  } else {
    kids.unshift(attrs);
  }
  for (const kid of kids) {
    if (Array.isArray(kid)) kid.forEach((k) => appendKid(el, k));
    else appendKid(el, kid);
  }
  return el;
}

export function $(sel) { return document.querySelector(sel); }

// For what a timer refreshes: the same text written again still makes the browser lay
// out and paint the element anew, every second, on an idle page.
export function setText(el, text) {
  if (el && el.textContent !== text) el.textContent = text;
}

export function setAttrText(el, name, text) {
  if (el && el.getAttribute(name) !== text) el.setAttribute(name, text);
}

// A theme token as the body sees it, so --accent follows the selected track.
export function cssVar(name) {
  return getComputedStyle(document.body).getPropertyValue(name).trim();
}
