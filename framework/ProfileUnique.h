// The base of the per-player record that the application keeps in each
// player's file: the file's two header words, then the record's own data.
#pragma once

#include <cstdint>

#include "framework/Saver.h"

class ProfileCommon;

class ProfileUnique : public Saver {
 public:
  ProfileUnique() = default;
  ~ProfileUnique() override;

  // A record of a new player, before anything is read into it.
  virtual bool Init(ProfileCommon* common) = 0;
  // The record's own data, after the header words.
  virtual bool Save(Saver* file) = 0;
  virtual bool Load(Saver* file) = 0;

  std::uint32_t GetProfileId() const { return profileId_; }
  void SetProfileId(std::uint32_t id) { profileId_ = id; }
  // Stored and restored with the file; nothing else reads it.
  std::uint32_t GetHeaderWord() const { return headerWord_; }
  void SetHeaderWord(std::uint32_t word) { headerWord_ = word; }

 private:
  std::uint32_t profileId_ = 0;
  std::uint32_t headerWord_ = 0;
};
