// The game's record of one player: a state for each level index 0 to 40
// (1 open, 2 done; a new player has every level open) and the level selected
// last (0 until the player selects one). Index tests are unsigned, so a
// negative index is out of range.
#pragma once

#include <cstdint>

#include "framework/ProfileUnique.h"

class kesProfile : public ProfileUnique {
 public:
  static constexpr std::uint32_t kLevelCount = 41;
  static constexpr std::uint32_t kOpen = 1;
  static constexpr std::uint32_t kDone = 2;

  kesProfile();

  bool Init(ProfileCommon* common) override;
  // The 41 states, index 0 first, then the current level.
  bool Save(Saver* file) override;
  // A record cut short changes nothing and gives false. A current level
  // outside 0 to 40 is taken as its nearest end.
  bool Load(Saver* file) override;

  // 0 for an index of 41 or more.
  std::uint32_t GetLevelState(std::uint32_t index) const;
  // Ignored for an index of 41 or more.
  void SetLevelState(std::uint32_t index, std::uint32_t state);
  std::int32_t GetCurrentLevel() const { return currentLevel_; }
  void SetCurrentLevel(std::uint32_t index);

 private:
  std::uint32_t states_[kLevelCount];
  std::int32_t currentLevel_ = 0;
};

// The factory given to Profile::SetUniqueFactory.
ProfileUnique* NewKesProfile();
