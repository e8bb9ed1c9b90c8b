#include "audio/MusicLoaders.h"

#include "audio/DataInclude.h"
#include "audio/MusicManager.h"
#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"

namespace {
LoaderRegistration s_musics("Musics", &MusicsLoad::Create);
LoaderRegistration s_music("Music", &MusicLoad::Create);
}  // namespace

ILoadable* MusicsLoad::Create() { return new MusicsLoad; }

void MusicsLoad::Load(IData*, IElementLoad*) {}

// A second "Musics" element finds the thread running and leaves it be.
void MusicsLoad::End(IData*) { MusicManager::Instance()->StartThread(); }

ILoadable* MusicLoad::Create() { return new MusicLoad; }

void MusicLoad::Load(IData* parent, IElementLoad* element) {
  if (!dynamic_cast<MusicsLoad*>(parent)) {
    IncludeDataFile((*element)["name"]);
    return;
  }
  const char* name = (*element)["name"];
  const char* file = (*element)["val"];
  // Without "volume" the music is silent: there is no default of 1.
  const float volume = (*element)["volume"];
  MusicManager::Instance()->AddMusic(name, file, volume);
}
