// Timers and running actions of every node, advanced once per frame by the
// director. Nodes register here through their own schedule / runAction
// calls; a node unregisters everything when it is cleaned up or destroyed,
// so no callback of a destroyed node can ever run.
//
// Order inside one frame (tick): first every running action steps (in the
// order the actions were run), then every due timer fires (in the order the
// timers were scheduled). Work added during a tick starts
// counting in the next tick.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;
class Action;

namespace detail {
// Stepping without guessing (defined with the actions). Virtual step() and
// isDone() calls whose target changes from one action to the next (a frame
// steps moves, turns and sequences of many nodes in turn) are mispredicted
// by the processor about every time; a test of a small kind number is not.
// So the composite actions are called directly by kind, the rest virtually:
// the same function either way.
enum class ActionKind : uint8_t { Other, Sequence, RepeatForever, Spawn, Repeat };
ActionKind kindOf(const Action& a);
void stepAs(ActionKind kind, Action& a, float dt);
bool doneAs(ActionKind kind, const Action& a);
}  // namespace detail

class Scheduler {
 public:
  using Callback = std::function<void(float)>;
  static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

  // ---- timers ----
  // interval 0 = every frame. repeat = extra runs after the first
  // (kRepeatForever = endless). Scheduling a key that is already pending for
  // the target keeps the pending timer unchanged and returns false.
  bool schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat,
                float delay, bool paused);
  void unschedule(Node* target, const std::string& key);
  void unscheduleAll(Node* target);
  bool isScheduled(const Node* target, const std::string& key) const;
  // Engine-owned timers (no node): used by the director and services.
  void scheduleGlobal(const std::string& key, Callback cb, float interval, unsigned repeat,
                      float delay);
  void unscheduleGlobal(const std::string& key);

  // ---- actions ----
  void addAction(const std::shared_ptr<Action>& action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeAllActions(Node* target);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t numberOfRunningActions(const Node* target) const;

  // ---- pause ----
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);

  // Advance by dt seconds.
  void tick(float dt);

  // Everything registered for a target (called from ~Node and cleanup).
  void forgetTarget(Node* target);

  size_t timerCount() const;
  size_t actionCount() const;

 private:
  // Timers stay where they are (a callback runs from inside its entry while
  // new timers are added); running actions are kept by value, in one block
  // the tick walks straight through. Work added during a tick lies past
  // the counts the tick took at its start, and waits for the next one.
  struct Timer {
    Node* target;  // null for global timers
    std::string key;
    Callback cb;
    float interval;
    unsigned repeat;  // remaining extra runs
    float delay;
    double elapsed = 0;
    bool firstRun = true;
    bool paused = false;
    bool dead = false;
    uint64_t seq;
  };
  struct RunningAction {
    std::shared_ptr<Action> action;
    Node* target;
    bool paused;
    bool dead = false;
    bool started = false;
    detail::ActionKind kind = detail::ActionKind::Other;
    uint64_t seq;
  };
  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<RunningAction> actions_;
  uint64_t nextSeq_ = 1;
  bool ticking_ = false;
  bool anyDead_ = false;  // some entry waits for compaction
  void compact();
};

}  // namespace eng
