// A node that writes what happens to it into a shared log, for the node tree
// tests: rebuilt transforms, collection, inherited alpha and destruction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/scene/TransformNode.h"

namespace nodetest {

struct Probe : TransformNode {
  std::vector<std::string>* log;
  bool collectResult = true;
  // Alpha as a model keeps it: its own factor times the parent's alpha.
  float alphaFactor = 1.0f;
  std::uint32_t color = 0xFFFFFFFFu;

  Probe(const char* name, std::vector<std::string>* l) : TransformNode(name), log(l) {}
  ~Probe() override {
    if (log) log->push_back(std::string("~") + GetName());
  }
  void OnTransformChanged() override {
    if (log) log->push_back(std::string("T:") + GetName());
  }
  bool Collect(Gfx*) override {
    if (log) log->push_back(std::string("C:") + GetName());
    return collectResult;
  }
  std::uint32_t GetColor() const override { return color; }
  void UpdateInheritedAlpha() override {
    if (log) log->push_back(std::string("A:") + GetName());
    const std::uint32_t parentAlpha = GetParent() ? GetParent()->GetColor() >> 24 : 255u;
    const auto alpha = static_cast<std::uint32_t>(alphaFactor * static_cast<float>(parentAlpha));
    color = (color & 0x00FFFFFFu) | (alpha << 24);
  }
};

// Events of one kind ("T:", "C:", ...) in the order they happened.
inline std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& kind) {
  std::vector<std::string> out;
  for (const std::string& e : log)
    if (e.compare(0, kind.size(), kind) == 0) out.push_back(e.substr(kind.size()));
  return out;
}

}  // namespace nodetest
