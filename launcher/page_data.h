// The page and the files it loads, embedded at build time (tools/embed-page.mjs);
// immutable for the life of the process.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct PageHeader {
  std::string_view name;
  std::string_view value;
};

// One file as the build stored it.
struct EmbeddedFile {
  std::string_view path;   // "/" for the page
  std::string_view bytes;  // gzip data when gzipped
  bool gzipped;
  std::size_t plainSize;  // the size once decoded
  // Its own headers (type, caching, policy); the server adds the length and coding.
  std::vector<PageHeader> headers;
};

// The page first, then its files.
const std::vector<EmbeddedFile>& embeddedFiles();

// The file served at `path` (without its query): one of `files` by its exact path, the
// first (the page) for every other path.
const EmbeddedFile& fileAt(const std::vector<EmbeddedFile>& files, std::string_view path);
// The same among the embedded files.
const EmbeddedFile& fileAt(std::string_view path);
