// A start-up logo: a pane without a panel descriptor that puts one
// screen-sized image on top of the panel stack, fades it in, holds it and
// fades it out, then removes itself and tells the application, which shows
// the next logo or goes on loading. A click during the hold skips to the
// fade-out.
#pragma once

#include "gui/PaneObject.h"

class PanelControlButtonLogo;

class LogoObject : public PaneObject {
 public:
  LogoObject();
  ~LogoObject() override;

  // A new logo of 2.5 s with a 1.5 s hold, under the renderer's root.
  static LogoObject* Create();
  // The image as a release-mode button over the whole screen, white and
  // fully transparent to begin with; the logo owns it as its child.
  void CreateSkipButton(const char* image);
  // The fades each last (total - hold) / 2. Times that are not finite
  // (or whose difference is not) give a logo that ends at once, and the log
  // line "Logo times refused:" with both.
  void SetTimes(float total, float hold);

  // Fade-in, hold (the button reacts only then), fade-out, and at the end
  // the logo's removal and the application's next step. The pane's own
  // update (exposure, lifetime, dragging, blockers) does not run.
  void Update() override;

  float GetFadeInEnd() const { return fadeInEnd_; }
  float GetFadeOutStart() const { return fadeOutStart_; }
  float GetEnd() const { return end_; }
  float GetClock() const { return clock_; }
  void SetClock(float seconds) { clock_ = seconds; }
  PanelControlButtonLogo* GetSkipButton() const { return skipButton_; }

 private:
  float fadeInEnd_ = 0.5f;
  float fadeOutStart_ = 2.0f;
  float end_ = 2.5f;
  float clock_ = 0.0f;
  PanelControlButtonLogo* skipButton_ = nullptr;
};
