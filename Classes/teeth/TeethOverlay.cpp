#include "teeth/TeethOverlay.h"

std::shared_ptr<TeethOverlay> TeethOverlay::create(Touches touches) {
  auto overlay = std::make_shared<TeethOverlay>();
  overlay->touches_ = std::move(touches);
  overlay->setScale(0);
  return overlay;
}

void TeethOverlay::Open(float grow, float settle) {
  runAction(eng::Sequence::create(
      {eng::ScaleTo::create(grow, 1.1f), eng::ScaleTo::create(settle, 1.0f)}));
}

void TeethOverlay::Close(std::vector<eng::FiniteActionPtr> steps) {
  steps.push_back(eng::CallFunc::create([this] { notifyClosed(); }));
  runAction(eng::Sequence::create(std::move(steps)));
}
