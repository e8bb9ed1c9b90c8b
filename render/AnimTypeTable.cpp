/*
 * Maps the type names of animation tracks to the factories that make them. FindAnimType walks the
 * table from the top and returns a pointer into it, so the caller has nothing to free.
 */
#include "render/AnimTypeTable.h"

#include <cstring>

#include "render/AnimAlpha.h"
#include "render/AnimAlphaRef.h"
#include "render/AnimColor.h"
#include "render/AnimEvent.h"
#include "render/AnimModulatePosition.h"
#include "render/AnimMorph.h"
#include "render/AnimParticle.h"
#include "render/AnimPosition.h"
#include "render/AnimRotation.h"
#include "render/AnimScale.h"
#include "render/AnimShow.h"
#include "render/AnimSort.h"
#include "render/AnimSpecial.h"

// The entry with a null create ends the table, so a new type must go before it.
const AnimTypeEntry AnimTypeTable[] = {
    {"position", &AnimPosition::Create},
    {"mod_position", &AnimModulatePosition::Create},
    {"rotation", &AnimRotation::Create},
    {"scale", &AnimScale::Create},
    {"color", &AnimColor::Create},
    {"alpha", &AnimAlpha::Create},
    {"particle", &AnimParticle::Create},
    {"sort", &AnimSort::Create},
    {"event", &AnimEvent::Create},
    {"alpharef", &AnimAlphaRef::Create},
    {"morph", &AnimMorph::Create},
    {"special", &AnimSpecial::Create},
    {"show", &AnimShow::Create},
    {"", nullptr},
};

const AnimTypeEntry* FindAnimType(const char* type) {
  if (!type) return nullptr;
  // The end is told by create and not by the name, so an empty type finds nothing. Whole names are
  // compared, with case: "alpha" never matches "alpharef".
  for (const AnimTypeEntry* e = AnimTypeTable; e->create; ++e)
    if (std::strcmp(e->name, type) == 0) return e;
  return nullptr;
}
