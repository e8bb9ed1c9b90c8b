// A private documents folder for the profile store, the store set up as
// the game sets it up, and a writer of profile files byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Log.h"
#include "framework/Profile.h"
#include "framework/Singleton.h"
#include "game/kesPC.h"
#include "game/kesProfile.h"
#include "tests/support/TestEnv.h"

// Little-endian fields in the order a file holds them.
struct FileBytes {
  std::string bytes;
  FileBytes& Int(std::int32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  FileBytes& Float(float f) {
    std::int32_t v;
    std::memcpy(&v, &f, 4);
    return Int(v);
  }
  FileBytes& Str(const std::string& s) {
    Int(static_cast<std::int32_t>(s.size()));
    bytes += s;
    return *this;
  }
  // The head of a common file with no pairs, default volumes and windowed.
  static FileBytes Common(std::int32_t nextId, std::int32_t current,
                          const std::vector<std::string>& names, std::int32_t copy = 0) {
    FileBytes b;
    b.Int(3).Int(0).Float(0.75f).Float(0.75f).Int(0).Int(nextId).Int(copy).Int(current);
    b.Int(static_cast<std::int32_t>(names.size()));
    for (const std::string& n : names) b.Str(n);
    return b;
  }
  // A player file of the game's record.
  static FileBytes Player(std::int32_t id, const std::vector<std::uint32_t>& states,
                          std::int32_t current) {
    FileBytes b;
    b.Int(id).Int(0);
    for (std::uint32_t i = 0; i < kesProfile::kLevelCount; ++i)
      b.Int(static_cast<std::int32_t>(i < states.size() ? states[i] : 1));
    b.Int(current);
    return b;
  }
};

class ProfileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    docs_ = testenv::MakeTempDir("docs");
    setenv("XDG_DOCUMENTS_DIR", docs_.c_str(), 1);
    folder_ = docs_ + "/ZELT/Kestrune Puzzle/Profiles";
    log_ = docs_ + "/log.txt";
    SetLogPath(log_.c_str());
    g_NextProfileId = 1;
    g_CopyNumber = 0;
  }
  void TearDown() override {
    SetLogPath("");
    SingletonDestroyList::GetOrCreate()->DestroyAll();
  }

  // A fresh store, as after a restart of the program.
  Profile* Start() {
    Singleton<Profile>::Destroy();
    Profile* p = Profile::Instance();
    p->SetCommonFactory(&NewKesPC);
    p->SetUniqueFactory(&NewKesProfile);
    EXPECT_TRUE(p->Init("levels/worlds.xml", "Data/Profiles"));
    return p;
  }
  // The game's start: load, else make "Player".
  Profile* StartGame() {
    Profile* p = Start();
    if (!p->Load()) p->CreateProfile("Player");
    return p;
  }
  kesProfile* Current() {
    return static_cast<kesProfile*>(Profile::Instance()->GetCurrentProfile());
  }

  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  std::string Read(const std::string& name) const { return testenv::ReadFile(File(name)); }
  void Write(const std::string& name, const FileBytes& b) const {
    ASSERT_TRUE(testenv::WriteFile(File(name), b.bytes));
  }
  std::vector<std::string> LogLines() const { return testenv::ReadLines(log_); }

  std::string docs_, folder_, log_;
};
