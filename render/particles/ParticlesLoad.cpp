/*
 * Registers a factory for the "Particles" element, whose Load takes nothing from parent or
 * element.
 */
#include "render/particles/ParticlesLoad.h"

#include "framework/LoaderRegistry.h"

namespace {
LoaderRegistration s_registration("Particles", &ParticlesLoad::Create);
}  // namespace

ILoadable* ParticlesLoad::Create() { return new ParticlesLoad(); }

void ParticlesLoad::Load(IData*, IElementLoad*) {}
