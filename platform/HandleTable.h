// 32-bit handles for objects that a 32-bit program kept in a u32 (texture
// handles, the objects of custom draw entries). A handle is never 0 and never
// 0xFFFFFFFF, so both stay free to mean "none"; a removed handle may be given
// out again, as a freed address could be.
#pragma once

#include <cstdint>
#include <vector>

template <class T>
class HandleTable {
 public:
  // The handle of p (a new one each call); 0 for null.
  std::uint32_t Add(T* p) {
    if (!p) return 0;
    std::uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
      slots_[slot] = p;
    } else {
      slot = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back(p);
    }
    ++size_;
    return slot + 1;
  }
  // The object of a live handle, else null.
  T* Get(std::uint32_t handle) const {
    if (handle == 0 || handle > slots_.size()) return nullptr;
    return slots_[handle - 1];
  }
  // Forgets a handle; false when it was not live.
  bool Remove(std::uint32_t handle) {
    if (!Get(handle)) return false;
    slots_[handle - 1] = nullptr;
    free_.push_back(handle - 1);
    --size_;
    return true;
  }
  std::size_t Size() const { return size_; }

 private:
  std::vector<T*> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t size_ = 0;
};
