// Every node mover, walked twice a frame (once with a zero step, once with
// the frame time) in the order the movers were added. Movers may come and
// go while the list is being walked: a destroyed mover's entry is only
// flagged and is erased when the walk gets there.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/Singleton.h"

class TransformNode;
class UpdateTN;

class UpdateList : public Singleton<UpdateList> {
 public:
  UpdateList();
  // The movers belong to their nodes and stay with them.
  ~UpdateList() override;
  virtual void Update(float dt);
  // A new mover for the node, in the list; the node keeps and owns it.
  UpdateTN* CreateUpdater(TransformNode* node);
  // Appended unless it is in the list already.
  void Add(UpdateTN* mover);
  // Flags the mover's entry; the next walk erases it.
  void Remove(UpdateTN* mover);
  // Deletes every mover still listed, then empties the list.
  void Clear();
  // Movers listed and not removed.
  std::size_t Count() const;
  bool Contains(const UpdateTN* mover) const;

 private:
  struct Entry {
    UpdateTN* mover;
    bool removed;
  };
  std::vector<Entry> entries_;
  // Walks in progress; only the outermost one erases entries.
  int walking_ = 0;
};
