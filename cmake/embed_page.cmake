# Turns the joined page into a C++ source with its bytes as an array.
#   -DIN=<document> -DOUT=<source>
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the one huge line into rows of 32 bytes.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
"// Generated from the joined page; do not edit.
#include \"page_data.h\"

namespace {
const unsigned char kBytes[] = {
${bytes}
};
}  // namespace

std::string_view pageBytes() {
  return std::string_view(reinterpret_cast<const char*>(kBytes), ${size});
}
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
