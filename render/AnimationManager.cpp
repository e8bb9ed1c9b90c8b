#include "render/AnimationManager.h"

AnimationManager::AnimationManager() = default;
AnimationManager::~AnimationManager() = default;
void AnimationManager::Update() {}
