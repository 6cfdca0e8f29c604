// Keeping a loop alive through faults: what one handler throws must not end serving.
#pragma once

#include <functional>

// Calls `run` until it returns. Each exception it throws is left as a trace (logFault,
// one line naming `what` and the exception) and `run` is called again.
void runThroughFaults(const char* what, const std::function<void()>& run);
