/*
 * Turns sound elements of a data file into calls on the SoundManager. The device is started when
 * "Sounds" opens, before its children load, because AddSound makes the buffers of each sound at
 * once.
 */
#include "audio/SoundLoaders.h"

#include "audio/DataInclude.h"
#include "audio/SoundManager.h"
#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"

namespace {
LoaderRegistration s_sounds("Sounds", &SoundsLoad::Create);
LoaderRegistration s_sound("Sound", &SoundLoad::Create);
}  // namespace

ILoadable* SoundsLoad::Create() { return new SoundsLoad; }

void SoundsLoad::Load(IData*, IElementLoad*) { SoundManager::Instance()->InitDirectSound(); }

ILoadable* SoundLoad::Create() { return new SoundLoad; }

void SoundLoad::Load(IData* parent, IElementLoad* element) {
  if (!dynamic_cast<SoundsLoad*>(parent)) {
    IncludeDataFile((*element)["name"]);
    return;
  }
  SoundDef def;
  const char* name = (*element)["name"];
  def.name = name ? name : "";
  const char* file = (*element)["filename"];
  def.count = (*element)["multi"];
  // Zero counts as not given, here and for the volume below, which becomes 1; a sound cannot be
  // declared silent with a volume of 0.
  if (def.count == 0) def.count = 1;
  def.volume = (*element)["volume"];
  if (def.volume == 0.0f) def.volume = 1.0f;
  def.looped = static_cast<bool>((*element)["looped"]) ? 1 : 0;
  def.music_volume = (*element)["music_volume"];
  def.music_time = (*element)["music_time"];
  const char* key = (*element)["key"];
  // Only the first character counts; PlayCategory compares it. Without a key the category is 0.
  def.category = key ? key[0] : 0;
  SoundManager::Instance()->AddSound(std::move(def), file);
}
