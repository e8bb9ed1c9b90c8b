// A fixture that runs each test in a fresh folder of its own, where packs and
// loose files are written, and closes any pack afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "framework/File.h"
#include "tests/support/PackWriter.h"
#include "tests/support/TestEnv.h"

class PackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldDir_ = cwd;
    dir_ = testenv::MakeTempDir("files");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ClosePack();
    ASSERT_EQ(chdir(oldDir_.c_str()), 0);
  }

  // Writes the pack as "kp.dat" and opens it.
  void UsePack(const testpack::PackWriter& writer) {
    ASSERT_TRUE(testenv::WriteFile("kp.dat", writer.Build()));
    ASSERT_TRUE(OpenPack("kp.dat"));
  }

  // Everything from the handle's position on, read in pieces of `chunk`.
  static std::string ReadRest(FileHandle f, int chunk = 7) {
    std::string out;
    std::string buffer(static_cast<std::size_t>(chunk), '\0');
    for (;;) {
      const std::int32_t got = FileRead(&buffer[0], 1, chunk, f);
      if (got <= 0) break;
      out.append(buffer, 0, static_cast<std::size_t>(got));
    }
    return out;
  }

  // Opens, reads whole and closes; "<missing>" when the name does not open.
  static std::string Slurp(const char* name) {
    FileHandle f = FileOpen(name, "rb");
    if (!f) return "<missing>";
    std::string s = ReadRest(f);
    EXPECT_EQ(FileClose(f), 0);
    return s;
  }

  std::string dir_;
  std::string oldDir_;
};
