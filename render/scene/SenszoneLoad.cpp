/*
 * Collects the points of a hit polygon and builds the zone at the element's end, when their number
 * is known. The parent gets this loader in Load but can take the zone only after End.
 */
#include "render/scene/SenszoneLoad.h"

#include "framework/LoaderRegistry.h"
#include "framework/Senszone.h"
#include "render/scene/VectorLoad.h"

namespace {
LoaderRegistration s_registration("Senszone", &SenszoneLoad::Create);
}

// Defined here because unique_ptr needs the complete Senszone type to delete it.
SenszoneLoad::SenszoneLoad() = default;
SenszoneLoad::~SenszoneLoad() = default;

ILoadable* SenszoneLoad::Create() { return new SenszoneLoad(); }

void SenszoneLoad::Load(IData* parent, IElementLoad*) {
  if (auto* p = dynamic_cast<ILoadable*>(parent)) p->AddChild(this);
}

void SenszoneLoad::AddChild(IData* child) {
  if (const auto* vector = dynamic_cast<const VectorLoad*>(child)) points_.push_back(vector->GetPoint());
}

void SenszoneLoad::End(IData*) {
  zone_ = std::make_unique<Senszone>();
  // Room for the points comes first, and Finish follows the last one.
  zone_->Alloc(static_cast<std::uint32_t>(points_.size()));
  for (std::size_t i = 0; i < points_.size(); ++i) zone_->SetPoint(static_cast<std::uint32_t>(i), points_[i]);
  zone_->Finish();
}

Senszone* SenszoneLoad::TakeZone() { return zone_.release(); }
