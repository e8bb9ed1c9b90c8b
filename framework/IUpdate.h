// Objects the application updates once a frame with the frame time.
#pragma once

class IUpdate {
 public:
  virtual void Update(float dt) = 0;
  void Register();
  void Unregister();

 protected:
  ~IUpdate() = default;
};
