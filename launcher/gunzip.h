// Decoding the stored gzip files for clients that do not accept gzip.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The decoded bytes of one gzip member of exactly `plainSize` bytes; nothing when the
// data is not that (corrupt, cut short, or decoding to another size).
std::optional<std::string> gunzip(std::string_view gzipped, std::size_t plainSize);
