#include "progress_file.h"

#include <zlib.h>

#include <cstdio>

#include "json_check.h"

namespace {

constexpr std::string_view kMagic = "quillora-progress 1 ";
// Revisions and lengths: at most 18 digits, so they fit in 64 bits.
constexpr std::size_t kMaxDigits = 18;

std::uint32_t checksum(std::string_view header, std::string_view text) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
  // zlib takes at most 4 GB at a time; documents are far smaller.
  crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  return static_cast<std::uint32_t>(crc);
}

std::string hex8(std::uint32_t value) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
  return digits;
}

// A decimal number in its shortest form, ended by `end`; advances `at` past `end`.
std::optional<std::uint64_t> readNumber(std::string_view bytes, std::size_t& at, char end) {
  const std::size_t from = at;
  std::uint64_t value = 0;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - from < kMaxDigits)
    value = value * 10 + static_cast<std::uint64_t>(bytes[at++] - '0');
  if (at == from || at >= bytes.size() || bytes[at] != end) return std::nullopt;
  if (bytes[from] == '0' && at - from > 1) return std::nullopt;
  ++at;
  return value;
}

}  // namespace

std::string encodeProgressFile(std::uint64_t revision, std::string_view text) {
  const std::string header =
      std::string(kMagic) + std::to_string(revision) + ' ' + std::to_string(text.size()) + ' ';
  std::string bytes = header + hex8(checksum(header, text)) + '\n';
  bytes.append(text);
  return bytes;
}

std::optional<ProgressDocument> decodeProgressFile(std::string_view bytes) {
  if (bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  std::size_t at = kMagic.size();
  const auto revision = readNumber(bytes, at, ' ');
  const auto length = revision ? readNumber(bytes, at, ' ') : std::nullopt;
  if (!length || *revision == 0) return std::nullopt;
  const std::string_view header = bytes.substr(0, at);
  const std::string_view crc = bytes.substr(at, 8);
  at += 8;
  if (crc.size() != 8 || at >= bytes.size() || bytes[at] != '\n') return std::nullopt;
  const std::string_view text = bytes.substr(at + 1);
  if (text.size() != *length || crc != hex8(checksum(header, text))) return std::nullopt;
  // A checksum that matches on a hand-made file still must not hand the page non-JSON.
  if (!isWellFormedJson(text)) return std::nullopt;
  return ProgressDocument{*revision, std::string(text)};
}
