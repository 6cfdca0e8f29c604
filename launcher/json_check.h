// Whether a text is one well-formed JSON value (RFC 8259), nested no deeper than a
// limit. The launcher keeps the page's document as text and never reads inside it;
// this only keeps what it stores loadable by the page.
#pragma once

#include <cstddef>
#include <string_view>

// Arrays and objects nested at most this deep ("[[1]]" is 2 deep).
inline constexpr std::size_t kJsonDepthLimit = 64;

// True for one JSON value with optional white space around it: UTF-8 throughout,
// strings with valid escapes and no raw control characters, numbers in JSON's own
// grammar, and no more than `depthLimit` levels of arrays and objects.
bool isWellFormedJson(std::string_view text, std::size_t depthLimit = kJsonDepthLimit);
