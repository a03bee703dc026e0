// Base stepping of timed and instant actions.
#include "engine/actions/action.h"

#include <algorithm>

namespace eng {

namespace detail {
// In actions.cpp: update(t) called directly for the commonest timed actions.
void updateInterval(IntervalAction& a, float t);
}  // namespace detail

namespace {
// Tolerance when comparing elapsed time with a duration, so that 60 steps
// of 1/60 s finish a 1 s action exactly on the 60th.
constexpr double kTimeEps = 1e-4;
}  // namespace

void IntervalAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  done_ = false;
}

void IntervalAction::step(float dt) {
  if (done_) return;
  elapsed_ += dt;
  float t;
  if (duration_ <= 0 || elapsed_ >= duration_ - kTimeEps) {
    done_ = true;
    t = 1;
  } else {
    t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
  }
  detail::updateInterval(*this, t);
}

bool IntervalAction::isDone() const { return done_; }

void InstantAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

void InstantAction::step(float) {
  if (done_) return;
  done_ = true;
  update(1);
}

}  // namespace eng
