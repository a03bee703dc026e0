// Shared fixture of the brain level tests: the real game played through the
// headless harness from the board's head picture. The main view's step
// helpers live in brain_main_steps.h and the zoom view's in
// brain_zoom_steps.h; both take this fixture, whose touches, waits and
// geometry are public so free step functions can use them. What the fixture
// does can be recorded as headless-runner script lines (demo/brain.txt).
#pragma once

#include "brain/headSurgery.h"
#include "brain/headSurgery2.h"
#include "tray_level_support.h"

namespace braintest {

using eng::Rect;
using eng::Vec2;

class BrainTest : public trayleveltest::TrayLevelTest<headSurgery2> {
  using Base = trayleveltest::TrayLevelTest<headSurgery2>;

 public:
  BrainTest() : Base("LevelScreen_BrainView.png", 3) {}

  using Base::Box;
  using Base::Canvas;
  using Base::CanvasOf;
  using Base::CentreOf;
  using Base::Down;
  using Base::ExpectHeard;
  using Base::Frame;
  using Base::fromAnyState;
  using Base::h;
  using Base::Heard;
  using Base::IndexOf;
  using Base::L;
  using Base::Lift;
  using Base::Move;
  using Base::OpenFromBoard;
  using Base::Played;
  using Base::Tap;
  using Base::UntilPlayable;
  using Base::Up;
  using Base::Wait;
  using Base::WaitUntil;

  // The zoom view while it is open, else null.
  headSurgery* Zoom() const {
    if (!L) return nullptr;
    for (auto& child : L->getChildren())
      if (auto* z = dynamic_cast<headSurgery*>(child.get())) return z;
    return nullptr;
  }
  // A point of the zoom view's space on the canvas, and a zoom node's box in
  // the zoom view's space.
  Vec2 ZoomCanvas(Vec2 zoom) const { return Zoom()->convertToWorldSpace(zoom); }
  Rect ZoomBox(const eng::Node* n) const {
    return Zoom()->worldToNodeTransform().applyToRect(n->getWorldBoundingBox());
  }
};

}  // namespace braintest
