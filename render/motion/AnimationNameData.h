// The user data of an animation file's document: the file's name, from
// which the spline loaders name the animation.
#pragma once

#include <string>

#include "framework/IData.h"

class AnimationNameData : public IData {
 public:
  explicit AnimationNameData(const char* name) : name_(name ? name : "") {}
  const char* GetName() const { return name_.c_str(); }

 private:
  std::string name_;
};
