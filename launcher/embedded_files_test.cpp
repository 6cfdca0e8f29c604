/*
 * Checks the embedded list itself: the page comes first and answers unknown paths, and each file's
 * stored bytes agree with its recorded plain size.
 */
#include <gtest/gtest.h>

#include <string>

#include "gunzip.h"
#include "page_data.h"

TEST(EmbeddedFiles, ThePageAnswersEveryPathButItsFiles) {
  const EmbeddedFile& page = embeddedFiles().front();
  EXPECT_EQ(page.path, "/");
  // Comparing addresses shows that the very same entry is returned, not just one with an equal
  // path.
  EXPECT_EQ(&fileAt("/"), &page);
  EXPECT_EQ(&fileAt("/level/3"), &page);
  EXPECT_EQ(&fileAt("/assets/three-r128/"), &page);
  EXPECT_EQ(&fileAt("/ASSETS/three-r128/three.min.js"), &page);
  EXPECT_EQ(fileAt("/assets/three-r128/three.min.js").path, "/assets/three-r128/three.min.js");
}

TEST(EmbeddedFiles, StoredGzipDecodesToItsSize) {
  int gzipped = 0;
  for (const EmbeddedFile& file : embeddedFiles()) {
    if (!file.gzipped) {
      EXPECT_EQ(file.bytes.size(), file.plainSize) << file.path;
      continue;
    }
    ++gzipped;
    const std::optional<std::string> plain = gunzip(file.bytes, file.plainSize);
    // Stops the test here on failure, because the next line dereferences the result.
    ASSERT_TRUE(plain) << file.path;
    EXPECT_EQ(plain->size(), file.plainSize) << file.path;
    EXPECT_LT(file.bytes.size(), file.plainSize) << file.path;
  }
  EXPECT_GE(gzipped, 3);  // the page, three.js and the font style sheet
  // Data without a gzip header must give no result.
  EXPECT_FALSE(gunzip("not gzip", 10));
}
