#include "render/particles/ParticleManager.h"

ParticleManager::ParticleManager() = default;
ParticleManager::~ParticleManager() = default;
void ParticleManager::Update(float) {}
