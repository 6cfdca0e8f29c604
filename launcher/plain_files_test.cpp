/*
 * Checks PlainFiles with the real embedded page, which must decode once and stay cached, and with
 * damaged variants of its data, which must give null on every request.
 */
#include "plain_files.h"

#include <gtest/gtest.h>

#include <string>

#include "gunzip.h"

namespace {

// The result only views `bytes`, so the caller's string must outlive it.
EmbeddedFile fileOf(std::string_view bytes, std::size_t plainSize) {
  return EmbeddedFile{"/broken.js", bytes, true, plainSize, {}};
}

}  // namespace

TEST(PlainFiles, DecodesOnceAndKeepsTheResult) {
  const EmbeddedFile& page = embeddedFiles().front();
  ASSERT_TRUE(page.gzipped);
  PlainFiles plain;
  const std::string* first = plain.of(page);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), page.plainSize);
  EXPECT_NE(first->find("<html"), std::string::npos);
  // The same pointer, not just equal text, shows that the second call came from the cache.
  EXPECT_EQ(plain.of(page), first);
}

TEST(PlainFiles, DataThatDoesNotDecodeGivesNothingAndIsNotKept) {
  const EmbeddedFile& page = embeddedFiles().front();
  const std::string whole(page.bytes);
  const std::string notGzip = "not gzip at all";
  const std::string cutShort = whole.substr(0, whole.size() / 2);
  std::string flipped = whole;
  // XOR with a non-zero value is sure to change the byte.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
  struct Case {
    const char* name;
    EmbeddedFile file;
  } cases[] = {
      {"not gzip", fileOf(notGzip, 10)},
      {"cut short", fileOf(cutShort, page.plainSize)},
      {"a byte changed", fileOf(flipped, page.plainSize)},
      {"decodes longer than stored", fileOf(whole, page.plainSize - 1)},
      {"decodes shorter than stored", fileOf(whole, page.plainSize + 1)},
      {"empty", fileOf("", 0)},
  };
  PlainFiles plain;
  for (const Case& c : cases) {
    EXPECT_EQ(plain.of(c.file), nullptr) << c.name;
    // The same object has the same cache key, so a kept failure would come back here as non-null.
    EXPECT_EQ(plain.of(c.file), nullptr) << c.name << ", asked again";
  }
}
