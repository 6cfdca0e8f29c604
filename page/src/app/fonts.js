// The web fonts must not hold up the first paint. The head only
// preloads their style sheet; it is applied from here, where it blocks nothing, and
// the text shows in the fallback fonts until the web fonts arrive and swap in.

import { h } from '../core/dom.js';

export function applyWebFonts() {
  const preload = document.getElementById('fontCss');
  if (preload) document.head.append(h('link', { rel: 'stylesheet', href: preload.href }));
}
