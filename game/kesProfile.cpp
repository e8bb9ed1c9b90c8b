/*
 * Holds a player's level states and last selected level, written and read back in one fixed order.
 * Loading is all or nothing, and the setters drop indexes that are out of range.
 */
#include "game/kesProfile.h"

#include <algorithm>

#include "framework/Saver.h"

kesProfile::kesProfile() { std::fill(states_, states_ + kLevelCount, kOpen); }

bool kesProfile::Init(ProfileCommon*) { return true; }

bool kesProfile::Save(Saver* file) {
  for (std::uint32_t state : states_) file->WriteUInt(state);
  file->WriteInt(currentLevel_);
  return true;
}

bool kesProfile::Load(Saver* file) {
  // Read aside first, so that a cut file leaves the record as it was.
  std::uint32_t states[kLevelCount];
  bool whole = true;
  // The read stands left of &&, so it runs even after an earlier one has failed; one failure keeps
  // whole false to the end.
  for (std::uint32_t& state : states) whole = file->ReadUInt(&state) && whole;
  std::int32_t current = 0;
  whole = file->ReadInt(&current) && whole;
  if (!whole) return false;
  std::copy(states, states + kLevelCount, states_);
  // A stored 50 becomes 40 and -3 becomes 0, so the index always fits states_.
  currentLevel_ = std::clamp(current, 0, static_cast<std::int32_t>(kLevelCount) - 1);
  return true;
}

std::uint32_t kesProfile::GetLevelState(std::uint32_t index) const {
  return index < kLevelCount ? states_[index] : 0;
}

void kesProfile::SetLevelState(std::uint32_t index, std::uint32_t state) {
  if (index < kLevelCount) states_[index] = state;
}

void kesProfile::SetCurrentLevel(std::uint32_t index) {
  if (index < kLevelCount) currentLevel_ = static_cast<std::int32_t>(index);
}

ProfileUnique* NewKesProfile() { return new kesProfile(); }
