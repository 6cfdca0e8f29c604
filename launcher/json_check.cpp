/*
 * Decides whether a text is exactly one well-formed JSON value, building nothing and keeping no
 * reason for a refusal. One cursor runs forward over the bytes, and each grammar method either
 * moves it past what it accepted or returns false. A false goes straight up through the callers to
 * the final result, so the cursor is never moved back and its place after a refusal has no
 * meaning. Nesting is the one source of recursion, through value() and container(), and the depth
 * passed between them bounds the stack.
 */
#include "json_check.h"

namespace {

// A recursive-descent reader that only accepts or refuses; recursion is bounded by
// the depth limit.
class JsonReader {
 public:
  JsonReader(std::string_view text, std::size_t depthLimit) : text_(text), depthLimit_(depthLimit) {}

  bool wholeText() {
    skipSpace();
    if (!value(0)) return false;
    skipSpace();
    // Anything left after the value refuses the text: in "01" the number ends after the 0, and the
    // 1 fails here.
    return at_ == text_.size();
  }

 private:
  bool atEnd() const { return at_ >= text_.size(); }
  // The end reads as 0, which starts no value and is neither a digit nor a hex digit, so the
  // scanning loops stop there.
  unsigned char peek() const { return atEnd() ? 0 : static_cast<unsigned char>(text_[at_]); }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  bool take(char c) {
    if (atEnd() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool value(std::size_t depth) {
    switch (peek()) {
      case '{': return container(depth, '}', true);
      case '[': return container(depth, ']', false);
      case '"': return string();
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default: return number();
    }
  }

  // An object (members "key": value) or an array, after its opening bracket.
  bool container(std::size_t depth, char close, bool isObject) {
    // The depth counts the containers already open: a limit of 1 accepts [] and refuses [[]], and
    // 0 leaves only scalars.
    if (depth + 1 > depthLimit_) return false;
    ++at_;
    skipSpace();
    if (take(close)) return true;
    for (;;) {
      if (isObject) {
        if (!string()) return false;
        skipSpace();
        if (!take(':')) return false;
        skipSpace();
      }
      if (!value(depth + 1)) return false;
      skipSpace();
      if (take(close)) return true;
      if (!take(',')) return false;
      // After a comma another member is required, so "[1,]" is refused when number() meets the
      // bracket.
      skipSpace();
    }
  }

  bool digits() {
    const std::size_t from = at_;
    while (peek() >= '0' && peek() <= '9') ++at_;
    return at_ > from;
  }

  bool number() {
    take('-');
    if (take('0')) {
      // no leading zeros
    } else if (peek() >= '1' && peek() <= '9') {
      digits();
    } else {
      return false;
    }
    if (take('.') && !digits()) return false;
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  static bool isHex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  bool escape() {
    const unsigned char c = peek();
    // This steps even past the end, but there c is 0 and the default case refuses.
    ++at_;
    switch (c) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        return true;
      case 'u':
        for (int i = 0; i < 4; ++i, ++at_) {
          if (!isHex(peek())) return false;
        }
        return true;
      default:
        return false;
    }
  }

  // One UTF-8 sequence starting at a byte of 0x80 or above: shortest form, no
  // surrogates, nothing past U+10FFFF.
  bool utf8Sequence() {
    const unsigned char lead = peek();
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // After E0, a second byte below A0 would encode a value that fits in two bytes; after ED,
      // one above 9F would give a surrogate, as ED A0 80 is U+D800.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text_.size() - at_ < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto c = static_cast<unsigned char>(text_[at_ + i]);
      if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return false;
    }
    at_ += length;
    return true;
  }

  bool string() {
    if (!take('"')) return false;
    for (;;) {
      if (atEnd()) return false;
      const unsigned char c = peek();
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++at_;
        if (!escape()) return false;
      } else if (c >= 0x80) {
        if (!utf8Sequence()) return false;
      } else {
        ++at_;
      }
    }
  }

  std::string_view text_;
  std::size_t depthLimit_;
  std::size_t at_ = 0;
};

}  // namespace

bool isWellFormedJson(std::string_view text, std::size_t depthLimit) {
  return JsonReader(text, depthLimit).wholeText();
}
