// Preloaded into the launcher by the clock test: shifts the wall clock (CLOCK_REALTIME,
// time, gettimeofday) by the number of seconds written in the file named by
// QUILLORA_CLOCK_SHIFT_FILE, read at every call so the test can step it at will.
// Steady clocks are left alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

long shiftSeconds() {
  const char* file = std::getenv("QUILLORA_CLOCK_SHIFT_FILE");
  if (!file) return 0;
  const int fd = open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32] = {};
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  return got > 0 ? std::strtol(text, nullptr, 10) : 0;
}

bool isWallClock(clockid_t id) {
  return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE || id == CLOCK_TAI;
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t id, struct timespec* ts) {
  using Real = int (*)(clockid_t, struct timespec*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
  const int result = real(id, ts);
  // The C library declares `ts` never null, and the call succeeded: it holds the time.
  if (result == 0 && isWallClock(id)) ts->tv_sec += shiftSeconds();
  return result;
}

time_t time(time_t* out) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  if (out) *out = now.tv_sec;
  return now.tv_sec;
}

int gettimeofday(struct timeval* tv, void*) {
  struct timespec now;
  const int result = clock_gettime(CLOCK_REALTIME, &now);
  // The C library declares `tv` never null.
  if (result == 0) {
    tv->tv_sec = now.tv_sec;
    tv->tv_usec = now.tv_nsec / 1000;
  }
  return result;
}

}  // extern "C"
