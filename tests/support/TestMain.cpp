// Test entry: isolates the process (private HOME, documents and runtime
// folders, headless SDL) before any test or engine code runs.
#include <gtest/gtest.h>

namespace testenv {
void InitScratch();
void RemoveScratch();
}  // namespace testenv

int main(int argc, char** argv) {
  testenv::InitScratch();
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  testenv::RemoveScratch();
  return rc;
}
