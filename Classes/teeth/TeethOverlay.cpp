/*
 * Opens and closes an overlay through action sequences on itself; the closed notice runs last,
 * after every given step.
 */
#include "teeth/TeethOverlay.h"

void TeethOverlay::Open(float grow, float settle) {
  runAction(eng::Sequence::create(
      {eng::ScaleTo::create(grow, 1.1f), eng::ScaleTo::create(settle, 1.0f)}));
}

void TeethOverlay::Close(std::vector<eng::FiniteActionPtr> steps) {
  steps.push_back(eng::CallFunc::create([this] { notifyClosed(); }));
  runAction(eng::Sequence::create(std::move(steps)));
}
