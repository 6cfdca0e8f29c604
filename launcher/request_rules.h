// Who may use the server: requests must name this address, and only the page itself
// (or a client that is no web page at all) may keep the launcher alive.
#pragma once

#include <string_view>

// The few things the server reads of a request. Absent headers are empty views.
struct RequestFacts {
  std::string_view path;  // the target without its query
  bool hasHost = false;
  std::string_view host;
  bool hasOrigin = false;
  std::string_view origin;
  std::string_view fetchSite;  // Sec-Fetch-Site
};

enum class Answer {
  heartbeat,    // 204, refreshes the heartbeat
  page,         // 200 with the page
  misdirected,  // 421: addressed to another host, as a rebound DNS name would be
  forbidden,    // 403: a heartbeat sent by a foreign web page
};

// True for "127.0.0.1:<port>" and "localhost:<port>" (names in any case).
bool isOwnHost(std::string_view host, unsigned short port);
// True for "http://127.0.0.1:<port>" and "http://localhost:<port>".
bool isOwnOrigin(std::string_view origin, unsigned short port);
Answer decide(const RequestFacts& request, unsigned short port);
