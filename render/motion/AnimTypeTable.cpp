/*
 * Maps a track's type name to the function that creates it. FindAnimType walks the table in order
 * and returns the matching entry, whose factory the caller can then run on the spline element.
 */
#include "render/motion/AnimTypeTable.h"

#include <cstring>

#include "render/motion/AnimAlpha.h"
#include "render/motion/AnimAlphaRef.h"
#include "render/motion/AnimColor.h"
#include "render/motion/AnimEvent.h"
#include "render/motion/AnimModulatePosition.h"
#include "render/motion/AnimMorph.h"
#include "render/motion/AnimParticle.h"
#include "render/motion/AnimPosition.h"
#include "render/motion/AnimRotation.h"
#include "render/motion/AnimScale.h"
#include "render/motion/AnimShow.h"
#include "render/motion/AnimSort.h"
#include "render/motion/AnimSpecial.h"

// New kinds go above the closing entry, since the search does not look past it.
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
  // The null factory ends the walk, not the name, so an entry without a factory would hide those
  // after it. Names match by exact letter case.
  for (const AnimTypeEntry* e = AnimTypeTable; e->create; ++e)
    if (std::strcmp(e->name, type) == 0) return e;
  return nullptr;
}
