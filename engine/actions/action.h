// Action base classes. An action is started on a target node, stepped once
// per frame with the frame's time, and stopped when it is done or removed.
// Game code writes its own actions by deriving from IntervalAction (a span
// of time, `update(t)` with t from 0 to 1) or InstantAction (acts once).
#pragma once

#include <memory>

namespace eng {

class Node;

class Action : public std::enable_shared_from_this<Action> {
 public:
  static constexpr int kInvalidTag = -1;
  virtual ~Action() = default;

  // Called once when the action begins on its target.
  virtual void startWithTarget(Node* target) { target_ = target; }
  // Advance by dt seconds.
  virtual void step(float dt) = 0;
  // Called once when the action ends or is removed; undoes nothing.
  virtual void stop() { target_ = nullptr; }
  virtual bool isDone() const = 0;

  virtual std::shared_ptr<Action> clone() const = 0;
  // The reverse, where one exists (null otherwise).
  virtual std::shared_ptr<Action> reverse() const { return nullptr; }

  Node* getTarget() const { return target_; }
  int getTag() const { return tag_; }
  void setTag(int t) { tag_ = t; }

 protected:
  Node* target_ = nullptr;
  int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }

  // Sets the progress directly: 0 at the start, 1 at the end.
  virtual void update(float t) = 0;

 protected:
  float duration_ = 0;
};

// An action that lasts `duration` seconds. Its first step advances it by
// that frame's dt; at the step where the elapsed time reaches the duration
// it is updated with t = 1 and is done. A duration of 0 finishes in its
// first step.
class IntervalAction : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  double getElapsed() const { return elapsed_; }

 protected:
  explicit IntervalAction(float duration = 0) { duration_ = duration; }
  double elapsed_ = 0;
  bool done_ = false;
};

// Acts once, in its first step.
class InstantAction : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }

 protected:
  bool done_ = false;
};

using ActionPtr = std::shared_ptr<Action>;
using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

}  // namespace eng
