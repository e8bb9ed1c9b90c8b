#include "audio/SoundManager.h"

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;
void SoundManager::Update(float) {}
