// Easing wrappers and their curves. Every curve is pinned to 0 at t = 0 and
// 1 at t = 1 so an eased action ends exactly where the plain one does.
#include "engine/actions/ease.h"

#include <cmath>

#include "engine/base/math.h"

namespace eng {

namespace {

// Sets how far the Back curves swing past their ends: with this value EaseBackIn dips to about
// -0.1 near t = 0.42.
constexpr float kOvershoot = 1.70158f;

// Gives null for a null inner action, and also when the copy is not an IntervalAction.
std::shared_ptr<IntervalAction> cloneInner(const std::shared_ptr<IntervalAction>& a) {
  return a ? std::dynamic_pointer_cast<IntervalAction>(a->clone()) : nullptr;
}

// Four parabolic arcs that meet at height 1: at t = 1/2.75 the first gives 1, and the second
// starts at 0.25 + 0.75 = 1. The added constants are the low points of the later arcs.
float bounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

}  // namespace

EaseAction::EaseAction(std::shared_ptr<IntervalAction> inner) : inner_(std::move(inner)) {
  duration_ = inner_ ? inner_->getDuration() : 0;
}

void EaseAction::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  if (inner_) inner_->startWithTarget(t);
}

// Only the inner action's update is driven, never its step. Back and elastic curves can hand it
// values below 0 or above 1, so it must extrapolate.
void EaseAction::update(float t) {
  if (!inner_) return;
  float e = t <= 0 ? 0.0f : (t >= 1 ? 1.0f : ease(t));
  inner_->update(e);
}

void EaseAction::stop() {
  // An inner action without a target is not stopped.
  if (inner_ && inner_->getTarget()) inner_->stop();
  IntervalAction::stop();
}

// Each clone wraps its own copy of the inner action, so two running clones share no start state.
#define ENG_EASE_FACTORY(Name)                                                \
  std::shared_ptr<Name> Name::create(std::shared_ptr<IntervalAction> inner) { \
    return std::shared_ptr<Name>(new Name(std::move(inner)));                 \
  }                                                                           \
  ActionPtr Name::clone() const { return create(cloneInner(inner_)); }

ENG_EASE_FACTORY(EaseBackIn)
ENG_EASE_FACTORY(EaseBackOut)
ENG_EASE_FACTORY(EaseBackInOut)
ENG_EASE_FACTORY(EaseBounceIn)
ENG_EASE_FACTORY(EaseBounceOut)
ENG_EASE_FACTORY(EaseSineIn)
ENG_EASE_FACTORY(EaseSineOut)
ENG_EASE_FACTORY(EaseSineInOut)

#undef ENG_EASE_FACTORY

float EaseBackIn::ease(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t * t * ((kOvershoot + 1) * t - kOvershoot);
}

float EaseBackOut::ease(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // Mirrors EaseBackIn as 1 - in(1 - t), so the overshoot comes near the end.
  t -= 1;
  return t * t * ((kOvershoot + 1) * t + kOvershoot) + 1;
}

float EaseBackInOut::ease(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // Each half is scaled by 0.5, which would shrink the swing; the larger factor keeps it near 0.1.
  const float s = kOvershoot * 1.525f;
  t *= 2;
  if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
  t -= 2;
  return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

float EaseBounceIn::ease(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // Bounce out flipped in time and value: t = 0.5 gives 1 - 0.765625 = 0.234375.
  return 1 - bounceOut(1 - t);
}

float EaseBounceOut::ease(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return bounceOut(t);
}

float EaseSineIn::ease(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return 1 - std::cos(t * kPi / 2);
}

float EaseSineOut::ease(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return std::sin(t * kPi / 2);
}

float EaseSineInOut::ease(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return -0.5f * (std::cos(kPi * t) - 1);
}

std::shared_ptr<EaseElasticOut> EaseElasticOut::create(std::shared_ptr<IntervalAction> inner,
                                                       float period) {
  return std::shared_ptr<EaseElasticOut>(new EaseElasticOut(std::move(inner), period));
}

float EaseElasticOut::ease(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // A zero or negative period falls back to 0.3, which avoids dividing by zero below.
  float p = period_ > 0 ? period_ : 0.3f;
  // The quarter-period shift starts the sine at -1, so the curve leaves from 1 * -1 + 1 = 0.
  float s = p / 4;
  return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}

ActionPtr EaseElasticOut::clone() const { return create(cloneInner(inner_), period_); }

}  // namespace eng
