/*
 * Finds a curve's value at a given time. AddKey gathers the keys and End puts them in order; a
 * lookup then has FirstAfter find the first later key and works from it and the key before. Packed
 * colours have their own GetLinear, which splits them into channels first.
 */
#include "render/motion/AnimCurve.h"

#include <cstdlib>

#include "render/motion/Lerp.h"

namespace math {

namespace {

float LerpOf(float a, float b, float f) { return LerpFloat(a, b, f); }
math::vector2 LerpOf(const math::vector2& a, const math::vector2& b, float f) {
  return LerpVector2(a, b, f);
}
std::int32_t LerpOf(std::int32_t a, std::int32_t b, float f) { return LerpInt(a, b, f); }
// Only the ARGB curve's own lookup blends colours.
std::uint32_t LerpOf(std::uint32_t a, std::uint32_t, float) { return a; }

// A channel's share, truncated toward zero; a share that is no number (the
// times of the keys were none) counts as nothing.
std::uint32_t ChannelShare(std::uint32_t channel, float f) {
  const float share = static_cast<float>(channel) * f;
  if (!(share > 0.0f)) return 0;
  if (share >= 255.0f) return 255;
  return static_cast<std::uint32_t>(share);
}

}  // namespace

template <class T>
int animCurve<T>::CompareKeyTime(const void* a, const void* b) {
  const float d = static_cast<const Key*>(a)->t - static_cast<const Key*>(b)->t;
  // Casting the difference to int instead would turn a gap of 0.25 into 0, meaning equal.
  return (d > 0.0f) - (d < 0.0f);
}

template <class T>
void animCurve<T>::End(bool frameBased) {
  if (keys_.empty()) return;
  // qsort moves keys as raw bytes, so T has to stay trivially copyable; keys of equal time may end
  // up in either order.
  std::qsort(keys_.data(), keys_.size(), sizeof(Key), &CompareKeyTime);
  if (!frameBased) return;
  // A last frame of 0 gives no scale to divide by; the times stay frames.
  const float last = keys_.back().t;
  if (last == 0.0f) return;
  // Frames 0, 15 and 30 become 0, 0.5 and 1.
  for (Key& k : keys_) k.t /= last;
}

template <class T>
std::size_t animCurve<T>::FirstAfter(float t) const {
  std::size_t i = 0;
  while (i < keys_.size() && !(keys_[i].t > t)) ++i;
  return i;
}

template <class T>
T animCurve<T>::Between(const T& a, const T& b, float f) {
  return LerpOf(a, b, f);
}

template <class T>
T animCurve<T>::GetLinear(float t) const {
  if (keys_.empty()) return T();
  if (t <= 0.0f) return keys_.front().value;
  if (t >= 1.0f) return keys_.back().value;
  const std::size_t i = FirstAfter(t);
  if (i == keys_.size()) return keys_.back().value;
  if (i == 0) return keys_.front().value;
  const Key& a = keys_[i - 1];
  const Key& b = keys_[i];
  // Key a is at or before t and b is later, so the divisor is above 0: keys at 0.2 and 0.6 with t
  // at 0.3 give 0.25.
  return Between(a.value, b.value, (t - a.t) / (b.t - a.t));
}

template <>
std::uint32_t animCurve<std::uint32_t>::GetLinear(float t) const {
  if (keys_.empty()) return 0;
  // Times of exactly 0 and 1 go on to the search here, so of several keys at 0 the last one
  // counts.
  if (t < 0.0f) return keys_.front().value;
  if (t > 1.0f) return keys_.back().value;
  const std::size_t i = FirstAfter(t);
  if (i == keys_.size()) return keys_.back().value;
  if (i == 0) return keys_.front().value;
  const Key& a = keys_[i - 1];
  const Key& b = keys_[i];
  const float f = (t - a.t) / (b.t - a.t);
  std::uint32_t out = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const std::uint32_t ca = (a.value >> shift) & 0xFFu;
    const std::uint32_t cb = (b.value >> shift) & 0xFFu;
    // Each share is truncated before the sum: 0x10 to 0x30 at 0.25 gives 12 + 12, which is 0x18.
    const std::uint32_t c = ChannelShare(cb, f) + ChannelShare(ca, 1.0f - f);
    out |= (c & 0xFFu) << shift;
  }
  return out;
}

template <class T>
T animCurve<T>::GetStep(float t) const {
  if (keys_.empty()) return T();
  if (t < 0.0f) return keys_.front().value;
  if (t > 1.0f) return keys_.back().value;
  const std::size_t i = FirstAfter(t);
  return i == 0 ? keys_.front().value : keys_[i - 1].value;
}

// The member bodies are only in this file, so a new value type needs its own line here.
template class animCurve<math::vector2>;
template class animCurve<float>;
template class animCurve<std::int32_t>;
template class animCurve<std::uint32_t>;

}  // namespace math
