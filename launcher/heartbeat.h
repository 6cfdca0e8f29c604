// The last-heartbeat time: the one datum the server and the watchdog share.
#pragma once

#include <atomic>
#include <cstdint>

// Seconds of the last heartbeat on the monotonic clock (see monotonicSeconds): a
// wall-clock step must neither end the launcher nor keep it alive. Lock-free: the server stores, the
// watchdog loads, from different threads.
class Heartbeat {
 public:
  explicit Heartbeat(std::int64_t at) : last_(at) {}

  void stamp(std::int64_t at) { last_.exchange(at); }
  std::int64_t last() const { return last_.load(); }

 private:
  std::atomic<std::int64_t> last_;
};
