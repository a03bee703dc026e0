// Timers and running actions. Entries are never erased while a tick walks
// the lists: removal marks them dead and the lists are compacted once the
// tick is over, so callbacks may unschedule, stop actions or destroy nodes
// (their own target included) at any moment.
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/core/director.h"

namespace eng {

namespace detail {
// Game time for the trace's default clock.
double directorClock() { return Director::instance().getTotalTime(); }
}  // namespace detail

namespace {
// Tolerance when comparing accumulated time with a due time, so that 60
// frames of 1/60 s make exactly one second.
constexpr double kTimeEps = 1e-4;

// Holds compaction off while game code runs from inside the scheduler
// (an action's start or stop), so the lists keep their entries in place.
class NoCompact {
 public:
  explicit NoCompact(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~NoCompact() { flag_ = old_; }
  NoCompact(const NoCompact&) = delete;
  NoCompact& operator=(const NoCompact&) = delete;

 private:
  bool& flag_;
  bool old_;
};
}  // namespace

// ---- timers ---------------------------------------------------------------------

bool Scheduler::schedule(Node* target, const std::string& key, Callback cb, float interval,
                         unsigned repeat, float delay, bool paused) {
  for (auto& t : timers_)
    if (!t->dead && t->target == target && t->key == key) return false;
  auto t = std::make_unique<Timer>();
  t->target = target;
  t->key = key;
  t->cb = std::move(cb);
  t->interval = std::max(0.0f, interval);
  t->repeat = repeat;
  t->delay = std::max(0.0f, delay);
  t->paused = paused;
  t->fresh = true;
  t->seq = nextSeq_++;
  timers_.push_back(std::move(t));
  return true;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  for (auto& t : timers_)
    if (!t->dead && t->target == target && t->key == key) t->dead = true;
  if (!ticking_) compact();
}

void Scheduler::unscheduleAll(Node* target) {
  if (!target) return;  // global timers go only by key
  for (auto& t : timers_)
    if (t->target == target) t->dead = true;
  if (!ticking_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
  for (auto& t : timers_)
    if (!t->dead && t->target == target && t->key == key) return true;
  return false;
}

void Scheduler::scheduleGlobal(const std::string& key, Callback cb, float interval, unsigned repeat,
                               float delay) {
  schedule(nullptr, key, std::move(cb), interval, repeat, delay, false);
}

void Scheduler::unscheduleGlobal(const std::string& key) { unschedule(nullptr, key); }

// ---- actions ---------------------------------------------------------------------

void Scheduler::addAction(const std::shared_ptr<Action>& action, Node* target, bool paused) {
  if (!action || !target) return;
  auto ra = std::make_unique<RunningAction>();
  ra->action = action;
  ra->target = target;
  ra->paused = paused;
  ra->fresh = true;
  ra->seq = nextSeq_++;
  RunningAction* raw = ra.get();
  // Registered before it starts, so that actions the start itself runs
  // (an image swap running its own sequence) come after it.
  actions_.push_back(std::move(ra));
  {
    NoCompact hold(ticking_);
    action->startWithTarget(target);
    raw->started = true;
  }
  if (!ticking_) compact();
}

namespace {
template <class List, class Pred>
void stopMatching(List& actions, bool& busy, Pred pred, bool firstOnly) {
  NoCompact hold(busy);
  // stop() may run game code that adds actions; walk by index over the
  // entries that exist now.
  size_t n = actions.size();
  for (size_t i = 0; i < n; ++i) {
    auto* ra = actions[i].get();
    if (ra->dead || !pred(*ra)) continue;
    ra->dead = true;
    // Every started action gets exactly one stop(): here, or in the tick
    // when it finishes. Keep it alive through the call.
    std::shared_ptr<Action> keep = ra->action;
    if (ra->started) keep->stop();
    if (firstOnly) return;
  }
}
}  // namespace

void Scheduler::removeAction(Action* action) {
  if (!action) return;
  stopMatching(
      actions_, ticking_, [action](const RunningAction& ra) { return ra.action.get() == action; },
      true);
  if (!ticking_) compact();
}

void Scheduler::removeAllActions(Node* target) {
  stopMatching(
      actions_, ticking_, [target](const RunningAction& ra) { return ra.target == target; }, false);
  if (!ticking_) compact();
}

void Scheduler::removeActionByTag(int tag, Node* target) {
  stopMatching(
      actions_, ticking_,
      [=](const RunningAction& ra) { return ra.target == target && ra.action->getTag() == tag; },
      true);
  if (!ticking_) compact();
}

void Scheduler::removeAllActionsByTag(int tag, Node* target) {
  stopMatching(
      actions_, ticking_,
      [=](const RunningAction& ra) { return ra.target == target && ra.action->getTag() == tag; },
      false);
  if (!ticking_) compact();
}

Action* Scheduler::getActionByTag(int tag, const Node* target) const {
  for (auto& ra : actions_)
    if (!ra->dead && ra->target == target && ra->action->getTag() == tag) return ra->action.get();
  return nullptr;
}

size_t Scheduler::numberOfRunningActions(const Node* target) const {
  size_t n = 0;
  for (auto& ra : actions_)
    if (!ra->dead && ra->target == target) ++n;
  return n;
}

// ---- pause -----------------------------------------------------------------------

void Scheduler::pauseTarget(Node* target) {
  for (auto& t : timers_)
    if (t->target == target && target) t->paused = true;
  for (auto& ra : actions_)
    if (ra->target == target) ra->paused = true;
}

void Scheduler::resumeTarget(Node* target) {
  for (auto& t : timers_)
    if (t->target == target && target) t->paused = false;
  for (auto& ra : actions_)
    if (ra->target == target) ra->paused = false;
}

// ---- the frame ---------------------------------------------------------------------

void Scheduler::tick(float dt) {
  if (ticking_) return;  // a tick from inside a tick would step everything twice
  ticking_ = true;

  // Entries added from here on are fresh and wait for the next tick.
  for (auto& ra : actions_) ra->fresh = false;
  for (auto& t : timers_) t->fresh = false;

  // Actions, in the order they were run. The vector may grow while we walk
  // it (the unique_ptrs keep entries in place), never shrink.
  for (size_t i = 0; i < actions_.size(); ++i) {
    RunningAction* ra = actions_[i].get();
    if (ra->dead || ra->paused || ra->fresh || !ra->started) continue;
    std::shared_ptr<Action> keep = ra->action;
    keep->step(dt);
    if (!ra->dead && keep->isDone()) {
      ra->dead = true;
      keep->stop();
    }
  }

  // Timers, in the order they were scheduled.
  for (size_t i = 0; i < timers_.size(); ++i) {
    Timer* t = timers_[i].get();
    if (t->dead || t->paused || t->fresh) continue;
    t->elapsed += dt;
    double due = t->firstRun ? (t->delay > 0 ? t->delay : t->interval) : t->interval;
    if (t->elapsed < due - kTimeEps) continue;
    float arg = static_cast<float>(t->elapsed);
    if (due > 0)
      t->elapsed -= due;
    else
      t->elapsed = 0;
    t->firstRun = false;
    if (t->repeat != kRepeatForever) {
      if (t->repeat == 0)
        t->dead = true;  // last run: gone even if the callback reschedules the key
      else
        --t->repeat;
    }
    // The callback may mark this timer dead or forget its target; the entry
    // itself stays valid until compaction.
    t->cb(arg);
  }

  ticking_ = false;
  compact();
}

void Scheduler::forgetTarget(Node* target) {
  if (!target) return;
  // No stop() here: the target is being destroyed and an action's stop()
  // may touch it. Cleanup (which runs first when a node is removed or a
  // scene ends) is where actions get their stop().
  for (auto& t : timers_)
    if (t->target == target) t->dead = true;
  for (auto& ra : actions_)
    if (ra->target == target) ra->dead = true;
  if (!ticking_) compact();
}

size_t Scheduler::timerCount() const {
  return static_cast<size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](auto& t) { return !t->dead; }));
}

size_t Scheduler::actionCount() const {
  return static_cast<size_t>(
      std::count_if(actions_.begin(), actions_.end(), [](auto& a) { return !a->dead; }));
}

void Scheduler::compact() {
  // Move the dead entries out first: destroying an action may destroy the
  // last reference to something whose destructor calls back in here.
  std::vector<std::unique_ptr<RunningAction>> deadActions;
  std::vector<std::unique_ptr<Timer>> deadTimers;
  auto splitA =
      std::stable_partition(actions_.begin(), actions_.end(), [](auto& a) { return !a->dead; });
  for (auto it = splitA; it != actions_.end(); ++it) deadActions.push_back(std::move(*it));
  actions_.erase(splitA, actions_.end());
  auto splitT =
      std::stable_partition(timers_.begin(), timers_.end(), [](auto& t) { return !t->dead; });
  for (auto it = splitT; it != timers_.end(); ++it) deadTimers.push_back(std::move(*it));
  timers_.erase(splitT, timers_.end());
  // deadActions / deadTimers are destroyed here. Their destructors (lambda
  // captures holding nodes) may re-enter; guard so those calls only mark.
  bool wasTicking = ticking_;
  ticking_ = true;
  deadActions.clear();
  deadTimers.clear();
  ticking_ = wasTicking;
}

}  // namespace eng
