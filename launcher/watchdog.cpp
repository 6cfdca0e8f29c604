/*
 * Waits one tick at a time and compares the clock with the last heartbeat, until the gap passes
 * the idle limit and the callback, which in the launcher ends the process, runs.
 */
#include "watchdog.h"

#include <thread>

#include "platform.h"

namespace {

class RealClock : public WatchdogClock {
 public:
  std::int64_t now() override { return monotonicSeconds(); }

  void waitTick(std::chrono::seconds period) override {
    // Steady time for the timer too, so a wall-clock change cannot stall it.
    if (!started_) {
      next_ = std::chrono::steady_clock::now();
      started_ = true;
    }
    // Counts from the previous deadline, not from the present, so a late wake-up does not push
    // later ticks back.
    next_ += period;
    std::this_thread::sleep_until(next_);
  }

 private:
  bool started_ = false;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace

bool isIdle(std::int64_t now, std::int64_t last) { return now - last > kIdleLimitSeconds; }

void watchIdle(WatchdogClock& clock, const Heartbeat& heartbeat,
               const std::function<void()>& onIdle) {
  for (;;) {
    clock.waitTick(kWatchdogPeriod);
    if (isIdle(clock.now(), heartbeat.last())) {
      onIdle();
      return;
    }
  }
}

void startWatchdog(const Heartbeat& heartbeat) {
  std::thread([&heartbeat] {
    RealClock clock;
    watchIdle(clock, heartbeat, [] { exitNow(0); });
  }).detach();
}
