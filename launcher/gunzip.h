// Decoding the stored gzip files for clients that do not accept gzip.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The decoded bytes of one gzip member of `plainSize` bytes; empty when the data is
// not that.
std::string gunzip(std::string_view gzipped, std::size_t plainSize);
