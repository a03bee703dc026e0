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
  t->seq = nextSeq_++;
  timers_.push_back(std::move(t));
  return true;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  for (auto& t : timers_)
    if (!t->dead && t->target == target && t->key == key) t->dead = anyDead_ = true;
  if (!ticking_) compact();
}

void Scheduler::unscheduleAll(Node* target) {
  if (!target) return;  // global timers go only by key
  for (auto& t : timers_)
    if (t->target == target) t->dead = anyDead_ = true;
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
  RunningAction ra;
  ra.action = action;
  ra.target = target;
  ra.paused = paused;
  ra.kind = detail::kindOf(*action);
  ra.seq = nextSeq_++;
  // Registered before it starts, so that actions the start itself runs
  // (an image swap running its own sequence) come after it. Nothing is
  // compacted while it starts, so its place stays the same.
  size_t at = actions_.size();
  actions_.push_back(std::move(ra));
  {
    NoCompact hold(ticking_);
    action->startWithTarget(target);
    if (at < actions_.size()) actions_[at].started = true;
  }
  if (!ticking_) compact();
}

namespace {
template <class List, class Pred>
void stopMatching(List& actions, bool& busy, bool& anyDead, Pred pred, bool firstOnly) {
  NoCompact hold(busy);
  // stop() may run game code that adds actions (the list may move); walk
  // by index over the entries that exist now.
  size_t n = actions.size();
  for (size_t i = 0; i < n; ++i) {
    auto& ra = actions[i];
    if (ra.dead || !pred(ra)) continue;
    ra.dead = anyDead = true;
    // Every started action gets exactly one stop(): here, or in the tick
    // when it finishes. Keep it alive through the call.
    std::shared_ptr<Action> keep = ra.action;
    bool started = ra.started;
    if (started) keep->stop();
    if (firstOnly) return;
  }
}
}  // namespace

void Scheduler::removeAction(Action* action) {
  if (!action) return;
  stopMatching(
      actions_, ticking_, anyDead_,
      [action](const RunningAction& ra) { return ra.action.get() == action; }, true);
  if (!ticking_) compact();
}

void Scheduler::removeAllActions(Node* target) {
  stopMatching(
      actions_, ticking_, anyDead_,
      [target](const RunningAction& ra) { return ra.target == target; }, false);
  if (!ticking_) compact();
}

void Scheduler::removeActionByTag(int tag, Node* target) {
  stopMatching(
      actions_, ticking_, anyDead_,
      [=](const RunningAction& ra) { return ra.target == target && ra.action->getTag() == tag; },
      true);
  if (!ticking_) compact();
}

void Scheduler::removeAllActionsByTag(int tag, Node* target) {
  stopMatching(
      actions_, ticking_, anyDead_,
      [=](const RunningAction& ra) { return ra.target == target && ra.action->getTag() == tag; },
      false);
  if (!ticking_) compact();
}

Action* Scheduler::getActionByTag(int tag, const Node* target) const {
  for (auto& ra : actions_)
    if (!ra.dead && ra.target == target && ra.action->getTag() == tag) return ra.action.get();
  return nullptr;
}

size_t Scheduler::numberOfRunningActions(const Node* target) const {
  size_t n = 0;
  for (auto& ra : actions_)
    if (!ra.dead && ra.target == target) ++n;
  return n;
}

// ---- pause -----------------------------------------------------------------------

void Scheduler::pauseTarget(Node* target) {
  for (auto& t : timers_)
    if (t->target == target && target) t->paused = true;
  for (auto& ra : actions_)
    if (ra.target == target) ra.paused = true;
}

void Scheduler::resumeTarget(Node* target) {
  for (auto& t : timers_)
    if (t->target == target && target) t->paused = false;
  for (auto& ra : actions_)
    if (ra.target == target) ra.paused = false;
}

// ---- the frame ---------------------------------------------------------------------

void Scheduler::tick(float dt) {
  if (ticking_) return;  // a tick from inside a tick would step everything twice
  ticking_ = true;

  // Entries added from here on wait for the next tick.
  const size_t nActions = actions_.size();
  const size_t nTimers = timers_.size();

  // Actions, in the order they were run. The list may grow (and move) while
  // we walk it, never shrink: entries are found again by index after game
  // code ran. The list holds every action until compaction, after the tick.
  constexpr size_t kAhead = 4;
  for (size_t i = 0; i < nActions; ++i) {
    // The actions themselves lie apart in memory: ask for the next ones early.
    if (i + kAhead < nActions) __builtin_prefetch(actions_[i + kAhead].action.get());
    const RunningAction& ra = actions_[i];
    if (ra.dead || ra.paused || !ra.started) continue;
    Action* a = ra.action.get();
    const detail::ActionKind kind = ra.kind;
    detail::stepAs(kind, *a, dt);
    if (!actions_[i].dead && detail::doneAs(kind, *a)) {
      actions_[i].dead = anyDead_ = true;
      a->stop();
    }
  }

  // Timers, in the order they were scheduled.
  for (size_t i = 0; i < nTimers; ++i) {
    Timer* t = timers_[i].get();
    if (t->dead || t->paused) continue;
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
        t->dead = anyDead_ = true;  // last run: gone even if the callback reschedules the key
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
    if (t->target == target) t->dead = anyDead_ = true;
  for (auto& ra : actions_)
    if (ra.target == target) ra.dead = anyDead_ = true;
  if (!ticking_) compact();
}

size_t Scheduler::timerCount() const {
  return static_cast<size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](auto& t) { return !t->dead; }));
}

size_t Scheduler::actionCount() const {
  return static_cast<size_t>(
      std::count_if(actions_.begin(), actions_.end(), [](auto& a) { return !a.dead; }));
}

namespace {
// Moves the dead entries of `list` into `dead`, keeping the order of the rest.
template <class List, class IsDead>
void splitDead(List& list, List& dead, IsDead isDead) {
  size_t keep = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (isDead(list[i])) {
      dead.push_back(std::move(list[i]));
    } else {
      if (keep != i) list[keep] = std::move(list[i]);
      ++keep;
    }
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(keep), list.end());
}
}  // namespace

void Scheduler::compact() {
  if (!anyDead_) return;
  anyDead_ = false;
  // Move the dead entries out first: destroying an action may destroy the
  // last reference to something whose destructor calls back in here.
  std::vector<RunningAction> deadActions;
  std::vector<std::unique_ptr<Timer>> deadTimers;
  splitDead(actions_, deadActions, [](const RunningAction& a) { return a.dead; });
  splitDead(timers_, deadTimers, [](const std::unique_ptr<Timer>& t) { return t->dead; });
  // deadActions / deadTimers are destroyed here. Their destructors (lambda
  // captures holding nodes) may re-enter; guard so those calls only mark.
  bool wasTicking = ticking_;
  ticking_ = true;
  deadActions.clear();
  deadTimers.clear();
  ticking_ = wasTicking;
}

}  // namespace eng
