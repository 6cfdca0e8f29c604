# Turns the page's header file ("Name: value" lines, "#" notes) into a C++ source.
#   -DIN=<header file> -DOUT=<source>
file(READ "${IN}" text)
# Semicolons are CMake's list separator: hide them while splitting into lines.
string(REPLACE ";" "@SEMICOLON@" text "${text}")
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(rows "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Za-z0-9-]+): (.+)$")
    message(FATAL_ERROR "${IN}: not a header line: ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  string(REPLACE "@SEMICOLON@" ";" value "${CMAKE_MATCH_2}")
  if(value MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${IN}: quotes and backslashes are not allowed in values: ${line}")
  endif()
  string(APPEND rows "    {\"${name}\", \"${value}\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUT}.tmp"
"// Generated from launcher/page_headers.txt; do not edit.
#include \"page_data.h\"

const std::vector<PageHeader>& pageHeaders() {
  static const std::vector<PageHeader> headers{
${rows}  };
  return headers;
}
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
