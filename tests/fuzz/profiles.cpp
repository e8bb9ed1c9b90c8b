// Fuzz target: the input is the common profile file and each player's file
// at once; the store loads them as the game does at start-up (making
// "Player" when the load fails), then saves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/Profile.h"
#include "framework/Singleton.h"
#include "game/kesPC.h"
#include "game/kesProfile.h"

namespace {

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The documents folder is the working folder the runner gives.
  static const bool placed = (setenv("XDG_DOCUMENTS_DIR", ".", 1), true);
  (void)placed;
  g_NextProfileId = 1;
  g_CopyNumber = 0;
  Profile* p = Profile::Instance();
  p->SetCommonFactory(&NewKesPC);
  p->SetUniqueFactory(&NewKesProfile);
  p->Init("levels/worlds.xml", "Data/Profiles");
  for (const char* name : {"common.dat", "Player.prf", "A.prf"}) WriteInput(p->GetFolder() + "/" + name, data, size);
  if (!p->Load()) p->CreateProfile("Player");
  p->Save();
  Singleton<Profile>::Destroy();
  return 0;
}
