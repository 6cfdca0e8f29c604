// Ends the launcher once the page has stopped sending heartbeats.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "heartbeat.h"

// At start the heartbeat is stamped this far ahead, to cover the browser's start and
// the page's first load.
inline constexpr std::int64_t kStartGraceSeconds = 60;
// More whole seconds than this without a heartbeat and the launcher ends.
inline constexpr std::int64_t kIdleLimitSeconds = 20;
inline constexpr std::chrono::seconds kWatchdogPeriod{5};

// The watchdog's view of time. Abstract so tests can pass a fake.
class WatchdogClock {
 public:
  virtual ~WatchdogClock() = default;
  // Whole seconds on the monotonic clock.
  virtual std::int64_t now() = 0;
  // Blocks until the next tick of a timer with this period, which starts counting at
  // the first call; ticks do not drift with the time spent between calls.
  virtual void waitTick(std::chrono::seconds period) = 0;
};

// True when more than the idle limit has passed since `last`. Now before last (the
// start grace) is not idle.
bool isIdle(std::int64_t now, std::int64_t last);

// Ticks every watchdog period until the heartbeat is idle, then calls `onIdle` once
// and returns.
void watchIdle(WatchdogClock& clock, const Heartbeat& heartbeat,
               const std::function<void()>& onIdle);

// Runs watchIdle on its own thread with the real clock; ends the process with
// status 0 when idle. `heartbeat` must outlive the process.
void startWatchdog(const Heartbeat& heartbeat);
