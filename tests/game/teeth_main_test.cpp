// The teeth level's main view played from the board's tap on the mouth
// picture, for each of the four patients: the lamp, the watering can, the
// suction pipe, the cleaner, the tissue, the cotton buds and the plier for
// both dirty jaws, each renewed from the tooth-selection panel (the close-up
// after the magnifier is played in teeth_zoom_test.cpp). Then the edge cases
// that can hide a real fault in these steps, and the patient.
#include <set>
#include <utility>

#include "engine/actions/actions.h"
#include "engine/nodes/menu.h"
#include "engine/skeleton/skeleton.h"
#include "host/runner/script.h"
#include "shell/LevelScreen.h"
#include "teeth_zoom_steps.h"

namespace teethtest {
namespace {

class TeethMain : public TeethTest, public ::testing::WithParamInterface<Patient> {};

TEST_P(TeethMain, EveryMainViewStepInOrderUpToBothJawsRenewed) {
  const Patient& p = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(p.who));
  EXPECT_EQ(L->face->imageFile(), p.face);
  EXPECT_EQ(L->facePart->imageFile(), p.facePart);
  EXPECT_EQ(L->hairFront->imageFile(), p.hairFront);
  EXPECT_EQ(L->hairFront->getLocalZOrder(), p.hairFrontZ);
  EXPECT_EQ(L->hairBack != nullptr, p.hairBack);
  EXPECT_TRUE(Heard("OH I AM IN TROUBLE CAN YOU HELP ME.mp3", 0));
  EXPECT_FALSE(L->patientSkeleton->isVisible()) << "the skeletal patient waits for the end";

  ASSERT_NO_FATAL_FAILURE(PlayLamp());
  ASSERT_NO_FATAL_FAILURE(PlayWatering(p));
  ASSERT_NO_FATAL_FAILURE(PlaySuction());
  ASSERT_NO_FATAL_FAILURE(PlayCleaner(p));
  ASSERT_NO_FATAL_FAILURE(PlayTissue());
  ASSERT_NO_FATAL_FAILURE(PlayBuds());
  ASSERT_NO_FATAL_FAILURE(PlayJaw(p, true));
  // New teeth, and the plier comes back for the other jaw.
  ASSERT_NO_FATAL_FAILURE(teethzoom::ChooseTeeth(*this, 1));
  ASSERT_NO_FATAL_FAILURE(PlayJaw(p, false));
  ASSERT_NO_FATAL_FAILURE(teethzoom::ChooseTeeth(*this, 2));
  EXPECT_EQ(L->lowerJaw->getOpacity(), OpacityOf(TeethView::JawPhase::kRenewed));
  EXPECT_EQ(L->upperJaw->getOpacity(), OpacityOf(TeethView::JawPhase::kRenewed));
  EXPECT_EQ(L->mainViewToolCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Patients, TeethMain, ::testing::ValuesIn(kPatients), [](const auto& info) {
  return "Patient" + std::to_string(info.param.who);
});

// From launch with the default seed, the same play recorded as a script for
// the headless runner and played again in a fresh run: it reaches the same
// point, so every touch and wait of the fixture went into the script.
// Each tool of a view has one record, and a tool in hand always has a move;
// the taps that take no tool have nothing to move or let go.
TEST(TeethTools, EveryToolOfAViewHasOneRecordThatMovesIt) {
  std::set<std::pair<TeethView::View, int>> seen;
  for (const TeethView::ToolRecord& r : TeethView::ToolTable()) {
    if (r.tool == TeethView::kNoTool) {
      EXPECT_NE(r.pick, nullptr);
      EXPECT_EQ(r.move, nullptr);
      EXPECT_EQ(r.release, nullptr);
      continue;
    }
    EXPECT_TRUE(seen.insert({r.view, r.tool}).second) << "tool " << r.tool << " twice";
    EXPECT_NE(r.move, nullptr) << "tool " << r.tool;
  }
  EXPECT_EQ(seen.size(), 8u + 5u + 20u) << "the main view's, the close-up's and the popup's";
}

TEST_F(TeethTest, TheRecordedPlayReachesTheSamePointWhenTheRunnerPlaysItAgain) {
  recording = true;
  ASSERT_NO_FATAL_FAILURE(LaunchToBoard());
  ASSERT_NO_FATAL_FAILURE(TapPicture());
  const Patient& p = kPatients[Which_Character - 1];
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(6, p));
  ASSERT_NO_FATAL_FAILURE(PlayJaw(p, true));
  ASSERT_NO_FATAL_FAILURE(teethzoom::ChooseTeeth(*this, 4));
  ASSERT_NO_FATAL_FAILURE(PlayJaw(p, false));
  ASSERT_NO_FATAL_FAILURE(teethzoom::ChooseTeeth(*this, 7));
  FlushWait();
  const double end = h->time();
  const size_t sounds = Events("sfx").size();
  WriteScript("teeth_main_view.txt",
              "# The teeth level's main view from launch to both jaws renewed (default\n"
              "# seed), written by TeethTest.TheRecordedPlayReachesTheSamePointWhenTheRunner"
              "PlaysItAgain.\n");

  std::string text;
  for (auto& line : script) text += line + "\n";
  mm::Script replay;
  std::string error;
  ASSERT_TRUE(mm::parseScript(text, "teeth_main_view.txt", replay, error)) << error;
  recording = false;
  L = nullptr;
  h.reset();
  Launch();
  ASSERT_TRUE(mm::runScript(replay, *h, error)) << error;
  EXPECT_NEAR(h->time(), end, kFrame);
  L = Level();
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->lowerJaw->getOpacity(), OpacityOf(TeethView::JawPhase::kRenewed));
  EXPECT_EQ(L->upperJaw->getOpacity(), OpacityOf(TeethView::JawPhase::kRenewed));
  EXPECT_EQ(L->newUpperTeeth->imageFile(), "Tooth_Fit_Upper7.png");
  EXPECT_EQ(Events("sfx").size(), sounds) << "the same sounds in the same run";
  EXPECT_EQ(Played("SELECT A TOOTH .mp3").size(), 2u);
}

// ---- edge cases of the main view ----------------------------------------------------------

class TeethEdge : public TeethTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1)); }
};

// An overlay takes a finger's events only while it is open and only those
// it has a handler for, and says it has closed once, when its closing has
// run (not when it starts).
TEST_F(TeethEdge, AnOverlayTakesEventsOnlyWhileOpenAndSaysOnceWhenItHasClosed) {
  int began = 0, moved = 0, closed = 0;
  auto overlay = TeethOverlay::create(
      {.began = [&](Vec2) { ++began; }, .moved = [&](Vec2) { ++moved; }, .ended = nullptr});
  L->addChild(overlay, 100);
  EXPECT_TRUE(overlay->IsClosed());
  EXPECT_TRUE(overlay->FollowsMoves());
  EXPECT_FALSE(overlay->TakeBegan({384, 512})) << "closed";
  overlay->Open(0.3f, 0.2f);
  Wait(0.1);
  EXPECT_TRUE(overlay->IsBusy());
  EXPECT_FALSE(overlay->TakeMoved({384, 512})) << "still opening";
  Wait(0.5);
  EXPECT_TRUE(overlay->IsOpen());
  EXPECT_FALSE(overlay->IsBusy());
  EXPECT_TRUE(overlay->TakeBegan({384, 512}));
  EXPECT_TRUE(overlay->TakeMoved({384, 512}));
  EXPECT_FALSE(overlay->TakeEnded({384, 512})) << "no handler for the end";
  EXPECT_EQ(began, 1);
  EXPECT_EQ(moved, 1);

  overlay->setOnClosed([&] { ++closed; });
  overlay->Close({eng::DelayTime::create(0.2f), eng::ScaleTo::create(0.3f, 0.0f)});
  Wait(0.3);
  EXPECT_EQ(closed, 0) << "told before its closing had run";
  Wait(0.4);
  EXPECT_TRUE(overlay->IsClosed());
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(overlay->TakeBegan({384, 512}));
  overlay->Close({eng::ScaleTo::create(0.1f, 0.0f)});
  Wait(0.3);
  EXPECT_EQ(closed, 1) << "the callback is heard once";
  overlay->removeFromParent();
}

TEST_F(TeethEdge, TheLampSwitchedOffAndOnAgainBringsNoToolsTwice) {
  ASSERT_NO_FATAL_FAILURE(PlayLamp());
  const Vec2 can = L->wateringCan->getPosition();
  for (int round = 0; round < 2; ++round) {
    double t0 = h->time();
    TapAt(PickPoint(L->lamp));
    ExpectHeard("light off.mp3", t0);
    EXPECT_EQ(L->lamp->getOpacity(), OpacityOf(TeethView::LampPhase::kOff));
    EXPECT_FALSE(L->lampOn->isVisible());
    EXPECT_FALSE(L->lightCone->isVisible());
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    TapAt(PickPoint(L->lamp));
    ExpectHeard("Light on.mp3", t0);
    EXPECT_EQ(L->lamp->getOpacity(), OpacityOf(TeethView::LampPhase::kOn));
    EXPECT_TRUE(L->lightCone->isVisible());
    Wait(2.5);
  }
  EXPECT_EQ(Played("USE WATER .mp3").size(), 1u) << "the prompt comes with the first light only";
  EXPECT_EQ(L->mainViewToolCount, 1);
  EXPECT_TRUE(Near(L->wateringCan->getPosition(), can));
  EXPECT_EQ(L->wateringCan->getNumberOfRunningActions(), 0u) << "no tool came up again";
  EXPECT_EQ(L->suctionPipe->getOpacity(), OpacityOf(TeethView::TrayPhase::kDimmed));
  // The watering still starts from where it was.
  ASSERT_NO_FATAL_FAILURE(PlayWatering(kPatients[0]));
}

TEST_F(TeethEdge, AToolDraggedPastTheSideEdgesStopsFollowingAndGoesHomeOnRelease) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(1));
  Vec2 at = PickPoint(L->wateringCan, Edges(0, 110, -2 * kH5, 400 - 2 * kH5));
  Down(Canvas(at));
  ASSERT_EQ(L->activeTool, TeethView::kWateringCan);
  Move(Canvas({300, 200}));
  struct Case {
    float x;
    bool follows;
  };
  const Case cases[] = {{49, false}, {51, true}, {701, false}, {699, true}, {10, false}};
  for (const Case& c : cases) {
    Vec2 before = L->wateringCan->getPosition();
    Move(Canvas({c.x, Finger().y + 10}));
    if (c.follows) {
      EXPECT_FLOAT_EQ(L->wateringCan->getPositionX(), c.x) << "finger at x " << c.x;
    } else {
      EXPECT_TRUE(Near(L->wateringCan->getPosition(), before, 0)) << "finger at x " << c.x;
    }
  }
  EXPECT_EQ(L->activeTool, TeethView::kWateringCan) << "the can is still in the hand";
  Lift();
  EXPECT_EQ(L->activeTool, TeethView::kNoTool);
  ASSERT_NO_FATAL_FAILURE(UntilOnTray(L->wateringCan, TeethView::TrayPhase::kReady, 1));
  EXPECT_FALSE(Parked(L->hintHand)) << "the hand shows the can again";
  EXPECT_FALSE(L->squareHint->isVisible());
}

TEST_F(TeethEdge, HalfDoneWaterKeepsItsSizeAndTheNextPassGoesOnFromIt) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(1));
  // Half the watering, then let go.
  Vec2 at = PickPoint(L->wateringCan, Edges(0, 110, -2 * kH5, 400 - 2 * kH5));
  Down(Canvas(at));
  Move(Canvas(at));
  Vec2 inMouth = Overlap(Box(L->waterArea), Edges(260, 480, 305, 385)).center();
  Rub(L->probe, inMouth, 100);
  Lift();
  Wait(1);
  EXPECT_NEAR(L->water->getScaleX(), 0.5f, 1e-3);
  EXPECT_EQ(L->water->getOpacity(), 252);
  Down(Canvas(PickPoint(L->wateringCan, Edges(0, 110, -2 * kH5, 400 - 2 * kH5))));
  ASSERT_EQ(L->activeTool, TeethView::kWateringCan);
  Move(Canvas(Finger()));
  int moves = RubUntil(
      L->probe, inMouth, [&] { return L->activeTool == TeethView::kNoTool; }, 150, "the watering");
  EXPECT_NEAR(moves, 101, 2) << "the second pass goes on from half full";
  Lift();
  ASSERT_NO_FATAL_FAILURE(UntilOnTray(L->suctionPipe));

  // Half the sucking, then let go: the water stays that big and wobbles
  // around that size.
  Vec2 pipeAt = PickPoint(L->suctionPipe, Edges(640, 790, 80 - 2 * kH5, 420 - 2 * kH5));
  Down(Canvas(pipeAt));
  Move(Canvas(pipeAt));
  Vec2 sucked = Overlap(Box(L->waterArea), Edges(220, 430, 365, 425)).center();
  Rub(L->probe, sucked, 90);
  const float left = L->waterScale;
  EXPECT_NEAR(left, 0.55f, 0.03f);
  Lift();
  for (int k = 0; k < 6; ++k) {
    Wait(0.5);
    EXPECT_GT(L->water->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(L->water->getScaleX(), left, 0.021f) << "wobbling around what was left";
    EXPECT_NEAR(L->water->getScaleY(), left, 0.021f);
  }
  Down(Canvas(PickPoint(L->suctionPipe, Edges(640, 790, 80 - 2 * kH5, 420 - 2 * kH5))));
  ASSERT_EQ(L->activeTool, TeethView::kSuctionPipe);
  Move(Canvas(Finger()));
  moves = RubUntil(
      L->probe, sucked, [&] { return L->activeTool == TeethView::kNoTool; }, 150, "the sucking");
  EXPECT_NEAR(moves, (left - 0.1f) / 0.005f + 1, 6);
}

// A second hand in the mouth while the watering can is in hand pours no
// water and moves nothing; the hand holding the can goes on pouring, and a
// touch the host cancels lets the can go like a lift.
TEST_F(TeethEdge, ASecondHandChangesNothingAndACancelLetsTheToolGo) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(1));
  Vec2 at = PickPoint(L->wateringCan, Edges(0, 110, -2 * kH5, 400 - 2 * kH5));
  Down(Canvas(at));
  ASSERT_EQ(L->activeTool, TeethView::kWateringCan);
  Move(Canvas(at));
  const Vec2 held = L->wateringCan->getPosition();
  const float before = L->water->getScaleX();
  Vec2 inMouth = Overlap(Box(L->waterArea), Edges(260, 480, 305, 385)).center();
  h->down(Canvas(inMouth), 1);
  for (int m = 0; m < 40; ++m) h->move(Canvas(inMouth + Vec2(m % 2 ? 6.0f : -6.0f, 0)), 1);
  h->up(Canvas(inMouth), 1);
  Frame();
  EXPECT_EQ(L->activeTool, TeethView::kWateringCan);
  EXPECT_EQ(L->wateringCan->getPosition(), held) << "the can stays with the first hand";
  EXPECT_FLOAT_EQ(L->water->getScaleX(), before) << "the second hand poured water";
  Rub(L->probe, inMouth, 10);
  EXPECT_GT(L->water->getScaleX(), before) << "the first hand still pours";
  h->cancel(Canvas(Finger()));
  Frame();
  EXPECT_EQ(L->activeTool, TeethView::kNoTool);
  ASSERT_NO_FATAL_FAILURE(UntilOnTray(L->wateringCan));
  Down(Canvas(PickPoint(L->wateringCan, Edges(0, 110, -2 * kH5, 400 - 2 * kH5))));
  EXPECT_EQ(L->activeTool, TeethView::kWateringCan) << "the can can be taken again";
}

TEST_F(TeethEdge, AHalfCleanedToothKeepsItsOpacityAndTheCleanerLeavesNoHandOnceTheFirstIsClean) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(3));
  eng::Sprite* first = L->yellowTeeth[0];
  ASSERT_NO_FATAL_FAILURE(PickCleaner());
  Rub(L->probe, ToothSpot(0), 20);
  Lift();
  Wait(1);
  EXPECT_EQ(first->getOpacity(), 155);
  EXPECT_NE(first->getTag(), 10);
  EXPECT_FALSE(Parked(L->hintHand)) << "the hand shows the cleaner again";
  // Moved elsewhere, the tooth stays as it is.
  ASSERT_NO_FATAL_FAILURE(PickCleaner());
  Rub(L->probe, {400, 450}, 10);
  EXPECT_EQ(first->getOpacity(), 155);
  int moves = RubUntil(
      L->probe, ToothSpot(0), [&] { return first->getTag() == 10; }, 40, "the first tooth");
  EXPECT_EQ(moves, 30) << "it goes on from where it was";
  // Only the first tooth is clean: let go, no hand.
  Lift();
  Wait(1);
  EXPECT_TRUE(Parked(L->hintHand));
  EXPECT_EQ(L->yellowTeeth[1]->getOpacity(), 255);
}

TEST_F(TeethEdge, AHalfCleanedDirtSpotKeepsItsOpacityForTheNextPass) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(5));
  eng::Sprite* spot = L->cleanerDirt[0];
  ASSERT_NO_FATAL_FAILURE(PickBud());
  Rub(L->probe, CentreOf(spot), 20);
  Lift();
  Wait(1);
  EXPECT_EQ(spot->getOpacity(), 155);
  EXPECT_FALSE(Parked(L->hintHand)) << "spot 2 is still dirty: the hand shows the buds";
  ASSERT_NO_FATAL_FAILURE(PickBud());
  int moves = RubUntil(
      L->probe, CentreOf(spot), [&] { return spot->getTag() == 10; }, 40, "the first spot");
  EXPECT_EQ(moves, 30);
}

// The plier pull counts only moves in the pulling direction (up for the
// lower jaw, down for the upper) that end more than 29 units from where the
// grab began; the jaws can be done in either order.
TEST_F(TeethEdge, ThePlierPullCountsOnlyMovesTheWayTheTeethComeOutBeyond29Units) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(6));
  // The upper jaw first, reached from the right so the probe passes no
  // other jaw on its way.
  ASSERT_NO_FATAL_FAILURE(PickPlier(kPatients[0]));
  Move(Canvas({690, Finger().y + 400}));
  SteerProbe(L->probe, {CentreOf(L->upperJaw).x + 170, CentreOf(L->upperJaw).y});
  EXPECT_EQ(L->upperJaw->getOpacity(), OpacityOf(TeethView::JawPhase::kDirty));
  SteerProbe(L->probe, CentreOf(L->upperJaw));
  ASSERT_EQ(L->upperJaw->getOpacity(), OpacityOf(TeethView::JawPhase::kGripped))
      << "the upper jaw is gripped first";
  EXPECT_EQ(L->lowerJaw->getOpacity(), OpacityOf(TeethView::JawPhase::kDirty));
  Lift();
  ASSERT_NO_FATAL_FAILURE(UntilTouchable(3.5));
  Down(Canvas(CentreOf(L->plierPart2)));
  ASSERT_EQ(L->activeTool, TeethView::kPlierOnJaw);
  const float grabbed = Finger().y;
  struct Case {
    float dy;     // from the grab
    bool pulled;  // the teeth come out
  };
  const Case cases[] = {{10, false},  {20, false},  {-10, false},
                        {-29, false}, {-20, false}, {-30, true}};
  for (const Case& c : cases) {
    Move(Canvas({Finger().x, grabbed + c.dy}));
    EXPECT_EQ(L->plierTray->getOpacity(), OpacityOf(c.pulled ? TeethView::TrayPhase::kThirdPhase
                                                             : TeethView::TrayPhase::kPlaced))
        << "finger at " << c.dy;
  }
  // Let go and taken again, it carries the teeth to the plate.
  Lift();
  Down(Canvas(CentreOf(L->plierPart2)));
  ASSERT_EQ(L->activeTool, TeethView::kPlierOnJaw);
  Move(Canvas(Finger()));
  WaitUntil([&] { return L->plateTarget->getNumberOfRunningActions() == 0; }, 1, "the plate");
  SteerProbe(L->probe, CentreOf(L->plateTarget));
  EXPECT_EQ(L->upperJaw->getOpacity(), OpacityOf(TeethView::JawPhase::kOut));
  Lift();
  // New upper teeth, then the lower jaw after it.
  ASSERT_NO_FATAL_FAILURE(teethzoom::ChooseTeeth(*this, 9));
  ASSERT_NO_FATAL_FAILURE(PlayJaw(kPatients[0], true));
  ASSERT_NO_FATAL_FAILURE(teethzoom::ChooseTeeth(*this, 10));
  EXPECT_EQ(L->newUpperTeeth->imageFile(), "Tooth_Fit_Upper9.png");
  EXPECT_EQ(L->newLowerTeeth->imageFile(), "Tooth_Fit_Lower10.png");
}

// What the tooth-selection panel does once both jaws are renewed, done by
// hand here: the magnifier becomes usable. Dropped where it overlaps the
// bobbing arrow, it goes home dimmed and the close-up is asked for.
TEST_F(TeethEdge, TheMagnifierWorksOnlyWhereItOverlapsTheArrow) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(6));
  L->magnifierTray->setOpacity(255);
  double t0 = h->time();
  Down(Canvas(PickPoint(L->magnifierTray)));
  ASSERT_EQ(L->activeTool, TeethView::kMagnifier);
  EXPECT_EQ(L->squareHint->imageFile(), "TeethView_Square_Hint_Zoom.png");
  eng::Sprite* arrow = L->mainArrows[0];
  EXPECT_TRUE(Near(arrow->getPosition(), {300, 480}, 10.5f));
  Move(Canvas(CentreOf(arrow) + Vec2(0, -200)));
  EXPECT_EQ(L->activeTool, TeethView::kMagnifier) << "away from the arrow nothing happens";
  Move(Canvas(CentreOf(arrow) + Vec2(10, 10)));
  EXPECT_EQ(L->activeTool, TeethView::kNoTool);
  EXPECT_TRUE(Parked(arrow));
  EXPECT_EQ(L->magnifierTray->getOpacity(), OpacityOf(TeethView::TrayPhase::kDimmed));
  Lift();
  WaitUntil([&] { return Heard("put sound.mp3", t0); }, 1, "the put sound");
  Wait(1.5);
  EXPECT_TRUE(L->magnifierTray->isVisible());
  EXPECT_TRUE(Parked(L->magnifierInHand));
  ASSERT_NO_FATAL_FAILURE(UntilTouchable());
}

TEST_F(TeethEdge, TheHandAndArrowsPointOnlyAtWhatIsLeftToDo) {
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(3));
  // The cleaner's arrows: one per group of yellow teeth still to clean.
  ASSERT_NO_FATAL_FAILURE(PickCleaner());
  for (int a = 0; a < 3; ++a) EXPECT_FALSE(Parked(L->mainArrows[a])) << "arrow " << a + 1;
  for (int i : {0, 1}) {
    eng::Sprite* tooth = L->yellowTeeth[i];
    RubUntil(
        L->probe, ToothSpot(i), [&] { return tooth->getTag() == 10; }, 60, "a left tooth");
  }
  Lift();
  Wait(1);
  ASSERT_NO_FATAL_FAILURE(PickCleaner());
  EXPECT_FALSE(Parked(L->mainArrows[0]));
  EXPECT_TRUE(Parked(L->mainArrows[1])) << "both left teeth are clean";
  EXPECT_FALSE(Parked(L->mainArrows[2]));
  Lift();

  // The plier's hand: to the lower jaw while it is untouched, then to the
  // upper one. The hand table follows the popup's scale at the call.
  struct Case {
    uint8_t lower;
    float popupScale;
    Vec2 start, target;
  };
  const Case cases[] = {{255, 0, {310, 84}, {475, 290}},
                        {250, 0, {310, 84}, {475, 490}},
                        {255, 0.5f, {485, 70}, {430, 590}}};
  const uint8_t lower = L->lowerJaw->getOpacity();
  for (const Case& c : cases) {
    L->lowerJaw->setOpacity(c.lower);
    L->surgeryPopupLayer->setScale(c.popupScale);
    L->handIndicationIndex = c.popupScale > 0 ? 4 : 6;
    L->show_MainView_Tool_Hand_Indication();
    EXPECT_TRUE(Near(L->hintHand->getPosition(), c.start)) << "popup " << c.popupScale;
    Wait(0.5);
    ExpectHandAt(c.start, c.target);
  }
  L->lowerJaw->setOpacity(lower);
  L->surgeryPopupLayer->setScale(0);
}

// Leaving in the middle of a step's ending: the prompt due 1 s later and the
// next tool group due 0.8 s later must not come, on the way to the board.
class TeethLeaving : public TeethTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TeethLeaving, MidStepNoLaterCallbackOfTheLevelRuns) {
  const bool byMenu = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(2));
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(2));
  Vec2 at = PickPoint(L->suctionPipe, Edges(640, 790, 80 - 2 * kH5, 420 - 2 * kH5));
  Down(Canvas(at));
  Move(Canvas(at));
  Vec2 sucked = Overlap(Box(L->waterArea), Edges(220, 430, 365, 425)).center();
  RubUntil(
      L->probe, sucked, [&] { return L->activeTool == TeethView::kNoTool; }, 220, "the sucking");
  Lift();
  eng::NodePtr cleaner = L->cleaner->sharedFromThis();
  const Vec2 cleanerAt = cleaner->getPosition();
  double t0 = h->time();
  if (byMenu) {
    auto* button = L->settingPanel->menuButton();
    ASSERT_NE(button, nullptr);
    Tap(button->getWorldBoundingBox().center());
  } else {
    h->back();
  }
  Wait(1.4);  // during the fade
  EXPECT_TRUE(Played("CLEAN THE TEETH.mp3", t0).empty()) << "the prompt came";
  EXPECT_TRUE(Near(cleaner->getPosition(), cleanerAt)) << "the next tool group came";
  Wait(0.5);
  EXPECT_FALSE(Replaces(t0).empty());
  EXPECT_EQ(Screen<TeethView>(), nullptr);
  EXPECT_NE(Screen<LevelScreen>(), nullptr);
  Wait(2);
}

INSTANTIATE_TEST_SUITE_P(MenuAndBackKey, TeethLeaving, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Menu" : "BackKey"; });

TEST_F(TeethTest, TheBackKeyOverTheStoryClosesOnlyTheStory) {
  Launch();
  Wait(0.1);
  ASSERT_NO_FATAL_FAILURE(BackKeyOverTheStory());
}

// ---- the patient ----------------------------------------------------------------------------

TEST_F(TeethEdge, ThePatientBlinksAtOneIntervalForTheWholeVisit) {
  const float d = L->blinkWait;
  EXPECT_GE(d, 2.5f);
  EXPECT_LT(d, 3.5f);
  std::vector<double> shown;
  bool was = L->blink->isVisible();
  for (double t = 0; t < 4.5 * (d + 0.15); t += kFrame) {
    Frame();
    bool is = L->blink->isVisible();
    if (is && !was) shown.push_back(h->time());
    was = is;
  }
  ASSERT_GE(shown.size(), 4u);
  for (size_t i = 1; i < shown.size(); ++i)
    EXPECT_NEAR(shown[i] - shown[i - 1], d + 0.15, 1.5 * kFrame) << "blink " << i;
}

TEST_F(TeethEdge, TheEyesFollowTheFingerWithinAFewUnitsAndSnapBackOnLift) {
  auto still = [&] { return L->eyeballLeft->getNumberOfRunningActions() == 0; };
  struct Case {
    Vec2 canvas;
  };
  const Case cases[] = {{{0, 0}}, {{768, 1024}}, {{0, 1024}}, {{384, 512}}};
  for (const Case& c : cases) {
    WaitUntil(still, 2, "the eyes at rest");
    Down(c.canvas);
    Move(c.canvas);
    Vec2 shift = L->eyeballLeft->getPosition() - L->eyeballHomeLeft;
    Vec2 expected = (Finger() - Vec2(768, 512)) * 0.009f;
    EXPECT_TRUE(Near(shift, expected, 1e-3f)) << "finger at " << c.canvas.x << ", " << c.canvas.y;
    EXPECT_TRUE(Near(L->eyeballRight->getPosition() - L->eyeballHomeRight, shift, 1e-3f));
    EXPECT_GE(shift.x, -7.0f);
    EXPECT_LE(std::abs(shift.y), 6.0f);
    Up(c.canvas);
    EXPECT_TRUE(Near(L->eyeballLeft->getPosition(), L->eyeballHomeLeft, 0));
    EXPECT_TRUE(Near(L->eyeballRight->getPosition(), L->eyeballHomeRight, 0));
  }
  // While the eyes look around they do not follow.
  WaitUntil([&] { return !still(); }, 4, "the look-around");
  Vec2 looking = L->eyeballLeft->getPosition();
  Down(Canvas({100, 100}));
  Move(Canvas({100, 100}));
  EXPECT_TRUE(Near(L->eyeballLeft->getPosition(), looking, 0));
  Up(Canvas({100, 100}));
}

TEST_F(TeethEdge, TheLookAroundLeavesTheSkeletonAloneWhileAMoodPlays) {
  eng::SkeletonAnimation* sk = L->patientSkeleton;
  // A look-around with no mood: the skeleton turns to one of the idle looks.
  WaitUntil([&] { return L->eyeballLeft->getNumberOfRunningActions() > 0; }, 4, "a look-around");
  ASSERT_NE(sk->getCurrent(1), nullptr);
  EXPECT_EQ(sk->getCurrent(1)->animation.rfind("Idle_", 0), 0u) << sk->getCurrent(1)->animation;
  // A pain mood holds the skeleton for twice the "Idle" length.
  L->char_Pain_Anim();
  const std::string pain = sk->getCurrent(1)->animation;
  EXPECT_EQ(pain.rfind("Pain_", 0), 0u) << pain;
  const float held = 2 * sk->animationDuration("Idle");
  ASSERT_GT(held, 0);
  for (double t = 0; t < held - 0.1; t += kFrame) {
    Frame();
    auto* now = sk->getCurrent(1);
    ASSERT_NE(now, nullptr);
    ASSERT_TRUE(now->animation == pain || now->animation == "Idle")
        << "the look-around replaced the mood with " << now->animation;
  }
}

// The cry, pain and happy voices of each patient share one sound id: a new
// mood cuts the voice of the last one. Girls use the girl voices.
class TeethMoods : public TeethTest, public ::testing::WithParamInterface<Patient> {};

TEST_P(TeethMoods, EveryMoodCutsTheLastVoiceAndGirlsUseTheGirlVoices) {
  const Patient& p = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(p.who));
  auto stopped = [&](unsigned id, double t0) {
    for (auto& e : Events("sfx_stop", t0))
      if (e.value("id", 0u) == id) return true;
    return false;
  };
  double t0 = h->time();
  L->char_Cry_Anim();
  ASSERT_EQ(Played(p.cry, t0).size(), 1u);
  const unsigned cry = L->charSoundId;
  Wait(0.3);
  double t1 = h->time();
  L->char_Pain_Anim();
  EXPECT_TRUE(stopped(cry, t1)) << "the pain cut the cry";
  EXPECT_EQ(Played(p.cry, t1).size(), 1u);
  EXPECT_EQ(L->eyebrow->imageFile(),
            "TeethView_Character" + std::to_string(p.who) + "_Cry_eyebrow_Afraid.png");
  const unsigned pain = L->charSoundId;
  EXPECT_NE(pain, cry);
  Wait(0.2);
  double t2 = h->time();
  L->char_Happy_Anim();
  EXPECT_TRUE(stopped(pain, t2)) << "the happiness cut the pain";
  EXPECT_EQ(Played(p.happy, t2).size(), 1u);
  Frame();
  EXPECT_EQ(L->facePart->imageFile(),
            std::string(p.facePart).replace(std::string(p.facePart).size() - 4, 4, "_Happy.png"));
  Wait(1.6);
  EXPECT_EQ(L->facePart->imageFile(), p.facePart);
  EXPECT_EQ(L->eyebrow->imageFile(),
            "TeethView_Character" + std::to_string(p.who) + "_Eyebrow_Calm.png");
  EXPECT_TRUE(Near(L->eyebrow->getPosition(), {370, 760}, 0.01f)) << "the eyebrow is back";
  for (const char* other : {"BOY CRY.mp3", "GIRL CRY.mp3", "Boy_Happy.mp3", "Girl_Happy.mp3"}) {
    if (std::string(other) != p.cry && std::string(other) != p.happy) {
      EXPECT_TRUE(Played(other, t0).empty()) << other;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Patients, TeethMoods, ::testing::ValuesIn(kPatients),
                         [](const auto& info) {
                           return "Patient" + std::to_string(info.param.who);
                         });

}  // namespace
}  // namespace teethtest
