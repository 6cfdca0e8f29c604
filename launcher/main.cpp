// The launcher: serves the page on the loopback address, opens the app window, and
// lives exactly as long as the page sends heartbeats. Every way out is status 0.
#include "http_server.h"
#include "page_data.h"
#include "platform.h"
#include "watchdog.h"
#include "window_opener.h"

int main() {
  static Heartbeat heartbeat(0);
  static HttpServer server(pageBytes(), heartbeat);
  if (!server.listen(kListenHost, kListenPort)) {
    // Usually a running instance: give it one more window and leave.
    openWindow();
    exitNow(0);
  }
  heartbeat.stamp(monotonicSeconds() + kStartGraceSeconds);
  startWatchdog(heartbeat);
  openWindow();
  server.serve();
  exitNow(0);
}
