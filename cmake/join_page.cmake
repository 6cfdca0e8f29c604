# Joins the page sources into one HTML document.
#   -DPAGE_DIR=<page folder> -DOUT=<document> [-DTEST_HOOK=ON]
# page/index.html holds two markers: <!--@style--> is replaced by every
# page/style/*.css file in name order, <!--@script--> by every page/script/*.js
# file in name order, wrapped in one strict function scope. The test build adds
# one line at the end of that scope that lets tests evaluate code inside it.
# The JavaScript parser acorn (npm, pinned in package-lock.json) opens that scope as
# a local `acorn`: its UMD wrapper is handed its own `exports`, so nothing reaches
# the global object, and it is set up on first use, so the page's boot does not wait
# for it.
file(READ "${PAGE_DIR}/index.html" doc)

set(ACORN_JS "${PAGE_DIR}/../node_modules/acorn/dist/acorn.js")
if(NOT EXISTS "${ACORN_JS}")
  message(FATAL_ERROR "The page needs the JavaScript parser acorn at ${ACORN_JS}: "
    "run `npm ci` in the source folder (tools/install-build-deps does).")
endif()
file(READ "${ACORN_JS}" acorn_text)
# Inside a script element these two would end the element or change how it is read;
# here they only stand in comments, strings and a regular expression, where the
# escaped forms mean the same.
string(REPLACE "</script" "<\\/script" acorn_text "${acorn_text}")
string(REPLACE "<!--" "<\\!--" acorn_text "${acorn_text}")

file(GLOB css_files "${PAGE_DIR}/style/*.css")
list(SORT css_files)
set(style "")
foreach(f IN LISTS css_files)
  file(READ "${f}" text)
  string(APPEND style "${text}")
endforeach()

file(GLOB js_files "${PAGE_DIR}/script/*.js")
list(SORT js_files)
set(script "(function () {\n'use strict';\n")
string(APPEND script "const acorn = (function () {\nlet lib = null;\nfunction load() {\n")
string(APPEND script "var exports = {}, module = { exports: exports };\n")
string(APPEND script "${acorn_text}")
string(APPEND script "\nreturn exports;\n}\n")
string(APPEND script "return new Proxy({}, { get: (_, key) => (lib || (lib = load()))[key] });\n})();\n")
foreach(f IN LISTS js_files)
  file(READ "${f}" text)
  string(APPEND script "${text}")
endforeach()
if(TEST_HOOK)
  string(APPEND script "window.__q = function (src) { return eval(src); };\n")
endif()
string(APPEND script "})();\n")

string(REPLACE "<!--@style-->" "${style}" doc "${doc}")
string(REPLACE "<!--@script-->" "${script}" doc "${doc}")
file(WRITE "${OUT}.tmp" "${doc}")
# Only touch the output when it changed, so the launcher is not rebuilt needlessly.
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
