// The teeth level finished from whatever state a random child left it in,
// in the main view: the lamp still off, a half-filled or half-emptied
// mouth, yellow teeth and dirt spots left, a jaw gripped by the plier or
// lying on the plate; then the infection close-up, the crack and the
// surgery popup (entered clean: the noise stops when an overlay opens).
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
  void RubWith(eng::Sprite* tool, int id, const Rect& rule, const std::function<Vec2()>& at,
               const std::function<bool()>& done, int limit, const char* what) {
    // (Some tools pulse on the tray while they wait: no wait for stillness.)
    WaitUntil([&] { return tool->getOpacity() == 255 && L->isTouchEnabled(); }, 4, what);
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
    if (L->lamp->getOpacity() == 250) return;
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    TapAt(PickPoint(L->lamp));
    ASSERT_EQ(L->lamp->getOpacity(), 250) << "the lamp is on";
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  }

  void FinishCleaning() {
    ASSERT_NO_FATAL_FAILURE(FinishLamp());
    auto idle = [&] { return L->activeTool == 0; };
    if (L->handIndicationIndex == 1) {
      ASSERT_NO_FATAL_FAILURE(RubWith(
          L->wateringCan, 1, Edges(0, 110, -2 * kH5, 400 - 2 * kH5),
          [&] { return Overlap(Box(L->waterArea), Edges(260, 480, 305, 385)).center(); }, idle, 400,
          "the watering"));
    }
    if (L->handIndicationIndex == 2) {
      ASSERT_NO_FATAL_FAILURE(RubWith(
          L->suctionPipe, 2, Edges(640, 790, 80 - 2 * kH5, 420 - 2 * kH5),
          [&] { return Overlap(Box(L->waterArea), Edges(220, 430, 365, 425)).center(); }, idle, 400,
          "the sucking"));
    }
    if (L->handIndicationIndex == 3) {
      auto next = [&] {
        for (int i = 0; i < 6; ++i)
          if (L->yellowTeeth[i]->getTag() < 10) return ToothSpot(i);
        return ToothSpot(5);
      };
      ASSERT_NO_FATAL_FAILURE(RubWith(L->cleaner, 3, Edges(90, 240, -2 * kH5, 250 - 2 * kH5), next,
                                      idle, 400, "the yellow teeth"));
    }
    if (L->handIndicationIndex == 4) {
      ASSERT_NO_FATAL_FAILURE(RubWith(
          L->tissueBox, 4, Visible(), [&] { return CentreOf(L->tissueDirt); }, idle, 200,
          "the tissue"));
    }
    if (L->handIndicationIndex == 5) {
      auto next = [&] {
        for (eng::Sprite* spot : L->cleanerDirt)
          if (spot->getTag() < 10) return CentreOf(spot);
        return CentreOf(L->cleanerDirt[4]);
      };
      ASSERT_NO_FATAL_FAILURE(
          RubWith(L->budsBottle, 5, Visible(), next, idle, 400, "the dirt spots"));
    }
  }

  // A jaw: gripped (255 to 250), pulled and put on the plate (245), renewed
  // with chosen teeth (240).
  void FinishJaw(bool lower) {
    eng::Sprite* jaw = lower ? L->lowerJaw : L->upperJaw;
    if (jaw->getOpacity() == 255) {
      ASSERT_NO_FATAL_FAILURE(UntilOnTray(L->plierTray));
      ASSERT_NO_FATAL_FAILURE(PickPlier(p));
      SteerProbe(L->probe, CentreOf(jaw));
      ASSERT_EQ(jaw->getOpacity(), 250) << "the jaw is gripped";
      Lift();
    }
    if (jaw->getOpacity() == 250) {
      ASSERT_NO_FATAL_FAILURE(UntilTouchable(3.5));
      WaitUntil([&] { return L->plierPart2->getNumberOfRunningActions() == 0; }, 3,
                "the plier in the jaw");
      // Where the noise left it, maybe by a side edge where moves count
      // for nothing: taken by its part away from the edge.
      Down(Canvas(PickPoint(L->plierPart2)));
      ASSERT_EQ(L->activeTool, 7) << "the plier in the jaw was not taken";
      Move(Canvas(Finger()));  // a move on the spot places the probe by the plier
      const float dir = lower ? 1.0f : -1.0f;
      for (int m = 0; m < 8 && L->plierTray->getOpacity() != 245; ++m)
        Move(Canvas(Finger() + Vec2(0, 10 * dir)));
      WaitUntil([&] { return L->plateTarget->getNumberOfRunningActions() == 0; }, 1,
                "the plate to come in");
      // Taken again after the pull, the plier keeps the grip of the take
      // that pulled: it may jump on a move, and is steered again.
      for (int m = 0; m < 10 && jaw->getOpacity() != 245; ++m) {
        SteerProbe(L->probe, CentreOf(L->plateTarget));
        Frame();
      }
      ASSERT_EQ(jaw->getOpacity(), 245) << "the teeth lie on the plate";
      Lift();
    }
    if (jaw->getOpacity() == 245) {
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
      if (!inCloseUp && L->crack->getOpacity() != 255) {
        ASSERT_NO_FATAL_FAILURE(FinishCleaning());
        ASSERT_NO_FATAL_FAILURE(FinishJaw(true));
        ASSERT_NO_FATAL_FAILURE(FinishJaw(false));
      }
      if (L->crack->getOpacity() != 255) {
        ASSERT_NO_FATAL_FAILURE(FinishInfection());
      }
      // The close-up may have closed before the noise: the crack is tapped
      // once it is lit and touches are on.
      WaitUntil(
          [&] {
            return L->injuryZoomLayer->getScaleX() <= 0 && L->crack->getOpacity() == 255 &&
                   L->isTouchEnabled();
          },
          6, "the crack to tap");
      double tapped = h->time();
      TapAt(CentreOf(L->crack));
      ASSERT_EQ(L->crack->getOpacity(), 0) << "the tap on the crack was taken";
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
