/*
 * Turns the header facts of one request into a single Answer, keeping no state between calls.
 * decide checks the host, then the path, then the sender, and hands a /progress request that
 * passed them to decideProgress, which checks method, revision, type and length. The first check
 * that fails names the answer, so their order decides what a request with several faults is told.
 */
#include "request_rules.h"

#include <string>

#include "ascii_case.h"

namespace {

constexpr std::string_view kHeartbeatPath = "/ping";
constexpr std::string_view kProgressPath = "/progress";
// Revisions fit in 64 bits with room to count on.
constexpr std::size_t kMaxRevisionDigits = 18;

// Compares the whole text, so a missing port, a longer port or a trailing slash is no match.
bool isOneOf(std::string_view text, std::string_view prefix, unsigned short port) {
  const std::string suffix = ":" + std::to_string(port);
  for (std::string_view name : {"127.0.0.1", "localhost"}) {
    if (equalsIgnoringCase(text, std::string(prefix) + std::string(name) + suffix)) return true;
  }
  return false;
}

// The browser's own word on who sent the request: the page itself, or the learner
// typing the address. Clients that are not browsers send nothing.
bool sentByThePage(std::string_view fetchSite) {
  return fetchSite.empty() || fetchSite == "same-origin" || fetchSite == "none";
}

Answer decideProgress(const RequestFacts& request, std::uint64_t bodyLimit) {
  if (request.method == "GET") return Answer::readProgress;
  if (request.method != "PUT") return Answer::notAllowed;
  if (!request.hasIfMatch || !revisionOfTag(request.ifMatch)) return Answer::needsRevision;
  if (!isJsonType(request.contentType)) return Answer::notJson;
  // A request that announces no length passes, so writeProgress does not promise that the body is
  // within the limit.
  if (request.contentLength && *request.contentLength > bodyLimit) return Answer::tooLarge;
  return Answer::writeProgress;
}

}  // namespace

bool isOwnHost(std::string_view host, unsigned short port) { return isOneOf(host, "", port); }

bool isOwnOrigin(std::string_view origin, unsigned short port) {
  return isOneOf(origin, "http://", port);
}

std::optional<std::uint64_t> revisionOfTag(std::string_view tag) {
  // Three characters is the shortest tag, as in "7" with its quotes, so digits below holds at
  // least one character when digits[0] is read.
  if (tag.size() < 3 || tag.front() != '"' || tag.back() != '"') return std::nullopt;
  const std::string_view digits = tag.substr(1, tag.size() - 2);
  if (digits.size() > kMaxRevisionDigits || (digits[0] == '0' && digits.size() > 1))
    return std::nullopt;
  std::uint64_t revision = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    revision = revision * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return revision;
}

bool isJsonType(std::string_view contentType) {
  // Without a semicolon find returns npos, and substr then takes the whole view.
  const std::size_t end = contentType.find(';');
  std::string_view type = contentType.substr(0, end);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  return equalsIgnoringCase(type, "application/json");
}

Answer decide(const RequestFacts& request, unsigned short port, std::uint64_t bodyLimit) {
  if (request.hasHost && !isOwnHost(request.host, port)) return Answer::misdirected;
  const bool heartbeat = request.path == kHeartbeatPath;
  const bool progress = request.path == kProgressPath;
  // Other paths leave before the sender checks, so a link from a foreign page can still load the
  // app.
  if (!heartbeat && !progress) return Answer::page;
  if (request.hasOrigin && !isOwnOrigin(request.origin, port)) return Answer::forbidden;
  if (!sentByThePage(request.fetchSite)) return Answer::forbidden;
  return heartbeat ? Answer::heartbeat : decideProgress(request, bodyLimit);
}
