// Mouse input, read by polling once a frame.
#pragma once

#include <vector>

#include "framework/Rect.h"
#include "framework/Singleton.h"
#include "framework/Vector2.h"
#include "platform/Win32.h"

class Mouse : public Singleton<Mouse> {
 public:
  Mouse();
  ~Mouse() override;

  virtual void Init(HWND window, int width, int height) = 0;
  virtual bool IsDown(int button) = 0;
  virtual bool WasReleased(int button) = 0;
  virtual bool WasDoubleClicked(int button) = 0;
  virtual bool IsUp(int button) = 0;
  virtual bool JustPressed(int button) = 0;
  virtual bool JustReleased(int button) = 0;
  virtual const math::vector2& GetPosition() = 0;
  virtual const math::vector2& GetRawPosition() = 0;
  virtual void SetPosition(const math::vector2& position) = 0;
  virtual void Update() = 0;

  // True when no zone is set or the point lies in one (edges included).
  bool InZones(const math::vector2& p) const;
  void AddZone(const math::rect& zone) { zones_.push_back(zone); }
  void ClearZones() { zones_.clear(); }

 private:
  std::vector<math::rect> zones_;
};

class WinMouse;
template <>
struct SingletonFactory<Mouse> {
  static Mouse* Make();
};
