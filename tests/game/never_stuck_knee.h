// The knee level finished from whatever state a random child left it in:
// the light switch if it is still off, then each tool's step from where it
// stands (a half-melted bruise, a thorn still in the knee, a syringe or the
// tongs waiting for their taps, a bandage lying on the knee for its wait, the
// knee-cap plucker left beside the knee with a knee cap), and the brace.
#pragma once

#include <string>

#include "knee_support.h"
#include "never_stuck_tray.h"

namespace kneetest {

// The light switch and the fourteen tools before the brace.
constexpr int kKneeSteps = 15;

class KneeFinish : public neverstuck::TrayFinish<KneeTest> {
 protected:
  // The switch, then the first `n` - 1 tools' steps, played cleanly.
  void PlayFirst(int n) {
    if (n > 0) {
      ASSERT_NO_FATAL_FAILURE(PlaySwitch());
    }
    for (int i = 0; i + 1 < n; ++i) ASSERT_NO_FATAL_FAILURE(PlayStep(KneeView::ToolOrder()[i]));
  }

  // ---- the steps, each from wherever it stands ----------------------------------------
  void FinishSwitch() {
    if (L->lightSwitch->getOpacity() != 255) return;
    ASSERT_NO_FATAL_FAILURE(WaitForTheSwitch());
    Tap(CanvasOf(L->lightSwitch));
    ASSERT_NE(L->lightSwitch->getOpacity(), 255) << "the light is on";
  }

  void FinishIce() {
    if (L->tray.toolDone[kIce]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kIce));
    ASSERT_NO_FATAL_FAILURE(RubUntil(
        kIce, Centre, CentreOf(L->iceBruise), [&] { return L->tray.toolDone[kIce]; }, 400,
        "the bruise"));
    Lift();
  }

  void FinishThorns() {
    if (L->tray.toolDone[kThornPlucker]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kThornPlucker));
    for (int k = 0; k < 2; ++k) {
      if (L->thorn[k]->getScaleX() > 0) {
        ASSERT_NO_FATAL_FAILURE(CarryThorn(k));
      }
    }
    Lift();
    Wait(0.6);
    EXPECT_TRUE(L->tray.toolDone[kThornPlucker]) << "no thorn is left";
  }

  void FinishOintment() {
    if (L->tray.toolDone[kOintment]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kOintment));
    for (eng::Sprite* spot : L->ointmentSpot)
      if (spot->getOpacity() == 255) Steer(kOintment, Nozzle, CentreOf(spot));
    EXPECT_TRUE(L->tray.toolDone[kOintment]);
    Lift();
  }

  // Taps the syringe (or the tongs) waiting where it came to rest.
  void TapWhenStill(int tool) {
    WaitUntil([&] { return InUse(tool)->getNumberOfRunningActions() == 0; }, 2,
              "the tool to come to rest");
    Tap(CanvasOf(InUse(tool)));
  }

  void FinishInjection() {
    if (L->tray.toolDone[kInjection]) return;
    if (L->inSecondPhase && L->currentTool == kInjection) {
      ASSERT_NO_FATAL_FAILURE(TapWhenStill(kInjection));
      Wait(1.6);
    }
    for (eng::Sprite* spot : L->injectionSpot) {
      if (spot->getOpacity() != 255) continue;
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(kInjection));
      Steer(kInjection, NeedlePoint, CentreOf(spot));
      ASSERT_TRUE(L->inSecondPhase) << "the syringe waits on the spot";
      Lift();
      ASSERT_NO_FATAL_FAILURE(TapWhenStill(kInjection));
      Wait(1.6);
    }
    WaitUntil([&] { return L->tray.toolDone[kInjection]; }, 2, "both spots injected");
  }

  void FinishBandage() {
    for (int k = 0; k < 2 && !L->tray.toolDone[kBandage]; ++k) {
      eng::Sprite* b = L->bandage[k];
      if (b->getOpacity() == 254) continue;  // torn off already
      if (Parked(b)) {
        ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return TrayOf(kBandage)->getScaleX() > 0.5f; }, 3,
                                          "the bandage back on the tray"));
        ASSERT_NO_FATAL_FAILURE(PickWhenReady(kBandage));
        Steer(kBandage, Centre, CentreOf(L->bandageSpot[k]));
        ASSERT_TRUE(L->inSecondPhase) << "bandage " << k << " applied";
        Lift();
      }
      ASSERT_NO_FATAL_FAILURE(TearBandage(k));
    }
    WaitUntil([&] { return L->tray.toolDone[kBandage]; }, 2, "both bandages off");
  }

  // A step played in one go once the tray offers its tool.
  void WhenReady(int tool, void (KneeFinish::*play)()) {
    if (L->tray.toolDone[tool]) return;
    ASSERT_NO_FATAL_FAILURE(WaitReady(tool));
    ASSERT_NO_FATAL_FAILURE((this->*play)());
  }

  // The x-ray's prompt may have been said during the noise already.
  void FinishXray() {
    if (L->tray.toolDone[kXray]) return;
    ASSERT_NO_FATAL_FAILURE(WaitReady(kXray));
    ASSERT_NO_FATAL_FAILURE(PickXray());
    Steer(kXray, Foot, CentreOf(L->xrayBrokenBone));
    EXPECT_TRUE(L->tray.toolDone[kXray]) << "the broken bone is found";
    Lift();
    Wait(2.1);
  }

  void FinishMarker() {
    if (L->tray.toolDone[kMarker]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kMarker));
    ASSERT_NO_FATAL_FAILURE(SteerUntil(
        kMarker, TopLeft, [&] { return ZoomPoint(L->markPoints[L->markerCount]); },
        [&] { return L->tray.toolDone[kMarker]; }, 6, "the marked line"));
    Lift();
  }

  void FinishKnife() {
    if (L->tray.toolDone[kKnife]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kKnife));
    ASSERT_NO_FATAL_FAILURE(SteerUntil(
        kKnife, TopLeft, [&] { return KnifeSpot(L->knifeIndex); },
        [&] { return L->tray.toolDone[kKnife]; }, 6, "the cut"));
    Lift();
  }

  void FinishTongs() {
    if (L->tray.toolDone[kTongs]) return;
    if (!(L->inSecondPhase && L->currentTool == kTongs)) {
      ASSERT_NO_FATAL_FAILURE(WaitReady(kTongs));
      Down(CanvasOf(TrayOf(kTongs)));
      ASSERT_TRUE(L->isDragging) << "the tongs were picked";
      Steer(kTongs, Centre, L->tongsTarget);
      ASSERT_TRUE(L->inSecondPhase) << "the tongs lock on the cut";
      Lift();
    }
    for (int taps = 0; taps < 3 && !L->tray.toolDone[kTongs]; ++taps) {
      ASSERT_NO_FATAL_FAILURE(TapWhenStill(kTongs));
      Wait(0.3);
    }
    EXPECT_TRUE(L->tray.toolDone[kTongs]) << "the cut is wide open";
  }

  void FinishKneeCap() {
    eng::Sprite* plucker = InUse(kKneeCapPlucker);
    for (int guard = 0; guard < 4 && !L->tray.toolDone[kKneeCapPlucker]; ++guard) {
      int held = plucker->getOpacity();
      if (held == 255) {
        ASSERT_NO_FATAL_FAILURE(PickWhenReady(kKneeCapPlucker));
      } else if (!L->isDragging) {
        ASSERT_NO_FATAL_FAILURE(TakeUpWhereItLies(plucker, "the knee-cap plucker"));
      }
      bool toBone = held == 255 || held == 252;
      if (held == 253)
        WaitUntil(
            [&] {
              return L->zoomPlate->getNumberOfRunningActions() == 0 &&
                     L->zoomPlate->getPositionX() > 384;
            },
            5, "the plate back from the right");
      else if (held == 254)
        WaitUntil([&] { return L->zoomPlate->getNumberOfRunningActions() == 0; }, 1.5,
                  "the plate from the left");
      // Taken up where it lay, the plucker jumps to its place against the
      // finger on the first move: steered again until it does its job.
      ASSERT_NO_FATAL_FAILURE(SteerUntil(
          kKneeCapPlucker, Centre, [&] { return toBone ? CentreOf(L->kneeBone) : OnZoomPlate(); },
          [&] { return plucker->getOpacity() != held || L->tray.toolDone[kKneeCapPlucker]; }, 0.5,
          "the knee-cap plucker's next phase"));
    }
    EXPECT_TRUE(L->tray.toolDone[kKneeCapPlucker]) << "the new knee cap is in";
    Lift();
  }

  void FinishNeedle() {
    if (L->tray.toolDone[kNeedle]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kNeedle));
    ASSERT_NO_FATAL_FAILURE(SteerUntil(
        kNeedle, TopLeft, [&] { return CentreOf(L->stitch[std::min(L->stitchCount, 10)]); },
        [&] { return L->tray.toolDone[kNeedle]; }, 4, "the stitches"));
    Lift();
  }

  void FinishFilm() {
    if (L->tray.toolDone[kFilm]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kFilm));
    ASSERT_NO_FATAL_FAILURE(RubUntil(
        kFilm, TopLeft, CentreOf(L->cutNode), [&] { return L->tray.toolDone[kFilm]; }, 200,
        "the ointment film"));
    Lift();
  }

  void FinishCotton() {
    if (L->tray.toolDone[kCotton]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kCotton));
    ASSERT_NO_FATAL_FAILURE(RubUntil(
        kCotton, TopLeft, CentreOf(L->ointmentFilm), [&] { return L->tray.toolDone[kCotton]; }, 200,
        "the wiped film"));
    Lift();
  }

  // Every step from here, then the patient's thanks within `limit` s (the
  // noise itself may have got that far).
  void FinishLevel(double limit = 10) {
    if (L->isDragging) Lift();
    Wait(1.5);
    if (!L->isBraceFitted) {
      if (!L->isZoomOpen) {
        ASSERT_NO_FATAL_FAILURE(FinishSwitch());
        ASSERT_NO_FATAL_FAILURE(FinishIce());
        ASSERT_NO_FATAL_FAILURE(FinishThorns());
        ASSERT_NO_FATAL_FAILURE(FinishOintment());
        ASSERT_NO_FATAL_FAILURE(FinishInjection());
        ASSERT_NO_FATAL_FAILURE(FinishBandage());
        ASSERT_NO_FATAL_FAILURE(WhenReady(kLamp, &KneeFinish::PlayLamp));
      }
      ASSERT_NO_FATAL_FAILURE(FinishXray());
      ASSERT_NO_FATAL_FAILURE(FinishMarker());
      ASSERT_NO_FATAL_FAILURE(FinishKnife());
      ASSERT_NO_FATAL_FAILURE(FinishTongs());
      ASSERT_NO_FATAL_FAILURE(FinishKneeCap());
      ASSERT_NO_FATAL_FAILURE(FinishNeedle());
      ASSERT_NO_FATAL_FAILURE(FinishFilm());
      ASSERT_NO_FATAL_FAILURE(FinishCotton());
      ASSERT_NO_FATAL_FAILURE(PlayBrace());
    }
    WaitUntil([&] { return Heard(kEndingVocal, 0); }, limit, "the patient's thanks");
  }

  std::string State() const { return TrayState() + ", brace " + std::to_string(L->isBraceFitted); }
};

}  // namespace kneetest
