#include "page_data.h"

const EmbeddedFile& fileAt(std::string_view path) {
  const std::vector<EmbeddedFile>& files = embeddedFiles();
  for (const EmbeddedFile& file : files) {
    if (file.path == path) return file;
  }
  return files.front();
}
