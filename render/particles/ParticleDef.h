// One particle effect definition, as a particle file describes it, with the
// emission zone built from a mask picture. A record that took the defaults
// owns one texture reference (or none, -1) and its zone mask; whoever holds
// the record last (in the end ParticleManager) gives both back.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/Vector2.h"
#include "render/device/Quad.h"

// An emission point: 16384 is the zone size, so a zone spans about -8192 to
// 8192 each way.
struct ZonePoint {
  std::int16_t x, y;
};

struct ParticleDef {
  // Type flags: bits 0-3 velocity, 4-7 force, 8-11 influence. Each group is
  // one value, compared whole (NORMAL | TANGENT reads as CENTER).
  enum TypeFlags : std::uint32_t {
    VELOCITY_MASK = 0x00F,
    VELOCITY_NORMAL = 1,
    VELOCITY_TANGENT = 2,
    VELOCITY_CENTER = 3,
    FORCE_MASK = 0x0F0,
    FORCE_TANGENT = 16,
    FORCE_CENTER = 32,
    INFLUENCE_MASK = 0xF00,
    INFLUENCE_LINEAR = 256,
    INFLUENCE_SQUARE = 512,
    INFLUENCE_SQRT = 768,
  };

  // The most particle records one effect may ask for. Each record costs a
  // particle and a quad (about 170 bytes), and "limit" is read unsigned, so
  // "-1" would otherwise ask for four thousand million of them.
  static constexpr std::uint32_t kMaxLimit = 65536;
  // The scale of the mask points: one zone size.
  static constexpr float kZoneScale = 16384.0f;

  // The default values, without a zone mask (point count 0); SetDefaults
  // gives the single point (0, 0).
  ParticleDef() = default;
  ParticleDef(ParticleDef&&) = default;
  ParticleDef& operator=(ParticleDef&&) = default;
  ParticleDef(const ParticleDef&) = delete;
  ParticleDef& operator=(const ParticleDef&) = delete;

  // Every field to its default and the zone to the single point (0, 0). The
  // old mask is freed; a texture reference held is not released.
  void SetDefaults();
  // The zone from the lit texels (any of red, green, blue set) of the
  // picture: one point per texel, at its centre. A picture that cannot be
  // loaded or has no lit texel gives the single point (0, 0) with width,
  // height and count 1. The mask held before is freed.
  void BuildZoneMask(const char* textureName);
  // The single point (0, 0), mask width, height and count 1.
  void SetSinglePoint();
  bool HasZoneMask() const { return zoneMask != nullptr; }

  std::uint32_t limit = 1;
  // Particles a second; 0 is one burst of limit particles at the start.
  float intensity = 0.0f;
  std::uint32_t blend = BLEND_NORMAL;
  std::uint32_t texture = kNoTexture;
  std::unique_ptr<ZonePoint[]> zoneMask;
  std::uint32_t maskWidth = 1;
  std::uint32_t maskHeight = 1;
  std::uint32_t pointCount = 0;
  math::vector2 zoneSize{10.0f, 10.0f};
  std::uint32_t beginColor = 0xFFFF0000u;
  std::uint32_t middleColor = 0xFF00FF00u;
  std::uint32_t endColor = 0xFF0000FFu;
  float beginSize = 10.0f;
  float middleSize = 20.0f;
  float endSize = 10.0f;
  // Fractions of the lifetime.
  float beginTime = 0.25f;
  float middleTime = 0.5f;
  float endTime = 0.7f;
  // Seconds: value + delta x a number in [-0.5, 0.5].
  float lifeValue = 2.0f;
  float lifeDelta = 1.0f;
  math::vector2 velocity{10.0f, 10.0f};
  float velocityDelta = 5.0f;
  float minAngle = 0.0f;
  float maxAngle = 6.2831855f;
  math::vector2 gravity{0.0f, -5.0f};
  float friction = 0.1f;
  float spring = 0.0f;
  float timeScale = 0.0f;
  float timeFrequency = 0.0f;
  float timeOffset = 0.0f;
  float velocityScale = 0.0f;
  float velocityFrequency = 0.0f;
  float velocityOffset = 0.0f;
  // A point in world coordinates; influence 0 leaves it off.
  math::vector2 attractor{0.0f, 0.0f};
  float influence = 0.0f;
  std::uint32_t typeFlags = 0;
  // The layer of the effect's sprite.
  std::int32_t sort = 0;
};
