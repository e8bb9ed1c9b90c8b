// The base of the data the game attaches to one open panel (the level holder
// and the levels of the gameplay panel). The pane that holds it owns it and
// deletes it when the pane is destroyed; the data uses its owner pane as the
// node its own nodes hang from.
#pragma once

class PaneObject;

class CustomData {
 public:
  CustomData() = default;
  virtual ~CustomData();
  CustomData(const CustomData&) = delete;
  CustomData& operator=(const CustomData&) = delete;

  // The pane holding the data; a back pointer, null until attached.
  PaneObject* GetOwner() const { return owner_; }
  void SetOwner(PaneObject* owner) { owner_ = owner; }

 private:
  PaneObject* owner_ = nullptr;
};
