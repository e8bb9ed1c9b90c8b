/*
 * Holds one texture per name hash, where a lookup must also pass a name check and an erase a
 * texture check.
 */
#include "render/image/TextureCache.h"

#include "render/device/Quad.h"

void TextureCache::Enter(std::uint32_t hash, std::uint32_t texture, const char* name) {
  entries_[hash] = Entry{texture, name != nullptr, name ? name : ""};
}

std::uint32_t TextureCache::Find(std::uint32_t hash, const char* name) const {
  const auto it = entries_.find(hash);
  if (it == entries_.end()) return kNoTexture;
  const Entry& e = it->second;
  // A null query name finds only an entry that was itself entered without a name.
  if (e.named && (!name || e.name != name)) return kNoTexture;
  return e.texture;
}

bool TextureCache::Forget(std::uint32_t hash, std::uint32_t texture) {
  const auto it = entries_.find(hash);
  if (it == entries_.end() || it->second.texture != texture) return false;
  entries_.erase(it);
  return true;
}
