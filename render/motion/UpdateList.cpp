#include "render/motion/UpdateList.h"

#include "render/motion/UpdateTN.h"

UpdateList::UpdateList() = default;
UpdateList::~UpdateList() = default;

UpdateTN* UpdateList::CreateUpdater(TransformNode* node) {
  auto* mover = new UpdateTN(node);
  Add(mover);
  return mover;
}

bool UpdateList::Contains(const UpdateTN* mover) const {
  for (const Entry& e : entries_)
    if (!e.removed && e.mover == mover) return true;
  return false;
}

void UpdateList::Add(UpdateTN* mover) {
  // A removed entry does not count: a new mover may have the address of one
  // destroyed since the last walk.
  if (!mover || Contains(mover)) return;
  entries_.push_back(Entry{mover, false});
}

void UpdateList::Remove(UpdateTN* mover) {
  for (Entry& e : entries_)
    if (e.mover == mover) e.removed = true;
}

std::size_t UpdateList::Count() const {
  std::size_t n = 0;
  for (const Entry& e : entries_)
    if (!e.removed) ++n;
  return n;
}

void UpdateList::Update(float dt) {
  ++walking_;
  // By index: movers added during the walk may move the entries.
  for (std::size_t i = 0; i < entries_.size();) {
    if (entries_[i].removed) {
      if (walking_ == 1)
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
      continue;
    }
    UpdateTN* mover = entries_[i].mover;
    ++i;
    mover->Update(dt);
  }
  --walking_;
}

void UpdateList::Clear() {
  // Taken out first: each mover's destructor looks for its entry.
  std::vector<Entry> entries;
  entries.swap(entries_);
  for (const Entry& e : entries)
    if (!e.removed) delete e.mover;
}
