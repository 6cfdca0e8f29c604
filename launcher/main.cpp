// The launcher: serves the page on the loopback address, keeps the learner's progress
// in the data folder, opens the app window, and lives exactly as long as the page sends
// heartbeats. Every way out is status 0, but
// one: the port is held by a program that is not this app.
#include <chrono>
#include <string>

#include "app_address.h"
#include "http_server.h"
#include "platform.h"
#include "progress_store.h"
#include "watchdog.h"
#include "window_opener.h"

namespace {
// A running instance answers its /ping at once; this much leaves room for a busy machine.
constexpr std::chrono::milliseconds kHolderTimeout{3000};
}  // namespace

int main() {
  static Heartbeat heartbeat(0);
  static ProgressStore progress(fileOps(), dataFolder(systemOps()));
  static HttpServer server(heartbeat, progress);
  if (!server.listen(kListenHost, kListenPort)) {
    // Usually a running instance: give it one more window and leave. Any other program
    // on the port would get that window instead, so its holder is asked first.
    if (!isQuilloraAt(kListenHost, kListenPort, kHolderTimeout)) {
      reportProblem("Quillora cannot start: another program is using port " +
                    std::to_string(kListenPort) +
                    " on this computer. Close that program, then start Quillora again.");
      exitNow(1);
    }
    openWindow();
    exitNow(0);
  }
  heartbeat.stamp(monotonicSeconds() + kStartGraceSeconds);
  startWatchdog(heartbeat);
  openWindow();
  server.serve();
  exitNow(0);
}
