#include "gunzip.h"

#include <zlib.h>

std::optional<std::string> gunzip(std::string_view gzipped, std::size_t plainSize) {
  // One byte of room past the size, so that longer data shows as longer.
  std::string out(plainSize + 1, '\0');
  z_stream stream{};
  // 16 + window bits: a gzip header and trailer, not zlib's own.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipped.data()));
  stream.avail_in = static_cast<uInt>(gzipped.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  const bool whole = status == Z_STREAM_END && stream.total_out == plainSize;
  inflateEnd(&stream);
  if (!whole) return std::nullopt;
  out.resize(plainSize);
  return out;
}
