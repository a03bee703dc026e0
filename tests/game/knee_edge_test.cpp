// The knee level's edge cases that can hide a real fault: touches before the
// light is on, the arrow over the switch, tools held back by their stops, the
// x-ray sheet, points touched out of turn, a knee cap let go on the way,
// leaving the level in the middle of a step, the back key over the story
// card and the host's view scale.
#include <cstdlib>

#include "engine/drivers/headless/headless_driver.h"
#include "engine/nodes/menu.h"
#include "knee_support.h"

namespace kneetest {
namespace {

class KneeEdge : public KneeTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1)); }
};

// A second hand on the screen while the ice is in hand changes nothing; the
// first finger goes on rubbing, and a cancelled touch lets the ice go home.
TEST_F(KneeEdge, ASecondHandChangesNothingAndACancelLetsTheToolGo) {
  ASSERT_NO_FATAL_FAILURE(PlaySwitch());
  ASSERT_NO_FATAL_FAILURE(Pick(kIce));
  eng::Sprite* bruise = L->iceBruise;
  Vec2 held = InUse(kIce)->getPosition();
  Vec2 spot = CanvasOf(bruise);
  h->down(spot, 1);
  for (int m = 0; m < 30; ++m) h->move(spot + Vec2(m % 2 ? 3.0f : -3.0f, 0), 1);
  h->up(spot, 1);
  Frame();
  EXPECT_TRUE(L->isDragging);
  EXPECT_EQ(L->currentTool, kIce);
  EXPECT_EQ(InUse(kIce)->getPosition(), held);
  EXPECT_EQ(bruise->getOpacity(), 255);
  Rub(kIce, Centre, CentreOf(bruise), 3);
  EXPECT_EQ(bruise->getOpacity(), 252);
  h->cancel(Canvas(L->touchPoint));
  Frame();
  EXPECT_FALSE(L->isDragging);
  ASSERT_NO_FATAL_FAILURE(UntilHome(kIce));
  EXPECT_TRUE(L->iceCube->isVisible()) << "the cube is back on the tray";
  ASSERT_NO_FATAL_FAILURE(Pick(kIce)) << "the ice can be taken again";
}

TEST_F(KneeEdge, TouchesBeforeTheLightIsOnDoNothingButTheSwitchStillSwitchesOn) {
  ASSERT_NO_FATAL_FAILURE(WaitForTheSwitch());
  for (int i = 0; i < KneeView::kTools; ++i)
    EXPECT_FALSE(OnCanvas(TrayOf(i))) << "tray image " << i << " is not out yet";
  // Where the ice will stand, then a drag from there over the bruise.
  double t0 = h->time();
  Vec2 ice = L->tray.toolSlot[kIce] + Vec2(0, 40);
  Down(Canvas(ice));
  Move(Canvas(ice + Vec2(0, 10)));
  Move(CanvasOf(L->iceBruise));
  Up(CanvasOf(L->iceBruise));
  Frame();
  EXPECT_FALSE(L->isDragging);
  EXPECT_EQ(L->currentTool, -1);
  EXPECT_TRUE(Parked(InUse(kIce)));
  EXPECT_TRUE(L->iceCube->isVisible());
  EXPECT_EQ(L->iceBruise->getOpacity(), 255);
  EXPECT_TRUE(Played("Tap Button.mp3", t0).empty()) << "nothing was picked";
  EXPECT_TRUE(Played("Light on.mp3", t0).empty());
  EXPECT_EQ(L->lightSwitch->imageFile(), "Kneeview_Switch-Off.png");
  EXPECT_FALSE(L->lightBeam->isVisible());
  ASSERT_NO_FATAL_FAILURE(PlaySwitch());
  ASSERT_NO_FATAL_FAILURE(Pick(kIce));
}

TEST_F(KneeTest, TheArrowOverTheSwitchComesFourSecondsInAndStaysUntilTheSwitchIsPressed) {
  Launch();
  Wait(0.1);
  Show(LevelScreen::scene());
  Wait(1.6);
  Which_Character = 1;
  auto at = h->pointOf("LevelScreen_KneeView.png");
  ASSERT_TRUE(at);
  Tap(*at);
  double tapped = h->time();
  WaitUntil([&] { return Level() != nullptr; }, 2, "the knee level");
  L = Level();
  auto arrow = [&] { return L->hintA->arrowSprite; };
  // The story card holds the level from its first frame until it closes,
  // and the arrow's wait with it.
  WaitUntil([&] { return Heard("Other button.mp3", tapped + 1); }, 7, "the story card to close");
  EXPECT_FALSE(OnCanvas(arrow())) << "the arrow showed while the card held the level";
  double closed = Played("Other button.mp3", tapped + 1)[0].value("t", 0.0);
  WaitUntil([&] { return OnCanvas(arrow()); }, 5, "the arrow over the switch");
  // The level had run one frame before the card came.
  EXPECT_NEAR(h->time() - closed, 4.0 - kFrame, 3 * kFrame);
  EXPECT_NEAR(arrow()->getPositionX(), 110, 0.5);
  EXPECT_GE(arrow()->getPositionY(), 949.5f);
  EXPECT_LE(arrow()->getPositionY(), 965.5f) << "it bobs upward from (110, 950)";
  EXPECT_TRUE(Near(arrow()->getParent()->convertToWorldSpace({110, 950}), Canvas({110, 950})))
      << "in the level's own space";
  Wait(6);
  EXPECT_TRUE(OnCanvas(arrow())) << "the arrow stays until the switch is pressed";
  ASSERT_NO_FATAL_FAILURE(PlaySwitch());
  EXPECT_FALSE(OnCanvas(arrow()));
}

// A thorn let go away from the plate falls off the leg for good: it never
// reaches the plate, yet the step ends once no thorn is left on the leg, so
// the child cannot be left with a thorn that can never be finished.
TEST_F(KneeEdge, AThornDroppedOffThePlateStillLetsTheStepEnd) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kThornPlucker));
  ASSERT_NO_FATAL_FAILURE(Pick(kThornPlucker));
  Steer(kThornPlucker, Grip, CentreOf(L->thorn[0]));
  ASSERT_EQ(OpacityPhase<KneeView::ThornPluckerPhase>(InUse(kThornPlucker)),
            KneeView::ThornPluckerPhase::kHoldingThorn);
  Move(Canvas({400, 250}));  // nowhere near the plate
  Lift();
  EXPECT_EQ(OpacityPhase<KneeView::ThornPluckerPhase>(InUse(kThornPlucker)),
            KneeView::ThornPluckerPhase::kOpen)
      << "the thorn was let go";
  EXPECT_EQ(L->thorn[0]->getScaleX(), 0.0f) << "it does not come back onto the leg";
  EXPECT_FALSE(L->tray.toolDone[kThornPlucker]) << "one thorn is still on the leg";
  Wait(1.2);
  EXPECT_FALSE(L->plateThorn[0]->isVisible()) << "it never reached the plate";
  ASSERT_NO_FATAL_FAILURE(Pick(kThornPlucker));
  ASSERT_NO_FATAL_FAILURE(CarryThorn(1));
  EXPECT_FALSE(L->tray.toolDone[kThornPlucker]) << "only one thorn lies on the plate";
  Lift();
  EXPECT_TRUE(L->tray.toolDone[kThornPlucker]) << "no thorn is left on the leg";
  ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kOintment));
}

TEST_F(KneeEdge, ABandageTouchedBeforeItsWaitStaysOn) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kBandage));
  ASSERT_NO_FATAL_FAILURE(ApplyBandage(0));
  eng::Sprite* bandage = L->bandage[0];
  double applied = h->time();
  for (double at : {1.5, 2.7}) {
    Wait(applied + at - h->time());
    Tap(CanvasOf(bandage));
    EXPECT_NE(OpacityPhase<KneeView::BandagePhase>(bandage), KneeView::BandagePhase::kTornOff)
        << "torn off " << at << " s after it was put on";
    EXPECT_TRUE(L->inSecondPhase);
    EXPECT_GT(bandage->getNumberOfRunningActions(), 1u);
  }
  ASSERT_NO_FATAL_FAILURE(TearBandage(0));
}

TEST_F(KneeEdge, TheLampKeepsItsXLeftOfItsStopAndFollowsTheFingerRightOfIt) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kLamp));
  ASSERT_NO_FATAL_FAILURE(Pick(kLamp));
  eng::Sprite* lamp = InUse(kLamp);
  EXPECT_FLOAT_EQ(lamp->getPositionX(), 550) << "the finger is on the tray, left of the stop";
  struct Case {
    float x;       // the finger, level space
    bool follows;  // whether the lamp's x comes with it
  };
  const Case cases[] = {{650, true}, {300, false}, {530, false}, {600, true}, {100, false}};
  for (const Case& c : cases) {
    float x0 = lamp->getPositionX(), y0 = lamp->getPositionY();
    Move(Canvas({c.x, L->touchPoint.y + 10}));
    if (c.follows) {
      EXPECT_NE(lamp->getPositionX(), x0) << "finger at x " << c.x;
    } else {
      EXPECT_EQ(lamp->getPositionX(), x0) << "finger at x " << c.x;
    }
    EXPECT_GE(lamp->getPositionX(), 539.0f);
    EXPECT_NEAR(lamp->getPositionY(), y0 + 10, 0.01) << "the y always follows";
  }
  EXPECT_FALSE(L->isZoomOpen);
}

TEST_F(KneeEdge, TheXrayNeverGoesBelowYThreeHundredTen) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kXray));
  ASSERT_NO_FATAL_FAILURE(Pick(kXray));
  eng::Sprite* xray = InUse(kXray);
  EXPECT_FLOAT_EQ(xray->getPositionY(), 310) << "picked from the tray far below";
  Move(Canvas({L->touchPoint.x, 450}));
  ASSERT_FLOAT_EQ(xray->getPositionY(), 450);
  float x = xray->getPositionX();
  Move(Canvas({x + 30, 100}));
  EXPECT_GE(xray->getPositionY(), 310.0f) << "the finger at y 100";
  EXPECT_FLOAT_EQ(xray->getPositionX(), x + 30) << "the x still follows";
  Move(Canvas({x, 320}));
  EXPECT_FLOAT_EQ(xray->getPositionY(), 320);
  EXPECT_TRUE(Near(L->xrayEraser->getPosition(), xray->getPosition())) << "the eraser goes along";
  EXPECT_FALSE(L->tray.toolDone[kXray]);
}

// The x-ray sheet covers the bones and is punched through only where the
// eraser stands; the bone shows on screen there and nowhere else.
TEST_F(KneeEdge, TheXraySheetIsClearOnlyUnderTheEraser) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kXray));
  ASSERT_NO_FATAL_FAILURE(PickXray());
  eng::Sprite* eraser = L->xrayEraser;
  eng::Sprite* xray = InUse(kXray);
  eng::Sprite* bone = L->xrayBrokenBone;
  // The eraser's left edge through the middle of the broken bone, the
  // tool's own place below the bone.
  Rect b = Box(bone), e = Box(eraser);
  Vec2 place{b.midX() - 10 + e.size.width / 2, b.midY() - e.size.height / 2};
  ASSERT_FALSE(b.containsPoint(place));
  Steer(kXray, Foot, place);
  ASSERT_TRUE(Near(xray->getPosition(), place, 0.01f));
  ASSERT_FALSE(L->tray.toolDone[kXray]) << "found with the tool's place beside the bone";
  ASSERT_TRUE(Near(eraser->getPosition(), xray->getPosition())) << "the eraser goes with the tool";
  Frame();
  e = Box(eraser);

  // The pixel of a sprite's picture under a level point (null off it).
  auto pixel = [&](const eng::Sprite* s, Vec2 level) -> const uint8_t* {
    const eng::Image& img = s->getTexture()->image();
    Vec2 p = s->convertToNodeSpace(L->convertToWorldSpace(level));
    int col = static_cast<int>(std::floor(p.x)),
        row = static_cast<int>(std::floor(img.height - p.y));
    if (col < 0 || row < 0 || col >= img.width || row >= img.height) return nullptr;
    return &img.rgba[(static_cast<size_t>(row) * img.width + col) * 4];
  };
  // Whether the picture is solid (or clear) at the point and a little
  // around it, away from its smoothed edges.
  auto everywhere = [&](const eng::Sprite* s, Vec2 level, bool solid) {
    for (Vec2 d : {Vec2(0, 0), Vec2(3, 0), Vec2(-3, 0), Vec2(0, 3), Vec2(0, -3)}) {
      const uint8_t* px = pixel(s, level + d);
      int a = px ? px[3] : 0;
      if (solid ? a != 255 : a != 0) return false;
    }
    return true;
  };

  // The sheet as it is shown: clear where the eraser is solid, opaque
  // where the eraser leaves it alone.
  eng::Image sheet = L->xraySheet->readPixels();
  ASSERT_EQ(sheet.width, 768);
  ASSERT_EQ(sheet.height, 1324);
  eng::Sprite* shown = L->xraySheet->getSprite();
  ASSERT_NE(shown, nullptr);
  auto sheetAlpha = [&](Vec2 level) {
    Vec2 p = shown->convertToNodeSpace(L->convertToWorldSpace(level));
    int col = static_cast<int>(std::floor(p.x)),
        row = static_cast<int>(std::floor(sheet.height - p.y));
    if (col < 0 || row < 0 || col >= sheet.width || row >= sheet.height) return -1;
    return static_cast<int>(sheet.rgba[(static_cast<size_t>(row) * sheet.width + col) * 4 + 3]);
  };
  int under = 0, beside = 0, wrong = 0;
  std::string firstWrong;
  for (float x = e.minX() - 40; x <= e.maxX() + 40; x += 6)
    for (float y = e.minY() - 40; y <= e.maxY() + 40; y += 6) {
      Vec2 p{x, y};
      int want;
      if (everywhere(eraser, p, true)) {
        want = 0, ++under;
      } else if (everywhere(eraser, p, false)) {
        want = 255, ++beside;
      } else {
        continue;
      }
      int got = sheetAlpha(p);
      if (got != want && wrong++ == 0)
        firstWrong = "(" + std::to_string(x) + ", " + std::to_string(y) + "): alpha " +
                     std::to_string(got) + ", not " + std::to_string(want);
    }
  EXPECT_GT(under, 100);
  EXPECT_GT(beside, 100);
  EXPECT_EQ(wrong, 0) << "sheet pixels wrong, the first at " << firstWrong;

  // On screen, through the x-ray's window: the bone's own colours where the
  // eraser is, the sheet's pictures over the rest of the bone. (The leg bone
  // lies over the knee cap's lower edge; that part is left out.)
  eng::Image screen = h->driver().screenshot();
  ASSERT_EQ(screen.width, 768);
  ASSERT_EQ(screen.height, 1024);
  Rect legBone = Box(L->xrayNewBone);
  legBone =
      Rect(legBone.minX() - 4, legBone.minY() - 4, legBone.size.width + 8, legBone.size.height + 8);
  int window = 0, windowBone = 0, covered = 0, coveredBone = 0;
  for (float x = b.minX(); x <= b.maxX(); x += 3)
    for (float y = b.minY(); y <= b.maxY(); y += 3) {
      Vec2 p{x, y};
      if (legBone.containsPoint(p) || !everywhere(bone, p, true)) continue;
      bool seen = everywhere(xray, p, false) && everywhere(eraser, p, true);
      bool hidden = everywhere(eraser, p, false);
      if (!seen && !hidden) continue;
      const uint8_t* want = pixel(bone, p);
      Vec2 c = Canvas(p);
      int col = static_cast<int>(c.x), row = static_cast<int>(screen.height - c.y);
      ASSERT_TRUE(col >= 0 && row >= 0 && col < screen.width && row < screen.height);
      const uint8_t* got = &screen.rgba[(static_cast<size_t>(row) * screen.width + col) * 4];
      bool same = true;
      for (int k = 0; k < 3; ++k) same = same && std::abs(got[k] - want[k]) <= 16;
      if (seen) {
        ++window;
        windowBone += same;
      } else {
        ++covered;
        coveredBone += same;
      }
    }
  ASSERT_GT(window, 20) << "too little of the bone in the window to judge";
  ASSERT_GT(covered, 20) << "too little of the bone under the sheet to judge";
  EXPECT_GE(double(windowBone) / window, 0.9) << "the bone shows through the window";
  EXPECT_LE(double(coveredBone) / covered, 0.1) << "the bone shows where the sheet covers it";
}

TEST_F(KneeEdge, AKnifePointSkippedOrTouchedWhileTheCutGrowsDoesNotCount) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kKnife));
  ASSERT_NO_FATAL_FAILURE(Pick(kKnife));
  for (int i = 0; i < 3; ++i) {
    Steer(kKnife, TopLeft, KnifeSpot(i));
    ASSERT_NO_FATAL_FAILURE(UntilStill(L->cutNode, "the cut to grow"));
  }
  ASSERT_EQ(L->knifeIndex, 3);
  for (int skipped : {5, 8}) {
    Steer(kKnife, TopLeft, KnifeSpot(skipped));
    ASSERT_NO_FATAL_FAILURE(UntilStill(L->cutNode, "the cut"));
    EXPECT_EQ(L->knifeIndex, 3) << "knife point " << skipped << " out of turn";
  }
  EXPECT_NEAR(L->cutNode->getPercentage(), 37.5f, 0.01f);
  Steer(kKnife, TopLeft, KnifeSpot(3));
  EXPECT_EQ(L->knifeIndex, 4);
  // The next point at once, while the cut still grows.
  Steer(kKnife, TopLeft, KnifeSpot(4));
  EXPECT_EQ(L->knifeIndex, 4) << "counted while the cut grew";
  ASSERT_NO_FATAL_FAILURE(UntilStill(L->cutNode, "the cut to grow"));
  Steer(kKnife, TopLeft, KnifeSpot(4) + Vec2(1, 0));
  EXPECT_EQ(L->knifeIndex, 5);
  EXPECT_FALSE(L->tray.toolDone[kKnife]);
}

TEST_F(KneeEdge, TheKneeCapPluckerLetGoWhileCarryingStaysAndIsTakenUpAgain) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kKneeCapPlucker));
  ASSERT_NO_FATAL_FAILURE(Pick(kKneeCapPlucker));
  eng::Sprite* plucker = InUse(kKneeCapPlucker);
  Steer(kKneeCapPlucker, Centre, CentreOf(L->kneeBone));
  ASSERT_EQ(OpacityPhase<KneeView::KneeCapPhase>(plucker), KneeView::KneeCapPhase::kHoldingBroken);
  // Let go away from the knee and from the plate.
  Steer(kKneeCapPlucker, Centre, CentreOf(L->kneeBone) + Vec2(150, -150));
  Vec2 rest = plucker->getPosition();
  Lift();
  Wait(1.2);
  EXPECT_FALSE(L->isDragging);
  EXPECT_TRUE(Near(plucker->getPosition(), rest)) << "it stays where it was let go";
  EXPECT_EQ(OpacityPhase<KneeView::KneeCapPhase>(plucker), KneeView::KneeCapPhase::kHoldingBroken);
  EXPECT_EQ(plucker->imageFile(), "PluckerWIthBrokenBone.png");
  EXPECT_FALSE(L->tray.toolDone[kKneeCapPlucker]);
  // The arrow to the plate stays up.
  eng::Sprite* arrow = L->hintA->arrowSprite;
  EXPECT_TRUE(arrow->isVisible());
  EXPECT_TRUE(Near(arrow->getPosition(), {132, 477})) << "the arrow to the plate was cleared";
  // Taken up where it lies, it goes on to the plate.
  Down(CanvasOf(plucker));
  ASSERT_TRUE(L->isDragging) << "the plucker was not taken up again";
  Move(CanvasOf(plucker));
  WaitUntil([&] { return L->zoomPlate->getNumberOfRunningActions() == 0; }, 1, "the plate");
  Steer(kKneeCapPlucker, Centre, OnZoomPlate());
  EXPECT_EQ(OpacityPhase<KneeView::KneeCapPhase>(plucker), KneeView::KneeCapPhase::kEmptied);
}

// Leaving in the middle of a step, by the settings panel's menu button or
// by the back key: nothing of the level runs on during the fade.
class KneeLeaving : public KneeEdge, public ::testing::WithParamInterface<bool> {};

TEST_P(KneeLeaving, MidStepStopsEveryLaterCallbackOfTheLevel) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kBandage));
  // Just put on: the clock comes in, and after 1 s the spot shrinks and the
  // dial turns.
  ASSERT_NO_FATAL_FAILURE(ApplyBandage(0));
  eng::NodePtr spot = L->bandageSpot[0]->sharedFromThis();
  eng::NodePtr clock = L->clock->sharedFromThis();
  eng::NodePtr dial = L->clockDial->sharedFromThis();
  float turned = dial->getRotation();
  double t0 = h->time();
  if (GetParam()) {
    h->back();
    Frame();
  } else {
    auto* button = L->settingPanel->menuButton();
    ASSERT_NE(button, nullptr);
    Tap(button->getWorldBoundingBox().center());
  }
  Vec2 clockAt = clock->getPosition();
  Wait(1.4);  // during the fade
  EXPECT_EQ(spot->getScaleX(), 1.0f) << "the spot's shrinking ran on";
  EXPECT_EQ(dial->getRotation(), turned) << "the dial turned";
  EXPECT_TRUE(Near(clock->getPosition(), clockAt)) << "the clock moved on";
  EXPECT_TRUE(Played("particle 1.mp3", t0).empty());
  Wait(0.5);
  EXPECT_FALSE(Replaces(t0).empty());
  EXPECT_EQ(Screen<KneeView>(), nullptr);
  EXPECT_NE(Screen<LevelScreen>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(By, KneeLeaving, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "BackKey" : "MenuButton");
});

TEST_F(KneeEdge, TheBackKeyOverTheStoryClosesOnlyTheStory) {
  ASSERT_NO_FATAL_FAILURE(BackKeyOverTheStory());
}

TEST_F(KneeEdge, AViewScaleReportRescalesTheLevelAtOnce) {
  // The level's height always comes back to 0.8; it starts from another one
  // here so that the way back shows how long it takes. The frame that sees
  // the report starts the scaling, the next one runs it: a scaling of any
  // length would still be on its way then.
  struct Case {
    const char* report;
    Vec2 anchor;
  };
  const Case cases[] = {{"-21", {0.5f, 0.0f}}, {"99", {0.5f, 1.0f}}};
  for (const Case& c : cases) {
    L->setScaleY(0.5f);
    h->viewScale(c.report);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(L->getScaleY(), 0.8f) << "report " << c.report;
    EXPECT_EQ(L->getAnchorPoint(), c.anchor) << "report " << c.report;
    EXPECT_FLOAT_EQ(L->getScaleX(), 1.0f);
  }
}

TEST(KneeTools, EveryToolHasOneRecordAtItsNameAndComesOnceInTheOrder) {
  trayleveltest::ExpectToolsByName<KneeView>();
}

}  // namespace
}  // namespace kneetest
