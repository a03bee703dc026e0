// The arm level finished from whatever state a random child left it in:
// each step looks at what is already done (tray flags, counters, the
// injuries still showing, the zoom view, a tool waiting for its tap or
// lying beside the wound) and plays only what is left of it, picking the
// tool again whenever it went home.
#pragma once

#include <functional>
#include <string>

#include "arm_support.h"
#include "never_stuck_tray.h"

namespace armtest {

// The playthrough's steps before the plaster.
constexpr int kArmSteps = 19;

class ArmFinish : public neverstuck::TrayFinish<ArmTest> {
 protected:
  // The first `n` of the playthrough's steps, played cleanly.
  void PlayFirst(int n) {
    const std::function<void()> steps[kArmSteps] = {
        [&] { PlayBuds(); },       [&] { PlayTweezers(); },        [&] { PlayInjection(); },
        [&] { PlayIce(); },        [&] { PlaySpray(); },           [&] { PlayGel(); },
        [&] { PlayMagnifier(); },  [&] { PlaySecondInjection(); }, [&] { PlayDisinfectant(); },
        [&] { PlayRoller(); },     [&] { PlayMarker(); },          [&] { PlayKnife(); },
        [&] { PlaySpreader(); },   [&] { PlayCutter(); },          [&] { PlayPlucker(); },
        [&] { PlaySteelPlate(); }, [&] { PlayDrill(); },           [&] { PlayClosing(); },
        [&] { PlayStitches(); }};
    for (int i = 0; i < n && i < kArmSteps; ++i) {
      ASSERT_NO_FATAL_FAILURE(steps[i]());
    }
  }

  // ---- the steps, each from wherever it stands ----------------------------------------
  void FinishBuds() {
    for (int k = 0; k < 2 && !L->tray.toolDone[kBuds]; ++k) {
      eng::Sprite* injury = L->budInjury[k];
      if (injury->getOpacity() == 0) continue;
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(kBuds));
      ASSERT_NO_FATAL_FAILURE(RubUntil(
          kBuds, BudTip, injury->getPosition(), [&] { return injury->getOpacity() == 0; }, 60,
          "the bud's dirt"));
      Lift();
      Wait(2);
    }
    EXPECT_TRUE(L->tray.toolDone[kBuds]) << "both dirt spots are gone";
  }

  void FinishTweezers() {
    if (L->tray.toolDone[kTweezers]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kTweezers));
    for (int k = 0; k < 4; ++k) {
      if (L->thorn[k]->isVisible()) {
        ASSERT_NO_FATAL_FAILURE(CarryThorn(k));
      }
    }
    Lift();
    Wait(1.1);
    EXPECT_TRUE(L->tray.toolDone[kTweezers]) << "no thorn is left";
  }

  // Taps the syringe that waits on a spot, once it has come to rest.
  void TapWaitingSyringe(int tool) {
    WaitUntil([&] { return InUse(tool)->getNumberOfRunningActions() == 0; }, 2,
              "the syringe to come to rest");
    Tap(CanvasOf(InUse(tool)));
    Wait(2);
  }

  void FinishInjection() {
    if (L->inSecondPhase && L->currentTool == kInjection) {
      ASSERT_NO_FATAL_FAILURE(TapWaitingSyringe(kInjection));
    }
    for (int k = 0; k < 2 && !L->tray.toolDone[kInjection]; ++k) {
      if (L->injectionSpot[k]->getOpacity() == 254) continue;
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(kInjection));
      Steer(kInjection, Needle, L->injectionSpot[k]->getPosition());
      ASSERT_TRUE(L->inSecondPhase) << "the syringe waits on spot " << k;
      Lift();
      ASSERT_NO_FATAL_FAILURE(TapWaitingSyringe(kInjection));
    }
    EXPECT_TRUE(L->tray.toolDone[kInjection]) << "both spots are injected";
  }

  void FinishIce() {
    if (L->tray.toolDone[kIce]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kIce));
    ASSERT_NO_FATAL_FAILURE(RubUntil(
        kIce, Centre, L->iceBruise->getPosition(), [&] { return L->tray.toolDone[kIce]; }, 120,
        "the bruise"));
    Lift();
  }

  void FinishSpray() {
    if (L->tray.toolDone[kSpray]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kSpray));
    for (eng::Sprite* injury : L->sprayInjury)
      ASSERT_NO_FATAL_FAILURE(SteerUntil(
          kSpray, Nozzle, [&] { return CentreOf(injury); },
          [&] { return injury->getOpacity() == 0; }, 2, "a sprayed injury"));
    EXPECT_TRUE(L->tray.toolDone[kSpray]);
    Lift();
  }

  void FinishGel() {
    if (L->tray.toolDone[kGel]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kGel));
    for (eng::Sprite* injury : L->gelInjury)
      if (injury->getTag() != 1) Steer(kGel, TopLeft, CentreOf(injury));
    EXPECT_TRUE(L->tray.toolDone[kGel]);
    Lift();
  }

  void FinishMagnifier() {
    if (L->tray.toolDone[kMagnifier]) return;
    WaitUntil([&] { return L->isMagnifierEntered; }, 2, "the magnifier on the tray");
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kMagnifier));
    Steer(kMagnifier, Lens, CentreOf(L->zoomSpot));
    ASSERT_TRUE(L->isZoomOpen) << "the zoom view opens";
    Lift();
    Wait(2.6);
  }

  void FinishSecondInjection() {
    if (L->tray.toolDone[kSecondInjection]) return;
    if (!(L->inSecondPhase && L->currentTool == kSecondInjection)) {
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(kSecondInjection));
      Steer(kSecondInjection, TopLeft, ZoomPoint({464, 700}));
      ASSERT_TRUE(L->inSecondPhase) << "the syringe waits on the arm";
      Lift();
    }
    ASSERT_NO_FATAL_FAILURE(TapWaitingSyringe(kSecondInjection));
    EXPECT_TRUE(L->tray.toolDone[kSecondInjection]);
  }

  void FinishDisinfectant() {
    if (L->tray.toolDone[kDisinfectant]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kDisinfectant));
    Steer(kDisinfectant, Centre, ZoomPoint({464, 700}));
    EXPECT_TRUE(L->tray.toolDone[kDisinfectant]);
    Lift();
    Wait(3.2);
  }

  void FinishRoller() {
    if (L->tray.toolDone[kRoller]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kRoller));
    auto point = [](const Rect& b) { return Vec2(b.minX(), b.midY()); };
    ASSERT_NO_FATAL_FAILURE(RubUntil(
        kRoller, point, ZoomPoint({620, 760}), [&] { return L->tray.toolDone[kRoller]; }, 300,
        "the gel"));
    Lift();
    Wait(2.6);
  }

  void FinishMarker() {
    if (L->tray.toolDone[kMarker]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kMarker));
    ASSERT_NO_FATAL_FAILURE(SteerUntil(
        kMarker, TopLeft, [&] { return ZoomPoint(L->markPoints[L->markerCount]); },
        [&] { return L->tray.toolDone[kMarker]; }, 6, "the marked ring"));
    Lift();
  }

  void FinishKnife() {
    if (L->tray.toolDone[kKnife]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(kKnife));
    ASSERT_NO_FATAL_FAILURE(SteerUntil(
        kKnife, TopLeft, [&] { return ZoomPoint(L->cutPath[L->knifeIndex]); },
        [&] { return L->tray.toolDone[kKnife]; }, 8, "the cut"));
    Lift();
  }

  void FinishSpreader() {
    if (!L->tray.toolDone[kSpreader]) {
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(kSpreader));
      Steer(kSpreader, Centre, ZoomPoint(L->drawnLine->getPosition()));
      ASSERT_TRUE(L->inSecondPhase) << "the spreader sits in the cut";
      Lift();
      Wait(1.1);
    }
    // The wound is still closed while the swipe is awaited.
    if (L->inSecondPhase && L->currentTool == kSpreader) {
      Swipe(true);
      EXPECT_FALSE(L->inSecondPhase) << "the swipe opened the wound";
      Wait(2.6);
    }
  }

  void FinishCutter() {
    const ToolPoint cuts[3] = {[](const Rect& b) { return Vec2(b.maxX(), b.maxY()); },
                               [](const Rect& b) { return Vec2(b.maxX() - 50, b.minY()); },
                               [](const Rect& b) { return Vec2(b.midX() - 50, b.maxY()); }};
    eng::Node* spots[3] = {L->boneToCut, L->smallCut[0], L->smallCut[1]};
    for (int guard = 0; guard < 3 && !L->tray.toolDone[kCutter]; ++guard) {
      int c = 255 - L->boneToCut->getOpacity();
      ASSERT_TRUE(c >= 0 && c < 3) << "bone cut phase " << c;
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(kCutter));
      Steer(kCutter, cuts[c], CentreOf(spots[c]));
      Lift();
      Wait(2.7);
    }
    EXPECT_TRUE(L->tray.toolDone[kCutter]) << "three cuts";
  }

  // The plucker in the hand: picked off the tray, or taken up where it lies.
  void HoldPlucker() {
    if (L->infectedBone->getOpacity() == 255) {
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(kPlucker));
      return;
    }
    ASSERT_NO_FATAL_FAILURE(TakeUp(InUse(kPlucker), "the plucker"));
  }

  void FinishPlucker() {
    for (int guard = 0; guard < 4 && !L->tray.toolDone[kPlucker]; ++guard) {
      int phase = L->infectedBone->getOpacity();
      if (phase == 253)
        WaitUntil([&] { return L->newBone && L->newBone->getNumberOfRunningActions() == 0; }, 7,
                  "the new bone");
      ASSERT_NO_FATAL_FAILURE(HoldPlucker());
      eng::Node* to = (phase == 255 || phase == 252) ? L->infectedBone : L->plate;
      if (to == L->plate) Wait(1.1);  // the plate comes in
      Steer(kPlucker, Centre, CentreOf(to));
      EXPECT_EQ(L->infectedBone->getOpacity(), phase - 1) << "plucker phase " << phase;
      Lift();
      Wait(1.1);
    }
    EXPECT_TRUE(L->tray.toolDone[kPlucker]) << "the new bone is in";
  }

  void FinishSteelPlate() {
    eng::Sprite* steel = InUse(kSteelPlate);
    if (L->tray.toolDone[kDrill] || L->currentTool == kDrill) return;
    if (steel->getOpacity() != kToolWaiting) {
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(kSteelPlate));
      Steer(kSteelPlate, Centre, ZoomPoint(L->infectedBone->getPosition()));
      ASSERT_TRUE(L->inSecondPhase) << "the plate sits on the bone";
      Lift();
      Wait(1.1);
    }
    for (int k = 0; k < 4; ++k)
      if (!L->boltPlaced[k]) {
        WaitUntil([&] { return L->plate->getOpacity() == 255; }, 2, "the bolts' plate");
        ASSERT_NO_FATAL_FAILURE(PlaceBolt(k));
      }
    Wait(1.1);
  }

  void FinishDrill() {
    auto point = [](const Rect& b) { return Vec2(b.minX(), b.midY() + 30); };
    for (int k = 0; k < 4 && !L->tray.toolDone[kDrill]; ++k) {
      if (L->bolt[k]->getOpacity() != 255) continue;
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(kDrill));
      Steer(kDrill, point, CentreOf(L->bolt[k]));
      EXPECT_EQ(L->bolt[k]->getOpacity(), 254) << "bolt " << k << " screwed";
      Lift();
    }
    EXPECT_TRUE(L->tray.toolDone[kDrill]) << "four bolts screwed";
    if (L->currentTool != kNeedle)
      WaitUntil([&] { return L->currentTool == kClosingTool; }, 3, "the closing step");
  }

  void FinishClosing() {
    if (L->currentTool != kClosingTool) return;
    Wait(0.2);
    Swipe(false);
    EXPECT_EQ(L->currentTool, kNeedle) << "the swipe closed the skin";
    Wait(3.2);
  }

  void FinishStitches() {
    if (L->tray.toolDone[kNeedle]) return;
    WaitUntil(
        [&] {
          return L->plate->getOpacity() == 255 && InUse(kNeedle)->getNumberOfRunningActions() == 0;
        },
        3, "the needle on the plate");
    Down(CanvasOf(L->plate));
    ASSERT_TRUE(L->isDragging) << "the needle was taken from the plate";
    for (int k = L->stitchCount; k < 10; ++k) Steer(kNeedle, NeedleTip, CentreOf(L->stitch[k]));
    EXPECT_TRUE(L->isPlasterStage) << "ten stitches";
    Lift();
    Wait(3.2);
  }

  void FinishPlaster() {
    if (L->isHappyMode) return;
    if (!L->inSecondPhase) {
      WaitUntil([&] { return L->plasterTool->getNumberOfRunningActions() == 0; }, 3,
                "the plaster to come");
      Down(CanvasOf(L->plasterTool));
      ASSERT_TRUE(L->isDragging) << "the plaster was taken";
      Move(Canvas({My_ScreenSize.width / 2, 250}));
      ASSERT_TRUE(L->inSecondPhase) << "the plaster reached the arm";
      Lift();
      Wait(0.7);
    }
    Tap(CanvasOf(L->thumbnail[0]));
    EXPECT_TRUE(L->isHappyMode);
  }

  // Every step from here, then the patient's thanks within `limit` s (the
  // noise itself may have got that far).
  void FinishLevel(double limit = 10) {
    if (L->isDragging) Lift();
    Wait(1.5);
    if (!L->isPlasterStage) {
      if (!L->isZoomOpen) {
        ASSERT_NO_FATAL_FAILURE(FinishBuds());
        ASSERT_NO_FATAL_FAILURE(FinishTweezers());
        ASSERT_NO_FATAL_FAILURE(FinishInjection());
        ASSERT_NO_FATAL_FAILURE(FinishIce());
        ASSERT_NO_FATAL_FAILURE(FinishSpray());
        ASSERT_NO_FATAL_FAILURE(FinishGel());
        ASSERT_NO_FATAL_FAILURE(FinishMagnifier());
      }
      ASSERT_NO_FATAL_FAILURE(FinishSecondInjection());
      ASSERT_NO_FATAL_FAILURE(FinishDisinfectant());
      ASSERT_NO_FATAL_FAILURE(FinishRoller());
      ASSERT_NO_FATAL_FAILURE(FinishMarker());
      ASSERT_NO_FATAL_FAILURE(FinishKnife());
      ASSERT_NO_FATAL_FAILURE(FinishSpreader());
      ASSERT_NO_FATAL_FAILURE(FinishCutter());
      ASSERT_NO_FATAL_FAILURE(FinishPlucker());
      ASSERT_NO_FATAL_FAILURE(FinishSteelPlate());
      ASSERT_NO_FATAL_FAILURE(FinishDrill());
      ASSERT_NO_FATAL_FAILURE(FinishClosing());
      ASSERT_NO_FATAL_FAILURE(FinishStitches());
    }
    ASSERT_NO_FATAL_FAILURE(FinishPlaster());
    WaitUntil([&] { return Heard(kEndingVocal, 0); }, limit, "the patient's thanks");
  }

  // One line of where the level stands, for a failure's message.
  std::string State() const {
    return TrayState() + ", plaster " + std::to_string(L->isPlasterStage) + ", happy " +
           std::to_string(L->isHappyMode);
  }
};

}  // namespace armtest
