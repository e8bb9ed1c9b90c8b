// The node movers updated twice a frame. The movers themselves come with the
// motion code.
#pragma once

#include "framework/Singleton.h"

class UpdateList : public Singleton<UpdateList> {
 public:
  UpdateList();
  ~UpdateList() override;
  virtual void Update(float dt);
};
