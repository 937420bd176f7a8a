// The entry of every window test binary: one virtual display for the whole
// binary, and none when gtest only lists the tests.
#include <memory>

#include <gtest/gtest.h>

#include "program.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<velatrix::testing::VirtualDisplay> display;
  if (!::testing::GTEST_FLAG(list_tests)) display = std::make_unique<velatrix::testing::VirtualDisplay>();
  return RUN_ALL_TESTS();
}
