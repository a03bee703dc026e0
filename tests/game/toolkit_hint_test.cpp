// The hint overlay: which sprite each operation drives, where it is, and
// how hints are parked and replaced.
#include <functional>

#include "toolkit/HintAnimation.h"
#include "toolkit_support.h"

namespace {

using mmtest::expectNear;
using mmtest::ToolkitTest;

// Each test gets a fresh HintAnimation on the fixture's layer, starts operations on it, steps
// frames with runUntil and reads the sprites directly. Those sprites live as long as the hint
// does, so state carries over from one operation to the next within a test.
class ToolkitHintTest : public ToolkitTest {
 protected:
  // The base SetUp has to run first: it writes the indication images, points the texture cache at
  // them and creates the layer used below.
  void SetUp() override {
    ToolkitTest::SetUp();
    auto h = HintAnimation::create();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a null
    // hint.
    ASSERT_NE(h, nullptr);
    hint = h.get();
    layer->addChild(h, 100);
  }
  // Borrowed pointer. The local shared pointer ends with SetUp, and from then on the layer's child
  // list keeps the object alive.
  HintAnimation* hint = nullptr;
};

// After creation the sprites are kept out of sight in different ways: the hand by position and
// opacity, the ring by opacity, the tap hand by visibility, and the arrow by position alone, since
// it stays visible.
TEST_F(ToolkitHintTest, SetUpParksEverySprite) {
  EXPECT_EQ(hint->handSprite->getPosition(), eng::Vec2(1000000, 1000000));
  EXPECT_EQ(hint->handSprite->getOpacity(), 0);
  EXPECT_EQ(hint->ringSprite->getOpacity(), 0);
  EXPECT_EQ(hint->handSprite->imageFile(), "Indication_Hand.png");
  EXPECT_EQ(hint->ringSprite->imageFile(), "Indication.png");
  // Comparing textures rather than file names shows that both hands share one loaded image.
  EXPECT_EQ(hint->tapHandSprite->getTexture(), hint->handSprite->getTexture());
  EXPECT_FALSE(hint->tapHandSprite->isVisible());
  EXPECT_EQ(hint->tapHandSprite->getAnchorPoint(), eng::Vec2(0, 1));
  EXPECT_EQ(hint->arrowSprite->imageFile(), "ArrowIndication2.png");
  EXPECT_EQ(hint->arrowSprite->getPosition(), eng::Vec2(10000, 10000));
  EXPECT_EQ(hint->arrowSprite->getLocalZOrder(), 20);
  EXPECT_TRUE(hint->arrowSprite->isVisible());
}

// One operation, then the state of its sprite at a moment.
struct HintCase {
  const char* name;
  // Start and sprite are functions because the table is built apart from the hint, which is handed
  // in when the case runs.
  std::function<void(HintAnimation*)> start;
  std::function<eng::Sprite*(HintAnimation*)> sprite;
  // Seconds since this case started, not since the test began, because the loop resets t0 for each
  // case.
  double at;
  eng::Vec2 position;
  bool visible;
  int opacity;  // -1: not checked
};

// These four accessors let a table row name its sprite as a plain value; it is looked up after the
// frames have run.
eng::Sprite* hand(HintAnimation* h) { return h->handSprite; }
eng::Sprite* ring(HintAnimation* h) { return h->ringSprite; }
eng::Sprite* tapHand(HintAnimation* h) { return h->tapHandSprite; }
eng::Sprite* arrow(HintAnimation* h) { return h->arrowSprite; }

// Shared target of the tap, arrow, blink and ring cases. The arrow rows expect it shifted by 15
// per axis, so direction 0 gives (300, 400 - 15) = (300, 385).
const eng::Vec2 P{300, 400};

TEST_F(ToolkitHintTest, OperationsPlaceTheirSprite) {
  // One-way glides add 50 to both x values: from (100, 200) to (300, 400) the hand travels (150,
  // 200) to (350, 400). With a 0.5 s delay and a 1 s glide it is halfway at 1.0 s, at (250, 300).
  // Two-way glides have no such offset: they reach the far point at 0.5 + 1 = 1.5 s and are back
  // at 2.5 s.
  const std::vector<HintCase> cases = {
      {"one-way: waiting, offset 50, transparent",
       [](HintAnimation* h) { h->OneWayHintAnimation(0.5f, 100, 200, 300, 400, -1, 1); },
       hand,
       0.25,
       {150, 200},
       true,
       0},
      {"one-way: mid glide, opaque",
       [](HintAnimation* h) { h->OneWayHintAnimation(0.5f, 100, 200, 300, 400, -1, 1); },
       hand,
       1.0,
       {250, 300},
       true,
       255},
      {"one-way: hidden between glides",
       [](HintAnimation* h) { h->OneWayHintAnimation(0.5f, 100, 200, 300, 400, -1, 1); },
       hand,
       1.6,
       {150, 200},
       false,
       255},
      {"one-way once: stays at the start point",
       [](HintAnimation* h) { h->OneWayHintAnimation(0, 100, 200, 300, 400, 1, 1); },
       hand,
       3.0,
       {150, 200},
       true,
       255},
      {"two-way: at the far point after one glide",
       [](HintAnimation* h) { h->TwoWayHintAnimation(0.5f, 168, 667, 608, 881, -1, 1); },
       hand,
       1.5,
       {608, 881},
       true,
       255},
      {"two-way: back at the first point",
       [](HintAnimation* h) { h->TwoWayHintAnimation(0.5f, 168, 667, 608, 881, -1, 1); },
       hand,
       2.5,
       {168, 667},
       true,
       255},
      {"tap hand: hidden before its delay",
       [](HintAnimation* h) { h->ShowTapHintHand(P, 180, 1.0f); }, tapHand, 0.5, P, false, -1},
      {"tap hand: shown after its delay",
       [](HintAnimation* h) { h->ShowTapHintHand(P, 180, 1.0f); }, tapHand, 1.1, P, true, -1},
      {"tap arrow: hidden before its delay",
       [](HintAnimation* h) { h->ShowTapHintArrow(P, 0, 1.0f); }, arrow, 0.5, P, false, -1},
      {"tap arrow: shown after its delay",
       [](HintAnimation* h) { h->ShowTapHintArrow(P, 0, 1.0f); }, arrow, 1.1, P, true, -1},
      {"arrow: parked until its delay",
       [](HintAnimation* h) { h->ShowArrowHint(P, 0, 1.0f, 0); },
       arrow,
       0.5,
       {10000, 10000},
       true,
       -1},
      {"arrow down",
       [](HintAnimation* h) { h->ShowArrowHint(P, 0, 0.5f, 0); },
       arrow,
       1.0,
       {300, 385},
       true,
       -1},
      {"arrow up",
       [](HintAnimation* h) { h->ShowArrowHint(P, 0, 0.5f, 1); },
       arrow,
       1.0,
       {300, 415},
       true,
       -1},
      {"arrow right",
       [](HintAnimation* h) { h->ShowArrowHint(P, 0, 0.5f, 2); },
       arrow,
       1.0,
       {315, 400},
       true,
       -1},
      {"arrow left",
       [](HintAnimation* h) { h->ShowArrowHint(P, 0, 0.5f, 3); },
       arrow,
       1.0,
       {285, 400},
       true,
       -1},
      {"arrow down-left",
       [](HintAnimation* h) { h->ShowArrowHint(P, 0, 0.5f, 4); },
       arrow,
       1.0,
       {285, 385},
       true,
       -1},
      {"arrow up-right",
       [](HintAnimation* h) { h->ShowArrowHint(P, 0, 0.5f, 5); },
       arrow,
       1.0,
       {315, 415},
       true,
       -1},
      {"arrow down-right",
       [](HintAnimation* h) { h->ShowArrowHint(P, 0, 0.5f, 6); },
       arrow,
       1.0,
       {315, 385},
       true,
       -1},
      {"arrow up-left",
       [](HintAnimation* h) { h->ShowArrowHint(P, 0, 0.5f, 7); },
       arrow,
       1.0,
       {285, 415},
       true,
       -1},
      {"arrow of an unknown direction rests",
       [](HintAnimation* h) { h->ShowArrowHint(P, 0, 0.5f, 8); }, arrow, 1.0, P, true, -1},
      {"blink: opaque after the fade in", [](HintAnimation* h) { h->BlinkHint(P); }, hand, 0.7, P,
       true, 255},
      {"ring: transparent before its delay", [](HintAnimation* h) { h->RoundHint(P, 0.5f); }, ring,
       0.3, P, true, 0},
      {"ring: opaque after its delay", [](HintAnimation* h) { h->RoundHint(P, 0.5f); }, ring, 0.6,
       P, true, 255},
      {"small ring: opaque after its delay", [](HintAnimation* h) { h->RoundHint_small(P, 0.5f); },
       ring, 0.6, P, true, 255},
  };
  for (const auto& c : cases) {
    // All cases share one hint, so the previous case's actions, position and anchor are cleared
    // before the next one starts.
    hint->HideHint();
    // HideHint does not change visibility. Setting it here keeps a hidden sprite from leaking out
    // of an earlier case, and makes the "hidden before its delay" rows prove that the operation
    // itself hides the sprite.
    hint->tapHandSprite->setVisible(true);
    hint->arrowSprite->setVisible(true);
    // runUntil measures from t0, so it must be moved before the operation starts; otherwise the
    // time used by earlier cases would count and no frames might run.
    t0 = eng::Director::instance().getTotalTime();
    c.start(hint);
    runUntil(c.at);
    eng::Sprite* s = c.sprite(hint);
    // A tolerance of 8 absorbs the movement of a frame or so, yet is smaller than the 15 of an
    // arrow shift, so a wrong direction or a resting arrow still fails.
    expectNear(s->getPosition(), c.position, 8, c.name);
    EXPECT_EQ(s->isVisible(), c.visible) << c.name;
    // Rows with -1 skip this check, since their sprite is judged by position and visibility.
    if (c.opacity >= 0) {
      EXPECT_EQ(int(s->getOpacity()), c.opacity) << c.name;
    }
  }
}

// No frame is run here, so anchor and rotation must be set by the call itself and not by an action
// that starts later.
TEST_F(ToolkitHintTest, TapHintsAnchorAndTurnTheirSprite) {
  hint->ShowTapHintHand(P, 180, 0);
  EXPECT_EQ(hint->tapHandSprite->getAnchorPoint(), eng::Vec2(0, 1));
  EXPECT_FLOAT_EQ(hint->tapHandSprite->getRotation(), 180);
  hint->ShowTapHintArrow(P, 270, 0);
  // The tap arrow hangs from the middle of its top edge, so a turn of 270 degrees swings it about
  // that point.
  EXPECT_EQ(hint->arrowSprite->getAnchorPoint(), eng::Vec2(0.5f, 1));
  EXPECT_FLOAT_EQ(hint->arrowSprite->getRotation(), 270);
  // The arrow hint keeps the anchor the last hint left ...
  hint->ShowArrowHint(P, -180, 0, 0);
  // ShowArrowHint leaves the anchor alone, so the (0.5, 1) set by the tap arrow is still in force.
  EXPECT_EQ(hint->arrowSprite->getAnchorPoint(), eng::Vec2(0.5f, 1));
  // ... and after HideHint it turns about its centre again.
  hint->HideHint();
  // The same call now finds the centre anchor, because HideHint restored it. The result of
  // ShowArrowHint thus depends on what ran before it.
  hint->ShowArrowHint(P, 0, 0, 0);
  EXPECT_EQ(hint->arrowSprite->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
}

TEST_F(ToolkitHintTest, TapHandPulsesBetweenItsScales) {
  hint->ShowTapHintHand(P, 0, 0);
  // One extra frame lets the scale action reach the end of its leg. From 0.8 at 0.3 s to 1.0 at
  // 0.7 s the scale changes by about 0.008 a frame on average, so 0.02 leaves room for about two
  // frames.
  runUntil(0.3 + mmtest::kFrame);
  EXPECT_NEAR(hint->tapHandSprite->getScale(), 0.8f, 0.02f);
  runUntil(0.7 + mmtest::kFrame);
  EXPECT_NEAR(hint->tapHandSprite->getScale(), 1.0f, 0.02f);
}

// All four sprites are set going first, so that a sprite missed by HideHint would show up with an
// action still running.
TEST_F(ToolkitHintTest, HideHintStopsAndParksAllFour) {
  hint->OneWayHintAnimation(0, 100, 200, 300, 400, -1, 1);
  hint->RoundHint(P, 0);
  hint->ShowTapHintHand(P, 0, 0);
  hint->ShowTapHintArrow(P, 0, 0);
  runUntil(0.5);
  hint->HideHint();
  // Stopping matters as much as parking: an action left running could move or fade a parked sprite
  // back into view.
  for (eng::Sprite* s :
       {hint->handSprite, hint->ringSprite, hint->tapHandSprite, hint->arrowSprite})
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
  // Hand and ring are parked at a different point from the arrow and the tap hand, and the hand's
  // place also differs from the (1000000, 1000000) it has after creation.
  EXPECT_EQ(hint->handSprite->getPosition(), eng::Vec2(10000, 100000));
  EXPECT_EQ(hint->handSprite->getOpacity(), 0);
  EXPECT_EQ(hint->ringSprite->getPosition(), eng::Vec2(10000, 100000));
  EXPECT_EQ(hint->ringSprite->getOpacity(), 0);
  EXPECT_EQ(hint->arrowSprite->getPosition(), eng::Vec2(10000, 10000));
  EXPECT_EQ(hint->arrowSprite->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
  EXPECT_EQ(hint->tapHandSprite->getPosition(), eng::Vec2(10000, 10000));
  // Visibility of the tap hand and the arrow is left as it was.
  EXPECT_TRUE(hint->tapHandSprite->isVisible());
  EXPECT_TRUE(hint->arrowSprite->isVisible());
}

// Both hints are hidden halfway through their 1 s delay. The run then goes on to 3 s, well past
// the moment they were due, which shows that the waiting steps were cancelled and not merely
// covered up.
TEST_F(ToolkitHintTest, HideBeforeTheDelayMeansTheHintIsNeverSeen) {
  hint->OneWayHintAnimation(1.0f, 100, 200, 300, 400, -1, 1);
  hint->RoundHint(P, 1.0f);
  runUntil(0.5);
  hint->HideHint();
  runUntil(3);
  EXPECT_EQ(hint->handSprite->getOpacity(), 0);
  EXPECT_EQ(hint->ringSprite->getOpacity(), 0);
  EXPECT_EQ(hint->handSprite->getPosition(), eng::Vec2(10000, 100000));
}

// The second glide starts while the first, 2 s long, is still under way at 0.7 s.
TEST_F(ToolkitHintTest, SecondGlideReplacesTheFirstAtOnce) {
  hint->OneWayHintAnimation(0, 100, 200, 300, 400, -1, 2);
  runUntil(0.7);
  hint->OneWayHintAnimation(0, 500, 600, 700, 800, -1, 2);
  // Checked before any frame runs: the old action is already gone and the hand already stands at
  // the new start, 500 + 50 = 550.
  EXPECT_EQ(hint->handSprite->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(hint->handSprite->getPosition(), eng::Vec2(550, 600));
  runUntil(1.7);  // half of the new glide
  // The new glide runs from (550, 600) to (750, 800) in 2 s. It began at 0.7 s, so at 1.7 s it is
  // halfway, at (650, 700).
  expectNear(hint->handSprite->getPosition(), {650, 700}, 8, "new glide");
}

TEST_F(ToolkitHintTest, DelayedBlinkGrowsOnlyAfterItsDelay) {
  hint->BlinkHint(P, 1.0f);
  runUntil(0.5);
  // While it waits, the hand is visible but scaled to zero, so scale rather than visibility or
  // opacity keeps the delayed blink unseen.
  EXPECT_FLOAT_EQ(hint->handSprite->getScale(), 0);
  EXPECT_TRUE(hint->handSprite->isVisible());
  runUntil(1.1);
  // The growth is finished within 0.1 s of the delay's end, so the scale is exactly 1 here.
  EXPECT_FLOAT_EQ(hint->handSprite->getScale(), 1);
  EXPECT_EQ(hint->handSprite->getNumberOfRunningActions(), 1u);  // the blink goes on
}

TEST_F(ToolkitHintTest, RingRisesAboveEverythingAndPartialHidesLeaveOthers) {
  hint->RoundHint(P, 0);
  // The ring is raised when it is shown. The order applies among its siblings, where the arrow was
  // created with 20.
  EXPECT_EQ(hint->ringSprite->getLocalZOrder(), 100000);
  hint->ShowArrowHint(P, 0, 0, 1);
  runUntil(0.3);
  // HideRoundHint parks the ring alone; the arrow started above must keep its one action until
  // HideArrowHint is called.
  hint->HideRoundHint();
  EXPECT_EQ(hint->ringSprite->getPosition(), eng::Vec2(10000, 100000));
  EXPECT_EQ(hint->ringSprite->getOpacity(), 0);
  EXPECT_EQ(hint->arrowSprite->getNumberOfRunningActions(), 1u);
  hint->HideArrowHint();
  EXPECT_EQ(hint->arrowSprite->getPosition(), eng::Vec2(10000, 10000));
  EXPECT_EQ(hint->arrowSprite->getNumberOfRunningActions(), 0u);
}

// The effect works on a node passed in from outside, here a tool that is a child of the layer and
// not of the hint.
TEST_F(ToolkitHintTest, ScalingEffectPulsesAndStops) {
  auto tool = eng::Sprite::create("tool.png");
  layer->addChild(tool);
  tool->setScale(0.4f);
  hint->setScalingEffect(tool.get());
  // Scales are absolute: the 0.4 set before is replaced by 1 at once, and stopping returns the
  // node to 1, not to 0.4. A caller that needs another size has to set it again afterwards.
  EXPECT_FLOAT_EQ(tool->getScale(), 1);
  runUntil(0.3 + mmtest::kFrame);
  EXPECT_NEAR(tool->getScale(), 1.1f, 0.01f);
  hint->StopScalingEffect(tool.get());
  EXPECT_FLOAT_EQ(tool->getScale(), 1);
  EXPECT_EQ(tool->getNumberOfRunningActions(), 0u);
}

TEST_F(ToolkitHintTest, TouchesOnlyRememberThePoint) {
  // Both pairs describe one spot on the 1024 high screen, measured from the top and from the
  // bottom (924 + 100 = 1024). The hint keeps the second.
  eng::Touch t(0, {100, 924}, {100, 100});
  hint->onTouchesBegan({&t});
  EXPECT_EQ(hint->lastTouchPoint, eng::Vec2(100, 100));
}

}  // namespace
