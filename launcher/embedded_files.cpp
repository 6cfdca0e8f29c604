/*
 * Finds a file by exact, case-sensitive path; a path with no match gets the first entry, so the
 * list must not be empty.
 */
#include "page_data.h"

const EmbeddedFile& fileAt(std::string_view path) { return fileAt(embeddedFiles(), path); }

const EmbeddedFile& fileAt(const std::vector<EmbeddedFile>& files, std::string_view path) {
  for (const EmbeddedFile& file : files) {
    if (file.path == path) return file;
  }
  return files.front();
}
