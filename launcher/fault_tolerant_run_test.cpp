/*
 * Captures standard error around runThroughFaults to compare the exact trace lines and count the
 * calls.
 */
#include "fault_tolerant_run.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(RunThroughFaults, ReportsEachFaultOnStandardErrorAndRunsAgainUntilItReturns) {
  int calls = 0;
  testing::internal::CaptureStderr();
  runThroughFaults("a connection's handler", [&] {
    ++calls;
    if (calls == 1) throw std::runtime_error("read buffers over budget");
    // An int is not a std::exception, so this reaches the catch-all branch, which has no message
    // to print. The third call returns and ends the loop, hence three calls but two lines.
    if (calls == 2) throw 42;
  });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(err,
            "Quillora: a connection's handler failed: read buffers over budget\n"
            "Quillora: a connection's handler failed: an unknown exception\n");
}

TEST(RunThroughFaults, ARunThatReturnsLeavesNoTrace) {
  testing::internal::CaptureStderr();
  runThroughFaults("serving", [] {});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
