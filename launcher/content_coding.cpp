#include "content_coding.h"

#include <cctype>

#include "ascii_case.h"

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A weight is "0" or "1" with up to three decimals ("1" allows only zeros after it). It
// is above zero when it is a "1" or has a digit other than 0; one that is not a weight
// allows nothing.
bool weightAboveZero(std::string_view q) {
  if (q.empty() || q.size() > 5 || (q[0] != '0' && q[0] != '1')) return false;
  if (q.size() > 1 && q[1] != '.') return false;
  bool nonZeroDecimal = false;
  for (std::size_t i = 2; i < q.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(q[i]))) return false;
    nonZeroDecimal = nonZeroDecimal || q[i] != '0';
  }
  return q[0] == '1' ? !nonZeroDecimal : nonZeroDecimal;
}

// One list member: its coding, and whether its weight allows it.
struct Member {
  std::string_view coding;
  bool allowed = true;
};

Member parseMember(std::string_view item) {
  Member m;
  const std::size_t semi = item.find(';');
  m.coding = trim(item.substr(0, semi));
  std::string_view params = semi == std::string_view::npos ? std::string_view() : item.substr(semi + 1);
  while (!params.empty()) {
    const std::size_t next = params.find(';');
    const std::string_view param = trim(params.substr(0, next));
    const std::size_t eq = param.find('=');
    if (eq != std::string_view::npos && equalsIgnoringCase(trim(param.substr(0, eq)), "q"))
      m.allowed = weightAboveZero(trim(param.substr(eq + 1)));
    params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
  }
  return m;
}

}  // namespace

bool acceptsGzip(std::string_view acceptEncoding) {
  bool gzipListed = false, gzipAllowed = false, anyListed = false, anyAllowed = false;
  while (!acceptEncoding.empty()) {
    const std::size_t comma = acceptEncoding.find(',');
    const Member m = parseMember(acceptEncoding.substr(0, comma));
    if (equalsIgnoringCase(m.coding, "gzip") || equalsIgnoringCase(m.coding, "x-gzip")) {
      gzipListed = true;
      gzipAllowed = gzipAllowed || m.allowed;
    } else if (m.coding == "*") {
      anyListed = true;
      anyAllowed = anyAllowed || m.allowed;
    }
    acceptEncoding = comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
  }
  return gzipListed ? gzipAllowed : anyListed && anyAllowed;
}
