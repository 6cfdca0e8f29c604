// The embedded gzip files decoded, for the few clients that refuse gzip: each decoded
// on the first request that needs it and kept for the next.
#pragma once

#include <string>
#include <unordered_map>

#include "page_data.h"

class PlainFiles {
 public:
  // The file's decoded bytes, or null when its stored data does not decode. A failure
  // is not kept: it is never served as an empty file, and the next request tries again.
  const std::string* of(const EmbeddedFile& file);

 private:
  std::unordered_map<const EmbeddedFile*, std::string> decoded_;
};
