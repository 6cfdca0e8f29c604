// Who may use the server and what each request gets: requests must name this address,
// only the page itself (or a client that is no web page at all) may keep the launcher
// alive or read and write the progress, and a progress write must say which revision
// it is based on, what it sends and how much, before its body is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The few things the server reads of a request's header. Absent headers are empty views.
struct RequestFacts {
  std::string_view path;  // the target without its query
  bool hasHost = false;
  std::string_view host;
  bool hasOrigin = false;
  std::string_view origin;
  std::string_view fetchSite;  // Sec-Fetch-Site
  std::string_view method;     // as sent, "GET"
  bool hasIfMatch = false;
  std::string_view ifMatch;
  std::string_view contentType;
  std::optional<std::uint64_t> contentLength;
};

enum class Answer {
  heartbeat,       // 204, refreshes the heartbeat
  page,            // 200 with the page or the file at that path
  misdirected,     // 421: addressed to another host, as a rebound DNS name would be
  forbidden,       // 403: a heartbeat or progress request sent by a foreign web page
  readProgress,    // GET /progress
  writeProgress,   // PUT /progress whose header is in order: its body is read next
  notAllowed,      // 405: another method on /progress
  needsRevision,   // 428: a progress write without a revision it is based on
  notJson,         // 415: a progress write of another type
  tooLarge,        // 413: a progress write announcing more than the store takes
};

// True for "127.0.0.1:<port>" and "localhost:<port>" (names in any case).
bool isOwnHost(std::string_view host, unsigned short port);
// True for "http://127.0.0.1:<port>" and "http://localhost:<port>".
bool isOwnOrigin(std::string_view origin, unsigned short port);
// The revision an entity tag names: "<n>" with its double quotes, n a whole number in
// its shortest form. Nothing for anything else (weak tags, lists, "*").
std::optional<std::uint64_t> revisionOfTag(std::string_view tag);
// True for "application/json", with or without parameters (names in any case).
bool isJsonType(std::string_view contentType);
// `bodyLimit` is the largest progress document taken.
Answer decide(const RequestFacts& request, unsigned short port, std::uint64_t bodyLimit);
