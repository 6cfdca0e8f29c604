#include "watchdog.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Time moves only when the watchdog waits for a tick: one period, plus whatever jump
// the test scripts for that tick. `onTick` runs after the move, as the world would
// between two ticks (e.g. a heartbeat arriving).
class FakeClock : public WatchdogClock {
 public:
  explicit FakeClock(std::int64_t at) : time(at), start(at) {}

  std::int64_t now() override { return time; }
  void waitTick(std::chrono::seconds period) override {
    if (++ticks > 10000) throw std::runtime_error("the watchdog never ended");
    time += period.count();
    if (onTick) onTick(*this);
  }
  std::int64_t elapsed() const { return time - start; }

  std::int64_t time;
  std::int64_t start;
  int ticks = 0;
  std::function<void(FakeClock&)> onTick;
};

// Runs the watchdog to its end; returns the seconds from start at which it ended.
std::int64_t runUntilIdle(FakeClock& clock, Heartbeat& heartbeat) {
  int ended = 0;
  watchIdle(clock, heartbeat, [&] { ++ended; });
  EXPECT_EQ(ended, 1);
  return clock.elapsed();
}

const std::int64_t T = 1'700'000'000;

TEST(Watchdog, IdleMeansMoreThanTwentyWholeSeconds) {
  struct Case {
    std::int64_t gap;
    bool idle;
  } cases[] = {{0, false}, {4, false}, {20, false}, {21, true}, {3600, true}, {-3600, false}};
  for (const Case& c : cases) EXPECT_EQ(isIdle(T + c.gap, T), c.idle) << c.gap;
}

TEST(Watchdog, WithoutHeartbeatsTheGraceEndsAtTheFirstTickPastEighty) {
  FakeClock clock(T);
  Heartbeat heartbeat(T + kStartGraceSeconds);
  int aliveAt80 = 0;
  clock.onTick = [&](FakeClock& c) {
    if (c.elapsed() == 80) ++aliveAt80;
  };
  EXPECT_EQ(runUntilIdle(clock, heartbeat), 85);
  EXPECT_EQ(aliveAt80, 1);
}

TEST(Watchdog, EndsTwentyToTwentySixSecondsAfterTheLastHeartbeat) {
  // Heartbeats every 4 s, the last one at each phase against the 5 s ticks.
  for (std::int64_t lastBeat = 100; lastBeat < 105; ++lastBeat) {
    FakeClock clock(T);
    Heartbeat heartbeat(T + kStartGraceSeconds);
    clock.onTick = [&](FakeClock& c) {
      // The latest heartbeat sent since the previous tick, if any.
      for (std::int64_t s = c.elapsed(); s > c.elapsed() - 5; --s) {
        if (s <= lastBeat && (lastBeat - s) % 4 == 0) {
          heartbeat.stamp(T + s);
          break;
        }
      }
    };
    const std::int64_t end = runUntilIdle(clock, heartbeat);
    EXPECT_EQ(heartbeat.last(), T + lastBeat);
    EXPECT_GT(end - lastBeat, 20) << lastBeat;
    EXPECT_LE(end - lastBeat, 26) << lastBeat;
  }
}

TEST(Watchdog, ForwardJumpOfMoreThanTwentySecondsEndsAtTheNextTick) {
  FakeClock clock(T);
  Heartbeat heartbeat(T);
  clock.onTick = [&](FakeClock& c) {
    if (c.ticks == 3) c.time += 21;  // a stall: 21 s more between two ticks
    else heartbeat.stamp(c.time);     // otherwise a heartbeat lands on every tick
  };
  runUntilIdle(clock, heartbeat);
  EXPECT_EQ(clock.ticks, 3);
}

TEST(Watchdog, BackwardJumpDoesNotEnd) {
  FakeClock clock(T);
  Heartbeat heartbeat(T);
  clock.onTick = [&](FakeClock& c) {
    if (c.ticks == 3) c.time -= 3600;  // a clock that went back an hour after T+10
    if (c.ticks <= 2) heartbeat.stamp(c.time);
  };
  // The heartbeat now lies an hour ahead; only once the clock has caught up and 20 s
  // more have passed does the watchdog end.
  runUntilIdle(clock, heartbeat);
  EXPECT_GT(clock.time - heartbeat.last(), 20);
  EXPECT_LE(clock.time - heartbeat.last(), 25);
  EXPECT_GT(clock.ticks, 700);
}

}  // namespace
