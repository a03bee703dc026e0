// The head level finished from whatever state a random child left it in,
// in the main view: the band's knots still tied, hair pieces, trim points,
// dirt and rashes left, a syringe waiting in a bubble, one cut without
// ointment; then the zoom view, the plasters and the spray. The main
// view's probes stop the noise when the zoom view opens; the zoom view's own
// probes let it play inside the view (never_stuck_brain_zoom.h).
#pragma once

#include <cstdio>
#include <string>

#include "brain_main_steps.h"
#include "brain_zoom_steps.h"
#include "never_stuck_brain_zoom.h"
#include "never_stuck_support.h"

namespace braintest {

// The band, the seven main-view tools (the magnifier last), the whole zoom
// view in one, and the plasters: the points the noise may start from.
constexpr int kBrainSteps = 10;
// Inside the zoom view: how many of its tools are played before the noise,
// every count up to the bandage (every other one in the sanitized build,
// which plays the view some fifty times slower), each with every seed.
constexpr int kZoomTools = brainzoom::kClosing;
#ifdef MM_NEVER_STUCK_SANITIZED
constexpr int kZoomPointStride = 2;
#else
constexpr int kZoomPointStride = 1;
#endif
inline auto ZoomProbes() {
  return ::testing::Combine(::testing::Range(0, kZoomTools, kZoomPointStride),
                            ::testing::ValuesIn(neverstuck::kSeeds));
}

class BrainFinish : public neverstuck::NeverStuck<BrainTest> {
 protected:
  void Enter(int who) {
    Launch(Watched());
    Wait(0.1);
    Show(LevelScreen::scene());
    Wait(1.6);
    Which_Character = who;
    ASSERT_NO_FATAL_FAILURE(TapPicture());
  }

  void PlayZoom() {
    ASSERT_NE(Zoom(), nullptr);
    Wait(0.4);  // the zoom view grows to its full size
    ASSERT_NO_FATAL_FAILURE(brainzoom::PlayZoomView(*this));
    ASSERT_EQ(Zoom(), nullptr) << "the bandage closes the zoom view";
    ASSERT_NO_FATAL_FAILURE(AfterZoom(*this, h->time() - 0.1));
  }

  // The first `n` of the points, played cleanly.
  void PlayFirst(int n) {
    void (*const steps[])(BrainTest&) = {CutHair, Trim, Wipe, Inject, Ointment, Swab, Magnify};
    for (int i = 0; i < n; ++i) {
      if (i == 0) {
        ASSERT_NO_FATAL_FAILURE(CutBand(*this));
      } else if (i <= 7) {
        ASSERT_NO_FATAL_FAILURE(steps[i - 1](*this));
      } else if (i == 8) {
        ASSERT_NO_FATAL_FAILURE(PlayZoom());
      } else {
        ASSERT_NO_FATAL_FAILURE(CutPlasters(*this));
      }
    }
  }

  // The noise, stopped as soon as the zoom view opens: inside it the probe
  // does not reach (the zoom view's steps start from a clean view).
  void NoiseOutsideTheZoom(uint64_t seed, double seconds) {
    mm::Monkey monkey(*h, watch, seed);
    monkey.stayInLevel(true);
    ASSERT_TRUE(monkey.play(seconds, [&] { return isOpenZoomView; })) << monkey.fault();
    h->surface(768, 1024);
    if (!isOpenZoomView) {
      Wait(3);
      return;
    }
    // The magnifier reached the head: the view comes 1.5 s later.
    WaitUntil([&] { return Zoom() != nullptr; }, 2, "the zoom view the noise opened");
  }

  // The main view played cleanly up to the zoom view, then the first
  // `tools` tools of the view.
  void PlayIntoTheZoom(int tools) {
    ASSERT_NO_FATAL_FAILURE(PlayFirst(8));
    ASSERT_NE(Zoom(), nullptr) << "the magnifier opens the zoom view";
    Wait(0.4);  // the zoom view grows to its full size
    ASSERT_NO_FATAL_FAILURE(brainzoom::PlayFirstTools(*this, tools));
  }

  bool Parked(const eng::Node* n) const { return n->getPositionX() > 5000; }
  bool ZoomDone() const {
    return Heard("USE HE SCISSOR AND REMOVE THE LAYOR IN THE HEAD .mp3", 0) && L->shownPage >= 4 &&
           !isOpenZoomView;
  }

  // ---- the main view, each step from where it stands ----------------------------------
  void FinishBand() {
    for (bool left : {true, false}) {
      if (left ? L->leftKnotCut : L->rightKnotCut) continue;
      ASSERT_NO_FATAL_FAILURE(CutKnot(*this, left));
      Wait(1.4);
    }
  }

  void FinishInjection() {
    if (L->injectionCount >= 6) return;
    if (L->injectionInserted) {
      ASSERT_NO_FATAL_FAILURE(PressSyringe(*this));
      Wait(0.6);
    }
    if (L->injectionCount < 6) {
      ASSERT_NO_FATAL_FAILURE(Inject(*this));
    }
  }

  void FinishOintment() {
    for (bool right : {true, false}) {
      if (L->ointmentCount >= 2 || Parked(L->arrows[right ? 12 : 13])) continue;
      ASSERT_NO_FATAL_FAILURE(OintmentOn(*this, right));
    }
    WaitUntil([&] { return L->ointmentCount == 2; }, 4, "both cuts");
  }

  void FinishMainView() {
    ASSERT_NO_FATAL_FAILURE(FinishBand());
    if (L->hairCutCount < L->HairPieceCount()) {
      ASSERT_NO_FATAL_FAILURE(CutHair(*this));
    }
    if (L->trimCount < 37) {
      ASSERT_NO_FATAL_FAILURE(Trim(*this));
    }
    if (L->dirtCount < 7) {
      ASSERT_NO_FATAL_FAILURE(Wipe(*this));
    }
    ASSERT_NO_FATAL_FAILURE(FinishInjection());
    ASSERT_NO_FATAL_FAILURE(FinishOintment());
    if (L->rashCount < 9) {
      ASSERT_NO_FATAL_FAILURE(Swab(*this));
    }
    if (!isOpenZoomView) {
      ASSERT_NO_FATAL_FAILURE(Magnify(*this));
    }
    WaitUntil([&] { return Zoom() != nullptr; }, 2, "the zoom view");
  }

  // The plaster scissors over the plasters still on the head.
  void FinishPlasters() {
    if (L->plasterCount >= 4) return;
    ASSERT_NO_FATAL_FAILURE(UntilUsable(*this, L->plasterScissorsIcon, "the plaster scissors"));
    ASSERT_NO_FATAL_FAILURE(TakeUp(*this, L->plasterScissorsIcon, headSurgery2::kPlasterScissors));
    for (auto* point : L->plasterCutPoints) {
      if (!InTagPhase(point, headSurgery2::Spot::kToDo)) continue;
      WorkAt(*this, point->getPosition(), kPlasterBladesWork);
      Wait(0.05);
    }
    EXPECT_EQ(L->plasterCount, 4);
    LetGo(*this);
  }

  // Every step from here, then the closing words within `limit` s.
  void FinishLevel(double limit = 10) {
    if (!ZoomDone()) {
      if (!isOpenZoomView) {
        ASSERT_NO_FATAL_FAILURE(FinishMainView());
      }
      ASSERT_NO_FATAL_FAILURE(PlayZoom());
    }
    ASSERT_NO_FATAL_FAILURE(FinishPlasters());
    if (!InTagPhase(L->headSkin, headSurgery2::Spot::kDone)) {
      ASSERT_NO_FATAL_FAILURE(Spray(*this));
    }
    WaitUntil([&] { return Heard(kClosingWords, 0); }, limit, "the closing words");
  }

  // The noise played inside the zoom view: the rest of the view from where
  // it stands (unless the noise finished it), the plasters and the spray.
  void FinishFromTheZoom(double limit = 10) {
    if (Zoom()) {
      ASSERT_NO_FATAL_FAILURE(brainzoom::FinishZoomView(*this));
    }
    ASSERT_NO_FATAL_FAILURE(UntilUsable(*this, L->plasterScissorsIcon, "the plaster scissors", 8));
    ASSERT_NO_FATAL_FAILURE(FinishPlasters());
    if (!InTagPhase(L->headSkin, headSurgery2::Spot::kDone)) {
      ASSERT_NO_FATAL_FAILURE(Spray(*this));
    }
    WaitUntil([&] { return Heard(kClosingWords, 0); }, limit, "the closing words");
  }

  std::string State() const {
    char line[240];
    std::snprintf(line, sizeof line,
                  "knots %d%d, hair %d, trim %d, dirt %d, injections %d (in %d), ointment %d, "
                  "rashes %d, page %d, zoom %d, plasters %d, held %d",
                  L->leftKnotCut, L->rightKnotCut, L->hairCutCount, L->trimCount, L->dirtCount,
                  L->injectionCount, L->injectionInserted, L->ointmentCount, L->rashCount,
                  L->shownPage, isOpenZoomView, L->plasterCount, L->currentTool);
    return line;
  }
};

}  // namespace braintest
