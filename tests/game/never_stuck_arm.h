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

// Tool numbers index L->tray.toolDone, and the same number goes to PickWhenReady, Steer and InUse.
// FinishLevel runs the Finish methods in playing order, and each leaves the level where the next
// can begin. A fatal gtest assertion returns only from the function it stands in, so calls that
// can fail that way are wrapped in ASSERT_NO_FATAL_FAILURE to stop the caller too.
class ArmFinish : public neverstuck::TrayFinish<ArmTest> {
 protected:
  // The first `n` of the playthrough's steps, played cleanly.
  void PlayFirst(int n) {
    // The order is the playing order, since entry i runs only after the i entries before it. With
    // fewer than kArmSteps entries the tail would hold empty functions, which throw when called.
    const std::function<void()> steps[kArmSteps] = {
        [&] { PlayBuds(); },       [&] { PlayTweezers(); },        [&] { PlayInjection(); },
        [&] { PlayIce(); },        [&] { PlaySpray(); },           [&] { PlayGel(); },
        [&] { PlayMagnifier(); },  [&] { PlaySecondInjection(); }, [&] { PlayDisinfectant(); },
        [&] { PlayRoller(); },     [&] { PlayMarker(); },          [&] { PlayKnife(); },
        [&] { PlaySpreader(); },   [&] { PlayCutter(); },          [&] { PlayPlucker(); },
        [&] { PlaySteelPlate(); }, [&] { PlayDrill(); },           [&] { PlayClosing(); },
        [&] { PlayStitches(); }};
    // An n above 19 plays all 19 steps, and zero or less plays none. PlayFirst(19) ends after the
    // stitches, with the plaster still to do.
    for (int i = 0; i < n && i < kArmSteps; ++i) {
      ASSERT_NO_FATAL_FAILURE(steps[i]());
    }
  }

  // ---- the steps, each from wherever it stands ----------------------------------------
  void FinishBuds() {
    for (int k = 0; k < 2 && !L->tray.toolDone[0]; ++k) {
      eng::Sprite* injury = L->budInjury[k];
      // Opacity 0 means this spot is already rubbed away. With the first spot at 0 and the second
      // at 90, only the second gets a new pick and a rub.
      if (injury->getOpacity() == 0) continue;
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(0));
      ASSERT_NO_FATAL_FAILURE(RubUntil(
          0, BudTip, injury->getPosition(), [&] { return injury->getOpacity() == 0; }, 60,
          "the bud's dirt"));
      Lift();
      Wait(2);
    }
    EXPECT_TRUE(L->tray.toolDone[0]) << "both dirt spots are gone";
  }

  void FinishTweezers() {
    if (L->tray.toolDone[1]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(1));
    // One pick serves all the remaining thorns; those no longer visible are passed over.
    for (int k = 0; k < 4; ++k) {
      if (L->thorn[k]->isVisible()) {
        ASSERT_NO_FATAL_FAILURE(CarryThorn(k));
      }
    }
    Lift();
    Wait(1.1);
    EXPECT_TRUE(L->tray.toolDone[1]) << "no thorn is left";
  }

  // Taps the syringe that waits on a spot, once it has come to rest.
  void TapWaitingSyringe(int tool) {
    // The tap aims at where the syringe is now, so it must stop moving first or the tap could land
    // where it used to be.
    WaitUntil([&] { return InUse(tool)->getNumberOfRunningActions() == 0; }, 2,
              "the syringe to come to rest");
    Tap(CanvasOf(InUse(tool)));
    Wait(2);
  }

  void FinishInjection() {
    // A syringe already on a spot needs its tap before the loop picks anything. The tool number is
    // checked too, because other tools also use inSecondPhase.
    if (L->inSecondPhase && L->currentTool == 2) {
      ASSERT_NO_FATAL_FAILURE(TapWaitingSyringe(2));
    }
    for (int k = 0; k < 2 && !L->tray.toolDone[2]; ++k) {
      // Opacity 254 marks an injected spot.
      if (L->injectionSpot[k]->getOpacity() == 254) continue;
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(2));
      Steer(2, Needle, L->injectionSpot[k]->getPosition());
      // Reaching the spot only parks the syringe there; the injection itself comes from the tap
      // after the finger is lifted.
      ASSERT_TRUE(L->inSecondPhase) << "the syringe waits on spot " << k;
      Lift();
      ASSERT_NO_FATAL_FAILURE(TapWaitingSyringe(2));
    }
    EXPECT_TRUE(L->tray.toolDone[2]) << "both spots are injected";
  }

  void FinishIce() {
    if (L->tray.toolDone[3]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(3));
    ASSERT_NO_FATAL_FAILURE(RubUntil(
        3, Centre, L->iceBruise->getPosition(), [&] { return L->tray.toolDone[3]; }, 120,
        "the bruise"));
    Lift();
  }

  void FinishSpray() {
    if (L->tray.toolDone[4]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(4));
    // The target is handed over as a function, so the injury's centre can be read afresh while
    // steering, and each injury ends on its own opacity reaching 0.
    for (eng::Sprite* injury : L->sprayInjury)
      ASSERT_NO_FATAL_FAILURE(SteerUntil(
          4, Nozzle, [&] { return CentreOf(injury); }, [&] { return injury->getOpacity() == 0; }, 2,
          "a sprayed injury"));
    EXPECT_TRUE(L->tray.toolDone[4]);
    Lift();
  }

  void FinishGel() {
    if (L->tray.toolDone[5]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(5));
    // Tag 1 is taken as already treated. With tags 1, 0, 1 only the middle injury is visited.
    for (eng::Sprite* injury : L->gelInjury)
      if (injury->getTag() != 1) Steer(5, TopLeft, CentreOf(injury));
    EXPECT_TRUE(L->tray.toolDone[5]);
    Lift();
  }

  void FinishMagnifier() {
    if (L->tray.toolDone[6]) return;
    WaitUntil([&] { return L->isMagnifierEntered; }, 2, "the magnifier on the tray");
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(6));
    Steer(6, Lens, CentreOf(L->zoomSpot));
    // Fatal because the steps after this one aim at points inside the zoom view.
    ASSERT_TRUE(L->isZoomOpen) << "the zoom view opens";
    Lift();
    Wait(2.6);
  }

  void FinishSecondInjection() {
    if (L->tray.toolDone[7]) return;
    // A syringe already waiting on the arm skips the pick and the steering and goes straight to
    // the tap.
    if (!(L->inSecondPhase && L->currentTool == 7)) {
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(7));
      Steer(7, TopLeft, ZoomPoint({464, 700}));
      ASSERT_TRUE(L->inSecondPhase) << "the syringe waits on the arm";
      Lift();
    }
    ASSERT_NO_FATAL_FAILURE(TapWaitingSyringe(7));
    EXPECT_TRUE(L->tray.toolDone[7]);
  }

  void FinishDisinfectant() {
    if (L->tray.toolDone[8]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(8));
    Steer(8, Centre, ZoomPoint({464, 700}));
    EXPECT_TRUE(L->tray.toolDone[8]);
    Lift();
    Wait(3.2);
  }

  void FinishRoller() {
    if (L->tray.toolDone[9]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(9));
    // The roller works with the middle of its left edge: a box with x from 100 to 200 and y from
    // 40 to 80 gives (100, 60).
    auto point = [](const Rect& b) { return Vec2(b.minX(), b.midY()); };
    ASSERT_NO_FATAL_FAILURE(RubUntil(
        9, point, ZoomPoint({620, 760}), [&] { return L->tray.toolDone[9]; }, 300, "the gel"));
    Lift();
    Wait(2.6);
  }

  void FinishMarker() {
    if (L->tray.toolDone[10]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(10));
    // The target follows markerCount, so a ring left half marked at count 5 resumes at
    // markPoints[5] and moves on as the count grows.
    ASSERT_NO_FATAL_FAILURE(SteerUntil(
        10, TopLeft, [&] { return ZoomPoint(L->markPoints[L->markerCount]); },
        [&] { return L->tray.toolDone[10]; }, 6, "the marked ring"));
    Lift();
  }

  void FinishKnife() {
    if (L->tray.toolDone[11]) return;
    ASSERT_NO_FATAL_FAILURE(PickWhenReady(11));
    // Resumes the cut the same way, from cutPath[knifeIndex].
    ASSERT_NO_FATAL_FAILURE(SteerUntil(
        11, TopLeft, [&] { return ZoomPoint(L->cutPath[L->knifeIndex]); },
        [&] { return L->tray.toolDone[11]; }, 8, "the cut"));
    Lift();
  }

  void FinishSpreader() {
    // The done flag does not prove that the wound is open: a spreader can be placed and still
    // await its swipe. Returning early here would leave the wound closed, so the swipe has its own
    // test below.
    if (!L->tray.toolDone[12]) {
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(12));
      Steer(12, Centre, ZoomPoint(L->drawnLine->getPosition()));
      ASSERT_TRUE(L->inSecondPhase) << "the spreader sits in the cut";
      Lift();
      Wait(1.1);
    }
    // The wound is still closed while the swipe is awaited.
    if (L->inSecondPhase && L->currentTool == 12) {
      Swipe(true);
      EXPECT_FALSE(L->inSecondPhase) << "the swipe opened the wound";
      Wait(2.6);
    }
  }

  void FinishCutter() {
    // Each cut touches with a different part of the cutter. For a box with x from 100 to 300 and y
    // from 50 to 150 the points are (300, 150), (250, 50) and (150, 150).
    const ToolPoint cuts[3] = {[](const Rect& b) { return Vec2(b.maxX(), b.maxY()); },
                               [](const Rect& b) { return Vec2(b.maxX() - 50, b.minY()); },
                               [](const Rect& b) { return Vec2(b.midX() - 50, b.maxY()); }};
    eng::Node* spots[3] = {L->boneToCut, L->smallCut[0], L->smallCut[1]};
    for (int guard = 0; guard < 3 && !L->tray.toolDone[13]; ++guard) {
      // The bone's opacity counts the cuts made: 255 is none, 254 one, 253 two. The result picks
      // both the cutter's point and the spot, so it must stay below 3 to index the arrays.
      int c = 255 - L->boneToCut->getOpacity();
      ASSERT_TRUE(c >= 0 && c < 3) << "bone cut phase " << c;
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(13));
      Steer(13, cuts[c], CentreOf(spots[c]));
      Lift();
      Wait(2.7);
    }
    EXPECT_TRUE(L->tray.toolDone[13]) << "three cuts";
  }

  // The plucker in the hand: picked off the tray, or taken up where it lies.
  void HoldPlucker() {
    // At full opacity the plucker has not yet gripped the bone and comes from the tray. At any
    // lower phase it is taken up from where it was left.
    if (L->infectedBone->getOpacity() == 255) {
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(14));
      return;
    }
    ASSERT_NO_FATAL_FAILURE(TakeUp(InUse(14), "the plucker"));
  }

  void FinishPlucker() {
    // The infected bone's opacity is the phase, and each pass must lower it by one: 255 goes to
    // the bone, 254 to the plate, 253 to the plate again for the new bone, 252 back to the bone.
    // Starting at 253 therefore takes two passes. The limit of four turns a pass without progress
    // into a failure instead of an endless loop.
    for (int guard = 0; guard < 4 && !L->tray.toolDone[14]; ++guard) {
      int phase = L->infectedBone->getOpacity();
      // The new bone may not exist yet or may still be moving, so both are checked before the
      // plucker goes for it.
      if (phase == 253)
        WaitUntil([&] { return L->newBone && L->newBone->getNumberOfRunningActions() == 0; }, 7,
                  "the new bone");
      ASSERT_NO_FATAL_FAILURE(HoldPlucker());
      eng::Node* to = (phase == 255 || phase == 252) ? L->infectedBone : L->plate;
      if (to == L->plate) Wait(1.1);  // the plate comes in
      Steer(14, Centre, CentreOf(to));
      EXPECT_EQ(L->infectedBone->getOpacity(), phase - 1) << "plucker phase " << phase;
      Lift();
      Wait(1.1);
    }
    EXPECT_TRUE(L->tray.toolDone[14]) << "the new bone is in";
  }

  void FinishSteelPlate() {
    eng::Sprite* steel = InUse(15);
    // The drill being done or current means the bolts are behind us. Testing the steel plate's own
    // flag instead could skip bolts that are still missing.
    if (L->tray.toolDone[16] || L->currentTool == 16) return;
    // At kToolWaiting the steel plate already sits on the bone, and only the bolts remain.
    if (steel->getOpacity() != kToolWaiting) {
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(15));
      Steer(15, Centre, ZoomPoint(L->infectedBone->getPosition()));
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
    for (int k = 0; k < 4 && !L->tray.toolDone[16]; ++k) {
      // Screwing a bolt takes its opacity from 255 to 254, so a bolt at any other value is passed
      // over.
      if (L->bolt[k]->getOpacity() != 255) continue;
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(16));
      Steer(16, point, CentreOf(L->bolt[k]));
      EXPECT_EQ(L->bolt[k]->getOpacity(), 254) << "bolt " << k << " screwed";
      Lift();
    }
    EXPECT_TRUE(L->tray.toolDone[16]) << "four bolts screwed";
    // FinishClosing does nothing unless the closing tool is current, so leaving before the level
    // gets there would skip the swipe. Tool 17 means the skin is already closed.
    if (L->currentTool != 17)
      WaitUntil([&] { return L->currentTool == ArmView::kClosingTool; }, 3, "the closing step");
  }

  void FinishClosing() {
    if (L->currentTool != ArmView::kClosingTool) return;
    Wait(0.2);
    Swipe(false);
    EXPECT_EQ(L->currentTool, 17) << "the swipe closed the skin";
    Wait(3.2);
  }

  void FinishStitches() {
    if (L->tray.toolDone[17]) return;
    // The press below lands on the plate, so the plate must be fully shown and the needle at rest
    // on it.
    WaitUntil(
        [&] {
          return L->plate->getOpacity() == 255 && InUse(17)->getNumberOfRunningActions() == 0;
        },
        3, "the needle on the plate");
    Down(CanvasOf(L->plate));
    ASSERT_TRUE(L->isDragging) << "the needle was taken from the plate";
    // The needle stays in the hand through all the remaining stitches. With stitchCount at 7 it
    // visits 7, 8 and 9.
    for (int k = L->stitchCount; k < 10; ++k) Steer(17, NeedleTip, CentreOf(L->stitch[k]));
    EXPECT_TRUE(L->isPlasterStage) << "ten stitches";
    Lift();
    Wait(3.2);
  }

  void FinishPlaster() {
    if (L->isHappyMode) return;
    // In the plaster stage this flag means the plaster has already reached the arm, so only the
    // choice of a thumbnail is left.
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
    // The noise may have ended with the finger down, while the steps below begin with a press of
    // their own.
    if (L->isDragging) Lift();
    Wait(1.5);
    if (!L->isPlasterStage) {
      // An open zoom view means the magnifier has done its work, so the seven steps up to it are
      // skipped. The plaster stage likewise skips everything up to the stitches.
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
    // The flags print as 0 or 1.
    return TrayState() + ", plaster " + std::to_string(L->isPlasterStage) + ", happy " +
           std::to_string(L->isHappyMode);
  }
};

}  // namespace armtest
