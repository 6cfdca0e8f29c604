#include "request_rules.h"

#include <cctype>
#include <string>

namespace {

constexpr std::string_view kHeartbeatPath = "/ping";

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool isOneOf(std::string_view text, std::string_view prefix, unsigned short port) {
  const std::string suffix = ":" + std::to_string(port);
  for (std::string_view name : {"127.0.0.1", "localhost"}) {
    if (sameIgnoringCase(text, std::string(prefix) + std::string(name) + suffix)) return true;
  }
  return false;
}

// The browser's own word on who sent the request: the page itself, or the learner
// typing the address. Clients that are not browsers send nothing.
bool sentByThePage(std::string_view fetchSite) {
  return fetchSite.empty() || fetchSite == "same-origin" || fetchSite == "none";
}

}  // namespace

bool isOwnHost(std::string_view host, unsigned short port) { return isOneOf(host, "", port); }

bool isOwnOrigin(std::string_view origin, unsigned short port) {
  return isOneOf(origin, "http://", port);
}

Answer decide(const RequestFacts& request, unsigned short port) {
  if (request.hasHost && !isOwnHost(request.host, port)) return Answer::misdirected;
  if (request.path != kHeartbeatPath) return Answer::page;
  if (request.hasOrigin && !isOwnOrigin(request.origin, port)) return Answer::forbidden;
  if (!sentByThePage(request.fetchSite)) return Answer::forbidden;
  return Answer::heartbeat;
}
