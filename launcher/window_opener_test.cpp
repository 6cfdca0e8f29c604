#include <gtest/gtest.h>

#include "window_opener.h"

TEST(WindowOpener, AppAddressIsTheLoopbackRoot) {
  EXPECT_STREQ(kAppAddress, "http://127.0.0.1:47813/");
}
