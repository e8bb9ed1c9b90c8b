// The renderer's textures by the hash of their names. The cache holds no
// reference of its own: an entry lives until its texture's last reference is
// given back. Each entry keeps the name it was entered under, so two names
// that share a hash never stand for each other's texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class TextureCache {
 public:
  // Enters texture under hash; an earlier texture under the same hash loses
  // its entry (and keeps its references). A null name matches every name of
  // that hash.
  void Enter(std::uint32_t hash, std::uint32_t texture, const char* name);
  // The texture entered under hash for this name, else kNoTexture.
  std::uint32_t Find(std::uint32_t hash, const char* name) const;
  // Erases the entry of hash when it holds texture; false when it holds
  // another texture or there is none.
  bool Forget(std::uint32_t hash, std::uint32_t texture);
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint32_t texture;
    bool named;
    std::string name;
  };
  std::map<std::uint32_t, Entry> entries_;
};
