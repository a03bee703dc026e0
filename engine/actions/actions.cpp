// The ready-made actions.
#include "engine/actions/actions.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/node.h"
#include "engine/core/scheduler.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/sprite.h"

namespace eng {

namespace {

// Null stays null, and a clone that is not a FiniteTimeAction becomes null too; Sequence::create
// and Spawn::create drop such entries, and Repeat::create treats one as zero rounds.
FiniteActionPtr cloneFinite(const FiniteActionPtr& a) {
  return a ? std::dynamic_pointer_cast<FiniteTimeAction>(a->clone()) : nullptr;
}

// Time left over from `given` once `a` has finished within its last step.
// Instant actions take no time.
bool isKnownInterval(const FiniteTimeAction& a);

// The result is what a composite feeds to the next child, so no frame time is lost at a boundary.
// An action of 1 s whose elapsed time reaches 1.01 s in a step of 0.02 s leaves 0.01 s. Composites
// set their own elapsed_ past their duration on finishing, so nested ones are measured the same
// way.
double leftoverOf(const FiniteTimeAction& a, double given) {
  // The engine's own timed actions are told by their exact type, which is
  // much cheaper than the cast that every other action goes through.
  const IntervalAction* ia = isKnownInterval(a) ? static_cast<const IntervalAction*>(&a)
                                                : dynamic_cast<const IntervalAction*>(&a);
  // An action may finish a hair early because of the time tolerance, which would make the
  // difference negative; and no step can leave more than it was given.
  if (ia) return std::clamp(ia->getElapsed() - ia->getDuration(), 0.0, given);
  return given;
}

// An action that was stopped from inside its own step (its node's actions
// were stopped, or the node was removed) must not go on.
bool stopped(const Action& a) { return a.getTarget() == nullptr; }

// A child has a target only between its start and its stop, so the stop() methods below use this
// to skip children that never started or have already ended.
bool running(const Action& a) { return a.getTarget() != nullptr; }

// At t = 1 rounding can leave the result slightly off b, so updates that need the exact end value
// pick it themselves.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// ---- stepping without guessing -------------------------------------------------------
//
// One frame steps moves, turns, fades and sequences of many nodes in turn, so
// the target of a virtual step() or isDone() call changes from one action to
// the next, and the processor mispredicts it about every time (in a scene of
// mixed actions that costs more than the stepping itself). A test of the
// exact type, by contrast, it predicts well. So the composite actions, which
// are most of what varies, are called directly when an action is exactly of
// their type; everything else goes through the virtual call. It is the same
// function either way. Type identities are compared by address: two
// addresses for one type (never the case within one program image) would
// only mean taking the virtual call.
namespace detail {

// Only exact types match. A class derived from Sequence, say, is reported as Other and so still
// gets its own overrides through the virtual call.
ActionKind kindOf(const Action& a) {
  const std::type_info* type = &typeid(a);
  if (type == &typeid(Sequence)) return ActionKind::Sequence;
  if (type == &typeid(RepeatForever)) return ActionKind::RepeatForever;
  if (type == &typeid(Spawn)) return ActionKind::Spawn;
  if (type == &typeid(Repeat)) return ActionKind::Repeat;
  return ActionKind::Other;
}

// The kind must come from kindOf() on this same action, since the static_casts are not checked.
// The qualified names, such as Sequence::step, are what switch off virtual dispatch.
void stepAs(ActionKind kind, Action& a, float dt) {
  if (kind == ActionKind::Sequence)
    static_cast<Sequence&>(a).Sequence::step(dt);
  else if (kind == ActionKind::RepeatForever)
    static_cast<RepeatForever&>(a).RepeatForever::step(dt);
  else if (kind == ActionKind::Spawn)
    static_cast<Spawn&>(a).Spawn::step(dt);
  else if (kind == ActionKind::Repeat)
    static_cast<Repeat&>(a).Repeat::step(dt);
  else
    a.step(dt);
}

// Callers work out the kind once per child and use it for both the step and this test; an object's
// type does not change in between.
bool doneAs(ActionKind kind, const Action& a) {
  if (kind == ActionKind::Sequence) return static_cast<const Sequence&>(a).Sequence::isDone();
  if (kind == ActionKind::RepeatForever)
    return static_cast<const RepeatForever&>(a).RepeatForever::isDone();
  if (kind == ActionKind::Spawn) return static_cast<const Spawn&>(a).Spawn::isDone();
  if (kind == ActionKind::Repeat) return static_cast<const Repeat&>(a).Repeat::isDone();
  return a.isDone();
}

// IntervalAction::step's update(t), the same way for the commonest timed actions.
void updateInterval(IntervalAction& a, float t) {
  // ScaleBy builds on ScaleTo but has a type of its own, so it takes the virtual branch at the
  // end. A type left out of this chain costs time, not correctness.
  const std::type_info* type = &typeid(a);
  if (type == &typeid(ScaleTo)) {
    static_cast<ScaleTo&>(a).ScaleTo::update(t);
  } else if (type == &typeid(MoveTo)) {
    static_cast<MoveTo&>(a).MoveTo::update(t);
  } else if (type == &typeid(MoveBy)) {
    static_cast<MoveBy&>(a).MoveBy::update(t);
  } else if (type == &typeid(RotateBy)) {
    static_cast<RotateBy&>(a).RotateBy::update(t);
  } else if (type == &typeid(DelayTime)) {
    static_cast<DelayTime&>(a).DelayTime::update(t);
  } else if (type == &typeid(FadeTo)) {
    static_cast<FadeTo&>(a).FadeTo::update(t);
  } else if (type == &typeid(RotateTo)) {
    static_cast<RotateTo&>(a).RotateTo::update(t);
  } else {
    a.update(t);
  }
}

}  // namespace detail

namespace {
// Each type listed here must derive from IntervalAction, because leftoverOf() does an unchecked
// static_cast on the strength of this answer. A timed action missing from the list is still
// recognised there by the dynamic_cast.
bool isKnownInterval(const FiniteTimeAction& a) {
  const std::type_info* type = &typeid(a);
  return type == &typeid(DelayTime) || type == &typeid(ScaleTo) || type == &typeid(MoveTo) ||
         type == &typeid(RotateBy) || type == &typeid(Sequence) || type == &typeid(FadeTo) ||
         type == &typeid(MoveBy) || type == &typeid(RotateTo) || type == &typeid(Spawn) ||
         type == &typeid(Repeat);
}
}  // namespace

// ---- movement ------------------------------------------------------------------------

std::shared_ptr<MoveTo> MoveTo::create(float duration, Vec2 to) {
  auto a = std::make_shared<MoveTo>();
  a->duration_ = duration;
  a->end_ = to;
  return a;
}
void MoveTo::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  // The start is read when the action begins, not when it is created, so a move inside a sequence
  // sets out from wherever the earlier steps left the node.
  start_ = t->getPosition();
}
void MoveTo::update(float t) {
  if (target_) target_->setPosition(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
}
ActionPtr MoveTo::clone() const { return create(duration_, end_); }

std::shared_ptr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
  auto a = std::make_shared<MoveBy>();
  a->duration_ = duration;
  a->delta_ = delta;
  return a;
}
void MoveBy::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  // previous_ holds the position this action last set; update() compares it with the node's real
  // position to find what others have moved.
  start_ = previous_ = t->getPosition();
}
void MoveBy::update(float t) {
  if (!target_) return;
  // Relative moves stack: whatever else moved the node since the last
  // update (another move, a jump) is kept.
  Vec2 now = target_->getPosition();
  // Foreign movement is added to the start point. With a start of 0 and a delta of 10, t = 0.5
  // puts the node at 5; if something else then pushes it to 8, start_ becomes 3 and t = 0.6 gives
  // 9.
  start_ += now - previous_;
  previous_ = start_ + delta_ * t;
  target_->setPosition(previous_);
}
ActionPtr MoveBy::clone() const { return create(duration_, delta_); }
// Negating the delta is enough, because the reversed move reads its own starting point when it
// begins.
ActionPtr MoveBy::reverse() const { return create(duration_, Vec2(-delta_.x, -delta_.y)); }

std::shared_ptr<JumpBy> JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
  auto a = std::make_shared<JumpBy>();
  a->duration_ = duration;
  a->delta_ = delta;
  a->height_ = height;
  a->jumps_ = jumps;
  return a;
}
void JumpBy::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  start_ = previous_ = t->getPosition();
}
void JumpBy::update(float t) {
  if (!target_) return;
  // Each jump is a parabola of the given height over its share of the time.
  float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
  // From t = 1 on the arc adds nothing, so the node ends at its starting height plus the delta.
  if (t >= 1) frac = 0;
  // 4 * frac * (1 - frac) is 0 at both ends of a jump and 1 in the middle, so height_ is the peak.
  // With 2 jumps, t = 0.75 gives 1.5, hence frac = 0.5: the top of the second jump. The delta is
  // added as a straight line underneath.
  float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
  start_ += target_->getPosition() - previous_;  // stacks with other moves
  previous_ = Vec2(start_.x + delta_.x * t, start_.y + y);
  target_->setPosition(previous_);
}
ActionPtr JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
ActionPtr JumpBy::reverse() const {
  // The height keeps its sign, so the way back still arcs upwards.
  return create(duration_, Vec2(-delta_.x, -delta_.y), height_, jumps_);
}

std::shared_ptr<JumpTo> JumpTo::create(float duration, Vec2 to, float height, int jumps) {
  auto a = std::make_shared<JumpTo>();
  a->duration_ = duration;
  a->to_ = to;
  a->height_ = height;
  a->jumps_ = jumps;
  return a;
}
void JumpTo::startWithTarget(Node* t) {
  // The base call must come first, since it fills start_, from which the delta is then worked out.
  // A node at x = 10 sent to x = 50 gets a delta of 40, and a later start from another place gets
  // a fresh one.
  JumpBy::startWithTarget(t);
  delta_ = to_ - start_;
}
// The goal is passed on, not delta_, which depends on where this instance happened to start.
ActionPtr JumpTo::clone() const { return create(duration_, to_, height_, jumps_); }

// ---- scale / rotation / skew ---------------------------------------------------------

std::shared_ptr<ScaleTo> ScaleTo::create(float duration, float s) { return create(duration, s, s); }
std::shared_ptr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) {
  auto a = std::make_shared<ScaleTo>();
  a->duration_ = duration;
  a->endX_ = sx;
  a->endY_ = sy;
  return a;
}
void ScaleTo::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  startX_ = t->getScaleX();
  startY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
  if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}
ActionPtr ScaleTo::clone() const { return create(duration_, endX_, endY_); }

std::shared_ptr<ScaleBy> ScaleBy::create(float duration, float s) { return create(duration, s, s); }
std::shared_ptr<ScaleBy> ScaleBy::create(float duration, float sx, float sy) {
  auto a = std::make_shared<ScaleBy>();
  a->duration_ = duration;
  a->byX_ = sx;
  a->byY_ = sy;
  return a;
}
void ScaleBy::startWithTarget(Node* t) {
  // The end scale can only be worked out once ScaleTo has read the current one. Each start
  // multiplies again: a factor of 2 on a node at 0.5 ends at 1, and a second round ends at 2.
  ScaleTo::startWithTarget(t);
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}
// The copy takes the factors, as endX_ and endY_ belong to one particular start.
ActionPtr ScaleBy::clone() const { return create(duration_, byX_, byY_); }

std::shared_ptr<RotateTo> RotateTo::create(float duration, float deg) {
  auto a = std::make_shared<RotateTo>();
  a->duration_ = duration;
  a->to_ = deg;
  return a;
}
void RotateTo::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  // fmod keeps the sign of its first argument, so the result lies strictly between -360 and 360
  // and one correction brings it into (-180, 180]. Going from 350 to 10 gives -340, then 20, and
  // start_ becomes -10, the same direction as 350. An exact half turn goes the positive way.
  float diff = std::fmod(to_ - t->getRotation(), 360.0f);
  if (diff > 180) diff -= 360;
  if (diff <= -180) diff += 360;
  diff_ = diff;
  // Start from the angle equal to the current one that lies `diff` away
  // from the goal, so the turn is the short one and ends exactly on it.
  start_ = to_ - diff_;
}
void RotateTo::update(float t) {
  // The last update sets the goal itself, so rounding in the sum cannot leave the node slightly
  // off.
  if (target_) target_->setRotation(t >= 1 ? to_ : start_ + diff_ * t);
}
ActionPtr RotateTo::clone() const { return create(duration_, to_); }

std::shared_ptr<RotateBy> RotateBy::create(float duration, float deg) {
  auto a = std::make_shared<RotateBy>();
  a->duration_ = duration;
  a->by_ = deg;
  return a;
}
void RotateBy::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  start_ = t->getRotation();
}
void RotateBy::update(float t) {
  // The angle is always computed from the one read at the start, so unlike MoveBy this overwrites
  // any rotation others apply while it runs. It is not wrapped here: a 360 degree turn from 90
  // ends by setting 450.
  if (target_) target_->setRotation(start_ + by_ * t);
}
ActionPtr RotateBy::clone() const { return create(duration_, by_); }
ActionPtr RotateBy::reverse() const { return create(duration_, -by_); }

std::shared_ptr<SkewTo> SkewTo::create(float duration, float skewX, float skewY) {
  auto a = std::make_shared<SkewTo>();
  a->duration_ = duration;
  a->toX_ = skewX;
  a->toY_ = skewY;
  return a;
}
void SkewTo::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  startX_ = t->getSkewX();
  startY_ = t->getSkewY();
}
void SkewTo::update(float t) {
  if (!target_) return;
  target_->setSkewX(lerp(startX_, toX_, t));
  target_->setSkewY(lerp(startY_, toY_, t));
}
ActionPtr SkewTo::clone() const { return create(duration_, toX_, toY_); }

// ---- opacity -----------------------------------------------------------------------------

std::shared_ptr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
  auto a = std::make_shared<FadeTo>();
  a->duration_ = duration;
  a->to_ = opacity;
  return a;
}
void FadeTo::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  from_ = t->getOpacity();
}
void FadeTo::update(float t) {
  if (!target_) return;
  // The cast below drops the fraction, so an end value that came out as 254.99 would be stored as
  // 254; taking to_ directly avoids that.
  float v = t >= 1 ? to_ : lerp(from_, to_, t);
  // Converting a float outside the range of uint8_t is undefined, hence the clamp first. Halfway
  // from 255 to 0 is 127.5, which is stored as 127.
  target_->setOpacity(static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)));
}
ActionPtr FadeTo::clone() const { return create(duration_, to_); }

std::shared_ptr<FadeIn> FadeIn::create(float duration) {
  auto a = std::make_shared<FadeIn>();
  a->duration_ = duration;
  a->to_ = 255;
  return a;
}
ActionPtr FadeIn::clone() const { return create(duration_); }
// The reverse fades to 0, not back to whatever opacity the node had before the fade in.
ActionPtr FadeIn::reverse() const { return FadeOut::create(duration_); }

std::shared_ptr<FadeOut> FadeOut::create(float duration) {
  auto a = std::make_shared<FadeOut>();
  a->duration_ = duration;
  a->to_ = 0;
  return a;
}
ActionPtr FadeOut::clone() const { return create(duration_); }
ActionPtr FadeOut::reverse() const { return FadeIn::create(duration_); }

// ---- timing / composition ------------------------------------------------------------

std::shared_ptr<DelayTime> DelayTime::create(float duration) {
  auto a = std::make_shared<DelayTime>();
  a->duration_ = duration;
  return a;
}
ActionPtr DelayTime::clone() const { return create(duration_); }
// A wait is its own reverse; returning a copy lets Sequence::reverse() succeed for sequences that
// contain waits.
ActionPtr DelayTime::reverse() const { return create(duration_); }

// Null entries are skipped and negative durations count as 0. The children are shared, not copied,
// so one action object placed in two running composites would have its progress mixed up; clone()
// gives independent ones. An empty sequence finishes in its first step.
std::shared_ptr<Sequence> Sequence::create(std::vector<FiniteActionPtr> actions) {
  auto a = std::make_shared<Sequence>();
  for (auto& x : actions)
    if (x) {
      a->duration_ += std::max(0.0f, x->getDuration());
      a->actions_.push_back(x);
    }
  return a;
}
void Sequence::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  // No child is started here. Each one starts in step() when its turn comes, so it reads the
  // node's state as the child before it left it.
  current_ = 0;
  currentStarted_ = false;
  carried_ = 0;
}
// Runs as many children as fit into dt. If the current child needs 0.01 s more and dt is 0.03 s,
// it finishes and the next starts and advances by 0.02 s in the same frame. Instant actions pass
// the whole time on. Each call into a child may stop this sequence, so target_ is tested again
// after every one.
void Sequence::step(float dt) {
  if (done_ || stopped(*this)) return;
  elapsed_ += dt;
  double remaining = dt;
  while (current_ < actions_.size()) {
    FiniteTimeAction& a = *actions_[current_];
    if (!currentStarted_) {
      // Set before the call, so that a stop() arriving while the child is starting still finds the
      // child and stops it.
      currentStarted_ = true;
      a.startWithTarget(target_);
      if (stopped(*this)) return;
    }
    const auto kind = detail::kindOf(a);
    detail::stepAs(kind, a, static_cast<float>(remaining));
    if (stopped(*this)) return;
    // A child that is not done has used up all the remaining time.
    if (!detail::doneAs(kind, a)) return;
    remaining = leftoverOf(a, remaining);
    a.stop();
    if (stopped(*this)) return;
    ++current_;
    currentStarted_ = false;
  }
  done_ = true;
  carried_ = remaining;
  // What an enclosing sequence carries on with.
  elapsed_ = duration_ + remaining;
}
void Sequence::update(float t) {
  // Only used when something drives the sequence by progress (an easing
  // wrapper): advance to the matching time; progress never goes back.
  if (done_ || stopped(*this)) return;
  // Turns progress into the seconds still to be played: a 2 s sequence at t = 0.25 with 0.4 s
  // elapsed is stepped by 0.1 s.
  double delta = static_cast<double>(t) * duration_ - elapsed_;
  // At t = 1 a step is made even if no time is left, so that instant actions at the end, or a
  // sequence of no length, still run.
  if (delta > 0 || t >= 1) step(static_cast<float>(std::max(0.0, delta)));
}
void Sequence::stop() {
  // At most the current child can be active, since earlier ones were stopped as they finished and
  // later ones have not started.
  if (currentStarted_ && current_ < actions_.size() && running(*actions_[current_]))
    actions_[current_]->stop();
  currentStarted_ = false;
  IntervalAction::stop();
}
bool Sequence::isDone() const { return done_; }
ActionPtr Sequence::clone() const {
  std::vector<FiniteActionPtr> c;
  for (auto& a : actions_) c.push_back(cloneFinite(a));
  return create(std::move(c));
}
ActionPtr Sequence::reverse() const {
  // Both the order and each child are reversed: A, B becomes reverse of B, reverse of A.
  std::vector<FiniteActionPtr> r;
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
    auto rev = std::dynamic_pointer_cast<FiniteTimeAction>((*it)->reverse());
    // One child without a reverse makes the whole sequence irreversible, as skipping it would give
    // a different course of events.
    if (!rev) return nullptr;
    r.push_back(rev);
  }
  return create(std::move(r));
}

std::shared_ptr<Spawn> Spawn::create(std::vector<FiniteActionPtr> actions) {
  auto a = std::make_shared<Spawn>();
  for (auto& x : actions)
    if (x) {
      // The longest child sets the length: children of 0.5 s and 2 s give 2 s.
      a->duration_ = std::max(a->duration_, x->getDuration());
      a->actions_.push_back(x);
    }
  return a;
}
void Spawn::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  // Must be sized before the children start, because stop() consults it and may be called from
  // within one of those starts.
  finished_.assign(actions_.size(), false);
  for (auto& a : actions_) {
    a->startWithTarget(t);
    if (stopped(*this)) return;
  }
}
// Every unfinished child gets the full dt, as they run side by side. Each is stopped in the step
// where it ends, and finished_ keeps it from being stepped or stopped again while longer ones go
// on.
void Spawn::step(float dt) {
  if (done_ || stopped(*this)) return;
  elapsed_ += dt;
  bool all = true;
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (finished_[i]) continue;
    FiniteTimeAction& a = *actions_[i];
    const auto kind = detail::kindOf(a);
    detail::stepAs(kind, a, dt);
    if (stopped(*this)) return;
    if (detail::doneAs(kind, a)) {
      finished_[i] = true;
      a.stop();
      if (stopped(*this)) return;
    } else {
      all = false;
    }
  }
  // With no children the flag is still true, so an empty spawn is done in its first step.
  if (all) {
    done_ = true;
    // Time beyond the duration is kept, as an enclosing sequence hands it to its next child. The
    // max covers children that finish slightly early within the time tolerance.
    elapsed_ = std::max(elapsed_, static_cast<double>(duration_));
  }
}
void Spawn::update(float t) {
  if (done_ || stopped(*this)) return;
  // Works as in Sequence::update(). Children keep their own lengths: one of 0.5 s in a 2 s spawn
  // is finished at t = 0.25.
  double delta = static_cast<double>(t) * duration_ - elapsed_;
  if (delta > 0 || t >= 1) step(static_cast<float>(std::max(0.0, delta)));
}
void Spawn::stop() {
  // Before the first start finished_ is empty, so the size test makes stopping an unstarted spawn
  // leave the children alone.
  for (size_t i = 0; i < actions_.size(); ++i)
    if (i < finished_.size() && !finished_[i] && running(*actions_[i])) actions_[i]->stop();
  IntervalAction::stop();
}
bool Spawn::isDone() const { return done_; }
ActionPtr Spawn::clone() const {
  std::vector<FiniteActionPtr> c;
  for (auto& a : actions_) c.push_back(cloneFinite(a));
  return create(std::move(c));
}

std::shared_ptr<Repeat> Repeat::create(const FiniteActionPtr& inner, uint32_t times) {
  auto a = std::make_shared<Repeat>();
  a->inner_ = inner;
  // A count of 0 stands in for a missing inner action, which lets startWithTarget() and step()
  // test times_ alone before using inner_.
  a->times_ = inner ? times : 0;
  a->duration_ = inner ? inner->getDuration() * static_cast<float>(times) : 0;
  return a;
}
void Repeat::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  // Without this reset, a Repeat started again by an outer repeat would count on from its last
  // run.
  done_count_ = 0;
  if (times_ > 0) inner_->startWithTarget(t);
}
void Repeat::step(float dt) {
  if (done_ || stopped(*this)) return;
  elapsed_ += dt;
  if (times_ == 0) {
    done_ = true;
    return;
  }
  double remaining = dt;
  // Several rounds can fit into one step. With an inner action of 0.1 s and dt = 0.25 s, the first
  // round leaves 0.15 s, the second 0.05 s, and the third plays those 0.05 s and stays unfinished.
  for (;;) {
    const auto kind = detail::kindOf(*inner_);
    detail::stepAs(kind, *inner_, static_cast<float>(remaining));
    if (stopped(*this)) return;
    if (!detail::doneAs(kind, *inner_)) return;
    // Has to be read before the inner action is started again, which sets its elapsed time back to
    // 0.
    double left = leftoverOf(*inner_, remaining);
    inner_->stop();
    if (stopped(*this)) return;
    ++done_count_;
    if (done_count_ >= times_) {
      done_ = true;
      // Records the overshoot, so that leftoverOf() can pass it on to whatever follows this
      // action.
      elapsed_ = duration_ + left;
      return;
    }
    // Comes after the count test, so no extra round is begun once the last one is over.
    inner_->startWithTarget(target_);
    if (stopped(*this)) return;
    // A round that took no time (a 0 s inner action) waits for the next
    // step, so a long count cannot spin inside one frame.
    if (left >= remaining) return;
    remaining = left;
  }
}
void Repeat::update(float t) {
  if (done_ || stopped(*this)) return;
  double delta = static_cast<double>(t) * duration_ - elapsed_;
  if (delta > 0 || t >= 1) step(static_cast<float>(std::max(0.0, delta)));
}
void Repeat::stop() {
  // Once done_ is set, the inner action has already been stopped by step().
  if (!done_ && inner_ && running(*inner_)) inner_->stop();
  IntervalAction::stop();
}
bool Repeat::isDone() const { return done_; }
ActionPtr Repeat::clone() const { return create(cloneFinite(inner_), times_); }

std::shared_ptr<RepeatForever> RepeatForever::create(const FiniteActionPtr& inner) {
  auto a = std::make_shared<RepeatForever>();
  a->inner_ = inner;
  return a;
}
void RepeatForever::startWithTarget(Node* t) {
  // Keeps no elapsed time or round count of its own; all progress lives in the inner action.
  Action::startWithTarget(t);
  if (inner_) inner_->startWithTarget(t);
}
// Time left at the end of a round goes into the next, so the loop does not drift against the
// clock. A 1 s action stepped by 0.3 s ends its round in the fourth step and begins the next with
// 0.2 s already played. Without an inner action nothing happens.
void RepeatForever::step(float dt) {
  if (!inner_ || stopped(*this)) return;
  double remaining = dt;
  for (;;) {
    const auto kind = detail::kindOf(*inner_);
    detail::stepAs(kind, *inner_, static_cast<float>(remaining));
    if (stopped(*this)) return;
    if (!detail::doneAs(kind, *inner_)) return;
    double left = leftoverOf(*inner_, remaining);
    inner_->stop();
    if (stopped(*this)) return;
    inner_->startWithTarget(target_);
    if (stopped(*this)) return;
    if (left >= remaining) return;  // at most one round of no time per step
    remaining = left;
  }
}
void RepeatForever::stop() {
  // The inner action is stopped first, while this one still has its target.
  if (inner_ && running(*inner_)) inner_->stop();
  Action::stop();
}
ActionPtr RepeatForever::clone() const { return create(cloneFinite(inner_)); }

// ---- instant actions -------------------------------------------------------------------

std::shared_ptr<Show> Show::create() { return std::make_shared<Show>(); }
// InstantAction::step() calls this once with 1, so the progress value carries no information and
// is ignored, as in the other instant actions.
void Show::update(float) {
  if (target_) target_->setVisible(true);
}
ActionPtr Show::clone() const { return create(); }

std::shared_ptr<Hide> Hide::create() { return std::make_shared<Hide>(); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}
ActionPtr Hide::clone() const { return create(); }

std::shared_ptr<Place> Place::create(Vec2 p) {
  auto a = std::make_shared<Place>();
  a->p_ = p;
  return a;
}
void Place::update(float) {
  if (target_) target_->setPosition(p_);
}
ActionPtr Place::clone() const { return create(p_); }

std::shared_ptr<FlipX> FlipX::create(bool flipped) {
  auto a = std::make_shared<FlipX>();
  a->flipped_ = flipped;
  return a;
}
void FlipX::update(float) {
  if (target_) target_->setFlippedX(flipped_);
}
ActionPtr FlipX::clone() const { return create(flipped_); }

std::shared_ptr<FlipY> FlipY::create(bool flipped) {
  auto a = std::make_shared<FlipY>();
  a->flipped_ = flipped;
  return a;
}
void FlipY::update(float) {
  if (target_) target_->setFlippedY(flipped_);
}
ActionPtr FlipY::clone() const { return create(flipped_); }

std::shared_ptr<RemoveSelf> RemoveSelf::create() { return std::make_shared<RemoveSelf>(); }
// A node without a parent is left as it is. Composites test their own target after stepping a
// child, which covers being stopped by the removal.
void RemoveSelf::update(float) {
  // The node may be destroyed by this call; nothing touches it afterwards.
  if (target_ && target_->getParent()) target_->removeFromParent(true);
}
ActionPtr RemoveSelf::clone() const { return create(); }

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
  auto a = std::make_shared<CallFunc>();
  a->fn_ = std::move(fn);
  return a;
}
void CallFunc::update(float) {
  // InstantAction::step() marks the action done before it gets here, so a callback that causes
  // another step does not run twice. An empty function is skipped.
  if (fn_) fn_();
}
// The function object is copied with what it captured by value; captured pointers and references
// still lead to the same objects.
ActionPtr CallFunc::clone() const { return create(fn_); }

std::shared_ptr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
  auto a = std::make_shared<CallFuncN>();
  a->fn_ = std::move(fn);
  return a;
}
std::shared_ptr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn, Node* object) {
  auto a = create(std::move(fn));
  // The caller must keep this node alive until the callback has run, since only a plain pointer is
  // handed in.
  a->object_ = object;
  return a;
}
void CallFuncN::update(float) {
  // An object given at creation takes the place of the action's target; without one the callback
  // receives the target.
  if (fn_) fn_(object_ ? object_ : target_);
}
ActionPtr CallFuncN::clone() const { return object_ ? create(fn_, object_) : create(fn_); }

// ---- frame animation ---------------------------------------------------------------------

std::shared_ptr<Animate> Animate::create(std::vector<std::string> imageFiles, float delayPerFrame,
                                         bool restoreOriginal) {
  auto a = std::make_shared<Animate>();
  a->delay_ = std::max(0.0f, delayPerFrame);
  // Must come before the move below, which takes the list away. Four images at 0.1 s each last 0.4
  // s.
  a->duration_ = a->delay_ * static_cast<float>(imageFiles.size());
  a->frames_ = std::move(imageFiles);
  a->restore_ = restoreOriginal;
  return a;
}
void Animate::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  // -1 matches no frame, so the first update after each start sets a texture.
  shown_ = -1;
  original_ = t ? t->imageFile() : "";
}
void Animate::update(float t) {
  // A target that is not a Sprite shows nothing, yet the action still takes its full time.
  auto* sprite = dynamic_cast<Sprite*>(target_);
  if (!sprite || frames_.empty()) return;
  int n = static_cast<int>(frames_.size());
  int idx;
  // Besides choosing the last frame at the end, this keeps a delay of 0 away from the division
  // below. Otherwise the elapsed time picks the frame: four images at 0.1 s and t = 0.5 give 0.2
  // s, index 2.
  if (t >= 1 || delay_ <= 0) {
    idx = n - 1;
  } else {
    // The small tolerance keeps a frame from showing one step late when the
    // elapsed time lands on its start exactly.
    idx = static_cast<int>(std::floor((static_cast<double>(t) * duration_ + 1e-4) / delay_));
    idx = std::clamp(idx, 0, n - 1);
  }
  // Sets the texture only when the frame changes, not on each step.
  if (idx != shown_) {
    shown_ = idx;
    sprite->setTexture(frames_[static_cast<size_t>(idx)]);
  }
}
void Animate::stop() {
  if (restore_ && !frames_.empty())
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setTexture(frames_.front());
  IntervalAction::stop();
}
ActionPtr Animate::clone() const { return create(frames_, delay_, restore_); }

// ---- progress bars --------------------------------------------------------------------------

std::shared_ptr<ProgressTo> ProgressTo::create(float duration, float percent) {
  auto a = std::make_shared<ProgressTo>();
  a->duration_ = duration;
  a->to_ = percent;
  return a;
}
void ProgressTo::startWithTarget(Node* t) {
  IntervalAction::startWithTarget(t);
  auto* pt = dynamic_cast<ProgressTimer*>(t);
  // On any other kind of node the start counts as 0 and update() changes nothing.
  from_ = pt ? pt->getPercentage() : 0;
}
void ProgressTo::update(float t) {
  if (auto* pt = dynamic_cast<ProgressTimer*>(target_))
    pt->setPercentage(t >= 1 ? to_ : lerp(from_, to_, t));
}
ActionPtr ProgressTo::clone() const { return create(duration_, to_); }

std::shared_ptr<ProgressFromTo> ProgressFromTo::create(float duration, float fromPercent,
                                                       float toPercent) {
  auto a = std::make_shared<ProgressFromTo>();
  a->duration_ = duration;
  a->from_ = fromPercent;
  a->to_ = toPercent;
  return a;
}
void ProgressFromTo::update(float t) {
  if (auto* pt = dynamic_cast<ProgressTimer*>(target_))
    pt->setPercentage(t >= 1 ? to_ : lerp(from_, to_, t));
}
ActionPtr ProgressFromTo::clone() const { return create(duration_, from_, to_); }
// Possible because both ends are fixed at creation, whereas ProgressTo learns its starting value
// only when it begins.
ActionPtr ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

}  // namespace eng
