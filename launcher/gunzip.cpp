#include "gunzip.h"

#include <zlib.h>

std::string gunzip(std::string_view gzipped, std::size_t plainSize) {
  std::string out(plainSize, '\0');
  z_stream stream{};
  // 16 + window bits: a gzip header and trailer, not zlib's own.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return {};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipped.data()));
  stream.avail_in = static_cast<uInt>(gzipped.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  const bool whole = status == Z_STREAM_END && stream.total_out == plainSize;
  inflateEnd(&stream);
  return whole ? out : std::string();
}
