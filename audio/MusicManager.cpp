#include "audio/MusicManager.h"

MusicManager::MusicManager() = default;
MusicManager::~MusicManager() = default;
void MusicManager::Pause() { paused_ = true; }
void MusicManager::Resume() { paused_ = false; }
