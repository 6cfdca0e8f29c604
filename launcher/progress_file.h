// The progress file's format: one header line, then the document's JSON text as the
// page sent it.
//
//   quillora-progress 1 <revision> <length> <crc32>\n<text>
//
// The CRC-32 (8 lower-case hex digits) covers the header before it and the text, so a
// file cut short, emptied, overwritten or with a flipped byte is told apart from a
// good one and never served.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ProgressDocument {
  std::uint64_t revision = 0;
  std::string text;
};

std::string encodeProgressFile(std::uint64_t revision, std::string_view text);
// The document a file holds, or nothing when it is not exactly a file that
// encodeProgressFile made (of revision 1 or more) with a well-formed JSON text.
std::optional<ProgressDocument> decodeProgressFile(std::string_view bytes);
