// The teeth level's surgery popup, opened straight from the board (the
// cracked tooth lit by hand, as the infection close-up leaves it): the whole
// popup for each of the four patients, from the lip to the stitches and the
// end of the level, then the edge cases that could leave a child stuck or
// let a callback outlive the level.
#include "engine/nodes/menu.h"
#include "shell/LevelScreen.h"
#include "teeth_popup_steps.h"

namespace teethtest {
namespace {

class TeethPopup : public TeethPopupTest, public ::testing::WithParamInterface<Patient> {};

TEST_P(TeethPopup, EveryPopupStepInOrderThenTheCurtainsAndTheHappyPatient) {
  const Patient& p = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenPopupDirectly(p.who));
  double stitchedAt = 0;
  ASSERT_NO_FATAL_FAILURE(PlayWholePopup(&stitchedAt));
  ASSERT_NO_FATAL_FAILURE(ExpectTheEnding(p, stitchedAt));
}

INSTANTIATE_TEST_SUITE_P(Patients, TeethPopup, ::testing::ValuesIn(kPatients),
                         [](const auto& info) {
                           return "Patient" + std::to_string(info.param.who);
                         });

class TeethPopupEdge : public TeethPopupTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenPopupDirectly(1)); }
};

// A pull or swipe counts only when the finger goes its way (down for the
// puller, the plier, the drill and the screw driver, right for the cutter)
// and ends more than 30 units from where it took hold.
TEST_F(TeethPopupEdge, APullWithin30UnitsOrAgainstItsDirectionDoesNothing) {
  struct Case {
    float along;  // from where the finger took hold (kept in whole units), the pulling way
    bool counts;
  };
  const Case cases[] = {{-10, false}, {-40, false}, {10, false},
                        {29, false},  {20, false},  {31, true}};
  struct Pull {
    const char* what;
    eng::Sprite* SurgeryPopup::*tool;
    eng::Sprite* SurgeryPopup::*tray;
    TeethView::Tool grabbed;
    Vec2 way;
    uint8_t before, after;
    const char* sound;
  };
  const Pull pulls[] = {
      {"first puller pull",
       &SurgeryPopup::popupPuller,
       &SurgeryPopup::pullerTray,
       TeethView::kPullerFirstPull,
       {0, -1},
       250,
       245,
       "Teeth remove with plier.mp3"},
      {"second puller pull",
       &SurgeryPopup::popupPuller,
       &SurgeryPopup::pullerTray,
       TeethView::kPullerLastPull,
       {0, -1},
       245,
       150,
       "Teeth remove with plier.mp3"},
      {"plier pull",
       &SurgeryPopup::popupPlierPart2,
       &SurgeryPopup::popupPlierTray,
       TeethView::kPlierLoosening,
       {0, -1},
       250,
       245,
       "Teeth remove with plier.mp3"},
      {"cut",
       &SurgeryPopup::cutterInHand,
       &SurgeryPopup::cutterTray,
       TeethView::kCutting,
       {1, 0},
       250,
       150,
       "cutter.mp3"},
      {"drilling",
       &SurgeryPopup::drillInHand,
       &SurgeryPopup::drillTray,
       TeethView::kDrilling,
       {0, -1},
       250,
       150,
       "drill.mp3"},
      {"screwing",
       &SurgeryPopup::screwPart2,
       &SurgeryPopup::screwTray,
       TeethView::kScrewing,
       {0, -1},
       250,
       150,
       "drill.mp3"},
  };
  ASSERT_NO_FATAL_FAILURE(PlayLip());
  ASSERT_NO_FATAL_FAILURE(PlayPopupBud());
  ASSERT_NO_FATAL_FAILURE(PlayInjection());
  ASSERT_NO_FATAL_FAILURE(PlacePuller());
  for (const Pull& pull : pulls) {
    switch (pull.grabbed) {
      case TeethView::kPlierLoosening:
        ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->popupPlierTray,
                                                 TeethView::TrayPhase::kReady, 3));
        ASSERT_NO_FATAL_FAILURE(PlacePopupPlier());
        break;
      case TeethView::kCutting:
        // The loose tooth onto the plate, then the socket cleaned.
        ASSERT_NO_FATAL_FAILURE(LiftToothOut());
        WaitUntil(
            [&] {
              return L->surgeryPopupLayer->popupPlateTarget->getNumberOfRunningActions() == 0;
            },
            1, "the plate");
        SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->popupPlateTarget));
        ASSERT_EQ(L->surgeryStep, 5);
        Lift();
        ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->popupSuction));
        ASSERT_NO_FATAL_FAILURE(PlayBloodSuction());
        ASSERT_NO_FATAL_FAILURE(PlayRinse());
        ASSERT_NO_FATAL_FAILURE(PlayWaterSuction());
        ASSERT_NO_FATAL_FAILURE(PlaceCutter());
        break;
      case TeethView::kDrilling:
        ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->drillTray));
        ASSERT_NO_FATAL_FAILURE(PlaceDrill());
        break;
      case TeethView::kScrewing:
        ASSERT_NO_FATAL_FAILURE(
            UntilOnPopupTray(L->surgeryPopupLayer->screwTray, TeethView::TrayPhase::kReady, 4));
        ASSERT_NO_FATAL_FAILURE(PlaceScrewDriver());
        break;
      default:
        break;
    }
    eng::Sprite* tool = L->surgeryPopupLayer->*pull.tool;
    eng::Sprite* tray = L->surgeryPopupLayer->*pull.tray;
    const Vec2 toothAt = L->surgeryPopupLayer->badTooth->getPosition();
    double t0 = h->time();
    Down(Canvas(PickPoint(tool)));
    ASSERT_EQ(L->activeTool, pull.grabbed) << pull.what;
    const Vec2 grabbed = Finger();
    for (const Case& c : cases) {
      Move(Canvas(grabbed + pull.way * c.along));
      EXPECT_EQ(tray->getOpacity(), c.counts ? pull.after : pull.before)
          << pull.what << ", finger at " << c.along;
      if (!c.counts) {
        EXPECT_TRUE(Played(pull.sound, t0).empty()) << pull.what << ", finger at " << c.along;
        EXPECT_TRUE(Near(L->surgeryPopupLayer->badTooth->getPosition(), toothAt, 0)) << pull.what;
      }
    }
    ExpectHeard(pull.sound, t0);
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable(3.5));
  }
  EXPECT_EQ(L->surgeryStep, 10);
}

// Let go mid-lift, the plier stays on the tooth and is taken again; the lip
// let go half-way stays where it is.
TEST_F(TeethPopupEdge, ALipOrToothLetGoHalfWayWaitsThereForTheNextGrab) {
  Vec2 at = Overlap(Edges(28, 478, 228 - kH5, 528 - kH5), Edges(51, 699, -1e4f, 1e4f)).center();
  Down(Canvas(at));
  ASSERT_EQ(L->activeTool, TeethView::kLip);
  Move(Canvas(at - Vec2(0, 40)));
  const float half = L->surgeryPopupLayer->popupLip->getPositionY();
  EXPECT_NEAR(half, 621 - 40, 0.01f);
  Move(Canvas(at));  // the lip does not go back up
  EXPECT_FLOAT_EQ(L->surgeryPopupLayer->popupLip->getPositionY(), half);
  Lift();
  EXPECT_GT(L->surgeryPopupLayer->popupArrow->getNumberOfRunningActions(), 0u)
      << "the arrow shows the lip again";
  EXPECT_FLOAT_EQ(L->surgeryPopupLayer->popupLip->getPositionY(), half);
  ASSERT_NO_FATAL_FAILURE(PlayLip());
  ASSERT_NO_FATAL_FAILURE(PlayPopupBud());
  ASSERT_NO_FATAL_FAILURE(PlayInjection());
  ASSERT_NO_FATAL_FAILURE(PlayPuller());
  ASSERT_NO_FATAL_FAILURE(PlacePopupPlier());
  ASSERT_NO_FATAL_FAILURE(
      Swipe(L->surgeryPopupLayer->popupPlierPart2, TeethView::kPlierLoosening, {0, -10}, 4));
  Lift();
  ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  // Half a lift, then let go: the arrow shows the lift again.
  Down(Canvas(PickPoint(L->surgeryPopupLayer->popupPlierPart2)));
  ASSERT_EQ(L->activeTool, TeethView::kPlierLifting);
  Move(Canvas(Finger() + Vec2(0, 20)));
  EXPECT_NE(L->surgeryPopupLayer->badTooth->getLocalZOrder(), 105);
  Lift();
  EXPECT_EQ(L->activeTool, TeethView::kNoTool);
  EXPECT_FALSE(Parked(L->surgeryPopupLayer->popupPlierPart2)) << "the plier stays on the tooth";
  // Out of the socket, then let go: the hand shows the way to the plate.
  ASSERT_NO_FATAL_FAILURE(LiftToothOut());
  Lift();
  EXPECT_EQ(L->handIndicationIndex, 14);
  EXPECT_FALSE(Parked(L->hintHand));
  EXPECT_TRUE(Parked(L->surgeryPopupLayer->popupArrow));
  Down(Canvas(PickPoint(L->surgeryPopupLayer->popupPlierPart2)));
  ASSERT_EQ(L->activeTool, TeethView::kPlierLifting) << "taken again";
  Move(Canvas(Finger()));
  WaitUntil(
      [&] { return L->surgeryPopupLayer->popupPlateTarget->getNumberOfRunningActions() == 0; }, 1,
      "the plate");
  SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->popupPlateTarget));
  EXPECT_EQ(L->surgeryStep, 5);
}

void PlayToTheNewTooth(TeethPopupTest& t) {
  ASSERT_NO_FATAL_FAILURE(t.PlayLip());
  ASSERT_NO_FATAL_FAILURE(t.PlayPopupBud());
  ASSERT_NO_FATAL_FAILURE(t.PlayInjection());
  ASSERT_NO_FATAL_FAILURE(t.PlayPuller());
  ASSERT_NO_FATAL_FAILURE(t.PlayPopupPlier());
  ASSERT_NO_FATAL_FAILURE(t.PlayBloodSuction());
  ASSERT_NO_FATAL_FAILURE(t.PlayRinse());
  ASSERT_NO_FATAL_FAILURE(t.PlayWaterSuction());
  ASSERT_NO_FATAL_FAILURE(t.PlayCut());
  ASSERT_NO_FATAL_FAILURE(t.PlayDrill());
  ASSERT_NO_FATAL_FAILURE(t.PlayScrew());
}

// The blood and the socket change only while the pipe's tip is on the
// socket, and a pass let go half-way is carried on by the next one; the
// water is sucked inside a fixed rectangle, not wherever its picture is.
TEST_F(TeethPopupEdge, HalfSuckedBloodWaitsForTheNextPassAndTheWaterGoesOnlyInItsRectangle) {
  ASSERT_NO_FATAL_FAILURE(PlayLip());
  ASSERT_NO_FATAL_FAILURE(PlayPopupBud());
  ASSERT_NO_FATAL_FAILURE(PlayInjection());
  ASSERT_NO_FATAL_FAILURE(PlayPuller());
  ASSERT_NO_FATAL_FAILURE(PlayPopupPlier());
  ASSERT_NO_FATAL_FAILURE(
      PickPopup(L->surgeryPopupLayer->popupSuction, TeethView::kBloodPipe, PipeSpot()));
  Rub(L->probe, CentreOf(L->surgeryPopupLayer->cleanSocket), 20);
  EXPECT_EQ(L->surgeryPopupLayer->cleanSocket->getOpacity(), 100);
  EXPECT_NEAR(L->surgeryPopupLayer->socketBlood->getScaleX(), 0.6f, 1e-4);
  EXPECT_GT(L->surgeryPopupLayer->popupSuction->getNumberOfRunningActions(), 0u)
      << "the pipe shakes";
  double off = h->time();
  SteerProbe(L->probe, {450, 800});
  Rub(L->probe, {450, 800}, 5);
  EXPECT_EQ(L->surgeryPopupLayer->cleanSocket->getOpacity(), 100)
      << "off the socket nothing changes";
  EXPECT_EQ(L->surgeryPopupLayer->popupSuction->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(Events("sfx_stop", off).empty()) << "the sucking sound stops";
  Lift();
  Wait(0.5);
  EXPECT_EQ(L->surgeryPopupLayer->cleanSocket->getOpacity(), 100);
  EXPECT_NEAR(L->surgeryPopupLayer->socketBlood->getScaleX(), 0.6f, 1e-4);
  ASSERT_NO_FATAL_FAILURE(
      PickPopup(L->surgeryPopupLayer->popupSuction, TeethView::kBloodPipe, PipeSpot()));
  double back = h->time();
  int moves = RubUntil(
      L->probe, CentreOf(L->surgeryPopupLayer->cleanSocket),
      [&] { return L->activeTool == TeethView::kNoTool; }, 50, "the blood");
  EXPECT_EQ(moves, 31) << "it goes on from where it was";
  ExpectHeard("water suck.mp3", back);
  Lift();
  ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->popupCan));
  ASSERT_NO_FATAL_FAILURE(PlayRinse());
  // On the water's picture but below the rectangle: nothing.
  ASSERT_NO_FATAL_FAILURE(
      PickPopup(L->surgeryPopupLayer->popupSuction, TeethView::kWaterPipe, PipeSpot()));
  const Rect water = Box(L->surgeryPopupLayer->popupWater);
  ASSERT_GT(water.maxY(), 490 + 12 + 2);
  const Vec2 onPictureOnly{water.center().x, (490 + 12 + water.maxY() + 12) / 2};
  Rub(L->probe, onPictureOnly, 10);
  EXPECT_TRUE(L->Touches(L->probe, L->surgeryPopupLayer->popupWater));
  EXPECT_EQ(L->surgeryPopupLayer->popupWater->getOpacity(),
            OpacityOf(TeethView::WaterPhase::kFull));
  int sucked = RubUntil(
      L->probe, Edges(130, 430, 410, 490).center(),
      [&] { return L->activeTool == TeethView::kNoTool; }, 150, "the water");
  EXPECT_EQ(sucked, 124);
}

// The new tooth can only be taken on the plate; let go anywhere but on the
// post it slides back onto the plate and can be taken again.
TEST_F(TeethPopupEdge, TheNewToothLetGoAwayFromThePostSlidesBackToThePlate) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheNewTooth(*this));
  const Vec2 onPlate{519, 270};
  // Inside the tooth but off the plate it is not taken.
  const Rect tooth = Box(L->surgeryPopupLayer->popupPlateTarget),
             plate = Box(L->surgeryPopupLayer->popupPlate);
  ASSERT_LT(tooth.minY(), plate.minY());
  TapAt({tooth.center().x, (tooth.minY() + plate.minY()) / 2});
  EXPECT_EQ(L->activeTool, TeethView::kNoTool);
  for (Vec2 away : {Vec2(200, 800), Vec2(600, 500), Vec2(360, 700)}) {
    double t0 = h->time();
    Down(Canvas(NewToothPoint()));
    ASSERT_EQ(L->activeTool, TeethView::kNewTooth);
    Move(Canvas(away));
    EXPECT_TRUE(Near(L->surgeryPopupLayer->popupPlateTarget->getPosition(), away + Vec2(0, 50)));
    Lift();
    EXPECT_EQ(L->activeTool, TeethView::kNoTool);
    Wait(0.25);
    EXPECT_TRUE(Near(L->surgeryPopupLayer->popupPlateTarget->getPosition(), onPlate))
        << "back on the plate";
    ExpectHeard("put sound.mp3", t0);
    EXPECT_EQ(L->handIndicationIndex, 11);
    EXPECT_FALSE(Parked(L->hintHand)) << "the hand shows the tooth again";
  }
  ASSERT_NO_FATAL_FAILURE(PlayNewTooth());
}

// The first needle goes to the left stitch, the second to the right one,
// and a third pick does nothing: the needle tray is used up.
TEST_F(TeethPopupEdge, AThirdNeedlePickDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheNewTooth(*this));
  ASSERT_NO_FATAL_FAILURE(PlayNewTooth());
  // Over the right stitch first, the needle does nothing.
  ASSERT_NO_FATAL_FAILURE(PickPopup(L->surgeryPopupLayer->needleTray, TeethView::kNeedle));
  SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->stitchRight));
  EXPECT_EQ(L->activeTool, TeethView::kNeedle);
  EXPECT_FALSE(L->surgeryPopupLayer->stitchRight->isVisible());
  Lift();
  ASSERT_NO_FATAL_FAILURE(PlayStitch(L->surgeryPopupLayer->stitchLeft, 15));
  ASSERT_NO_FATAL_FAILURE(PlayStitch(L->surgeryPopupLayer->stitchRight, 16));
  const double stitchedAt = h->time() - 0.7;
  Wait(0.4);
  ASSERT_TRUE(L->surgeryPopupLayer->needleTray->isVisible());
  EXPECT_EQ(L->surgeryPopupLayer->needleTray->getOpacity(),
            OpacityOf(TeethView::TrayPhase::kDimmed));
  // The touches are off until the end; even with them on, the tray does not
  // give a third needle.
  EXPECT_FALSE(L->isTouchEnabled());
  L->setTouchOn();
  double t0 = h->time();
  Down(Canvas(PickPoint(L->surgeryPopupLayer->needleTray)));
  EXPECT_EQ(L->activeTool, TeethView::kNoTool);
  EXPECT_TRUE(Played("Tap Button.mp3", t0).empty());
  Move(Canvas(Finger() + Vec2(0, 100)));
  EXPECT_TRUE(Parked(L->surgeryPopupLayer->needleInHand));
  Lift();
  L->setTouchOff();
  ASSERT_NO_FATAL_FAILURE(ExpectTheEnding(kPatients[0], stitchedAt));
}

// Leaving with the popup open, by the menu button or the back key, in the
// middle of a step's hand-over (the puller's last pull: praise, prompt and
// the next tool group due later) or in the ending (the fanfare, the popup's
// close and the curtains due later): nothing of the level runs afterwards.
struct Leaving {
  bool byMenu;
  bool inTheEnding;
};

class TeethPopupLeaving : public TeethPopupTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(TeethPopupLeaving, NoLaterCallbackOfTheLevelRuns) {
  const Leaving leaving = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenPopupDirectly(3));
  ASSERT_NO_FATAL_FAILURE(PlayLip());
  ASSERT_NO_FATAL_FAILURE(PlayPopupBud());
  ASSERT_NO_FATAL_FAILURE(PlayInjection());
  const char* due = "PULL THE TOOTH OUT .mp3";
  if (!leaving.inTheEnding) {
    ASSERT_NO_FATAL_FAILURE(PlacePuller());
    ASSERT_NO_FATAL_FAILURE(
        Swipe(L->surgeryPopupLayer->popupPuller, TeethView::kPullerFirstPull, {0, -10}, 4));
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    ASSERT_NO_FATAL_FAILURE(
        Swipe(L->surgeryPopupLayer->popupPuller, TeethView::kPullerLastPull, {0, -10}, 4));
    Lift();
  } else {
    ASSERT_NO_FATAL_FAILURE(PlayPuller());
    ASSERT_NO_FATAL_FAILURE(PlayPopupPlier());
    ASSERT_NO_FATAL_FAILURE(PlayBloodSuction());
    ASSERT_NO_FATAL_FAILURE(PlayRinse());
    ASSERT_NO_FATAL_FAILURE(PlayWaterSuction());
    ASSERT_NO_FATAL_FAILURE(PlayCut());
    ASSERT_NO_FATAL_FAILURE(PlayDrill());
    ASSERT_NO_FATAL_FAILURE(PlayScrew());
    ASSERT_NO_FATAL_FAILURE(PlayNewTooth());
    ASSERT_NO_FATAL_FAILURE(PlayStitch(L->surgeryPopupLayer->stitchLeft, 15));
    ASSERT_NO_FATAL_FAILURE(PlayStitch(L->surgeryPopupLayer->stitchRight, 16));
    due = kAwesome;
  }
  eng::NodePtr plierTray = L->surgeryPopupLayer->popupPlierTray->sharedFromThis();
  const Vec2 plierAt = plierTray->getPosition();
  double t0 = h->time();
  if (leaving.byMenu) {
    auto* button = L->settingPanel->menuButton();
    ASSERT_NE(button, nullptr);
    Tap(button->getWorldBoundingBox().center());
  } else {
    h->back();
  }
  Wait(1.4);  // during the fade
  EXPECT_TRUE(Played(due, t0).empty()) << due << " came";
  EXPECT_TRUE(Played("particle.mp3", t0).empty()) << "a burst came";
  EXPECT_TRUE(Near(plierTray->getPosition(), plierAt)) << "the next tool group came";
  Wait(0.5);
  EXPECT_FALSE(Replaces(t0).empty());
  EXPECT_EQ(Screen<TeethView>(), nullptr);
  EXPECT_NE(Screen<LevelScreen>(), nullptr);
  Wait(8);
  EXPECT_TRUE(Played(kMouthClean, t0).empty());
}

INSTANTIATE_TEST_SUITE_P(MenuAndBackKey, TeethPopupLeaving,
                         ::testing::Values(Leaving{true, false}, Leaving{false, false},
                                           Leaving{true, true}, Leaving{false, true}),
                         [](const auto& info) {
                           return std::string(info.param.byMenu ? "Menu" : "BackKey") +
                                  (info.param.inTheEnding ? "InTheEnding" : "MidStep");
                         });

}  // namespace
}  // namespace teethtest
