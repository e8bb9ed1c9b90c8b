// What a mover calls on arrival or when its timed animation ends: a member
// function of an object, or a plain function, with the moved node. A new
// callback calls nothing.
#pragma once

#include <functional>

class TransformNode;

class UpdateCallback {
 public:
  using Function = void (*)(TransformNode* node);

  UpdateCallback() = default;
  explicit UpdateCallback(Function function) : function_(function) {}
  template <class T>
  UpdateCallback(T* object, void (T::*method)(TransformNode*))
      : object_(object), method_([object, method](TransformNode* n) { (object->*method)(n); }) {
    if (!object) method_ = nullptr;
  }

  // With an object its member function; without one the function, if set.
  void Invoke(TransformNode* node) const;
  bool IsSet() const { return object_ || function_; }

 private:
  void* object_ = nullptr;
  std::function<void(TransformNode*)> method_;
  Function function_ = nullptr;
};
