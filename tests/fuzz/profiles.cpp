// Fuzz target: the input is the common profile file and each player's file
// at once; the store loads them as the game does at start-up (making
// "Player" when the load fails), makes the player "A", whose file is the
// input, and "Fuzz", who has none, each after the ids the loaded common file
// gave, then saves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/Profile.h"
#include "framework/Singleton.h"
#include "game/kesPC.h"
#include "game/kesProfile.h"
#include "tests/fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The documents folder is the harness's scratch folder.
  static const bool placed = (setenv("XDG_DOCUMENTS_DIR", fuzzfiles::Folder().c_str(), 1), true);
  (void)placed;
  if (size > fuzzfiles::kMaxInput) return 0;
  g_NextProfileId = 1;
  g_CopyNumber = 0;
  Profile* p = Profile::Instance();
  p->SetCommonFactory(&NewKesPC);
  p->SetUniqueFactory(&NewKesProfile);
  p->Init("levels/worlds.xml", "Data/Profiles");
  for (const char* name : {"common.dat", "Player.prf", "A.prf"})
    fuzzfiles::Write(p->GetFolder() + "/" + name, data, size);
  // Made by the input before: every input makes "Fuzz" anew.
  std::remove((p->GetFolder() + "/Fuzz.prf").c_str());
  if (!p->Load()) p->CreateProfile("Player");
  p->CreateProfile("A");
  p->CreateProfile("Fuzz");
  p->Save();
  Singleton<Profile>::Destroy();
  return 0;
}
