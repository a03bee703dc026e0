// The runtime's ready-made actions: movement, scale, rotation, skew, jumps,
// fades, visibility, call backs, composition (sequence, spawn, repeat),
// frame animation and progress-bar actions. Each has a static `create`.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/math.h"

namespace eng {

// ---- movement -----------------------------------------------------------
class MoveTo : public IntervalAction {
 public:
  static std::shared_ptr<MoveTo> create(float duration, Vec2 to);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;

 protected:
  Vec2 start_, end_;
};

class MoveBy : public IntervalAction {
 public:
  static std::shared_ptr<MoveBy> create(float duration, Vec2 delta);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 protected:
  Vec2 start_, delta_;
  Vec2 previous_;  // where the last update put the target (moves stack)
};

class JumpBy : public IntervalAction {
 public:
  static std::shared_ptr<JumpBy> create(float duration, Vec2 delta, float height, int jumps);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 protected:
  Vec2 start_, delta_;
  float height_ = 0;
  int jumps_ = 1;
  Vec2 previous_;  // where the last update put the target (moves stack)
};

class JumpTo : public JumpBy {
 public:
  static std::shared_ptr<JumpTo> create(float duration, Vec2 to, float height, int jumps);
  void startWithTarget(Node* t) override;
  ActionPtr clone() const override;

 private:
  Vec2 to_;
};

// ---- scale / rotation / skew -------------------------------------------
class ScaleTo : public IntervalAction {
 public:
  static std::shared_ptr<ScaleTo> create(float duration, float s);
  static std::shared_ptr<ScaleTo> create(float duration, float sx, float sy);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;

 protected:
  float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
 public:
  static std::shared_ptr<ScaleBy> create(float duration, float s);
  static std::shared_ptr<ScaleBy> create(float duration, float sx, float sy);
  void startWithTarget(Node* t) override;
  ActionPtr clone() const override;

 private:
  float byX_ = 1, byY_ = 1;
};

// Rotates to an angle (degrees, clockwise) the short way round, as the
// classic rotate-to: the difference is wrapped into (-180, 180].
class RotateTo : public IntervalAction {
 public:
  static std::shared_ptr<RotateTo> create(float duration, float deg);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  float to_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public IntervalAction {
 public:
  static std::shared_ptr<RotateBy> create(float duration, float deg);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 private:
  float by_ = 0, start_ = 0;
};

class SkewTo : public IntervalAction {
 public:
  static std::shared_ptr<SkewTo> create(float duration, float skewX, float skewY);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  float toX_ = 0, toY_ = 0, startX_ = 0, startY_ = 0;
};

// ---- opacity ---------------------------------------------------------------
class FadeTo : public IntervalAction {
 public:
  static std::shared_ptr<FadeTo> create(float duration, uint8_t opacity);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;

 protected:
  uint8_t from_ = 255, to_ = 255;
};
class FadeIn : public FadeTo {
 public:
  static std::shared_ptr<FadeIn> create(float duration);
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
};
class FadeOut : public FadeTo {
 public:
  static std::shared_ptr<FadeOut> create(float duration);
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
};

// ---- timing / composition ------------------------------------------------
class DelayTime : public IntervalAction {
 public:
  static std::shared_ptr<DelayTime> create(float duration);
  void update(float) override {}
  ActionPtr clone() const override;
  ActionPtr reverse() const override;
};

// Runs its actions one after the other. Actions of 0 s finish in the same
// step that reaches them, so a call back after a 1 s delay runs exactly at
// 1 s, and leftover time of one action carries into the next.
class Sequence : public IntervalAction {
 public:
  static std::shared_ptr<Sequence> create(std::vector<FiniteActionPtr> actions);
  static std::shared_ptr<Sequence> create(std::initializer_list<FiniteActionPtr> actions) {
    return create(std::vector<FiniteActionPtr>(actions));
  }
  void startWithTarget(Node* t) override;
  void step(float dt) override;
  void update(float t) override;
  void stop() override;
  bool isDone() const override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 private:
  std::vector<FiniteActionPtr> actions_;
  size_t current_ = 0;
  bool currentStarted_ = false;
  double carried_ = 0;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public IntervalAction {
 public:
  static std::shared_ptr<Spawn> create(std::vector<FiniteActionPtr> actions);
  static std::shared_ptr<Spawn> create(std::initializer_list<FiniteActionPtr> actions) {
    return create(std::vector<FiniteActionPtr>(actions));
  }
  void startWithTarget(Node* t) override;
  void step(float dt) override;
  void update(float t) override;
  void stop() override;
  bool isDone() const override;
  ActionPtr clone() const override;

 private:
  std::vector<FiniteActionPtr> actions_;
  std::vector<bool> finished_;
};

// Runs its inner action `times` times (any count up to 4294967295).
class Repeat : public IntervalAction {
 public:
  static std::shared_ptr<Repeat> create(const FiniteActionPtr& inner, uint32_t times);
  void startWithTarget(Node* t) override;
  void step(float dt) override;
  void update(float t) override;
  void stop() override;
  bool isDone() const override;
  ActionPtr clone() const override;
  uint32_t completedCount() const { return done_count_; }

 private:
  FiniteActionPtr inner_;
  uint32_t times_ = 1;
  uint32_t done_count_ = 0;
};

class RepeatForever : public Action {
 public:
  static std::shared_ptr<RepeatForever> create(const FiniteActionPtr& inner);
  void startWithTarget(Node* t) override;
  void step(float dt) override;
  void stop() override;
  bool isDone() const override { return false; }
  ActionPtr clone() const override;

 private:
  FiniteActionPtr inner_;
};

// ---- instant actions -------------------------------------------------------
class Show : public InstantAction {
 public:
  static std::shared_ptr<Show> create();
  void update(float) override;
  ActionPtr clone() const override;
};
class Hide : public InstantAction {
 public:
  static std::shared_ptr<Hide> create();
  void update(float) override;
  ActionPtr clone() const override;
};
class Place : public InstantAction {
 public:
  static std::shared_ptr<Place> create(Vec2 p);
  void update(float) override;
  ActionPtr clone() const override;

 private:
  Vec2 p_;
};
class FlipX : public InstantAction {
 public:
  static std::shared_ptr<FlipX> create(bool flipped);
  void update(float) override;
  ActionPtr clone() const override;

 private:
  bool flipped_ = false;
};
class FlipY : public InstantAction {
 public:
  static std::shared_ptr<FlipY> create(bool flipped);
  void update(float) override;
  ActionPtr clone() const override;

 private:
  bool flipped_ = false;
};
// Removes its target from the parent (with cleanup) when reached.
class RemoveSelf : public InstantAction {
 public:
  static std::shared_ptr<RemoveSelf> create();
  void update(float) override;
  ActionPtr clone() const override;
};
// Calls a function when reached. The object form passes the object given
// at creation (or the target when none is given).
class CallFunc : public InstantAction {
 public:
  static std::shared_ptr<CallFunc> create(std::function<void()> fn);
  void update(float) override;
  ActionPtr clone() const override;

 private:
  std::function<void()> fn_;
};
class CallFuncN : public InstantAction {
 public:
  static std::shared_ptr<CallFuncN> create(std::function<void(Node*)> fn);
  // Object form: `fn` receives `object` (not retained) instead of the target.
  static std::shared_ptr<CallFuncN> create(std::function<void(Node*)> fn, Node* object);
  void update(float) override;
  ActionPtr clone() const override;

 private:
  std::function<void(Node*)> fn_;
  Node* object_ = nullptr;
};

// ---- frame animation --------------------------------------------------------
// Shows the listed images one after the other, `delayPerFrame` each; the
// target must be a Sprite. With restoreOriginal the first frame comes back
// at the end.
class Animate : public IntervalAction {
 public:
  static std::shared_ptr<Animate> create(std::vector<std::string> imageFiles, float delayPerFrame,
                                         bool restoreOriginal = false);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  void stop() override;
  ActionPtr clone() const override;

 private:
  std::vector<std::string> frames_;
  float delay_ = 0.1f;
  bool restore_ = false;
  int shown_ = -1;
  std::string original_;
};

// ---- progress bars -------------------------------------------------------------
// Drive a ProgressTimer's percentage (0..100).
class ProgressTo : public IntervalAction {
 public:
  static std::shared_ptr<ProgressTo> create(float duration, float percent);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;

 private:
  float to_ = 0, from_ = 0;
};
class ProgressFromTo : public IntervalAction {
 public:
  static std::shared_ptr<ProgressFromTo> create(float duration, float fromPercent, float toPercent);
  void update(float t) override;
  ActionPtr clone() const override;
  ActionPtr reverse() const override;

 private:
  float to_ = 0, from_ = 0;
};

}  // namespace eng
