/*
 * Reads the shuffle settings of one element and passes them to the enclosing LevelLoad in a single
 * AddSeed call.
 */
#include "game/SeedLoad.h"

#include <cstdint>
#include <vector>

#include "framework/IElementLoad.h"
#include "framework/LoaderRegistry.h"
#include "game/LevelLoad.h"

namespace {
LoaderRegistration s_registration("Seed", &SeedLoad::Create);
}

ILoadable* SeedLoad::Create() { return new SeedLoad(); }

void SeedLoad::Load(IData* parent, IElementLoad* element) {
  auto* level = dynamic_cast<LevelLoad*>(parent);
  if (!level) return;
  std::int32_t seed = 0, seedTurns = 0, timeTurns = 0;
  element->GetInt("val", &seed);
  element->GetInt("seed_turns", &seedTurns);
  element->GetInt("time_turns", &timeTurns);
  const char* text = nullptr;
  element->GetString("orients", &text);
  std::vector<std::int32_t> orients;
  // An absent "orients" means all four, but a present one with no usable digit gives an empty
  // list; "0x22" gives 0, 2, 2, as repeats are kept.
  if (!text)
    orients = {0, 1, 2, 3};
  else
    for (const char* c = text; *c; ++c)
      if (*c >= '0' && *c <= '3') orients.push_back(*c - '0');
  level->AddSeed(seed, seedTurns, timeTurns, orients);
}
