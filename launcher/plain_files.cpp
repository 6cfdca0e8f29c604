/*
 * Unpacks gzip files on demand and keeps successes under each EmbeddedFile's address, which must
 * therefore stay the same.
 */
#include "plain_files.h"

#include "gunzip.h"

const std::string* PlainFiles::of(const EmbeddedFile& file) {
  auto found = decoded_.find(&file);
  if (found != decoded_.end()) return &found->second;
  std::optional<std::string> plain = gunzip(file.bytes, file.plainSize);
  if (!plain) return nullptr;
  return &decoded_.emplace(&file, std::move(*plain)).first->second;
}
