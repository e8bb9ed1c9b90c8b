#include "render/particles/ParticleSprite.h"

#include <algorithm>
#include <cmath>

#include "framework/MathFunctions.h"
#include "framework/Random.h"
#include "render/device/Gfx.h"
#include "render/motion/Lerp.h"
#include "render/particles/ParticleDef.h"
#include "render/particles/ParticleManager.h"
#include "render/scene/TransformNode.h"

namespace {

// pi / 2 as a float: a TANGENT start velocity turns this far off the radius.
constexpr float kQuarterTurn = 1.5707964f;

math::vector2 Rotated(math::vector2 v, float angle) {
  v.Rotate(angle);
  return v;
}

// The square of the particle's size centred on it.
void PlaceRect(Particle& p) {
  const float half = p.size / 2.0f;
  p.rect.Set(p.position.x - half, p.position.y - half, p.position.x + half, p.position.y + half);
}

}  // namespace

ParticleSprite::ParticleSprite(TransformNode* owner, ParticleDef* definition)
    : Sprite(owner), definition_(definition) {
  runningRate_ = definition_->intensity;
  capacity_ = std::min(definition_->limit, ParticleDef::kMaxLimit);
  particles_.reset(new Particle[capacity_]);
  quads_.reset(new Quad[capacity_]);
  for (std::uint32_t i = 0; i < capacity_; ++i) {
    QuadSetUV(quads_[i], 0.0f, 0.0f, 1.0f, 1.0f);
    QuadSetZ(quads_[i], 0.5f);
  }
  RefreshQuads();
  if (definition_->intensity == 0.0f) Emit(0.0f);
  if (owner_) emitterPosition_ = owner_->GetWorldPosition();
  fixedStep_ = definition_->timeScale != 0.0f || definition_->velocityScale != 0.0f;
}

ParticleSprite::~ParticleSprite() = default;

void ParticleSprite::RefreshQuads() {
  for (std::uint32_t i = 0; i < capacity_; ++i) {
    quads_[i].texture = definition_->texture;
    quads_[i].blend = definition_->blend;
  }
}

void ParticleSprite::SetDefinition(ParticleDef* definition) {
  if (!definition) return;
  definition_ = definition;
  RefreshQuads();
  emptied_ = 0;
}

void ParticleSprite::SetColor(std::uint32_t argb) {
  alphaMultiplier_ = static_cast<float>(argb >> 24) / 255.0f;
}

void ParticleSprite::SetParent(TransformNode* node) {
  parent_ = node;
  if (parent_) parentPosition_ = parent_->GetWorldPosition();
}

void ParticleSprite::SetTransform(const math::matrix3& world) { UpdateDepthKey(world); }

std::uint32_t ParticleSprite::Limit() const { return std::min(definition_->limit, capacity_); }

// --- emission ---------------------------------------------------------------------

void ParticleSprite::Emit(float dt) {
  if (!owner_) {
    runningRate_ = 0.0f;
    return;
  }
  const ParticleDef& d = *definition_;
  const math::vector2 e = owner_->GetWorldPosition();
  const std::uint32_t limit = Limit();
  std::uint32_t n = limit;
  if (dt != 0.0f) {
    const float x = d.intensity * dt + remainder_;
    if (!(x >= 0.0f)) {
      n = 0;
      remainder_ = 0.0f;
    } else if (x >= 4294967296.0f) {
      // More than any limit; the count would not fit, and no fraction is
      // left to carry.
      n = 0xFFFFFFFFu;
      remainder_ = 0.0f;
    } else {
      const float whole = std::trunc(x);
      n = static_cast<std::uint32_t>(whole);
      remainder_ = x - whole;
    }
  }
  math::random& random = ParticleManager::Instance()->GetRandom();
  const float share = static_cast<float>(n);
  for (std::uint32_t i = 0; i < n && count_ < limit; ++i) {
    Particle& p = particles_[count_++];
    // One draw per statement: the order of the draws is what makes a run
    // repeat from its seed.
    const std::uint32_t k = random.Next();
    const ZonePoint point =
        d.zoneMask && d.pointCount ? d.zoneMask[k % d.pointCount] : ZonePoint{0, 0};
    const float px = static_cast<float>(point.x) / ParticleDef::kZoneScale;
    const float py = static_cast<float>(point.y) / ParticleDef::kZoneScale;
    float x =
        px * d.zoneSize.x + random.NextSigned() * d.zoneSize.x / static_cast<float>(d.maskWidth);
    float y =
        py * d.zoneSize.y + random.NextSigned() * d.zoneSize.y / static_cast<float>(d.maskHeight);
    // A moving owner leaves its particles spread along its path since the
    // last step, the last one at the old place.
    const math::vector2 base =
        d.intensity == 0.0f ? e
                            : LerpVector2(e, emitterPosition_, static_cast<float>(i + 1) / share);
    x += base.x;
    y += base.y;
    p.start = p.position = math::vector2(x, y);

    switch (d.typeFlags & ParticleDef::VELOCITY_MASK) {
      case ParticleDef::VELOCITY_NORMAL: {
        const float spread = random.NextSigned();
        const math::vector2 v = d.velocity * (1.0f + d.velocityDelta * spread);
        const float angle = LerpFloat(d.minAngle, d.maxAngle, random.NextFloat());
        p.velocity = Rotated(v, angle);
        break;
      }
      case ParticleDef::VELOCITY_TANGENT:
      case ParticleDef::VELOCITY_CENTER: {
        math::vector2 v = p.position - e;
        if (v.LengthSq() > 1e-7f) {
          const float length = v.Length();
          v.x /= length;
          v.y /= length;
        }
        const float speed = d.velocity.Length();
        const float spread = random.NextSigned();
        v = v * (speed * d.velocityDelta * spread + speed);
        if (d.velocity.x < 0.0f || d.velocity.y < 0.0f) v = -v;
        float angle = LerpFloat(d.minAngle, d.maxAngle, random.NextFloat());
        if ((d.typeFlags & ParticleDef::VELOCITY_MASK) == ParticleDef::VELOCITY_TANGENT)
          angle += kQuarterTurn;
        p.velocity = Rotated(v, angle);
        break;
      }
      default:
        p.velocity = math::vector2(0.0f, 0.0f);
        break;
    }

    p.colour = d.beginColor;
    p.lifetime = d.lifeValue + d.lifeDelta * random.NextSigned();
    p.life = p.lifetime;
    p.phase = random.NextFloat() * p.lifetime;
    p.size = d.beginSize;
    // Drawn where it is born, should a frame draw it before its first step.
    PlaceRect(p);
  }
}

// --- simulation -------------------------------------------------------------------

void ParticleSprite::Age(Particle& p, float f) const {
  const ParticleDef& d = *definition_;
  if (f < d.beginTime) {
    p.colour = d.beginColor;
    p.size = d.beginSize;
  } else if (f < d.middleTime) {
    const float u = (f - d.beginTime) / (d.middleTime - d.beginTime);
    p.colour = math::LerpColor(d.beginColor, d.middleColor, u);
    p.size = LerpFloat(d.beginSize, d.middleSize, u);
  } else if (f < d.endTime) {
    const float u = (f - d.middleTime) / (d.endTime - d.middleTime);
    p.colour = math::LerpColor(d.middleColor, d.endColor, u);
    p.size = LerpFloat(d.middleSize, d.endSize, u);
  } else {
    const float u = (f - d.endTime) / (1.0f - d.endTime);
    p.colour = math::LerpColor(d.endColor, 0x00000000u, u);
    p.size = LerpFloat(d.endSize, 0.0f, u);
  }
}

void ParticleSprite::Step(float dt) {
  const ParticleDef& d = *definition_;
  // An effect that has lost its owner has nowhere to emit from.
  if (!owner_) runningRate_ = 0.0f;
  // A step of no time has nothing to emit; only the burst at the start
  // emits the whole limit at once.
  if (runningRate_ != 0.0f && d.intensity > 0.0f && dt != 0.0f && count_ < Limit()) Emit(dt);

  for (std::uint32_t i = 0; i < count_;) {
    Particle& p = particles_[i];
    p.life -= dt;
    // Written so that a life that is not a number dies too: the sort below
    // must only ever see numbers.
    if (!(p.life > 0.0f)) {
      --count_;
      // The last living record fills the hole and is processed in its turn.
      if (i < count_) p = particles_[count_];
      continue;
    }
    const float f = (p.lifetime - p.life) / p.lifetime;
    Age(p, f);

    math::vector2 a = d.gravity;
    if (d.friction > 0.0f) a -= d.friction * p.velocity;
    if (d.spring > 0.0f) a += d.spring * (p.start - p.position);
    if (d.influence != 0.0f) {
      math::vector2 toward = d.attractor - p.position;
      const float length = toward.Length();
      // A particle on the attractor has no direction to be pulled in.
      if (length != 0.0f) {
        if ((d.typeFlags & ParticleDef::FORCE_MASK) == ParticleDef::FORCE_TANGENT)
          toward = math::vector2(-toward.y, toward.x);
        switch (d.typeFlags & ParticleDef::INFLUENCE_MASK) {
          case ParticleDef::INFLUENCE_LINEAR:
            toward = toward * (1.0f / length);
            break;
          case ParticleDef::INFLUENCE_SQUARE:
            toward = toward * (1.0f / (length * length));
            break;
          case ParticleDef::INFLUENCE_SQRT:
            toward = toward * (1.0f / std::sqrt(length));
            break;
          default:
            break;
        }
        a += d.influence * toward;
      }
    }
    p.velocity += a * dt;
    p.position += p.velocity * dt;

    if (d.timeScale != 0.0f) {
      const float angle = (f + p.phase) * d.timeFrequency + d.timeOffset;
      p.position += d.timeScale * math::vector2(std::cos(angle), std::sin(angle));
    }
    if (d.velocityScale != 0.0f) {
      const float angle = p.velocity.Length() * d.velocityFrequency + d.velocityOffset;
      p.position += d.velocityScale * math::vector2(std::cos(angle), std::sin(angle));
    }
    ++i;
  }

  if (count_ == 0) emptied_ = 1;
  if (owner_) emitterPosition_ = owner_->GetWorldPosition();
  // The soonest to die first, so they are drawn first.
  std::sort(particles_.get(), particles_.get() + count_,
            [](const Particle& a, const Particle& b) { return a.life < b.life; });
}

void ParticleSprite::Update(float dt) {
  if (fixedStep_) {
    stepTime_ += dt;
    while (stepTime_ > kFixedStep) {
      Step(kFixedStep);
      stepTime_ -= kFixedStep;
    }
  } else {
    Step(dt);
  }
  if (parent_) {
    const math::vector2 now = parent_->GetWorldPosition();
    const math::vector2 offset = now - parentPosition_;
    parentPosition_ = now;
    for (std::uint32_t i = 0; i < count_; ++i) particles_[i].position += offset;
  }
  for (std::uint32_t i = 0; i < count_; ++i) PlaceRect(particles_[i]);
}

// --- drawing ----------------------------------------------------------------------

void ParticleSprite::Draw() {
  Gfx* gfx = Gfx::Current();
  if (!gfx) return;
  for (std::uint32_t i = 0; i < count_; ++i) {
    const Particle& p = particles_[i];
    Quad& q = quads_[i];
    const auto alpha = static_cast<std::uint32_t>(
        std::floor(static_cast<float>(p.colour >> 24) * alphaMultiplier_));
    QuadSetColor(q, (p.colour & 0x00FFFFFFu) | (alpha << 24));
    QuadSetRect(q, p.rect);
    // A refused quad means the frame is full: the rest would be refused too.
    if (!gfx->AddQuad(q)) break;
  }
}
