// Timers: first runs, repeat counts, keys, removal from inside callbacks and
// the order of work inside one frame.
#include "engine/core/scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/node.h"

using namespace eng;

namespace {

// Drives the scheduler by hand in steps of 1/60 s and checks in which frame each callback runs.
// The fixture builds an entered root with one child node; tests hang timers and actions on that
// node or on nodes of their own, then advance time with frames(). Recorders store the current
// frame number, so expectations are lists of frames: a time of 0.5 s means frame 30. The later
// tests change the timer set or the tree from inside callbacks, where the scheduler is in the
// middle of its own walk.
constexpr float kFrame = 1.0f / 60;

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::instance().reset();
    root = Node::create();
    // No scene is running, so the root is entered by hand; timers of nodes outside an entered tree
    // do not advance.
    root->onEnter();
    node = Node::create();
    root->addChild(node);
  }
  void TearDown() override {
    root->onExit();
    root->cleanup();
    node.reset();
    root.reset();
    Director::instance().reset();
  }
  Scheduler& sched() { return Director::instance().getScheduler(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Counted before the tick, so callbacks of the first tick see frame 1.
      ++frame;
      sched().tick(kFrame);
    }
  }
  // A callback that records the frame it runs in.
  Node::Callback recorder(std::vector<int>& into) {
    // The vector is held by reference and must outlive the timer; the frame number is read when
    // the callback runs, not when it is made.
    return [this, &into](float) { into.push_back(frame); };
  }

  NodePtr root, node;
  int frame = 0;
};

struct TimerCase {
  const char* name;
  float interval;
  // Counts the runs after the first, so 3 means four runs in all.
  unsigned repeat;
  float delay;
  std::vector<int> expectedFrames;  // within the first 150 frames
};

// A delay replaces the first interval instead of adding to it: with interval 0.5 and delay 1.0 the
// runs fall in frames 60, 90 and 120, not 90 first.
TEST_F(SchedulerTest, FirstRunAndRepeatCounts) {
  const std::vector<TimerCase> cases = {
      {"every frame, 3 repeats", 0, 3, 0, {1, 2, 3, 4}},
      {"interval, no delay: first after one interval", 0.25f, 2, 0, {15, 30, 45}},
      {"delay then interval", 0.5f, 2, 1.0f, {60, 90, 120}},
      {"delay then every frame", 0, 2, 0.1f, {6, 7, 8}},
      {"once after a delay", 0, 0, 2.0f / 60, {2}},
      {"no repeat", 1.0f, 0, 0, {60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> runs;
    frame = 0;
    node->schedule(recorder(runs), "t", c.interval, c.repeat, c.delay);
    frames(150);
    EXPECT_EQ(runs, c.expectedFrames);
    // Every case reuses the key "t", so a timer still pending here would block the next case's
    // schedule call.
    EXPECT_FALSE(node->isScheduled("t"));
  }
}

TEST_F(SchedulerTest, RepeatForeverKeepsRunning) {
  std::vector<int> runs;
  node->schedule(recorder(runs), "blink", 0.5f);
  frames(120);
  EXPECT_EQ(runs, (std::vector<int>{30, 60, 90, 120}));
  EXPECT_TRUE(node->isScheduled("blink"));
}

TEST_F(SchedulerTest, OnceWithNoDelayRunsInTheNextFrame) {
  std::vector<int> outer, inner;
  node->scheduleOnce(
      [&](float) {
        outer.push_back(frame);
        node->scheduleOnce(recorder(inner), 0, "inner");
      },
      0, "outer");
  frames(5);
  EXPECT_EQ(outer, (std::vector<int>{1}));
  EXPECT_EQ(inner, (std::vector<int>{2})) << "scheduled during frame 1, runs in frame 2";
}

// The first timer is due in frame 60. Had the second call in frame 30 restarted it, it would run
// in frame 90 instead.
TEST_F(SchedulerTest, SchedulingAPendingKeyDoesNotRestartIt) {
  std::vector<int> runs, other;
  node->scheduleOnce(recorder(runs), 1.0f, "hand-over");
  frames(30);
  node->scheduleOnce(recorder(other), 1.0f, "hand-over");
  EXPECT_FALSE(sched().schedule(
      node.get(), "hand-over", [](float) {}, 0, 0, 5, false));
  frames(60);
  EXPECT_EQ(runs, (std::vector<int>{60}));
  EXPECT_TRUE(other.empty());
  // Once it has run the key is free again.
  node->scheduleOnce(recorder(other), 0, "hand-over");
  frames(1);
  EXPECT_EQ(other, (std::vector<int>{91}));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
  int selfRuns = 0, laterRuns = 0;
  node->scheduleUpdate(
      [&](float) {
        if (++selfRuns == 3) {
          // The callback removes its own timer and then goes on using its captures, so the
          // scheduler must keep the running function alive until it returns.
          node->unschedule("self");
          node->unschedule("later");
        }
      },
      "self");
  node->scheduleUpdate([&](float) { ++laterRuns; }, "later");
  frames(10);
  EXPECT_EQ(selfRuns, 3);
  EXPECT_EQ(laterRuns, 2) << "unscheduled in frame 3 before its turn";
  EXPECT_EQ(sched().timerCount(), 0u);
}

// The key has to be free before the last run's callback starts; otherwise the call inside it would
// be refused as a duplicate and the chain would stop after frame 6.
TEST_F(SchedulerTest, ALastRunMayRescheduleItsOwnKey) {
  std::vector<int> runs;
  std::function<void(float)> again = [&](float) {
    runs.push_back(frame);
    if (runs.size() < 3) node->scheduleOnce(again, 0.1f, "again");
  };
  node->scheduleOnce(again, 0.1f, "again");
  frames(30);
  EXPECT_EQ(runs, (std::vector<int>{6, 12, 18}));
}

TEST_F(SchedulerTest, TargetDestroyedInAnotherTargetsCallbackIsNeverCalledAgain) {
  auto victim = Node::create();
  root->addChild(victim);
  int victimCalls = 0, victimSteps = 0;
  // The killer runs first in each frame; the victim's timer and action come
  // after it in the same frame and must not run once it is gone.
  Node* raw = victim.get();
  // Captures a plain pointer, since a shared one would keep the victim alive and defeat the test.
  node->scheduleOnce([&, raw](float) { root->removeChild(raw); }, 0.5f, "kill");
  victim->scheduleUpdate([&](float) { ++victimCalls; });
  victim->runAction(RepeatForever::create(CallFunc::create([&] { ++victimSteps; })));
  std::weak_ptr<Node> weak = victim;
  // Leaves the tree as the only owner, so removing the child really destroys it.
  victim.reset();
  frames(60);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(victimCalls, 29) << "frame 30 kills it before its own timer's turn";
  EXPECT_EQ(victimSteps, 30) << "actions step before timers in a frame";
  EXPECT_EQ(sched().timerCount(), 0u);
  EXPECT_EQ(sched().actionCount(), 0u);
}

TEST_F(SchedulerTest, CallbackMayDestroyItsOwnTargetsWholeTree) {
  // Like a level whose callback replaces its scene: the tree holding the
  // callback's own node goes away inside the callback.
  auto scene = Node::create();
  scene->onEnter();
  auto layer = Node::create();
  scene->addChild(layer);
  int calls = 0, laterCalls = 0;
  layer->scheduleUpdate([&](float) {
    ++calls;
    scene->cleanup();
    // Drops the last owner of the scene, and with it the layer whose callback is still running.
    // The scheduler may not touch that node after the call returns.
    scene.reset();
  });
  layer->scheduleUpdate([&](float) { ++laterCalls; }, "later");
  layer.reset();
  frames(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(laterCalls, 0);
  EXPECT_EQ(sched().timerCount(), 0u);
}

// The node was added to the tree before the other one but is scheduled after it, so the expected
// order follows the schedule calls and not the tree. The action is started last and still comes
// first.
TEST_F(SchedulerTest, TimersFireInSchedulingOrderAfterActions) {
  std::vector<std::string> order;
  auto other = Node::create();
  root->addChild(other);
  other->scheduleOnce([&](float) { order.push_back("timer-other"); }, 0, "a");
  node->scheduleOnce([&](float) { order.push_back("timer-node"); }, 0, "b");
  node->runAction(CallFunc::create([&] { order.push_back("action"); }));
  frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"action", "timer-other", "timer-node"}));
}

TEST_F(SchedulerTest, PausedAndOffStageTimersDoNotCount) {
  std::vector<int> runs, childRuns;
  auto child = Node::create();
  node->addChild(child);
  node->scheduleOnce(recorder(runs), 0.5f, "wait");
  child->scheduleOnce(recorder(childRuns), 0.5f, "wait");
  frames(10);
  node->pause();
  EXPECT_TRUE(node->isPaused());
  // A child of a paused node reports the pause through the tree query only; its own flag stays
  // clear and its timers go on.
  EXPECT_TRUE(child->isPausedInTree());
  EXPECT_FALSE(child->isPaused());
  frames(40);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(childRuns, (std::vector<int>{30})) << "children keep running";
  node->resume();
  frames(30);
  EXPECT_EQ(runs, (std::vector<int>{70})) << "10 frames before the pause, 20 after";

  auto loose = Node::create();
  std::vector<int> looseRuns;
  loose->scheduleOnce(recorder(looseRuns), 0.25f, "wait");
  frames(30);
  EXPECT_TRUE(looseRuns.empty());
  root->addChild(loose);
  frames(15);
  // The 30 frames spent outside the tree add nothing to the wait; the 0.25 s are counted from the
  // moment of joining, 15 frames before this check.
  EXPECT_EQ(looseRuns, (std::vector<int>{frame}));
}

TEST_F(SchedulerTest, PausedNodeKeepsItsPauseAcrossExitAndEnter) {
  int runs = 0;
  node->scheduleUpdate([&](float) { ++runs; });
  node->pause();
  auto keep = node;
  // Passing false keeps the node's timers through the removal, as the five runs after resume()
  // show. Entering the tree again must not lift a pause that was set explicitly.
  root->removeChild(node.get(), false);
  root->addChild(node);
  frames(5);
  EXPECT_EQ(runs, 0);
  node->resume();
  frames(5);
  EXPECT_EQ(runs, 5);
}

TEST_F(SchedulerTest, GlobalTimersRunWithoutANode) {
  std::vector<int> runs;
  sched().scheduleGlobal("net", recorder(runs), 0.1f, 1, 0);
  // The key is still pending, so this call must be ignored and its failing callback never run.
  sched().scheduleGlobal(
      "net", [](float) { FAIL() << "pending key replaced"; }, 0, 0, 0);
  frames(30);
  EXPECT_EQ(runs, (std::vector<int>{6, 12}));
  // Both runs of the first timer are over by frame 12, so the key can be taken again. The new
  // timer runs in frames 31 and 32 and is silent once unscheduled.
  sched().scheduleGlobal("net", recorder(runs), 0, Scheduler::kRepeatForever, 0);
  frames(2);
  sched().unscheduleGlobal("net");
  frames(2);
  EXPECT_EQ(runs, (std::vector<int>{6, 12, 31, 32}));
}

// An interval timer is handed the whole time it waited, about 0.5 s, and not the length of the
// last frame. The tolerance allows for rounding in adding up thirty frame steps.
TEST_F(SchedulerTest, CallbackReceivesTheTimeSinceItsLastRun) {
  std::vector<float> dts;
  node->schedule([&](float dt) { dts.push_back(dt); }, "t", 0.5f, 1, 0);
  node->scheduleUpdate([&](float dt) { EXPECT_FLOAT_EQ(dt, kFrame); });
  frames(60);
  ASSERT_EQ(dts.size(), 2u);
  EXPECT_NEAR(dts[0], 0.5f, 1e-3);
  EXPECT_NEAR(dts[1], 0.5f, 1e-3);
}

}  // namespace
