// The arm level's edge cases that can hide a real fault: touches that must do
// nothing, pieces let go in the wrong place, swipes the wrong way, leaving
// the level in the middle of a step, and the back key over the story card.
#include "arm_support.h"
#include "engine/nodes/menu.h"

namespace armtest {
namespace {

class ArmEdge : public ArmTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1)); }

  // Plays every step before tool `tool`, in the treatment's order.
  void PlayUpTo(int tool) {
    for (int step : ArmView::ToolOrder()) {
      if (step == tool) return;
      ASSERT_NO_FATAL_FAILURE(PlayStep(step));
    }
  }
  void PlayStep(int i) {
    switch (i) {
      case kBuds:
        return PlayBuds();
      case kTweezers:
        return PlayTweezers();
      case kInjection:
        return PlayInjection();
      case kIce:
        return PlayIce();
      case kSpray:
        return PlaySpray();
      case kGel:
        return PlayGel();
      case kMagnifier:
        return PlayMagnifier();
      case kSecondInjection:
        return PlaySecondInjection();
      case kDisinfectant:
        return PlayDisinfectant();
      case kRoller:
        return PlayRoller();
      case kMarker:
        return PlayMarker();
      case kKnife:
        return PlayKnife();
      case kSpreader:
        return PlaySpreader();
      case kCutter:
        return PlayCutter();
      case kPlucker:
        return PlayPlucker();
      case kSteelPlate:
        return PlaySteelPlate();
      case kDrill:
        return PlayDrill();
      default:
        FAIL() << "no step " << i;
    }
  }
};

TEST_F(ArmEdge, RubbingWithTheMiddleOfTheBudCleansNothing) {
  ASSERT_NO_FATAL_FAILURE(Pick(kBuds));
  eng::Sprite* injury = L->budInjury[0];
  Rub(kBuds, Centre, injury->getPosition(), 40);
  EXPECT_EQ(injury->getOpacity(), 255);
  EXPECT_EQ(L->budInjury[1]->getOpacity(), 255);
  EXPECT_EQ(InUse(kBuds)->imageFile(), "Armview_Bud_Use.png") << "the bud stays clean";
  EXPECT_TRUE(Played("ear bud clean.mp3").empty());
  // Only a tip square counts: the lower tip cleans, and dirties its picture.
  Rub(kBuds, BudTip, injury->getPosition(), 1);
  EXPECT_EQ(injury->getOpacity(), 245);
  EXPECT_EQ(InUse(kBuds)->imageFile(), "ArnViewBud_Down.png");
}

// A second hand on the screen while the bud is in hand: its touches neither
// move the bud, nor clean, nor end the drag, and the finger holding the bud
// goes on cleaning. A touch the host cancels lets the bud go like a lift.
TEST_F(ArmEdge, ASecondHandChangesNothingAndACancelLetsTheToolGo) {
  ASSERT_NO_FATAL_FAILURE(Pick(kBuds));
  eng::Sprite* injury = L->budInjury[0];
  Vec2 held = InUse(kBuds)->getPosition();
  Vec2 spot = CanvasOf(injury);
  h->down(spot, 1);
  for (int m = 0; m < 30; ++m) h->move(spot + Vec2(m % 2 ? 3.0f : -3.0f, 0), 1);
  h->up(spot, 1);
  Frame();
  EXPECT_TRUE(L->isDragging);
  EXPECT_EQ(L->currentTool, kBuds);
  EXPECT_EQ(InUse(kBuds)->getPosition(), held) << "the bud stays with the first finger";
  EXPECT_EQ(injury->getOpacity(), 255);
  Rub(kBuds, BudTip, injury->getPosition(), 3);
  EXPECT_EQ(injury->getOpacity(), 225) << "the first finger still cleans";
  h->cancel(Canvas(L->touchPoint));
  Frame();
  EXPECT_FALSE(L->isDragging);
  EXPECT_EQ(injury->getOpacity(), 225);
  Wait(2);
  ASSERT_NO_FATAL_FAILURE(Pick(kBuds)) << "the bud can be taken again";
}

TEST_F(ArmEdge, AThornLetGoOffThePlateIsGoneAndTheRestStillCount) {
  ASSERT_NO_FATAL_FAILURE(PlayBuds());
  ASSERT_NO_FATAL_FAILURE(Pick(kTweezers));
  Steer(kTweezers, Grip, CentreOf(L->thorn[0]));
  ASSERT_EQ(OpacityPhase<ArmView::TweezersPhase>(InUse(kTweezers)),
            ArmView::TweezersPhase::kHoldingThorn);
  Move(Canvas({400, 700}));  // far from the plate
  Lift();
  EXPECT_FALSE(L->thorn[0]->isVisible()) << "the dropped thorn does not come back";
  EXPECT_EQ(OpacityPhase<ArmView::TweezersPhase>(InUse(kTweezers)), ArmView::TweezersPhase::kOpen);
  EXPECT_FALSE(L->tray.toolDone[kTweezers]);
  Wait(1.5);
  EXPECT_FALSE(L->plateThorn[0]->isVisible()) << "it did not reach the plate";
  ASSERT_NO_FATAL_FAILURE(Pick(kTweezers));
  for (int k = 1; k < 4; ++k) ASSERT_NO_FATAL_FAILURE(CarryThorn(k));
  EXPECT_TRUE(L->tray.toolDone[kTweezers]) << "the thorns left on the arm finish the step";
  Lift();
  ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kInjection));
}

TEST_F(ArmEdge, TheLastThornLetGoAnywhereEndsTheStep) {
  ASSERT_NO_FATAL_FAILURE(PlayBuds());
  ASSERT_NO_FATAL_FAILURE(Pick(kTweezers));
  for (int k = 0; k < 3; ++k) ASSERT_NO_FATAL_FAILURE(CarryThorn(k));
  Steer(kTweezers, Grip, CentreOf(L->thorn[3]));
  Move(Canvas({400, 700}));
  Lift();
  EXPECT_TRUE(L->tray.toolDone[kTweezers]);
  ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kInjection));
}

TEST_F(ArmEdge, TheSecondSpotWaitsWhileTheSyringeWaitsForItsTap) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kInjection));
  ASSERT_NO_FATAL_FAILURE(Pick(kInjection));
  Steer(kInjection, Needle, L->injectionSpot[0]->getPosition());
  ASSERT_TRUE(L->inSecondPhase);
  Lift();
  Wait(0.6);
  // A touch beside the syringe and a drag over the other spot do nothing.
  Rect syringe = Box(InUse(kInjection));
  Tap(Canvas({syringe.minX() - 40, syringe.midY()}));
  Down(Canvas({syringe.minX() - 40, syringe.maxY() + 40}));
  Move(CanvasOf(L->injectionSpot[1]));
  Lift();
  EXPECT_TRUE(L->inSecondPhase);
  for (eng::Sprite* spot : L->injectionSpot)
    EXPECT_EQ(OpacityPhase<ArmView::InjectionSpotPhase>(spot),
              ArmView::InjectionSpotPhase::kToInject);
  Tap(CanvasOf(InUse(kInjection)));
  EXPECT_EQ(OpacityPhase<ArmView::InjectionSpotPhase>(L->injectionSpot[0]),
            ArmView::InjectionSpotPhase::kInjected);
}

TEST_F(ArmEdge, TheKnifeCannotSkipAPointOfTheCut) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kKnife));
  ASSERT_NO_FATAL_FAILURE(Pick(kKnife));
  for (int i = 0; i < 10; ++i) Steer(kKnife, TopLeft, ZoomPoint(L->cutPath[i]));
  ASSERT_EQ(L->knifeIndex, 10);
  Steer(kKnife, TopLeft, ZoomPoint(L->cutPath[18]));
  Steer(kKnife, TopLeft, ZoomPoint(L->cutPath[64]));
  EXPECT_EQ(L->knifeIndex, 10) << "points ahead of the next one do not count";
  Steer(kKnife, TopLeft, ZoomPoint(L->cutPath[10]));
  EXPECT_EQ(L->knifeIndex, 11);
}

TEST_F(ArmEdge, MarkingTheSamePointTwiceCountsOnce) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kMarker));
  ASSERT_NO_FATAL_FAILURE(Pick(kMarker));
  Steer(kMarker, TopLeft, ZoomPoint(L->markPoints[0]));
  ASSERT_EQ(L->markerCount, 1);
  // The line is still growing: the next mark waits for it.
  Steer(kMarker, TopLeft, ZoomPoint(L->markPoints[1]));
  EXPECT_EQ(L->markerCount, 1);
  Wait(0.25);
  Steer(kMarker, TopLeft, ZoomPoint(L->markPoints[1]));
  EXPECT_EQ(L->markerCount, 2);
}

TEST_F(ArmEdge, SwipesTheWrongWayOrTooShortDoNothing) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kSpreader));
  ASSERT_NO_FATAL_FAILURE(Pick(kSpreader));
  Steer(kSpreader, Centre, ZoomPoint(L->drawnLine->getPosition()));
  Lift();
  Wait(1.1);
  float flapX = L->skinFlap[1]->getPositionX();
  Swipe(false);  // to the left while the wound must open to the right
  Rect flap = Box(L->skinFlap[0]);
  Down(Canvas({flap.minX() + 10, flap.midY()}));
  Move(Canvas({flap.minX() + 40, flap.midY()}));  // 30 units: too short
  Lift();
  Wait(0.6);
  EXPECT_TRUE(L->inSecondPhase);
  EXPECT_FLOAT_EQ(L->skinFlap[1]->getPositionX(), flapX);
  EXPECT_TRUE(Played("Skin pull.mp3").empty());
  Swipe(true);
  EXPECT_FALSE(L->inSecondPhase);
  Wait(0.6);
  EXPECT_FLOAT_EQ(L->skinFlap[1]->getPositionX(), flapX + 130);
}

TEST_F(ArmEdge, ABrokenBoneLetGoOffThePlateStaysInThePlucker) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kPlucker));
  ASSERT_NO_FATAL_FAILURE(Pick(kPlucker));
  Steer(kPlucker, Centre, CentreOf(L->infectedBone));
  ASSERT_EQ(OpacityPhase<ArmView::BonePhase>(L->infectedBone), ArmView::BonePhase::kInPlucker);
  Move(Canvas({200, 800}));
  Lift();
  Wait(1.1);
  EXPECT_EQ(OpacityPhase<ArmView::BonePhase>(L->infectedBone), ArmView::BonePhase::kInPlucker);
  EXPECT_EQ(InUse(kPlucker)->imageFile(), "Plucker_ClosedWIthBrokenbone.png");
  EXPECT_NEAR(InUse(kPlucker)->getPositionX(), 280, 0.5);
  EXPECT_NEAR(InUse(kPlucker)->getPositionY(), 600, 0.5);
  // It is taken again where it rests and carried to the plate.
  Down(CanvasOf(InUse(kPlucker)));
  ASSERT_TRUE(L->isDragging);
  Move(CanvasOf(InUse(kPlucker)));
  Steer(kPlucker, Centre, CentreOf(L->plate));
  EXPECT_EQ(OpacityPhase<ArmView::BonePhase>(L->infectedBone), ArmView::BonePhase::kOnPlate);
}

TEST_F(ArmEdge, ABoltLetGoAwayFromEveryHoleGoesBackToThePlate) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kSteelPlate));
  ASSERT_NO_FATAL_FAILURE(Pick(kSteelPlate));
  Steer(kSteelPlate, Centre, ZoomPoint(L->infectedBone->getPosition()));
  Lift();
  Wait(1.1);
  Down(CanvasOf(L->plate));
  ASSERT_TRUE(L->isDragging);
  EXPECT_EQ(OpacityPhase<ArmView::PlatePhase>(L->plate), ArmView::PlatePhase::kTakenFrom);
  Move(Canvas({200, 800}));
  Lift();
  Wait(1.1);
  Rect plate = Box(L->plate);
  EXPECT_NEAR(CentreOf(L->bolt[0]).x, plate.minX() + 70, 0.5);
  EXPECT_NEAR(CentreOf(L->bolt[0]).y, plate.midY() - 10, 0.5);
  EXPECT_EQ(OpacityPhase<ArmView::PlatePhase>(L->plate), ArmView::PlatePhase::kAtRest);
  EXPECT_EQ(L->BoltsPlaced(), 0);
  for (bool used : L->boltPlaced) EXPECT_FALSE(used);
  // The same bolt is taken again and goes in.
  ASSERT_NO_FATAL_FAILURE(PlaceBolt(0));
}

TEST_F(ArmEdge, ClosingTheSkinNeedsASwipeToTheLeft) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kNeedle));
  ASSERT_EQ(L->currentTool, kClosingTool);
  Swipe(true);
  EXPECT_EQ(L->currentTool, kClosingTool);
  EXPECT_TRUE(Played("Skin pull back.mp3").empty());
  ASSERT_NO_FATAL_FAILURE(PlayClosing());
}

// Leaving in the middle of a step, by the settings panel's menu button or
// by the back key: nothing of the level runs on during the fade.
class ArmLeaving : public ArmEdge, public ::testing::WithParamInterface<bool> {};

TEST_P(ArmLeaving, MidStepStopsEveryLaterCallbackOfTheLevel) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(kInjection));
  ASSERT_NO_FATAL_FAILURE(Pick(kInjection));
  Steer(kInjection, Needle, L->injectionSpot[0]->getPosition());
  Lift();
  Wait(0.6);
  Tap(CanvasOf(InUse(kInjection)));  // a tool burst is now due in 1 s, the spot animates
  eng::Sprite* spot = L->injectionSpot[0];
  eng::NodePtr keep = spot->sharedFromThis();
  double t0 = h->time();
  if (GetParam()) {
    h->back();
    Frame();
  } else {
    auto* button = L->settingPanel->menuButton();
    ASSERT_NE(button, nullptr);
    Tap(button->getWorldBoundingBox().center());
  }
  Wait(1.4);  // during the fade
  EXPECT_TRUE(Played("particle 1.mp3", t0).empty()) << "the tool burst never fires";
  EXPECT_TRUE(spot->isVisible()) << "the spot's animation was stopped";
  Wait(0.5);
  auto replaces = Replaces(t0);
  ASSERT_FALSE(replaces.empty());
  EXPECT_EQ(Screen<ArmView>(), nullptr);
  EXPECT_NE(Screen<LevelScreen>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(By, ArmLeaving, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "BackKey" : "MenuButton");
});

TEST_F(ArmEdge, TheBackKeyOverTheStoryClosesOnlyTheStory) {
  ASSERT_NO_FATAL_FAILURE(BackKeyOverTheStory());
}

TEST(ArmTools, EveryToolHasOneRecordAtItsNameAndComesOnceInTheOrder) {
  trayleveltest::ExpectToolsByName<ArmView>();
}

}  // namespace
}  // namespace armtest
