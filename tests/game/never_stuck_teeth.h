// The teeth level finished from whatever state a random child left it in,
// in the main view: the lamp still off, a half-filled or half-emptied
// mouth, yellow teeth and dirt spots left, a jaw gripped by the plier or
// lying on the plate; then the infection close-up, the crack and the
// surgery popup. The main view's probes stop the noise when an overlay
// opens; the overlays' own probes let it play inside the popup, the
// close-up and the selection panel, and finish from where it left them.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "never_stuck_support.h"
#include "teeth_popup_steps.h"
#include "teeth_zoom_steps.h"

namespace teethtest {

// The lamp, the five cleaning tools, the two jaws with their new teeth and
// the whole close-up: the points the noise may start from.
constexpr int kTeethSteps = 9;
// Inside the surgery popup: from its first step to the stitches.
constexpr int kPopupSteps = 12;

class TeethFinish : public neverstuck::NeverStuck<TeethPopupTest> {
 protected:
  const Patient& p = kPatients[0];

  void Enter() {
    Launch(Watched());
    Wait(0.1);
    Show(LevelScreen::scene());
    Wait(1.6);
    Which_Character = 1;
    ASSERT_NO_FATAL_FAILURE(TapPicture());
  }

  void PlayFirst(int n) {
    ASSERT_NO_FATAL_FAILURE(PlayUpTo(std::min(n, 6), p));
    if (n > 6) {
      ASSERT_NO_FATAL_FAILURE(PlayJaw(p, true));
      ASSERT_NO_FATAL_FAILURE(teethzoom::ChooseTeeth(*this, 2));
    }
    if (n > 7) {
      ASSERT_NO_FATAL_FAILURE(PlayJaw(p, false));
      ASSERT_NO_FATAL_FAILURE(teethzoom::ChooseTeeth(*this, 8));
    }
    if (n > 8) {
      ASSERT_NO_FATAL_FAILURE(teethzoom::WholeInfection(*this));
      WaitUntil([&] { return L->injuryZoomLayer->getScaleX() <= 0 && L->isTouchEnabled(); }, 6,
                "the close-up to close");
    }
  }

  bool OverlayOpen() const {
    return L->toothSelectionLayer->getScaleX() > 0 || L->injuryZoomLayer->getScaleX() > 0 ||
           L->surgeryPopupLayer->getScaleX() > 0;
  }

  // The noise, stopped as soon as an overlay starts to open: inside them
  // the probe does not reach.
  void NoiseInTheMainView(uint64_t seed, double seconds) {
    mm::Monkey monkey(*h, watch, seed);
    monkey.stayInLevel(true);
    ASSERT_TRUE(monkey.play(seconds, [&] { return OverlayOpen(); })) << monkey.fault();
    h->surface(768, 1024);
    Wait(1);
  }

  // ---- the main view, each step from where it stands ----------------------------------
  // Picks a tray tool where the level accepts it (`rule`) and rubs its probe
  // on the spot `at` until `done`.
  void RubWith(eng::Sprite* tool, TeethView::Tool id, const Rect& rule,
               const std::function<Vec2()>& at, const std::function<bool()>& done, int limit,
               const char* what) {
    // (Some tools pulse on the tray while they wait: no wait for stillness.)
    WaitUntil(
        [&] { return InOpacityPhase(tool, TeethView::TrayPhase::kReady) && L->isTouchEnabled(); },
        4, what);
    Wait(0.5);
    Vec2 from = PickPoint(tool, rule);
    Down(Canvas(from));
    ASSERT_EQ(L->activeTool, id) << what << ": the tool was not picked";
    Move(Canvas(from));
    for (int m = 0; m < limit && !done(); ++m) Rub(L->probe, at(), 1);
    ASSERT_TRUE(done()) << what << " after " << limit << " moves";
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  }

  // The lamp's prompt and its pulsing hand may have gone with the noise.
  void FinishLamp() {
    if (InOpacityPhase(L->lamp, TeethView::LampPhase::kOn)) return;
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    TapAt(PickPoint(L->lamp));
    ASSERT_EQ(L->lamp->getOpacity(), OpacityOf(TeethView::LampPhase::kOn)) << "the lamp is on";
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  }

  void FinishCleaning() {
    ASSERT_NO_FATAL_FAILURE(FinishLamp());
    auto idle = [&] { return L->activeTool == TeethView::kNoTool; };
    if (L->handIndicationIndex == 1) {
      ASSERT_NO_FATAL_FAILURE(RubWith(
          L->wateringCan, TeethView::kWateringCan, Edges(0, 110, -2 * kH5, 400 - 2 * kH5),
          [&] { return Overlap(Box(L->waterArea), Edges(260, 480, 305, 385)).center(); }, idle, 400,
          "the watering"));
    }
    if (L->handIndicationIndex == 2) {
      ASSERT_NO_FATAL_FAILURE(RubWith(
          L->suctionPipe, TeethView::kSuctionPipe, Edges(640, 790, 80 - 2 * kH5, 420 - 2 * kH5),
          [&] { return Overlap(Box(L->waterArea), Edges(220, 430, 365, 425)).center(); }, idle, 400,
          "the sucking"));
    }
    if (L->handIndicationIndex == 3) {
      auto next = [&] {
        for (int i = 0; i < 6; ++i)
          if (L->yellowTeeth[i]->getTag() < 10) return ToothSpot(i);
        return ToothSpot(5);
      };
      ASSERT_NO_FATAL_FAILURE(RubWith(L->cleaner, TeethView::kCleaner,
                                      Edges(90, 240, -2 * kH5, 250 - 2 * kH5), next, idle, 400,
                                      "the yellow teeth"));
    }
    if (L->handIndicationIndex == 4) {
      ASSERT_NO_FATAL_FAILURE(RubWith(
          L->tissueBox, TeethView::kTissue, Visible(), [&] { return CentreOf(L->tissueDirt); },
          idle, 200, "the tissue"));
    }
    if (L->handIndicationIndex == 5) {
      auto next = [&] {
        for (eng::Sprite* spot : L->cleanerDirt)
          if (spot->getTag() < 10) return CentreOf(spot);
        return CentreOf(L->cleanerDirt[4]);
      };
      ASSERT_NO_FATAL_FAILURE(
          RubWith(L->budsBottle, TeethView::kBud, Visible(), next, idle, 400, "the dirt spots"));
    }
  }

  // A jaw: gripped (255 to 250), pulled and put on the plate (245), renewed
  // with chosen teeth (240).
  void FinishJaw(bool lower) {
    eng::Sprite* jaw = lower ? L->lowerJaw : L->upperJaw;
    if (InOpacityPhase(jaw, TeethView::JawPhase::kDirty)) {
      ASSERT_NO_FATAL_FAILURE(UntilOnTray(L->plierTray));
      ASSERT_NO_FATAL_FAILURE(PickPlier(p));
      SteerProbe(L->probe, CentreOf(jaw));
      ASSERT_EQ(jaw->getOpacity(), OpacityOf(TeethView::JawPhase::kGripped))
          << "the jaw is gripped";
      Lift();
    }
    if (InOpacityPhase(jaw, TeethView::JawPhase::kGripped)) {
      ASSERT_NO_FATAL_FAILURE(UntilTouchable(3.5));
      WaitUntil([&] { return L->plierPart2->getNumberOfRunningActions() == 0; }, 3,
                "the plier in the jaw");
      // Where the noise left it, maybe by a side edge where moves count
      // for nothing: taken by its part away from the edge.
      Down(Canvas(PickPoint(L->plierPart2)));
      ASSERT_EQ(L->activeTool, TeethView::kPlierOnJaw) << "the plier in the jaw was not taken";
      Move(Canvas(Finger()));  // a move on the spot places the probe by the plier
      const float dir = lower ? 1.0f : -1.0f;
      for (int m = 0; m < 8 && !InOpacityPhase(L->plierTray, TeethView::TrayPhase::kThirdPhase);
           ++m)
        Move(Canvas(Finger() + Vec2(0, 10 * dir)));
      WaitUntil([&] { return L->plateTarget->getNumberOfRunningActions() == 0; }, 1,
                "the plate to come in");
      // Taken again after the pull, the plier keeps the grip of the take
      // that pulled: it may jump on a move, and is steered again.
      for (int m = 0; m < 10 && !InOpacityPhase(jaw, TeethView::JawPhase::kOut); ++m) {
        SteerProbe(L->probe, CentreOf(L->plateTarget));
        Frame();
      }
      ASSERT_EQ(jaw->getOpacity(), OpacityOf(TeethView::JawPhase::kOut))
          << "the teeth lie on the plate";
      Lift();
    }
    if (InOpacityPhase(jaw, TeethView::JawPhase::kOut)) {
      ASSERT_NO_FATAL_FAILURE(teethzoom::ChooseTeeth(*this, 3));
    }
  }

  // The close-up from where it stands: opened by the noise (and left at
  // once), or still to be opened with the magnifier.
  void FinishInfection() {
    if (L->injuryZoomLayer->getScaleX() <= 0) {
      ASSERT_NO_FATAL_FAILURE(teethzoom::WholeInfection(*this));
      return;
    }
    WaitUntil([&] { return teethzoom::Open(L->injuryZoomLayer) && L->isTouchEnabled(); }, 4,
              "the close-up to open");
    ASSERT_NO_FATAL_FAILURE(teethzoom::InfectionGerms(*this));
    ASSERT_NO_FATAL_FAILURE(teethzoom::InfectionTonsils(*this));
    ASSERT_NO_FATAL_FAILURE(teethzoom::InfectionPastes(*this));
    ASSERT_NO_FATAL_FAILURE(teethzoom::InfectionInjuries(*this));
  }

  // Every step from here, then the closing words within `limit` s.
  void FinishLevel(double limit = 12) {
    if (L->surgeryPopupLayer->getScaleX() <= 0) {
      const bool inCloseUp = L->injuryZoomLayer->getScaleX() > 0;
      if (!inCloseUp && !InOpacityPhase(L->crack, TeethView::CrackPhase::kLit)) {
        ASSERT_NO_FATAL_FAILURE(FinishCleaning());
        ASSERT_NO_FATAL_FAILURE(FinishJaw(true));
        ASSERT_NO_FATAL_FAILURE(FinishJaw(false));
      }
      if (!InOpacityPhase(L->crack, TeethView::CrackPhase::kLit)) {
        ASSERT_NO_FATAL_FAILURE(FinishInfection());
      }
      // The close-up may have closed before the noise: the crack is tapped
      // once it is lit and touches are on.
      WaitUntil(
          [&] {
            return L->injuryZoomLayer->getScaleX() <= 0 &&
                   InOpacityPhase(L->crack, TeethView::CrackPhase::kLit) && L->isTouchEnabled();
          },
          6, "the crack to tap");
      double tapped = h->time();
      TapAt(CentreOf(L->crack));
      ASSERT_EQ(L->crack->getOpacity(), OpacityOf(TeethView::CrackPhase::kTapped))
          << "the tap on the crack was taken";
      ASSERT_NO_FATAL_FAILURE(UntilPopupOpen(tapped));
    } else {
      // The noise tapped the crack: the popup opens with its first prompt.
      WaitUntil(
          [&] {
            return L->surgeryPopupLayer->getScaleX() == 1 &&
                   L->surgeryPopupLayer->getNumberOfRunningActions() == 0 && L->isTouchEnabled();
          },
          4, "the popup open");
    }
    double stitchedAt = 0;
    ASSERT_NO_FATAL_FAILURE(PlayWholePopup(&stitchedAt));
    WaitUntil([&] { return Heard(kAwesome, 0); }, limit, "the closing words");
  }

  // ---- the surgery popup, each step from where it stands ------------------------------
  // The popup opened cleanly over a level played cleanly up to the crack,
  // then its first `steps` steps, played cleanly.
  void PlayIntoThePopup(int steps) {
    ASSERT_NO_FATAL_FAILURE(PlayFirst(kTeethSteps));
    WaitUntil(
        [&] {
          return InOpacityPhase(L->crack, TeethView::CrackPhase::kLit) && L->isTouchEnabled();
        },
        6, "the crack to tap");
    const double tapped = h->time();
    TapAt(CentreOf(L->crack));
    ASSERT_NO_FATAL_FAILURE(UntilPopupOpen(tapped));
    void (TeethPopupTest::*const clean[])() = {
        &TeethPopupTest::PlayLip,        &TeethPopupTest::PlayPopupBud,
        &TeethPopupTest::PlayInjection,  &TeethPopupTest::PlayPuller,
        &TeethPopupTest::PlayPopupPlier, &TeethPopupTest::PlayBloodSuction,
        &TeethPopupTest::PlayRinse,      &TeethPopupTest::PlayWaterSuction,
        &TeethPopupTest::PlayCut,        &TeethPopupTest::PlayDrill,
        &TeethPopupTest::PlayScrew,      &TeethPopupTest::PlayNewTooth};
    for (int i = 0; i < steps; ++i) {
      ASSERT_NO_FATAL_FAILURE((this->*clean[i])());
    }
  }

  // Takes a popup tool off its tray (once it is home at `opacity`) and rubs
  // its probe on `at` until the tool is put down by the level.
  void RubPopup(eng::Sprite* tray, TeethView::Tool tool, const Rect& rule,
                TeethView::TrayPhase phase, const std::function<Vec2()>& at, int limit,
                const char* what) {
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(tray, phase));
    ASSERT_NO_FATAL_FAILURE(PickPopup(tray, tool, rule));
    for (int m = 0; m < limit && L->activeTool != TeethView::kNoTool; ++m) Rub(L->probe, at(), 1);
    ASSERT_EQ(L->activeTool, TeethView::kNoTool) << what << " after " << limit << " moves";
    Lift();
  }
  // Takes a tool off its tray and steers its probe onto `target`, where the
  // level sets it down (its tray at 250).
  void PlacePopup(eng::Sprite* tray, TeethView::Tool tool, const eng::Node* target,
                  const char* what) {
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(tray));
    ASSERT_NO_FATAL_FAILURE(PickPopup(tray, tool));
    SteerProbe(L->probe, CentreOf(target));
    ASSERT_EQ(tray->getOpacity(), 250) << what;
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  }
  // Takes a placed tool and moves the finger by `step` until `done`.
  void SwipeUntil(const eng::Node* tool, TeethView::Tool grabbed, Vec2 step,
                  const std::function<bool()>& done, const char* what) {
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    WaitUntil([&] { return tool->getNumberOfRunningActions() == 0; }, 3, what);
    Down(Canvas(PickPoint(tool)));
    ASSERT_EQ(L->activeTool, grabbed) << what << ": the placed tool was not taken";
    for (int m = 0; m < 16 && !done(); ++m) Move(Canvas(Finger() + step));
    ASSERT_TRUE(done()) << what;
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable(3.5));
  }

  void FinishLip() {
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    Vec2 at = Overlap(Edges(28, 478, 228 - kH5, 528 - kH5), Edges(51, 699, -1e4f, 1e4f)).center();
    Down(Canvas(at));
    ASSERT_EQ(L->activeTool, TeethView::kLip) << "the lip was not taken";
    for (int m = 0; m < 30 && L->surgeryStep == 0; ++m) Move(Canvas(Finger() - Vec2(0, 10)));
    Lift();
  }

  void FinishInjection() {
    if (!InOpacityPhase(L->surgeryPopupLayer->injectionTray, TeethView::TrayPhase::kPlaced)) {
      ASSERT_NO_FATAL_FAILURE(PlacePopup(L->surgeryPopupLayer->injectionTray, TeethView::kInjection,
                                         L->surgeryPopupLayer->budSpot, "the syringe in place"));
    }
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    TapAt(PickPoint(L->surgeryPopupLayer->injectionNeedle));
    ASSERT_EQ(L->surgeryStep, 3) << "the tap on the syringe was taken";
  }

  void FinishPuller() {
    if (InOpacityPhase(L->surgeryPopupLayer->pullerTray, TeethView::TrayPhase::kReady) ||
        InOpacityPhase(L->surgeryPopupLayer->pullerTray, TeethView::TrayPhase::kDimmed)) {
      ASSERT_NO_FATAL_FAILURE(PlacePopup(L->surgeryPopupLayer->pullerTray, TeethView::kPuller,
                                         L->surgeryPopupLayer->badTooth,
                                         "the puller on the tooth"));
    }
    if (InOpacityPhase(L->surgeryPopupLayer->pullerTray, TeethView::TrayPhase::kPlaced)) {
      ASSERT_NO_FATAL_FAILURE(SwipeUntil(
          L->surgeryPopupLayer->popupPuller, TeethView::kPullerFirstPull, {0, -10},
          [&] {
            return InOpacityPhase(L->surgeryPopupLayer->pullerTray,
                                  TeethView::TrayPhase::kThirdPhase);
          },
          "the tooth loosened once"));
    }
    ASSERT_NO_FATAL_FAILURE(SwipeUntil(
        L->surgeryPopupLayer->popupPuller, TeethView::kPullerLastPull, {0, -10},
        [&] { return L->surgeryStep == 4; }, "the tooth loosened"));
  }

  void FinishPopupPlier() {
    if (!InOpacityPhase(L->surgeryPopupLayer->popupPlierTray, TeethView::TrayPhase::kPlaced) &&
        !InOpacityPhase(L->surgeryPopupLayer->popupPlierTray, TeethView::TrayPhase::kThirdPhase)) {
      ASSERT_NO_FATAL_FAILURE(PlacePopup(L->surgeryPopupLayer->popupPlierTray,
                                         TeethView::kPopupPlier, L->surgeryPopupLayer->badTooth,
                                         "the plier on the tooth"));
    }
    if (InOpacityPhase(L->surgeryPopupLayer->popupPlierTray, TeethView::TrayPhase::kPlaced)) {
      ASSERT_NO_FATAL_FAILURE(SwipeUntil(
          L->surgeryPopupLayer->popupPlierPart2, TeethView::kPlierLoosening, {0, -10},
          [&] {
            return InOpacityPhase(L->surgeryPopupLayer->popupPlierTray,
                                  TeethView::TrayPhase::kThirdPhase);
          },
          "the tooth loose"));
    }
    // The loose tooth, still in its socket or lifted out by the noise.
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    WaitUntil(
        [&] { return L->surgeryPopupLayer->popupPlierPart2->getNumberOfRunningActions() == 0; }, 3,
        "the plier in the tooth");
    Down(Canvas(PickPoint(L->surgeryPopupLayer->popupPlierPart2)));
    ASSERT_EQ(L->activeTool, TeethView::kPlierLifting) << "the plier was not taken for the lift";
    // A move on the spot puts the probe (shared by every tool, maybe moved
    // by another one since) back at the plier's tip.
    Move(Canvas(Finger()));
    for (int m = 0; m < 30 && L->surgeryPopupLayer->badTooth->getLocalZOrder() != 105; ++m)
      Move(Canvas(Finger() + Vec2(0, 10)));
    ASSERT_EQ(L->surgeryPopupLayer->badTooth->getLocalZOrder(), 105)
        << "the tooth is out of its socket";
    WaitUntil(
        [&] { return L->surgeryPopupLayer->popupPlateTarget->getNumberOfRunningActions() == 0; }, 1,
        "the plate to come in");
    for (int m = 0; m < 10 && L->surgeryStep == 4; ++m) {
      SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->popupPlateTarget));
      Frame();
    }
    ASSERT_EQ(L->surgeryStep, 5) << "the tooth lies on the plate";
    Lift();
  }

  void FinishNewTooth() {
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    WaitUntil(
        [&] { return L->surgeryPopupLayer->popupPlateTarget->getNumberOfRunningActions() == 0; }, 2,
        "the new tooth on the plate");
    Down(Canvas(NewToothPoint()));
    ASSERT_EQ(L->activeTool, TeethView::kNewTooth) << "the new tooth was not taken";
    Move(Canvas(Finger()));
    SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->toothStump));
    ASSERT_TRUE(L->surgeryPopupLayer->wound->isVisible()) << "the new tooth is not in";
    Lift();
  }

  void FinishStitches() {
    for (eng::Sprite* stitch :
         {L->surgeryPopupLayer->stitchLeft, L->surgeryPopupLayer->stitchRight}) {
      if (stitch->isVisible()) continue;
      WaitUntil(
          [&] { return L->surgeryPopupLayer->needleTray->isVisible() && L->isTouchEnabled(); }, 3,
          "the needle on its tray");
      Down(Canvas(PickPoint(L->surgeryPopupLayer->needleTray)));
      ASSERT_EQ(L->activeTool, TeethView::kNeedle) << "the needle was not taken";
      Move(Canvas(Finger()));
      SteerProbe(L->probe, CentreOf(stitch));
      EXPECT_EQ(L->activeTool, TeethView::kNoTool);
      Lift();
      Wait(0.7);
      ASSERT_TRUE(stitch->isVisible()) << "a stitch";
    }
  }

  // One step of the popup from where it stands.
  void FinishPopupStep() {
    const Rect pipe = PipeSpot();
    switch (L->surgeryStep) {
      case 0:
        return FinishLip();
      case 1:
        return RubPopup(
            L->surgeryPopupLayer->popupBudsBottle, TeethView::kPopupBud, Visible(),
            TeethView::TrayPhase::kReady, [&] { return CentreOf(L->surgeryPopupLayer->budSpot); },
            80, "the bud");
      case 2:
        return FinishInjection();
      case 3:
        return FinishPuller();
      case 4:
        return FinishPopupPlier();
      case 5:
        if (L->surgeryPopupLayer->cleanSocket->getOpacity() != 255)
          return RubPopup(
              L->surgeryPopupLayer->popupSuction, TeethView::kBloodPipe, pipe,
              TeethView::TrayPhase::kReady,
              [&] { return CentreOf(L->surgeryPopupLayer->cleanSocket); }, 100, "the blood");
        return RubPopup(
            L->surgeryPopupLayer->popupCan, TeethView::kPopupCan, Edges(80, 200, -kH5, 300 - kH5),
            TeethView::TrayPhase::kReady, [&] { return WaterSpot(); }, 200, "the rinse");
      case 6:
        return RubPopup(
            L->surgeryPopupLayer->popupSuction, TeethView::kWaterPipe, pipe,
            TeethView::TrayPhase::kPlaced, [&] { return Edges(130, 430, 410, 490).center(); }, 200,
            "the water");
      case 7:
        if (!InOpacityPhase(L->surgeryPopupLayer->cutterTray, TeethView::TrayPhase::kPlaced)) {
          ASSERT_NO_FATAL_FAILURE(PlacePopup(L->surgeryPopupLayer->cutterTray, TeethView::kCutter,
                                             L->surgeryPopupLayer->cleanSocket,
                                             "the cutter on the gum"));
        }
        return SwipeUntil(
            L->surgeryPopupLayer->cutterInHand, TeethView::kCutting, {10, 0},
            [&] { return L->surgeryStep == 8; }, "the cut");
      case 8:
        if (!InOpacityPhase(L->surgeryPopupLayer->drillTray, TeethView::TrayPhase::kPlaced)) {
          ASSERT_NO_FATAL_FAILURE(PlacePopup(L->surgeryPopupLayer->drillTray, TeethView::kDrill,
                                             L->surgeryPopupLayer->toothStump,
                                             "the drill on the stump"));
        }
        return SwipeUntil(
            L->surgeryPopupLayer->drillInHand, TeethView::kDrilling, {0, -10},
            [&] { return L->surgeryStep == 9; }, "the hole");
      case 9:
        if (!InOpacityPhase(L->surgeryPopupLayer->screwTray, TeethView::TrayPhase::kPlaced)) {
          ASSERT_NO_FATAL_FAILURE(
              PlacePopup(L->surgeryPopupLayer->screwTray, TeethView::kScrewDriver,
                         L->surgeryPopupLayer->toothStump, "the screw driver on the stump"));
        }
        return SwipeUntil(
            L->surgeryPopupLayer->screwPart2, TeethView::kScrewing, {0, -10},
            [&] { return L->surgeryStep == 10; }, "the screw");
      default:
        if (!L->surgeryPopupLayer->wound->isVisible()) return FinishNewTooth();
        return FinishStitches();
    }
  }

  std::string PopupState() const {
    char line[200];
    std::snprintf(line, sizeof line,
                  "popup step %d, tool %d, trays %d %d %d %d %d %d %d %d, socket %d, tooth z %d, "
                  "new tooth in %d, stitches %d%d",
                  L->surgeryStep, L->activeTool, L->surgeryPopupLayer->injectionTray->getOpacity(),
                  L->surgeryPopupLayer->pullerTray->getOpacity(),
                  L->surgeryPopupLayer->popupPlierTray->getOpacity(),
                  L->surgeryPopupLayer->popupSuction->getOpacity(),
                  L->surgeryPopupLayer->cutterTray->getOpacity(),
                  L->surgeryPopupLayer->drillTray->getOpacity(),
                  L->surgeryPopupLayer->screwTray->getOpacity(),
                  L->surgeryPopupLayer->needleTray->getOpacity(),
                  L->surgeryPopupLayer->cleanSocket->getOpacity(),
                  L->surgeryPopupLayer->badTooth->getLocalZOrder(),
                  L->surgeryPopupLayer->wound->isVisible(),
                  L->surgeryPopupLayer->stitchLeft->isVisible(),
                  L->surgeryPopupLayer->stitchRight->isVisible());
    return line;
  }

  // The noise played inside the popup: its steps from where they stand,
  // then the closing words within `limit` s.
  void FinishFromThePopup(double limit = 12) {
    for (int guard = 0; L->surgeryStep < 11 && guard < 20; ++guard) {
      const std::string before = PopupState();
      ASSERT_NO_FATAL_FAILURE(FinishPopupStep()) << "from: " << before << "; now: " << PopupState();
      ASSERT_NE(PopupState(), before) << "the step did nothing";
    }
    ASSERT_EQ(L->surgeryStep, 11) << PopupState();
    WaitUntil([&] { return Heard(kAwesome, 0); }, limit, "the closing words");
  }

  // ---- the infection close-up and the selection panel, from where they stand ------------
  // Played cleanly up to the close-up, opened, and its first `jobs` jobs.
  void PlayIntoTheCloseUp(int jobs) {
    ASSERT_NO_FATAL_FAILURE(PlayFirst(8));
    ASSERT_NO_FATAL_FAILURE(teethzoom::OpenInfection(*this));
    void (*const clean[])(TeethTest&) = {teethzoom::InfectionGerms, teethzoom::InfectionTonsils,
                                         teethzoom::InfectionPastes};
    for (int i = 0; i < jobs; ++i) {
      ASSERT_NO_FATAL_FAILURE(clean[i](*this));
    }
  }

  // Played cleanly up to the panel that opens for the new teeth of the
  // lower (`lower`) or upper jaw.
  void PlayIntoThePanel(bool lower) {
    ASSERT_NO_FATAL_FAILURE(PlayFirst(lower ? 6 : 7));
    ASSERT_NO_FATAL_FAILURE(PlayJaw(p, lower));
    WaitUntil([&] { return teethzoom::Open(L->toothSelectionLayer); }, 4, "the panel open");
  }

  // A tool of the close-up standing still at home, touches on.
  void UntilStill(const eng::Sprite* tool) {
    WaitUntil([&] { return tool->getNumberOfRunningActions() == 0 && L->isTouchEnabled(); }, 3,
              "the close-up's tool at home");
  }

  // A point inside the light that takes no tool: away from where the tool
  // whose turn it is is held, on the canvas and inside the side limits,
  // from the middle out (the settings button may cover a corner).
  Vec2 FreeLightPoint(const teethzoom::ZoomTool& tool) const {
    const Rect lit = Box(L->injuryZoomLayer->litArea);
    const Rect grip = Overlap(Box(L->injuryZoomLayer->*tool.node), tool.grip);
    for (int j : {3, 2, 4, 1, 5})
      for (int i = 1; i <= 9; ++i) {
        for (int side : {1, -1}) {
          Vec2 at{lit.minX() + lit.size.width * (0.5f + side * (i - 1) / 18.0f),
                  lit.minY() + lit.size.height * (0.5f + (j - 3) / 6.0f)};
          if (at.x > 52 && at.x < 698 && at.y > 2 && at.y < 1020 && !grip.containsPoint(at))
            return at;
        }
      }
    return lit.center();
  }

  // Takes the tool toward `target`; when the spot its probe must reach is
  // dark, the tool is let go and the light carried there first.
  Vec2 TakeToward(const teethzoom::ZoomTool& tool, const eng::Node* target) {
    eng::Sprite* s = L->injuryZoomLayer->*tool.node;
    teethzoom::Take(*this, tool);
    if (HasFatalFailure()) return {};
    const Vec2 spot = teethzoom::ProbeSpot(*this, target);
    if (teethzoom::Lit(*this, spot)) return spot;
    Lift();
    UntilStill(s);
    const Vec2 from = FreeLightPoint(tool);
    Down(Canvas(from));

    EXPECT_EQ(L->activeTool, TeethView::kLight) << "the light was not taken";
    for (int i = 1; i <= 4; ++i) Move(Canvas(from + (spot - from) * (i / 4.0f)));
    Lift();
    teethzoom::Take(*this, tool);
    return spot;
  }

  // One job of the close-up: every target not yet done (tag below 10)
  // worked by the tool, the light carried there first when it is dark.
  template <std::size_t N>
  void FinishJob(const teethzoom::ZoomTool& tool, eng::Sprite* (&targets)[N], const int& done,
                 const std::function<void(eng::Sprite*, Vec2)>& work, const char* what) {
    eng::Sprite* s = L->injuryZoomLayer->*tool.node;
    if (done) return;
    WaitUntil([&] { return s->getOpacity() == 255; }, 3, what);
    for (int guard = 0; !done && guard < int(N) + 2; ++guard) {
      eng::Sprite* target = nullptr;
      for (eng::Sprite* t : targets)
        if (!target && t->getTag() < 10) target = t;
      ASSERT_NE(target, nullptr) << what << ": nothing left, yet not done";
      ASSERT_NO_FATAL_FAILURE(UntilStill(s));
      const Vec2 spot = TakeToward(tool, target);
      ASSERT_FALSE(HasFatalFailure()) << what;
      work(target, spot);
      ASSERT_GE(target->getTag(), 10) << what;
      Lift();
      Wait(0.7);
    }
    ASSERT_TRUE(done) << what;
  }

  void FinishCloseUp() {
    WaitUntil([&] { return teethzoom::Open(L->injuryZoomLayer) && L->isTouchEnabled(); }, 4,
              "the close-up to open");
    auto steer = [&](eng::Sprite*, Vec2 spot) { SteerProbe(L->probe, spot); };
    ASSERT_NO_FATAL_FAILURE(
        FinishJob(teethzoom::kLaser, L->injuryZoomLayer->germs, L->laserDone, steer, "germs"));
    ASSERT_NO_FATAL_FAILURE(FinishJob(
        teethzoom::kMachine, L->injuryZoomLayer->tonsils, L->tonsilDone,
        [&](eng::Sprite* tonsil, Vec2 spot) {
          RubUntil(
              L->probe, spot, [&] { return tonsil->getTag() >= 10; }, 80, "a tonsil");
        },
        "tonsils"));
    ASSERT_NO_FATAL_FAILURE(FinishJob(teethzoom::kTube, L->injuryZoomLayer->cutMarks, L->pasteDone,
                                      steer, "the paste"));
    ASSERT_NO_FATAL_FAILURE(FinishJob(teethzoom::kSuction, L->injuryZoomLayer->injuries,
                                      L->injuryDone, steer, "injuries"));
  }

  // Every step from wherever the noise left the level: the panel, the main
  // view, the close-up, the popup; then the closing words.
  void FinishFromAnywhere(double limit = 12) {
    if (L->surgeryPopupLayer->getScaleX() <= 0) {
      if (L->injuryZoomLayer->getScaleX() <= 0 &&
          !InOpacityPhase(L->crack, TeethView::CrackPhase::kLit)) {
        if (L->toothSelectionLayer->getScaleX() > 0) {
          ASSERT_NO_FATAL_FAILURE(teethzoom::ChooseTeeth(*this, 4));
        }
        ASSERT_NO_FATAL_FAILURE(FinishCleaning());
        ASSERT_NO_FATAL_FAILURE(FinishJaw(true));
        ASSERT_NO_FATAL_FAILURE(FinishJaw(false));
        if (L->injuryZoomLayer->getScaleX() <= 0) {
          ASSERT_NO_FATAL_FAILURE(teethzoom::OpenInfection(*this));
        }
      }
      if (!InOpacityPhase(L->crack, TeethView::CrackPhase::kLit)) {
        ASSERT_NO_FATAL_FAILURE(FinishCloseUp());
      }
      WaitUntil(
          [&] {
            return L->injuryZoomLayer->getScaleX() <= 0 &&
                   InOpacityPhase(L->crack, TeethView::CrackPhase::kLit) && L->isTouchEnabled();
          },
          6, "the crack to tap");
      const double tapped = h->time();
      TapAt(CentreOf(L->crack));
      ASSERT_EQ(L->crack->getOpacity(), OpacityOf(TeethView::CrackPhase::kTapped))
          << "the tap on the crack was taken";
      ASSERT_NO_FATAL_FAILURE(UntilPopupOpen(tapped));
    }
    WaitUntil([&] { return L->surgeryPopupLayer->getScaleX() == 1 && L->isTouchEnabled(); }, 4,
              "the popup open");
    ASSERT_NO_FATAL_FAILURE(FinishFromThePopup(limit));
  }

  std::string State() const {
    char line[200];
    std::snprintf(line, sizeof line,
                  "hand at %d, lamp %d, tool %d, jaws %d %d, selection %.2f, close-up %.2f, "
                  "popup %.2f, crack %d",
                  L->handIndicationIndex, L->lamp->getOpacity(), L->activeTool,
                  L->lowerJaw->getOpacity(), L->upperJaw->getOpacity(),
                  L->toothSelectionLayer->getScaleX(), L->injuryZoomLayer->getScaleX(),
                  L->surgeryPopupLayer->getScaleX(), L->crack->getOpacity());
    return line;
  }
};

}  // namespace teethtest
