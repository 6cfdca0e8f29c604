/*
 * Leaves the loop only when run returns normally; after a logged exception it calls run again at
 * once, with no limit on repeats.
 */
#include "fault_tolerant_run.h"

#include <exception>
#include <string>

#include "platform.h"

void runThroughFaults(const char* what, const std::function<void()>& run) {
  for (;;) {
    try {
      run();
      return;
    } catch (const std::exception& e) {
      logFault(std::string("Quillora: ") + what + " failed: " + e.what());
    } catch (...) {
      logFault(std::string("Quillora: ") + what + " failed: an unknown exception");
    }
  }
}
