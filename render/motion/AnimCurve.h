// A keyframe curve: keys of a time from 0 to 1 and a value, looked up
// linearly (between the two keys around a time) or by steps (the last key
// reached). The ARGB curve blends each 8-bit channel on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/Vector2.h"

namespace math {

template <class T>
class animCurve {
 public:
  struct Key {
    float t;
    T value;
  };

  animCurve() = default;
  animCurve(const animCurve&) = default;
  animCurve& operator=(const animCurve&) = default;
  virtual ~animCurve() = default;

  // Appends; the lookups need End first when the keys came out of order.
  void AddKey(float t, const T& value) { keys_.push_back(Key{t, value}); }
  // Sorts the keys by time; with frameBased the times were frame numbers
  // and are divided by the last one, so they run to exactly 1.
  void End(bool frameBased);
  // A curve without keys has no value: these give T() then.
  T GetLinear(float t) const;
  T GetStep(float t) const;

  std::uint32_t GetCount() const { return static_cast<std::uint32_t>(keys_.size()); }
  bool IsEmpty() const { return keys_.empty(); }
  // Null for an empty curve.
  const Key* GetKeys() const { return keys_.empty() ? nullptr : keys_.data(); }

  // The sign of a.t - b.t, for the runtime's quicksort.
  static int CompareKeyTime(const void* a, const void* b);

 private:
  // The first key later than t, or the count when there is none.
  std::size_t FirstAfter(float t) const;
  static T Between(const T& a, const T& b, float f);

  std::vector<Key> keys_;
};

// The ARGB curve's own linear lookup (per channel, ends at t < 0 and t > 1).
template <>
std::uint32_t animCurve<std::uint32_t>::GetLinear(float t) const;

extern template class animCurve<math::vector2>;
extern template class animCurve<float>;
extern template class animCurve<std::int32_t>;
extern template class animCurve<std::uint32_t>;

}  // namespace math
