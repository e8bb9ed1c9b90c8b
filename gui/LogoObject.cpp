#include "gui/LogoObject.h"

#include <cmath>
#include <cstdint>

#include "framework/Application.h"
#include "framework/Log.h"
#include "framework/Timer.h"
#include "gui/PanelControlButtonLogo.h"
#include "gui/PanelManager.h"
#include "render/device/Gfx.h"
#include "render/scene/ModelDefinition.h"

namespace {

// Colour mode 2 takes the alpha and the colour bytes.
constexpr int kColourAndAlpha = 2;

// The product is cut, not rounded: 0.5 gives 127 and so 0x7FFFFFFF. The mask wraps larger values
// instead of clamping them, so callers keep the fraction between 0 and 1.
std::uint32_t White(float fraction) {
  const auto alpha = static_cast<std::uint32_t>(static_cast<int>(fraction * 255.0f)) & 0xFFu;
  return alpha << 24 | 0x00FFFFFFu;
}

}  // namespace

LogoObject::LogoObject() = default;

LogoObject::~LogoObject() = default;

LogoObject* LogoObject::Create() {
  auto* logo = new LogoObject();
  logo->SetParent(nullptr, false);
  return logo;
}

void LogoObject::CreateSkipButton(const char* image) {
  int width = 800, height = 600;
  if (const Application* app = GetApp()) {
    width = app->GetWidth();
    height = app->GetHeight();
  } else if (const Gfx* gfx = Gfx::Current()) {
    gfx->GetResolution(width, height);
  }
  ModelDefinition definition;
  definition.images = new ImageRecord[1];
  definition.imageCount = 1;
  definition.images[0].w = width;
  definition.images[0].h = height;
  definition.images[0].texture = CopyRecordString(image);
  skipButton_ = new PanelControlButtonLogo(this);
  skipButton_->SetParent(this, false);
  skipButton_->SetModel(&definition, 0);
  skipButton_->SetColor(0x00FFFFFFu, kColourAndAlpha);
  ReleaseModelDefinition(definition);
}

void LogoObject::SetTimes(float total, float hold) {
  fadeInEnd_ = (total - hold) / 2.0f;
  fadeOutStart_ = hold + fadeInEnd_;
  end_ = total;
  // Times that are not finite, or whose difference is not, would keep the
  // logo for ever or fade it by no number: such a logo ends at once.
  if (!std::isfinite(fadeInEnd_) || !std::isfinite(fadeOutStart_) || !std::isfinite(end_)) {
    Out_log("Logo times refused:%g %g", total, hold);
    fadeInEnd_ = fadeOutStart_ = end_ = 0.0f;
  }
}

void LogoObject::Update() {
  // Ended: the application has been told once, and the logo waits for the
  // manager to remove it.
  if (closing_) return;
  clock_ += Timer::Instance()->GetRawDelta();
  if (clock_ < fadeInEnd_) {
    if (skipButton_) skipButton_->SetColor(White(clock_ / fadeInEnd_), kColourAndAlpha);
  } else if (clock_ < fadeOutStart_) {
    if (skipButton_) {
      skipButton_->Update();
      skipButton_->SetColor(0xFFFFFFFFu, kColourAndAlpha);
    }
  } else if (clock_ < end_) {
    // With the default times, clock 2.25 gives 1 - 0.25 / 0.5 = 0.5.
    const float fraction = 1.0f - (clock_ - fadeOutStart_) / (end_ - fadeOutStart_);
    if (skipButton_) skipButton_->SetColor(White(fraction), kColourAndAlpha);
  } else {
    closing_ = 1;
    PanelManager::Instance()->DeletePanel(this);
    if (Application* app = GetApp()) app->OnLogoFinished();
  }
}
