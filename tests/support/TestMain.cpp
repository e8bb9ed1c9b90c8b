// Test entry: isolates the process (private HOME, documents and runtime
// folders, headless SDL) before any test or engine code runs, and lets its
// windows present back to back, waiting for no display.
#include <gtest/gtest.h>

#include "platform/TestHooks.h"

namespace testenv {
void InitScratch();
void RemoveScratch();
}  // namespace testenv

int main(int argc, char** argv) {
  testenv::InitScratch();
  platformtest::SetFramePacing(false);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  testenv::RemoveScratch();
  return rc;
}
