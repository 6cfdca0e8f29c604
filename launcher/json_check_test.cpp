/*
 * Runs isWellFormedJson over two tables of texts with the expected verdict. The first covers the
 * grammar, the escapes and the UTF-8 rules at the default depth limit; the second covers nesting
 * just below, at and past that limit, then with a limit passed in. The nested texts come from a
 * small helper that repeats an opening and a closing part.
 */
#include "json_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts `inner` between `depth` openings and as many closings: nested(2, "[", "1", "]") gives
// "[[1]]".
std::string nested(std::size_t depth, const char* open, const char* inner, const char* close) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonCheck, AcceptsJsonAndNothingElse) {
  struct Case {
    // A std::string because two cases hold a NUL byte: built with the explicit length 5, they
    // reach the checker whole instead of ending at the NUL.
    std::string text;
    bool wellFormed;
  } cases[] = {
      // what the page stores
      {R"j({"v":1,"records":{"quillora:stars":{"coding":{"c1":3}},"quillora:draft:c1":"print(1)"}})j", true},
      {"null", true}, {"true", true}, {"false", true}, {" \t\r\n0 \n", true},
      {"-0", true}, {"12.5e-3", true}, {"1E+9", true}, {"[]", true}, {"{}", true},
      {R"(["a\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00"])", true},
      {"\"\xc3\xa9 \xe2\x98\x85 \xf0\x9f\x98\x80\"", true},  // é ★ and an emoji, as UTF-8
      {R"({"a":[1,{"b":null}],"c":"d"})", true},
      // not JSON
      {"", false}, {"   ", false}, {"nul", false}, {"True", false}, {"undefined", false},
      {"01", false}, {"1.", false}, {".5", false}, {"+1", false}, {"1e", false}, {"-", false},
      {"NaN", false}, {"Infinity", false}, {"0x10", false},
      {"[1,]", false}, {"[,1]", false}, {"{\"a\":1,}", false}, {"{a:1}", false}, {"{'a':1}", false},
      {"{\"a\" 1}", false}, {"{\"a\":}", false}, {"[1 2]", false}, {"[", false}, {"]", false},
      {"{\"v\":1", false},  // a truncated document
      {"1 2", false}, {"{} {}", false}, {"null x", false},
      {"\"abc", false}, {"\"a\nb\"", false}, {"\"tab\there\"", false}, {"\"\\x41\"", false},
      {"\"\\u12G4\"", false}, {"\"\\u12\"", false}, {"\"\\\"", false},
      {std::string("\"a\0b\"", 5), false}, {std::string("null\0", 5), false},
      {"\xef\xbb\xbfnull", false},   // a byte-order mark
      {"\"\xc3\"", false},           // a cut sequence
      {"\"\xc0\xaf\"", false},       // an overlong form
      {"\"\xed\xa0\x80\"", false},   // a surrogate as UTF-8
      {"\"\xf4\x90\x80\x80\"", false},  // past U+10FFFF
      {"\"\xff\"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isWellFormedJson(c.text), c.wellFormed) << c.text;
}

TEST(JsonCheck, NestingUpToTheLimitOnly) {
  // In the mixed cases one step opens two levels, an array and an object: 32 steps make 64 and the
  // inner [] is the 65th, while 31 steps and the [] make 63.
  struct Case {
    std::string text;
    bool wellFormed;
  } cases[] = {
      {nested(64, "[", "1", "]"), true},
      {nested(65, "[", "1", "]"), false},
      {nested(64, "{\"a\":", "1", "}"), true},
      {nested(65, "{\"a\":", "1", "}"), false},
      {nested(32, "[{\"k\":", "[]", "}]") , false},  // 64 levels, then one more
      {nested(31, "[{\"k\":", "[]", "}]"), true},
      // what once stopped the app: an array 9000 deep
      {nested(9000, "[", "", "]"), false},
  };
  // The deepest text is 18000 characters long, so a failure prints only its start.
  for (const Case& c : cases) EXPECT_EQ(isWellFormedJson(c.text), c.wellFormed) << c.text.substr(0, 40);
  EXPECT_TRUE(isWellFormedJson(nested(3, "[", "", "]"), 3));
  EXPECT_FALSE(isWellFormedJson(nested(4, "[", "", "]"), 3));
}

}  // namespace
