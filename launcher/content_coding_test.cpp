/*
 * Runs acceptsGzip over a table of Accept-Encoding values that vary letter case, spacing, empty
 * list members, weights and the wildcard.
 */
#include "content_coding.h"

#include <gtest/gtest.h>

TEST(AcceptsGzip, ReadsTheListAndItsWeights) {
  struct Case {
    const char* header;
    bool gzip;
  };
  // A gzip member overrides the wildcard in either order, so "*, gzip;q=0" and "gzip;q=0, *" both
  // expect false. A malformed weight such as q=abc counts as not allowed.
  const Case cases[] = {
      {"", false},
      {"gzip", true},
      {"gzip, deflate, br, zstd", true},
      {"GZIP", true},
      {"x-gzip", true},
      {"deflate, br", false},
      {"identity", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"gzip;Q=0", false},
      {"gzip;q=0.001", true},
      {"gzip;q=1", true},
      {"gzip;q=1.000", true},
      {"gzip;q=1.5", false},
      {"gzip;q=2", false},
      {"gzip;q=abc", false},
      {"gzip;q=0.5", true},
      {"br;q=1, gzip;q=0", false},
      {"*", true},
      {"*;q=0", false},
      {"*, gzip;q=0", false},
      {"gzip;q=0, *", false},
      {"deflate, *;q=0.1", true},
      {"  gzip  ;  q=0.8  ", true},
      {"gzipper", false},
      {",,gzip,,", true},
  };
  for (const Case& c : cases) EXPECT_EQ(acceptsGzip(c.header), c.gzip) << '"' << c.header << '"';
}
