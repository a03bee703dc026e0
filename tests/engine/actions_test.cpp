// Action timing and the ready-made actions, driven by scheduler ticks of
// 1/60 s on a node that is part of a running tree.
#include "engine/actions/actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/ease.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/sprite.h"

using namespace eng;

namespace {

// Pins down when actions start, update, finish and stop, and where they leave the node they run
// on. The fixture enters a root node by hand and ticks the Director's scheduler directly, so no
// scene is run and nothing is drawn. Tests compare the tick count in `frame` and the event order
// that Probe writes into a shared log. 1/60 has no exact float value, so sums of it can miss a
// round duration by a rounding error; tests that name an exact frame also check that such an error
// neither costs nor gains a frame.
constexpr float kFrame = 1.0f / 60;

// A timed action written the way the game writes its own (a sound that plays
// for a span): it records when it starts, updates and stops.
class Probe : public IntervalAction {
 public:
  // The log is borrowed, not owned, so it must outlive the action. The fixture's `log` member
  // does: TearDown takes the tree apart before members are destroyed.
  static std::shared_ptr<Probe> create(float duration, std::vector<std::string>* log,
                                       std::string name) {
    auto p = std::make_shared<Probe>();
    p->duration_ = duration;
    p->log_ = log;
    p->name_ = std::move(name);
    return p;
  }
  void startWithTarget(Node* t) override {
    IntervalAction::startWithTarget(t);
    log_->push_back(name_ + ":start");
  }
  // Logs only at full progress. Steps in between leave no trace, so a test can compare the whole
  // log without knowing how many updates ran.
  void update(float t) override {
    if (t >= 1) log_->push_back(name_ + ":end");
  }
  // Each call adds an entry, so an action stopped twice shows up as a second ":stop" in the log.
  void stop() override {
    log_->push_back(name_ + ":stop");
    IntervalAction::stop();
  }
  // A clone writes to the same log under the same name, so its events can't be told from the
  // original's.
  ActionPtr clone() const override { return create(duration_, log_, name_); }

 private:
  std::vector<std::string>* log_ = nullptr;
  std::string name_;
};

class ActionsTest : public ::testing::Test {
 protected:
  // No scene runs here, so onEnter() is called by hand. Without it the tree would count as off
  // stage and actions on `node` would wait instead of running.
  void SetUp() override {
    Director::instance().reset();
    root = Node::create();
    root->onEnter();
    node = Node::create();
    root->addChild(node);
  }
  // The tree exits and is cleaned up while its nodes still exist. The second reset keeps scheduler
  // state in the shared Director from reaching the next test.
  void TearDown() override {
    root->onExit();
    root->cleanup();
    node.reset();
    root.reset();
    Director::instance().reset();
  }
  // The count goes up before the scheduler runs, so a callback that reads `frame` sees the number
  // of the tick it runs in. The first tick is 1.
  void tick(float dt = kFrame) {
    ++frame;
    Director::instance().getScheduler().tick(dt);
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) tick(dt);
  }
  // Ticks until `done` holds; returns the frame number (0 if never).
  int frameWhen(const std::function<bool()>& done, int limit = 1000) {
    // Ticks before it asks, so a condition that already holds still costs one tick. `limit` counts
    // ticks from this call, not from the start of the test, and 0 can't be mistaken for a real
    // frame because the first tick is 1.
    for (int i = 0; i < limit; ++i) {
      tick();
      if (done()) return frame;
    }
    return 0;
  }

  NodePtr root, node;
  // Ticks since the test began. Successive frames() calls add to it, so expected values are
  // totals.
  int frame = 0;
  std::vector<std::string> log;
};

TEST_F(ActionsTest, OneSecondActionEndsOnTheSixtiethFrame) {
  node->runAction(MoveBy::create(1.0f, Vec2(120, 0)));
  // After 59 of 60 ticks the node is near 118. The 60th tick must both reach 120 and remove the
  // action.
  frames(59);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  EXPECT_LT(node->getPositionX(), 120);
  tick();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(node->getPositionX(), 120);
}

TEST_F(ActionsTest, ActionRunFromACallbackStartsInTheNextFrame) {
  int startedAt = 0;
  // Filled in by the callback with the raw pointer that runAction returns.
  Action* moving = nullptr;
  node->scheduleOnce(
      [&](float) {
        startedAt = frame;
        moving = node->runAction(MoveTo::create(1.0f, Vec2(60, 0)));
      },
      0.5f, "go");
  frames(30);
  ASSERT_EQ(startedAt, 30);
  // No step yet in the frame that ran it.
  EXPECT_FLOAT_EQ(node->getPositionX(), 0);
  // The move covers 60 units in 60 frames, so its first step, on tick 31, is worth one unit.
  tick();
  EXPECT_NEAR(node->getPositionX(), 1.0f, 1e-3);
  int doneAt = frameWhen([&] { return node->getNumberOfRunningActions() == 0; });
  // The steps fall on ticks 31 to 90, which makes 60 of them even though the action was added
  // during tick 30.
  EXPECT_EQ(doneAt, startedAt + 60);
  // The pointer is compared but not followed: the action has ended and the test holds no reference
  // that would keep it alive.
  EXPECT_NE(moving, nullptr);
}

// Three actions change one position at once, so each has to add its own change. If one wrote an
// absolute position worked out at its start, it would wipe out the others.
TEST_F(ActionsTest, RelativeMovesStack) {
  node->setPosition(5, 5);
  node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  node->runAction(MoveBy::create(0.5f, Vec2(0, 30)));
  node->runAction(JumpBy::create(1.0f, Vec2(0, 0), 20, 1));
  // Half way, x is 5 + 60 / 2 = 35, the 0.5 s move has given its full 30 in y, and the jump is at
  // its top of 20.
  frames(30);
  EXPECT_NEAR(node->getPositionX(), 35, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 55, 1e-3);  // 5 + 30 + the jump's top
  // The jump has given back its 20, so y ends at 5 + 30 = 35 while x has its full 60.
  frames(30);
  EXPECT_NEAR(node->getPositionX(), 65, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 35, 1e-3);
}

TEST_F(ActionsTest, CallbackAfterDelayRunsExactlyAtTheDelay) {
  int calledAt = 0;
  node->runAction(
      Sequence::create({DelayTime::create(1.0f), CallFunc::create([&] { calledAt = frame; })}));
  // Runs 30 ticks past the delay. A second call would overwrite `calledAt` with a later frame and
  // fail the check.
  frames(90);
  EXPECT_EQ(calledAt, 60);
}

TEST_F(ActionsTest, LeftoverTimeCarriesIntoTheNextAction) {
  // Steps of 0.1 s: the 0.25 s wait ends inside the third step, whose
  // remaining 0.05 s already moves the node by a tenth of the move.
  node->runAction(Sequence::create({DelayTime::create(0.25f), MoveBy::create(0.5f, Vec2(100, 0))}));
  frames(3, 0.1f);
  EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
  // Five steps make 0.5 s. Less the 0.25 s wait, that is half of the 0.5 s move, so x is 50.
  frames(2, 0.1f);
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

TEST_F(ActionsTest, ZeroSecondActionsStartAndStopInTheStepThatReachesThem) {
  node->runAction(Sequence::create(
      {Probe::create(0, &log, "a"), Probe::create(0, &log, "b"), Probe::create(1, &log, "c")}));
  EXPECT_TRUE(log.empty()) << "nothing starts before the first step";
  // A single step runs a and b from start to stop and goes on to start c. Each child is stopped
  // before the next one starts, and c has no ":end" because it lasts 1 s.
  tick();
  std::vector<std::string> expected = {"a:start", "a:end",  "a:stop", "b:start",
                                       "b:end",   "b:stop", "c:start"};
  EXPECT_EQ(log, expected);
}

TEST_F(ActionsTest, StoppingASequenceStopsOnlyItsRunningChild) {
  bool called = false;
  node->runAction(
      Sequence::create({Probe::create(0.1f, &log, "first"), Probe::create(2.0f, &log, "sound"),
                        CallFunc::create([&] { called = true; })}));
  // 0.5 s in, "first" is over and "sound" is running. The stop must reach only "sound": "first"
  // was already stopped and the callback was never reached.
  frames(30);
  node->stopAllActions();
  std::vector<std::string> expected = {"first:start", "first:end", "first:stop", "sound:start",
                                       "sound:stop"};
  EXPECT_EQ(log, expected);
  // 200 ticks are more than 3 s, well past the rest of the 2 s sound. A sequence that was still
  // alive would have made its call or logged something by then.
  frames(200);
  EXPECT_FALSE(called);
  EXPECT_EQ(log.size(), expected.size());
}

TEST_F(ActionsTest, FinishedActionIsStoppedOnce) {
  node->runAction(Probe::create(0.5f, &log, "p"));
  // The probe ends on tick 30 and is stopped there. The later stopAllActions() must find nothing,
  // or the log would hold a second "p:stop".
  frames(60);
  node->stopAllActions();
  std::vector<std::string> expected = {"p:start", "p:end", "p:stop"};
  EXPECT_EQ(log, expected);
}

TEST_F(ActionsTest, SpawnLastsTheLongestAndStopsOnlyUnfinishedChildren) {
  auto spawn =
      Spawn::create({Probe::create(0.5f, &log, "short"), Probe::create(1.0f, &log, "long")});
  EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
  node->runAction(spawn);
  // At 0.5 s the short child is stopped at once; it does not wait for the spawn to end.
  frames(30);
  std::vector<std::string> expected = {"short:start", "long:start", "short:end", "short:stop"};
  EXPECT_EQ(log, expected);
  // At 0.75 s only the long child is unfinished, so stopping the spawn adds one entry and leaves
  // the short child alone.
  frames(15);
  node->stopAllActions();
  expected.push_back("long:stop");
  EXPECT_EQ(log, expected);
}

// The call after the spawn has to wait for the 1 s scale, so it comes on tick 60, not on tick 30
// when the move is done.
TEST_F(ActionsTest, SpawnEndsWithItsLongestChild) {
  int calledAt = 0;
  node->runAction(Sequence::create(
      {Spawn::create({MoveBy::create(0.5f, Vec2(10, 0)), ScaleTo::create(1.0f, 2.0f)}),
       CallFunc::create([&] { calledAt = frame; })}));
  frames(70);
  EXPECT_EQ(calledAt, 60);
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
  EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
}

TEST_F(ActionsTest, RepeatRunsItsInnerActionTheGivenNumberOfTimes) {
  int calls = 0;
  std::vector<int> at;
  // The test keeps its own pointer to the repeat, so completedCount() can still be read after the
  // node has dropped the finished action.
  auto rep = Repeat::create(Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] {
                                                ++calls;
                                                at.push_back(frame);
                                              })}),
                            3);
  node->runAction(rep);
  // Rounds of 0.25 s end on ticks 15, 30 and 45. The other 75 ticks would show a fourth round.
  frames(120);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(at, (std::vector<int>{15, 30, 45}));
  EXPECT_EQ(rep->completedCount(), 3u);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, HugeRepeatCountsNeitherOverflowNorSpin) {
  int calls = 0;
  // 0 s inner action: one round per frame, not four billion in one frame.
  auto instant = Repeat::create(CallFunc::create([&] { ++calls; }), 4294967295u);
  node->runAction(instant);
  // 4294967294 rounds of 0.5 s last about 2.147e9 s. The check on the duration fails if that
  // product wraps in an integer.
  auto timed = Repeat::create(DelayTime::create(0.5f), 4294967294u);
  node->runAction(timed);
  EXPECT_GT(timed->getDuration(), 2.0e9f);
  // One second gives the instant repeat one round per tick, 60 in all, and the timed one two
  // rounds of 0.5 s. Both stay far from done.
  frames(60);
  EXPECT_EQ(calls, 60);
  EXPECT_EQ(instant->completedCount(), 60u);
  EXPECT_EQ(timed->completedCount(), 2u);
  EXPECT_FALSE(instant->isDone());
  EXPECT_FALSE(timed->isDone());
}

TEST_F(ActionsTest, RepeatForeverKeepsGoingAndCarriesTime) {
  int slow = 0, instant = 0;
  node->runAction(RepeatForever::create(
      Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++slow; })})));
  node->runAction(RepeatForever::create(CallFunc::create([&] { ++instant; })));
  // 3 s hold six rounds of 0.5 s, the last one ending on the final tick. Time lost between rounds
  // would leave `slow` at 5.
  frames(180);
  EXPECT_EQ(slow, 6);
  EXPECT_EQ(instant, 180);
  EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
}

TEST_F(ActionsTest, StoppingARepeatStopsItsRunningInnerAction) {
  node->runAction(Repeat::create(Probe::create(0.5f, &log, "p"), 5));
  // The first round ends on tick 30 and the second is ten ticks old when the repeat is stopped.
  // The log therefore ends with a start and a stop but no second ":end".
  frames(40);
  node->stopAllActions();
  std::vector<std::string> expected = {"p:start", "p:end", "p:stop", "p:start", "p:stop"};
  EXPECT_EQ(log, expected);
}

// One curve and one point on it: `make` wraps an inner action in the ease, and ease(t) must come
// close to `expected`.
struct EaseCase {
  const char* name;
  std::function<std::shared_ptr<EaseAction>(std::shared_ptr<IntervalAction>)> make;
  float t, expected;
};

TEST_F(ActionsTest, EasingCurvesHitBothEndsExactlyAndHaveTheirShape) {
  // The points show each shape. BackIn dips below 0 at 0.2 and BackOut mirrors it above 1 at 0.8.
  // BounceIn and BounceOut at 0.5 add up to 1. SineIn at 0.5 is 1 - cos(pi / 4), about 0.29289,
  // and SineInOut at 0.25 is half of that.
  const std::vector<EaseCase> cases = {
      {"BackIn", [](auto a) { return EaseBackIn::create(a); }, 0.2f, -0.04645f},
      {"BackOut", [](auto a) { return EaseBackOut::create(a); }, 0.8f, 1.04645f},
      {"BackInOut", [](auto a) { return EaseBackInOut::create(a); }, 0.5f, 0.5f},
      {"BounceIn", [](auto a) { return EaseBounceIn::create(a); }, 0.5f, 0.234375f},
      {"BounceOut", [](auto a) { return EaseBounceOut::create(a); }, 0.5f, 0.765625f},
      {"ElasticOut", [](auto a) { return EaseElasticOut::create(a); }, 0.075f, 1.0f},
      {"SineIn", [](auto a) { return EaseSineIn::create(a); }, 0.5f, 0.29289f},
      {"SineOut", [](auto a) { return EaseSineOut::create(a); }, 0.5f, 0.70711f},
      {"SineInOut", [](auto a) { return EaseSineInOut::create(a); }, 0.25f, 0.14645f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = c.make(MoveTo::create(1.0f, Vec2(100, 40)));
    // Both ends are compared exactly. A curve that stopped a little short of 1 would leave the
    // inner action just off its goal.
    EXPECT_EQ(e->ease(0.0f), 0.0f);
    EXPECT_EQ(e->ease(1.0f), 1.0f);
    EXPECT_NEAR(e->ease(c.t), c.expected, 1e-3);
    EXPECT_FLOAT_EQ(e->getDuration(), 1.0f);
    // Each curve gets its own node, so a goal reached by an earlier case can't make this one pass.
    auto n = Node::create();
    root->addChild(n);
    n->runAction(e);
    frames(60);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(n->getPosition(), Vec2(100, 40));
  }
}

// The ease bends the progress of the sequence as a whole, not of each move. At tick 15 the sine
// curve gives sin(pi / 8), about 0.383, which still lies inside the first move.
TEST_F(ActionsTest, EasedCompositeEndsWhereThePlainOneDoes) {
  bool called = false;
  node->runAction(EaseSineOut::create(
      Sequence::create({MoveBy::create(0.5f, Vec2(40, 0)), MoveBy::create(0.5f, Vec2(0, 40)),
                        CallFunc::create([&] { called = true; })})));
  frames(15);
  EXPECT_GT(node->getPositionX(), 10) << "eased ahead of the plain quarter";
  // The last tick brings progress to exactly 1, which has to finish both moves and also reach the
  // callback that sits at the very end and takes no time.
  frames(45);
  EXPECT_TRUE(called);
  EXPECT_EQ(node->getPosition(), Vec2(40, 40));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ElasticOutUsesItsPeriod) {
  auto a = EaseElasticOut::create(DelayTime::create(1), 0.3f);
  auto b = EaseElasticOut::create(DelayTime::create(1), 0.6f);
  // On the usual elastic-out curve the two sine terms have opposite signs here: about 0.875 for
  // period 0.3 against 1.125 for period 0.6.
  EXPECT_NE(a->ease(0.3f), b->ease(0.3f));
  EXPECT_GT(a->ease(0.15f), 1.0f);  // overshoots before settling
}

TEST_F(ActionsTest, RotateToTakesTheShortWayAndEndsOnTheGoal) {
  struct Case {
    // `halfway` is the angle at half time, give or take full turns. 350 to 10 goes up by 20
    // through 0, and 0 to 270 goes down by 90 through -45. 10 to 190 is exactly half a turn, and
    // there the test expects the way up. -720 counts as 0, so the way to 90 passes 45.
    float from, to, halfway;
  } cases[] = {{350, 10, 0}, {0, 270, -45}, {10, 190, 100}, {-720, 90, 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    node->setRotation(c.from);
    node->runAction(RotateTo::create(1.0f, c.to));
    frames(30);
    // Angles that differ by a full turn look the same, so 360 has to match 0. fmod leaves a value
    // between -360 and 360, and the next line folds one near a full turn, such as 359.99, down to
    // 0.01.
    float half = std::fmod(node->getRotation() - c.halfway, 360.0f);
    EXPECT_NEAR(std::fabs(half) > 180 ? 360 - std::fabs(half) : half, 0, 0.01);
    frames(30);
    // The end must be the goal as given, 270 for example, and not the equal angle -90 that the
    // short way leads to.
    EXPECT_FLOAT_EQ(node->getRotation(), c.to);
  }
}

TEST_F(ActionsTest, JumpByRisesByItsHeightAndLandsOnTheOffset) {
  node->setPosition(10, 20);
  node->runAction(JumpBy::create(1.0f, Vec2(100, 0), 50, 1));
  // At half time a single jump is at its top: y is 20 + 50 and x is 10 + 100 / 2.
  frames(30);
  EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 70, 1e-3);
  frames(30);
  EXPECT_EQ(node->getPosition(), Vec2(110, 20));
  // Starts from (110, 20), where the first jump landed. At a quarter of the time the straight path
  // has dropped y by 5 and the first of the two jumps is at its full 30.
  node->runAction(JumpTo::create(1.0f, Vec2(0, 0), 30, 2));
  frames(15);  // the top of the first of two jumps
  EXPECT_NEAR(node->getPositionY(), 20 - 5 + 30, 1e-3);
  frames(45);
  EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(ActionsTest, FadesScalesAndSkewsReachTheirValues) {
  node->setOpacity(100);
  node->runAction(Spawn::create(
      {FadeOut::create(0.5f), ScaleBy::create(0.5f, 2, 3), SkewTo::create(0.5f, 10, -20)}));
  frames(30);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_FLOAT_EQ(node->getScaleX(), 2);
  EXPECT_FLOAT_EQ(node->getScaleY(), 3);
  EXPECT_FLOAT_EQ(node->getSkewX(), 10);
  EXPECT_FLOAT_EQ(node->getSkewY(), -20);
  node->runAction(FadeIn::create(0.5f));
  // Half way from 0 to 255 is 127.5. The tolerance of 1 accepts rounding either way to a whole
  // opacity.
  frames(15);
  EXPECT_NEAR(node->getOpacity(), 127, 1);
  frames(15);
  EXPECT_EQ(node->getOpacity(), 255);
  // Even a fade of 0 s does nothing until a step reaches it, hence the tick before the check.
  node->runAction(FadeTo::create(0, 44));
  tick();
  EXPECT_EQ(node->getOpacity(), 44);
}

TEST_F(ActionsTest, InstantActionsActWhenReached) {
  node->runAction(Sequence::create({Hide::create(), Place::create(Vec2(5, 6)), FlipX::create(true),
                                    FlipY::create(true), DelayTime::create(0.5f), Show::create()}));
  // One tick passes through all four instant actions and begins the delay, so their effects show
  // together.
  tick();
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getPosition(), Vec2(5, 6));
  EXPECT_TRUE(node->isFlippedX());
  EXPECT_TRUE(node->isFlippedY());
  // Completes 30 ticks, which is the 0.5 s delay. Show must act in the step that ends it.
  frames(29);
  EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionsTest, CallFuncNPassesTheTargetOrTheGivenObject) {
  Node* seen1 = nullptr;
  Node* seen2 = nullptr;
  auto other = Node::create();
  node->runAction(CallFuncN::create([&](Node* n) { seen1 = n; }));
  // The second form is handed a raw pointer, so `other` has to live until the tick has run.
  node->runAction(CallFuncN::create([&](Node* n) { seen2 = n; }, other.get()));
  tick();
  EXPECT_EQ(seen1, node.get());
  EXPECT_EQ(seen2, other.get());
}

TEST_F(ActionsTest, RemoveSelfDestroysTheNodeSafelyAndEndsItsSequence) {
  bool after = false;
  int siblingCalls = 0;
  std::weak_ptr<Node> weak = node;
  auto sibling = Node::create();
  root->addChild(sibling);
  node->runAction(Sequence::create(
      {DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
  node->runAction(Probe::create(5, &log, "p"));
  sibling->runAction(RepeatForever::create(CallFunc::create([&] { ++siblingCalls; })));
  // Drops the test's own reference. From here the tree is what keeps the node alive, so RemoveSelf
  // destroys it while its own sequence is being stepped.
  node.reset();
  // The removal comes on tick 6. The sibling must still get all 30 calls, including the one in the
  // tick where the node beside it vanished.
  frames(30);
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(after);
  EXPECT_EQ(root->getChildrenCount(), 1u);
  EXPECT_EQ(siblingCalls, 30);
  std::vector<std::string> expected = {"p:start", "p:stop"};
  EXPECT_EQ(log, expected) << "removal with cleanup stops the node's other actions";
}

// stop() that runs game code stopping more actions (a sound action whose end
// also ends a companion animation on another node).
class ChainStop : public IntervalAction {
 public:
  // The 10 s length keeps the action running until the test stops it. Both pointers are borrowed
  // and must outlive the action.
  static std::shared_ptr<ChainStop> create(Node* other, int* stops) {
    auto a = std::make_shared<ChainStop>();
    a->duration_ = 10;
    a->other_ = other;
    a->stops_ = stops;
    return a;
  }
  void update(float) override {}
  // Calls stopAllActions() on another node while the first node's stopAllActions() is still under
  // way, so the engine is entered again in the middle of its own loop.
  void stop() override {
    ++*stops_;
    other_->stopAllActions();
    IntervalAction::stop();
  }
  ActionPtr clone() const override { return create(other_, stops_); }

 private:
  Node* other_ = nullptr;
  int* stops_ = nullptr;
};

TEST_F(ActionsTest, StopThatStopsOtherActionsIsSafe) {
  auto other = Node::create();
  root->addChild(other);
  int stops = 0;
  node->runAction(ChainStop::create(other.get(), &stops));
  node->runAction(ChainStop::create(other.get(), &stops));
  node->runAction(Probe::create(10, &log, "mine"));
  for (int i = 0; i < 3; ++i) other->runAction(Probe::create(10, &log, "other"));
  // One step starts the actions before they are stopped.
  tick();
  node->stopAllActions();
  // The first ChainStop already clears `other`, so the second finds it empty and that must do no
  // harm. Exactly three "other:stop" entries show that no probe was stopped twice.
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "other:stop"), 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "mine:stop"), 1);
}

TEST_F(ActionsTest, TagsFindAndStopActions) {
  // a and b share tag 7 on purpose: a lookup must give the one added first, and stopActionByTag()
  // must remove one action, not both.
  auto a = DelayTime::create(1);
  a->setTag(7);
  auto b = DelayTime::create(1);
  b->setTag(7);
  auto c = DelayTime::create(1);
  c->setTag(8);
  node->runAction(a);
  node->runAction(b);
  node->runAction(c);
  EXPECT_EQ(node->getActionByTag(7), a.get());
  EXPECT_EQ(node->getActionByTag(9), nullptr);
  node->stopActionByTag(7);
  EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
  EXPECT_EQ(node->getActionByTag(7), b.get());
  // The tag is set through the returned pointer after the action was added, and it still has to
  // count when b and this action are stopped together.
  node->runAction(DelayTime::create(1))->setTag(7);
  node->stopAllActionsByTag(7);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(node->getActionByTag(8), c.get());
  node->stopAction(c.get());
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ActionsOfANodeOffStageWaitUntilItEnters) {
  auto loose = Node::create();
  loose->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
  frames(60);
  EXPECT_EQ(loose->getPositionX(), 0);
  root->addChild(loose);
  // The 60 ticks off stage must not be credited: the move needs its full 30 ticks after the node
  // enters.
  frames(30);
  EXPECT_FLOAT_EQ(loose->getPositionX(), 30);
}

TEST_F(ActionsTest, AnimateShowsEachFrameForItsDelay) {
  // The test creates no files under these names, so log output is kept off stderr while the sprite
  // is asked to show them. It is turned on again at the end.
  setLogToStderr(false);
  auto sprite = Sprite::create();
  root->addChild(sprite);
  std::vector<std::string> files = {"f0.png", "f1.png", "f2.png"};
  auto anim = Animate::create(files, 0.1f, true);
  EXPECT_FLOAT_EQ(anim->getDuration(), 0.3f);
  sprite->runAction(anim);
  std::vector<std::string> shown;
  // Entry i holds the picture after tick i + 1. The picture changes after six ticks of 1/60 s, so
  // f1.png first appears in shown[5].
  for (int i = 0; i < 18; ++i) {
    tick();
    shown.push_back(sprite->imageFile());
  }
  EXPECT_EQ(shown[0], "f0.png");
  EXPECT_EQ(shown[5], "f1.png");   // 0.1 s
  EXPECT_EQ(shown[11], "f2.png");  // 0.2 s
  EXPECT_EQ(shown[17], "f0.png") << "restored at the end";

  // The last argument decides what remains at the end: true put f0.png back, while false leaves
  // the last picture, f2.png.
  sprite->runAction(Animate::create(files, 0.1f, false));
  frames(18);
  EXPECT_EQ(sprite->imageFile(), "f2.png");
  setLogToStderr(true);
}

TEST_F(ActionsTest, ProgressActionsDriveThePercentage) {
  auto bar = ProgressTimer::create(Sprite::create());
  root->addChild(bar);
  bar->setPercentage(20);
  bar->runAction(ProgressTo::create(1.0f, 100));
  // Half way from 20 to 100 is 60, so the action must start from the percentage the bar already
  // has.
  frames(30);
  EXPECT_NEAR(bar->getPercentage(), 60, 0.01);
  frames(30);
  EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
  auto back =
      std::dynamic_pointer_cast<FiniteTimeAction>(ProgressFromTo::create(0.5f, 10, 90)->reverse());
  // Leaves the test if there is no reverse, before a null action could be run.
  ASSERT_TRUE(back);
  bar->runAction(back);
  // The bar stands at 100, but the reversed action starts from its own 90 and falls by 80 / 30 per
  // tick, to about 87.3.
  tick();
  EXPECT_NEAR(bar->getPercentage(), 90 - 80.0f / 30, 0.01);
  frames(29);
  EXPECT_FLOAT_EQ(bar->getPercentage(), 10);
}

TEST_F(ActionsTest, ClonesAndReversesAreIndependentActions) {
  auto seq =
      Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(0, 10))});
  auto rev = std::dynamic_pointer_cast<FiniteTimeAction>(seq->reverse());
  ASSERT_TRUE(rev);
  // Runs a copy and leaves `seq` untouched. The reverse then has to undo both moves and bring the
  // node from (10, 10) back to the origin.
  node->runAction(seq->clone());
  frames(60);
  EXPECT_EQ(node->getPosition(), Vec2(10, 10));
  node->runAction(rev);
  frames(60);
  EXPECT_EQ(node->getPosition(), Vec2(0, 0));
  // A sequence with a piece that has no reverse has none either.
  EXPECT_EQ(Sequence::create({CallFunc::create([] {})})->reverse(), nullptr);
}

}  // namespace
