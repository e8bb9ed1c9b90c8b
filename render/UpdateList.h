// The node movers updated twice a frame. The movers themselves come with the
// motion code.
#pragma once

#include "framework/Singleton.h"

class TransformNode;
class UpdateTN;

class UpdateList : public Singleton<UpdateList> {
 public:
  UpdateList();
  ~UpdateList() override;
  virtual void Update(float dt);
  // A new mover for the node; the node keeps and owns it.
  UpdateTN* CreateUpdater(TransformNode* node);
};
