#include "ascii_case.h"

#include <gtest/gtest.h>

TEST(AsciiCase, EqualsIgnoringCase) {
  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"gzip", "GZip", true},
      {"Sec-Fetch-Site", "sec-fetch-site", true},
      {"", "", true},
      {"gzip", "gzip ", false},
      {"gzip", "gzi", false},
      // Only A-Z fold: '@' and '`' sit beside the letters, and bytes past ASCII stay
      // as they are whatever the locale.
      {"@", "`", false},
      {"[", "{", false},
      {"\xC4", "\xE4", false},
      {"\xC4", "\xC4", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}
