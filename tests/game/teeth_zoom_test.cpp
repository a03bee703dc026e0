// The teeth level from the board through the dirty jaws, the choice of new
// teeth for each and the whole infection close-up, for each of the four
// patients, until the cracked tooth takes its tap. Then the edge cases that
// can hide a real fault: the panel's touches while it opens and its reset,
// the tools whose tip is outside the light, one wound per pick of the tube,
// and leaving the level with the close-up open.
#include "engine/nodes/menu.h"
#include "host/runner/script.h"
#include "shell/LevelScreen.h"
#include "teeth_zoom_steps.h"

namespace teethzoom {
namespace {

using teethtest::kPatients;
using teethtest::Patient;

class TeethZoom : public TeethTest, public ::testing::WithParamInterface<Patient> {};

TEST_P(TeethZoom, BothJawsRenewedAndTheWholeCloseUpUpToTheCrackedTooth) {
  const Patient& p = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(p.who));
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(6, p));
  // Each jaw takes the design chosen for it, whatever the other one took.
  const int first = p.who, second = 11 - 2 * p.who;
  ASSERT_NO_FATAL_FAILURE(BothJaws(*this, p, first, second));
  EXPECT_EQ(L->newLowerTeeth->imageFile(), Numbered("Tooth_Fit_Lower%d.png", first));
  EXPECT_EQ(L->newUpperTeeth->imageFile(), Numbered("Tooth_Fit_Upper%d.png", second));
  ASSERT_NO_FATAL_FAILURE(WholeInfection(*this));
  ASSERT_NO_FATAL_FAILURE(CrackTappable(*this));
}

INSTANTIATE_TEST_SUITE_P(Patients, TeethZoom, ::testing::ValuesIn(kPatients), [](const auto& info) {
  return "Patient" + std::to_string(info.param.who);
});

// From launch with the default seed, the whole second half recorded as a
// script for the headless runner and played again in a fresh run: it
// reaches the same point with the same sounds, so the steps' every touch
// and wait went through the fixture.
TEST_F(TeethTest, TheRecordedCloseUpPlaysTheSameWhenTheRunnerPlaysItAgain) {
  recording = true;
  ASSERT_NO_FATAL_FAILURE(LaunchToBoard());
  ASSERT_NO_FATAL_FAILURE(TapPicture());
  const Patient& p = kPatients[Which_Character - 1];
  ASSERT_NO_FATAL_FAILURE(PlayUpTo(6, p));
  ASSERT_NO_FATAL_FAILURE(BothJaws(*this, p, 2, 8));
  ASSERT_NO_FATAL_FAILURE(WholeInfection(*this));
  ASSERT_NO_FATAL_FAILURE(CrackTappable(*this));
  FlushWait();
  const double end = h->time();
  const size_t sounds = Events("sfx").size();
  WriteScript("teeth_close_up.txt",
              "# The teeth level from launch to the tap on the cracked tooth (default seed),\n"
              "# written by TeethTest.TheRecordedCloseUpPlaysTheSameWhenTheRunnerPlaysItAgain.\n");

  std::string text;
  for (auto& line : script) text += line + "\n";
  mm::Script replay;
  std::string error;
  ASSERT_TRUE(mm::parseScript(text, "teeth_close_up.txt", replay, error)) << error;
  recording = false;
  L = nullptr;
  h.reset();
  Launch();
  ASSERT_TRUE(mm::runScript(replay, *h, error)) << error;
  EXPECT_NEAR(h->time(), end, teethtest::kFrame);
  L = Level();
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->injuryDone, 1);
  EXPECT_EQ(L->crack->getOpacity(), OpacityOf(TeethView::CrackPhase::kTapped))
      << "the crack took the tap";
  EXPECT_EQ(L->newUpperTeeth->imageFile(), "Tooth_Fit_Upper8.png");
  EXPECT_EQ(Events("sfx").size(), sounds) << "the same sounds in the same run";
}

// ---- the tooth-selection panel ------------------------------------------------------------

class TeethPanel : public TeethTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1));
    ASSERT_NO_FATAL_FAILURE(PlayUpTo(6));
  }
};

// While the panel grows, and while its prompt still runs on it, a tap on a
// design chooses nothing; once it stands still one tap chooses. The next
// time it opens every design can be chosen again.
TEST_F(TeethPanel, TouchesWhileItOpensAreIgnoredAndAllTenComeBackNextTime) {
  ASSERT_NO_FATAL_FAILURE(PlayJaw(kPatients[0], true));
  eng::Layer* panel = L->toothSelectionLayer;
  eng::Sprite* third = L->toothSelectionLayer->panelTeeth[2];
  ASSERT_TRUE(panel->getNumberOfRunningActions() > 0) << "the prompt still runs on the panel";
  TapAt(CentreOf(third));
  EXPECT_EQ(third->getOpacity(), OpacityOf(TeethView::DesignPhase::kChoosable))
      << "chosen during the prompt";
  EXPECT_EQ(L->lowerJaw->getOpacity(), OpacityOf(TeethView::JawPhase::kOut));
  ASSERT_NO_FATAL_FAILURE(ChooseTeeth(*this, 3));

  // The other jaw; the panel is asked to open again, touches on, and is
  // tapped while it grows (at scale 1.1 it already takes the touch).
  ASSERT_NO_FATAL_FAILURE(PlayJaw(kPatients[0], false));
  EXPECT_EQ(third->getOpacity(), OpacityOf(TeethView::DesignPhase::kChoosable))
      << "the design chosen last time is back";
  L->toothSelectionLayer->stopAllActions();
  panel->setScale(0);
  L->setTouchOn();
  L->scale_In_Teeth_Selection_Layer();
  int taps = 0;
  while (panel->getNumberOfRunningActions() > 0) {
    if (panel->getScaleX() >= 1) {
      TapAt(CentreOf(L->toothSelectionLayer->panelTeeth[4]));
      ++taps;
    } else {
      Frame();
    }
  }
  EXPECT_GT(taps, 0) << "no tap fell on the panel while it grew";
  EXPECT_EQ(L->toothSelectionLayer->panelTeeth[4]->getOpacity(),
            OpacityOf(TeethView::DesignPhase::kChoosable));
  EXPECT_EQ(L->upperJaw->getOpacity(), OpacityOf(TeethView::JawPhase::kOut))
      << "nothing was chosen";
  ASSERT_NO_FATAL_FAILURE(ChooseTeeth(*this, 5));
  EXPECT_EQ(L->newLowerTeeth->imageFile(), "Tooth_Fit_Lower3.png");
  EXPECT_EQ(L->newUpperTeeth->imageFile(), "Tooth_Fit_Upper5.png");
}

// ---- the infection close-up -------------------------------------------------------------------

// The close-up asked for as the magnifier does, on a level fresh from the
// board.
class TeethCloseUp : public TeethTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1));
    L->show_Injury_ZoomView();
    WaitUntil([&] { return Open(L->injuryZoomLayer) && L->isTouchEnabled(); }, 3, "the close-up");
  }
  // The light centred far from `target`.
  void LightAwayFrom(const eng::Node* target) {
    const Vec2 at = CentreOf(target);
    MoveLight(*this, {at.x < 384 ? 600.0f : 150.0f, at.y < 560 ? 850.0f : 300.0f});
    ASSERT_FALSE(Touches(Box(L->injuryZoomLayer->litArea), Box(target)));
  }
  static bool Touches(const Rect& a, const Rect& b) { return a.intersectsRect(b); }
};

// Each tool rubbed on its target with its tip outside the light does
// nothing, however long; the light carried there, the same tool works.
TEST_F(TeethCloseUp, AToolWhoseTipIsOutsideTheLightDoesNothing) {
  struct Case {
    const ZoomTool* tool;
    void (*job)(TeethTest&);  // the job done properly afterwards
  };
  const Case cases[] = {{&kLaser, InfectionGerms},
                        {&kMachine, InfectionTonsils},
                        {&kTube, InfectionPastes},
                        {&kSuction, InfectionInjuries}};
  eng::Sprite* const firsts[] = {L->injuryZoomLayer->germs[0], L->injuryZoomLayer->tonsils[0],
                                 L->injuryZoomLayer->cutMarks[0], L->injuryZoomLayer->injuries[0]};
  for (size_t c = 0; c < std::size(cases); ++c) {
    eng::Sprite* target = firsts[c];
    eng::Sprite* tool = L->injuryZoomLayer->*cases[c].tool->node;
    const Vec2 home = tool->getPosition();
    ASSERT_NO_FATAL_FAILURE(LightAwayFrom(target));
    const double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Take(*this, *cases[c].tool));
    const Vec2 spot = ProbeSpot(*this, target);
    Rub(L->probe, spot, 120);
    EXPECT_TRUE(Touches(Box(L->probe), Box(target))) << "the tip is on the target";
    EXPECT_EQ(L->activeTool, cases[c].tool->id) << "tool " << c + 1 << " is still in the hand";
    EXPECT_NE(target->getTag(), 10) << "tool " << c + 1 << " worked in the dark";
    EXPECT_EQ(target->getOpacity(), 255);
    EXPECT_FLOAT_EQ(target->getScaleX(), 1);
    EXPECT_EQ(L->injuryZoomLayer->pasteBars[0]->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(Played("germs kill.mp3", t0).empty());
    EXPECT_TRUE(Played("AWW GERMS .mp3", t0).empty()) << "no germ in the light at the pick";
    EXPECT_TRUE(Played("cream.mp3", t0).empty());
    EXPECT_TRUE(Played("water suck.mp3", t0).empty());
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilHome(*this, tool, home));
    ASSERT_NO_FATAL_FAILURE(cases[c].job(*this));
  }
  ASSERT_NO_FATAL_FAILURE(CrackTappable(*this));
}

// A touch outside the light that takes no tool leaves the light where it is.
TEST_F(TeethCloseUp, OnlyATouchInTheLightCarriesIt) {
  const Vec2 lit = L->injuryZoomLayer->litArea->getPosition();
  const Vec2 outside = lit + Vec2(0, Box(L->injuryZoomLayer->litArea).size.height);
  Down(Canvas(outside));
  EXPECT_EQ(L->activeTool, TeethView::kNoTool);
  Move(Canvas(outside + Vec2(20, 20)));
  EXPECT_TRUE(Near(L->injuryZoomLayer->litArea->getPosition(), lit, 0));
  EXPECT_TRUE(Near(L->injuryZoomLayer->zoomLight->getPosition(), lit, 0));
  Lift();
  // Past the side limits the light stays where it was.
  Down(Canvas(LightGrip(*this)));
  ASSERT_EQ(L->activeTool, TeethView::kLight);
  Move(Canvas({650, 600}));
  Move(Canvas({720, 600}));
  EXPECT_TRUE(Near(L->injuryZoomLayer->litArea->getPosition(), {650, 600}, 0.01f));
  Lift();
}

// The tube pastes one wound per pick: carried on to the next wound in the
// same touch it does nothing, and it comes home by itself to be taken
// again. A tonsil let go half-way keeps what was done to it.
TEST_F(TeethCloseUp, ATonsilLetGoKeepsItsProgressAndTheTubePastesOneWoundPerPick) {
  ASSERT_NO_FATAL_FAILURE(InfectionGerms(*this));
  const Vec2 machineHome = L->injuryZoomLayer->tonsilMachine->getPosition();
  eng::Sprite* tonsil = L->injuryZoomLayer->tonsils[0];
  Vec2 spot = TakeToward(*this, kMachine, tonsil);
  Rub(L->probe, spot, 20);
  EXPECT_EQ(tonsil->getOpacity(), 155);
  Lift();
  ASSERT_NO_FATAL_FAILURE(UntilHome(*this, L->injuryZoomLayer->tonsilMachine, machineHome));
  EXPECT_EQ(tonsil->getOpacity(), 155) << "kept when let go";
  spot = TakeToward(*this, kMachine, tonsil);
  EXPECT_EQ(RubUntil(
                L->probe, spot, [&] { return tonsil->getTag() == 10; }, 40, "the first tonsil"),
            30);
  Lift();
  ASSERT_NO_FATAL_FAILURE(UntilHome(*this, L->injuryZoomLayer->tonsilMachine, machineHome));
  ASSERT_NO_FATAL_FAILURE(InfectionTonsils(*this));

  // The two left wounds lie in one light: paste the first, then carry the
  // tube on to the second in the same touch.
  MoveLight(*this, (CentreOf(L->injuryZoomLayer->cutMarks[0]) +
                    CentreOf(L->injuryZoomLayer->cutMarks[1])) *
                       0.5f);
  const Vec2 tubeHome = L->injuryZoomLayer->pasteTube->getPosition();
  const Vec2 first = TakeToward(*this, kTube, L->injuryZoomLayer->cutMarks[0]);
  SteerProbe(L->probe, first);
  ASSERT_EQ(L->injuryZoomLayer->cutMarks[0]->getTag(), 10);
  const Vec2 tubeAt = L->injuryZoomLayer->pasteTube->getPosition();
  SteerProbe(L->probe, ProbeSpot(*this, L->injuryZoomLayer->cutMarks[1]));
  EXPECT_EQ(L->injuryZoomLayer->cutMarks[1]->getTag(), 1)
      << "the second wound waits for the next pick";
  Lift();
  EXPECT_EQ(L->injuryZoomLayer->pasteTube->getOpacity(), OpacityOf(TeethView::TrayPhase::kReady))
      << "more wounds wait: the tube stays ready";
  EXPECT_FALSE(Near(L->injuryZoomLayer->pasteTube->getPosition(), tubeAt, 0) &&
               L->injuryZoomLayer->pasteTube->getNumberOfRunningActions() == 0)
      << "the tube moves home by itself";
  ASSERT_NO_FATAL_FAILURE(UntilHome(*this, L->injuryZoomLayer->pasteTube, tubeHome));
  ASSERT_NO_FATAL_FAILURE(InfectionPastes(*this));
  ASSERT_NO_FATAL_FAILURE(InfectionInjuries(*this));
}

// Leaving with the close-up open, right after its last job: the closing,
// the lit crack, the burst and the hand due later must not come on the
// way to the board (the sanitizer build watches for anything of the level
// running after it is gone).
class TeethCloseUpLeaving : public TeethCloseUp, public ::testing::WithParamInterface<bool> {};

TEST_P(TeethCloseUpLeaving, NoLaterCallbackOfTheCloseUpRuns) {
  ASSERT_NO_FATAL_FAILURE(InfectionGerms(*this));
  ASSERT_NO_FATAL_FAILURE(InfectionTonsils(*this));
  ASSERT_NO_FATAL_FAILURE(InfectionPastes(*this));
  ASSERT_NO_FATAL_FAILURE(InfectionInjuries(*this));
  eng::NodePtr crack = L->crack->sharedFromThis();
  eng::NodePtr zoom = L->injuryZoomLayer->sharedFromThis();
  const double t0 = h->time();
  if (GetParam()) {
    auto* button = L->settingPanel->menuButton();
    ASSERT_NE(button, nullptr);
    Tap(button->getWorldBoundingBox().center());
  } else {
    h->back();
  }
  Wait(1.4);  // during the fade
  EXPECT_EQ(crack->getOpacity(), OpacityOf(TeethView::CrackPhase::kWaiting)) << "the crack lit up";
  EXPECT_GE(zoom->getScaleX(), 1.0f) << "the close-up went on closing";
  EXPECT_TRUE(Played("pop up close.mp3", t0).empty());
  Wait(0.5);
  EXPECT_FALSE(Replaces(t0).empty());
  EXPECT_EQ(Screen<TeethView>(), nullptr);
  EXPECT_NE(Screen<LevelScreen>(), nullptr);
  Wait(3);
  EXPECT_TRUE(Played("pop up close.mp3", t0).empty());
}

INSTANTIATE_TEST_SUITE_P(MenuAndBackKey, TeethCloseUpLeaving, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Menu" : "BackKey"; });

}  // namespace
}  // namespace teethzoom
