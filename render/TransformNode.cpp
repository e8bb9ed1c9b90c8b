/*
 * Keeps the parent and child links of the tree in step: SetParent and Unlink change both sides
 * together, and deleting a node deletes everything below it.
 */
#include "render/TransformNode.h"

#include <algorithm>
#include <cstring>

TransformNode::TransformNode() = default;
TransformNode::TransformNode(const char* name) { SetName(name); }

TransformNode::~TransformNode() {
  Unlink();
  while (!children_.empty()) {
    TransformNode* c = children_.front();
    // Cleared first, so that the child's own Unlink does not touch the vector being emptied here.
    c->parent_ = nullptr;
    children_.erase(children_.begin());
    delete c;
  }
}

void TransformNode::Unlink() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void TransformNode::SetParent(TransformNode* parent) {
  for (TransformNode* p = parent; p; p = p->parent_)
    if (p == this) return;  // never under itself
  // Leaving the old parent first keeps the node in one child list at most; a null parent just
  // detaches it.
  Unlink();
  parent_ = parent;
  if (parent_) parent_->children_.insert(parent_->children_.begin(), this);
}

TransformNode* TransformNode::FindChild(const char* name, bool exact) {
  if (!name) return nullptr;
  for (TransformNode* c : children_) {
    const char* n = c->GetName();
    bool match;
    // The star wins over exact. Each child is tested before its own descendants, and those before
    // its next sibling.
    if (name[0] == '*')
      match = std::strstr(n, name + 1) != nullptr;
    else if (exact)
      match = std::strcmp(n, name) == 0;
    else
      match = std::strncmp(n, name, std::strlen(name)) == 0;
    if (match) return c;
    if (TransformNode* found = c->FindChild(name, exact)) return found;
  }
  return nullptr;
}
