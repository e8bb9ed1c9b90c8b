// A node of the scene tree. For now it holds the name and the parent and
// child links that the spine's lookups need; transforms, colour, activity
// and drawing come with the node tree proper.
#pragma once

#include <string>
#include <vector>

class TransformNode {
 public:
  TransformNode();
  explicit TransformNode(const char* name);
  virtual ~TransformNode();
  TransformNode(const TransformNode&) = delete;
  TransformNode& operator=(const TransformNode&) = delete;

  void SetName(const char* name) { name_ = name ? name : ""; }
  const char* GetName() const { return name_.c_str(); }
  TransformNode* GetParent() const { return parent_; }
  // Attaches as the newest child; the node is owned by its parent.
  void SetParent(TransformNode* parent);
  const std::vector<TransformNode*>& GetChildren() const { return children_; }
  // Depth-first below this node, newest child first: '*' at the start
  // matches names containing the rest; otherwise an equal name (exact) or
  // a name beginning with the given one.
  TransformNode* FindChild(const char* name, bool exact);

 private:
  void Unlink();
  std::string name_;
  TransformNode* parent_ = nullptr;
  std::vector<TransformNode*> children_;  // newest first
};
