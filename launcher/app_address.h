// Where the app lives: the one loopback address and fixed port the launcher listens on.
// The browser keeps the learner's saved state under this origin, so it never changes.
#pragma once

#include <string>

inline constexpr const char* kListenHost = "127.0.0.1";
inline constexpr unsigned short kListenPort = 47813;

// What the app window opens: "http://127.0.0.1:47813/".
inline std::string appAddress() {
  return std::string("http://") + kListenHost + ":" + std::to_string(kListenPort) + "/";
}
