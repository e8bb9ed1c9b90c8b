/*
 * Reads one particle definition from a data file and hands it to ParticleManager. Load resets the
 * record and reads the element's own attributes, the child elements reach the same record through
 * RecordOf, and End moves it out under the current name. An element that names a file loads that
 * file instead; its own record never gets a zone mask, and that keeps End from registering it.
 */
#include "render/particles/ParticleLoad.h"

#include "framework/Application.h"
#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "framework/Log.h"
#include "render/device/Gfx.h"
#include "render/particles/ParticleManager.h"

namespace {
LoaderRegistration s_registration("Particle", &ParticleLoad::Create);

std::string& CurrentName() {
  static std::string name;
  return name;
}
}  // namespace

ILoadable* ParticleLoad::Create() { return new ParticleLoad(); }

ParticleLoad::~ParticleLoad() {
  // AddDefinition sets the texture of a record it has taken to kNoTexture, so a reference still
  // found here belongs to this loader alone.
  if (record_.texture == kNoTexture) return;
  if (Gfx* gfx = Gfx::Current()) gfx->ReleaseTexture(record_.texture);
}

const std::string& ParticleLoad::GetCurrentName() { return CurrentName(); }

void ParticleLoad::SetCurrentName(const char* name) { CurrentName() = name ? name : ""; }

ParticleDef* ParticleLoad::RecordOf(IData* parent) {
  auto* particle = dynamic_cast<ParticleLoad*>(parent);
  return particle ? particle->GetRecord() : nullptr;
}

void ParticleLoad::ReadStage(IElementLoad* element, std::uint32_t& colour, float& time,
                             float& size) {
  colour = element->GetColor();
  element->GetFloat("time", &time);
  element->GetFloat("size", &size);
}

void ParticleLoad::Load(IData*, IElementLoad* element) {
  const char* file = nullptr;
  element->GetString("filename", &file);
  const char* name = nullptr;
  element->GetString("name", &name);
  if (file) {
    including_ = true;
    // Set before the file is loaded, so that a Particle element in it without a name of its own
    // starts from this one.
    SetCurrentName(name);
    // The application refuses a file that is being loaded already, so a
    // file that includes itself, or a ring of files, is read once.
    if (Application* app = GetApp())
      app->LoadDataFile(file, nullptr);
    else
      Out_log("can't load data:%s", file);
    return;
  }
  if (name) SetCurrentName(name);
  // This must come before the reads below, since it overwrites the whole record. It also gives the
  // record the mask that End looks for.
  record_.SetDefaults();
  record_.limit = (*element)["limit"];
  if (record_.limit > ParticleDef::kMaxLimit) {
    Out_log("Particle limit clamped:%s %u to %u", GetCurrentName().c_str(), record_.limit,
            ParticleDef::kMaxLimit);
    record_.limit = ParticleDef::kMaxLimit;
  }
  element->GetFloat("intensity", &record_.intensity);
  record_.blend = static_cast<std::uint32_t>(element->GetBlend());
  const char* texture = nullptr;
  element->GetString("texture", &texture);
  Gfx* gfx = Gfx::Current();
  record_.texture = texture && gfx ? gfx->LoadTexture(texture) : kNoTexture;
  element->GetInt("sort", &record_.sort);
}

void ParticleLoad::End(IData*) {
  if (!record_.HasZoneMask()) return;
  ParticleManager::Instance()->AddDefinition(GetCurrentName().c_str(), std::move(record_));
}
