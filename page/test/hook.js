// The test build's entry: the page as shipped, then window.__q(src), which evaluates a
// test's source as strict code with the test interface's names in scope (and the
// browser's globals), returning its completion value. The source is compiled outside the
// bundle's scope, so nothing else of the bundle is reachable from it.
import '../src/app/main.js';
import * as names from './interface.js';

// `with` is not allowed in strict code, so the sloppy outer function holds the
// interface in scope and the strict inner one evaluates the source there.
window.__q = new Function('with (arguments[0]) return function () { "use strict"; return eval(arguments[0]); };')(names);
