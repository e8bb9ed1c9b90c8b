// The gameplay pane's data: it carries the pane to the level file's loader
// (as the document's user data), keeps the level the file builds, and
// remembers the mode of the pane's help/digits button. The pane owns the
// holder; the holder owns the level.
#pragma once

#include <cstdint>

#include "framework/IData.h"
#include "gui/CustomData.h"

class PaneObject;
class kesLevel;

class kesLevelHolder : public CustomData, public IData {
 public:
  explicit kesLevelHolder(PaneObject* pane) : pane_(pane) {}
  // Deletes the level.
  ~kesLevelHolder() override;

  // Null until a level file has been built.
  kesLevel* GetLevel() const { return level_; }
  // Takes ownership; a level held before is deleted.
  void SetLevel(kesLevel* level);
  PaneObject* GetPane() const { return pane_; }

  // The help/digits button's mode: bit 0 help, bit 1 digits.
  std::int32_t GetTypeButtonState() const { return typeButtonState_; }
  void SetTypeButtonState(std::int32_t mode) { typeButtonState_ = mode; }

 private:
  kesLevel* level_ = nullptr;
  PaneObject* pane_;
  std::int32_t typeButtonState_ = 0;
};
