// The app's HTTP server: "/ping" is the heartbeat, "/progress" the learner's progress
// (read and written by revision), the page's files are served at their own paths,
// every other path gets the page.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "heartbeat.h"
#include "page_data.h"
#include "progress_store.h"

// One listener, one thread; each connection is its own asynchronous task. Requests
// must name this address; a connection that is slow to send a request, idle too long
// or slow to take its answer is closed, and so is one that does not read its answers,
// or else the longest-waiting one, when no more may be held. The watchdog alone
// decides when the launcher ends.
class HttpServer {
 public:
  // Serves `files` (the embedded ones, page_data.h; tests pass their own), sent without
  // copying, and `store`.
  HttpServer(Heartbeat& heartbeat, ProgressStore& store,
             const std::vector<EmbeddedFile>& files = embeddedFiles());
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Opens the listener step by step (open, prepare, bind, listen) so that it fails
  // while another socket listens on the address. False on any failure, with nothing
  // left open. Raises the descriptor limit and sizes the connection table to it.
  bool listen(const std::string& host, unsigned short port);
  // The bound port (the chosen one when `port` was 0); 0 when not listening.
  unsigned short port() const;
  // Accepts and serves until the listener breaks for good. A failed accept, such as
  // running out of descriptors, only pauses accepting briefly; nothing one connection
  // does or throws ends serving.
  void serve();
  // Makes serve() return once the handler running now is done; callable from any thread.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Asks whoever listens on host:port for "/ping": true when it answers as this app does
// (204 naming the app in "X-Quillora: 1") within `timeout`.
bool isQuilloraAt(const std::string& host, unsigned short port, std::chrono::milliseconds timeout);
