// Shared fixture of the arm level tests: the real game played through the
// headless harness, with one helper per treatment step that plays it with
// touches computed from the live nodes (never from fixed canvas points). The
// fixture can record what it did as headless-runner script lines, which is
// how demo/arm.txt is made.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "arm_knee/ArmView.h"
#include "engine/nodes/progress_timer.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "shell/SettingPanal.h"
#include "shell_support.h"
#include "tray_level_support.h"

namespace armtest {

using eng::Rect;
using eng::Vec2;
using shelltest::Json;

// PlayPlaster and the playthrough tests look up the ending vocal by this one name, and the blank
// before the extension belongs to it.
constexpr const char* kEndingVocal = "YOU DID A GREAT JOB THANK YOU FOR HELPING ME .mp3";

using enum ArmView::Tool;
using trayleveltest::Centre;
using trayleveltest::ToolPoint;
using trayleveltest::TopLeft;

// Plays the treatment in one of two modes. With `fromAnyState` off, a step expects to start fresh,
// checks sounds and in-between states, and mostly ends by checking that the next tool is enabled,
// so the steps depend on their order. With it on, a step reads the live nodes, does what is still
// open and checks little more than the result. Tool aims are small functions from the tool's box
// to its working point, which Steer brings onto a target. An ASSERT leaves just the helper it
// stands in, so callers wrap helpers in ASSERT_NO_FATAL_FAILURE.
class ArmTest : public trayleveltest::TrayLevelTest<ArmView> {
 protected:
  ArmTest() : TrayLevelTest("LevelScreen_ArmView.png", 2) {}

  // ---- the steps, in order (each played from its start, or with `fromAnyState` from
  // wherever the noise left it: what is done already, the counters, the injuries
  // still showing, a tool waiting for its tap or lying beside the wound) ----------------
  static Vec2 BudTip(const Rect& b) { return {b.minX() + 15, b.minY() + 15}; }

  // Rubs the two dirt spots away one after the other, with opacity 0 as the sign that a spot is
  // gone. The bud is taken anew for the second spot.
  void PlayBuds() {
    for (int k = 0; k < 2 && !Skip(kBuds); ++k) {
      eng::Sprite* injury = L->budInjury[k];
      if (fromAnyState && injury->getOpacity() == 0) continue;
      ASSERT_NO_FATAL_FAILURE(TakeTool(kBuds));
      ASSERT_NO_FATAL_FAILURE(RubOff(
          kBuds, BudTip, injury->getPosition(), [&] { return injury->getOpacity() == 0; }, 25, 60,
          "the bud's dirt"));
      // A playthrough keeps the bud in the hand after the second spot, so that the checks below
      // see what the level did before the finger lifts.
      if (k == 0 || fromAnyState) {
        Lift();
        Wait(2);
      }
    }
    EXPECT_TRUE(L->tray.toolDone[kBuds]) << "both dirt spots are gone";
    if (fromAnyState) return;
    // The finger is still down here, so this proves that the level itself ended the drag when the
    // last spot went.
    EXPECT_FALSE(L->isDragging);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kTweezers));
    Wait(1.2);
  }

  // Boxes have y growing upward, so maxY is the top edge. For a tweezers box from (100, 200) to
  // (300, 500) the grip is (150, 480), while the drop point below is (120, 500): taking a thorn
  // and letting it go are aimed with different points.
  static Vec2 Grip(const Rect& b) { return {b.minX() + 50, b.maxY() - 20}; }
  static Vec2 ThornDrop(const Rect& b) { return {b.minX() + 20, b.maxY()}; }

  // Needs open tweezers in the hand and leaves them open and in the hand, so thorns can be carried
  // one after another without picking the tool again.
  void CarryThorn(int k) {
    Steer(kTweezers, Grip, CentreOf(L->thorn[k]));
    ASSERT_FALSE(L->thorn[k]->isVisible()) << "thorn " << k << " taken";
    ASSERT_EQ(OpacityPhase<ArmView::TweezersPhase>(InUse(kTweezers)),
              ArmView::TweezersPhase::kHoldingThorn);
    Wait(1.1);  // the plate comes in
    // The plate's centre is read after the wait, because the plate has moved in by then.
    Steer(kTweezers, ThornDrop, CentreOf(L->plate));
    EXPECT_EQ(OpacityPhase<ArmView::TweezersPhase>(InUse(kTweezers)), ArmView::TweezersPhase::kOpen)
        << "thorn " << k << " let go on the plate";
  }

  void PlayTweezers() {
    if (Skip(kTweezers)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kTweezers));
    if (!fromAnyState) ExpectHeard("REMOVE THE THORNS .mp3", t0);
    for (int k = 0; k < 4; ++k) {
      // A hidden thorn has already been taken off the arm, whether it reached the plate or was
      // dropped elsewhere, so there is nothing left to grip.
      if (fromAnyState && !L->thorn[k]->isVisible()) continue;
      ASSERT_NO_FATAL_FAILURE(CarryThorn(k));
    }
    // In a playthrough the fourth thorn must finish the step while the tweezers are still held.
    // From any state the result is checked only after the lift, since letting go of a last thorn
    // can also end the step.
    if (!fromAnyState) {
      EXPECT_TRUE(L->tray.toolDone[kTweezers]);
    }
    Lift();
    Wait(1.1);
    EXPECT_TRUE(L->tray.toolDone[kTweezers]) << "no thorn is left";
    if (fromAnyState) return;
    // This holds only when all four thorns were let go on the plate. One dropped elsewhere leaves
    // its plate thorn hidden, which is why the other mode has returned by now.
    for (eng::Sprite* t : L->plateThorn) EXPECT_TRUE(t->isVisible());
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kInjection));
  }

  // The level's needle point of the syringe turned by -40 degrees.
  static Vec2 Needle(const Rect& b) { return {b.minX() + 13, b.maxY() - 10}; }

  // Taps the syringe that waits on a spot: in a playthrough `after` s after
  // it was let go, in a probe once it has come to rest. Gives the time of
  // the tap.
  double TapWaitingSyringe(int tool, double after) {
    // A syringe that is still moving could be gone from the point where the tap lands, so the
    // probe waits until no action runs on it.
    if (fromAnyState) {
      WaitUntil([&] { return InUse(tool)->getNumberOfRunningActions() == 0; }, 2,
                "the syringe to come to rest");
    } else {
      Wait(after);
    }
    // The time is read before the tap, so that sounds the tap sets off at once fall after it.
    double tap = h->time();
    Tap(CanvasOf(InUse(tool)));
    return tap;
  }

  // Injects both spots, each with a drag of the syringe onto the spot, a lift, and a tap on the
  // waiting syringe.
  void PlayInjection() {
    double t0 = h->time();
    // A syringe already waiting on a spot needs its tap before anything else. The loop then finds
    // that spot injected and passes over it. The 0 has no effect, because this mode waits for rest
    // instead.
    if (fromAnyState && L->inSecondPhase && L->currentTool == kInjection) {
      TapWaitingSyringe(kInjection, 0);
      Wait(2);
    }
    for (int k = 0; k < 2 && !Skip(kInjection); ++k) {
      if (fromAnyState && OpacityPhase<ArmView::InjectionSpotPhase>(L->injectionSpot[k]) ==
                              ArmView::InjectionSpotPhase::kInjected)
        continue;
      ASSERT_NO_FATAL_FAILURE(TakeTool(kInjection));
      Steer(kInjection, Needle, L->injectionSpot[k]->getPosition());
      // `inSecondPhase` means that the tool has been placed and the level now waits for a
      // different gesture, here the tap.
      ASSERT_TRUE(L->inSecondPhase) << "the syringe waits on spot " << k;
      Lift();
      double tap = TapWaitingSyringe(kInjection, 0.6);
      if (!fromAnyState) {
        ExpectHeard("AW THAT IS PAINFUL .mp3", tap);
        ExpectHeard("injection suck.mp3", tap);
        EXPECT_EQ(OpacityPhase<ArmView::InjectionSpotPhase>(L->injectionSpot[k]),
                  ArmView::InjectionSpotPhase::kInjected);
      }
      // Outlasts the tool burst that is due one second after the tap, before the syringe is taken
      // again.
      Wait(2);
    }
    EXPECT_TRUE(L->tray.toolDone[kInjection]) << "both spots are injected";
    if (fromAnyState) return;
    // Measured from the start of the step, because the spoken line belongs to the first pick and
    // not to the last tap.
    ExpectHeard("USE THE INJECTION .mp3", t0);
    Wait(1.5);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kIce));
  }

  void PlayIce() {
    if (Skip(kIce)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kIce));
    if (!fromAnyState) ExpectHeard("PUT SOME ICE .mp3", t0);
    Vec2 bruise = L->iceBruise->getPosition();
    // The rub stops on the level's own done flag, and the bruise's opacity is then checked
    // separately.
    ASSERT_NO_FATAL_FAILURE(RubOff(
        kIce, Centre, bruise, [&] { return L->tray.toolDone[kIce]; }, 82, 120, "the bruise"));
    if (!fromAnyState) {
      EXPECT_EQ(L->iceBruise->getOpacity(), 0);
      ExpectHeard("ice rub.mp3", t0);
    }
    Lift();
    if (!fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kSpray));
    }
  }

  // The nozzle point lies outside the tool's box, 20 units to its left: a box from (100, 200) to
  // (300, 500) gives (80, 470).
  static Vec2 Nozzle(const Rect& b) { return {b.minX() - 20, b.maxY() - 30}; }

  void PlaySpray() {
    if (Skip(kSpray)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kSpray));
    if (!fromAnyState) ExpectHeard("CLEAN IT WITH THE SPRAY .mp3", t0);
    // An injury takes two counted sprays, the first leaving opacity 132 and the second 0.
    for (eng::Sprite* injury : L->sprayInjury) {
      if (fromAnyState) {
        ASSERT_NO_FATAL_FAILURE(SteerUntil(
            kSpray, Nozzle, [&] { return CentreOf(injury); },
            [&] { return injury->getOpacity() == 0; }, 2, "a sprayed injury"));
        continue;
      }
      Steer(kSpray, Nozzle, CentreOf(injury));
      EXPECT_EQ(injury->getOpacity(), 132);
      // The shift by one unit makes the touch really move while the nozzle stays on the injury, so
      // it is the time limit that is tested here.
      Steer(kSpray, Nozzle, CentreOf(injury) + Vec2(1, 0));
      EXPECT_EQ(injury->getOpacity(), 132) << "a second spray within 0.31 s counts once";
      // Must be longer than the 0.31 s in which a further spray is not counted.
      Wait(0.35);
      Steer(kSpray, Nozzle, CentreOf(injury));
      EXPECT_EQ(injury->getOpacity(), 0);
    }
    EXPECT_TRUE(L->tray.toolDone[kSpray]);
    Lift();
    if (!fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kGel));
    }
  }

  void PlayGel() {
    if (Skip(kGel)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kGel));
    if (!fromAnyState) ExpectHeard("USE SOME GEL .mp3", t0);
    for (eng::Sprite* injury : L->gelInjury) {
      // Gel is recorded in the injury's tag and not in its opacity, so the tag tells which
      // injuries are still open.
      if (fromAnyState && TagPhase<ArmView::GelMark>(injury) == ArmView::GelMark::kGelled) continue;
      Steer(kGel, TopLeft, CentreOf(injury));
      if (!fromAnyState) {
        EXPECT_EQ(TagPhase<ArmView::GelMark>(injury), ArmView::GelMark::kGelled);
      }
    }
    EXPECT_TRUE(L->tray.toolDone[kGel]);
    Lift();
    if (fromAnyState) return;
    // The magnifier comes onto the tray once every tool before it is done.
    WaitUntil([&] { return L->isMagnifierEntered; }, 1, "the magnifier");
    Wait(2.6);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kMagnifier));
  }

  // Both offsets count from the lower left corner: a box with that corner at (100, 200) has its
  // lens point at (174, 418).
  static Vec2 Lens(const Rect& b) { return {b.minX() + 74, b.minY() + 218}; }

  void PlayMagnifier() {
    if (Skip(kMagnifier)) return;
    if (fromAnyState)
      WaitUntil([&] { return L->isMagnifierEntered; }, 2, "the magnifier on the tray");
    ASSERT_NO_FATAL_FAILURE(TakeTool(kMagnifier));
    Steer(kMagnifier, Lens, CentreOf(L->zoomSpot));
    if (fromAnyState) {
      ASSERT_TRUE(L->isZoomOpen) << "the zoom view opens";
    } else {
      EXPECT_TRUE(L->isZoomOpen) << "the zoom view opens at once";
      // Checked before the lift, because opening the view must end the drag while the finger is
      // still down.
      EXPECT_FALSE(L->isDragging);
    }
    Lift();
    Wait(2.6);
    if (fromAnyState) return;
    // The view counts as open from the start of its growth, so its full size can be checked only
    // after the wait.
    EXPECT_FLOAT_EQ(L->zoomLayer->getScaleX(), 1.0f);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kSecondInjection));
  }

  void PlaySecondInjection() {
    if (Skip(kSecondInjection)) return;
    double t0 = h->time();
    // When the syringe already waits on the arm, picking and steering are left out and only the
    // tap remains.
    if (!(fromAnyState && L->inSecondPhase && L->currentTool == kSecondInjection)) {
      ASSERT_NO_FATAL_FAILURE(TakeTool(kSecondInjection));
      if (!fromAnyState) ExpectHeard("USE THE INJECTION .mp3", t0);
      Steer(kSecondInjection, TopLeft, ZoomPoint({464, 700}));
      ASSERT_TRUE(L->inSecondPhase) << "the syringe waits on the arm";
      Lift();
    }
    double tap = TapWaitingSyringe(kSecondInjection, 1.1);
    if (fromAnyState) {
      Wait(2);
    } else {
      ExpectHeard("Injection.mp3", tap);
    }
    EXPECT_TRUE(L->tray.toolDone[kSecondInjection]);
    if (!fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kDisinfectant));
    }
  }

  void PlayDisinfectant() {
    if (Skip(kDisinfectant)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kDisinfectant));
    if (!fromAnyState) ExpectHeard("USE SOME OINTMENT .mp3", t0);
    Steer(kDisinfectant, Centre, ZoomPoint({464, 700}));
    EXPECT_TRUE(L->tray.toolDone[kDisinfectant]);
    if (!fromAnyState) ExpectHeard("liquid Drop.mp3", t0);
    Lift();
    Wait(3.2);
    if (fromAnyState) return;
    // The poured gel has to reach this size before the roller's turn, which is what the long wait
    // above is for.
    EXPECT_NEAR(L->pool->getScale(), 0.3f, 1e-6);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kRoller));
  }

  void PlayRoller() {
    if (Skip(kRoller)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kRoller));
    if (!fromAnyState) ExpectHeard("SPREAD THE GEL .mp3", t0);
    // The roller works with the middle of its left edge.
    auto point = [](const Rect& b) { return Vec2(b.minX(), b.midY()); };
    ASSERT_NO_FATAL_FAILURE(RubOff(
        kRoller, point, ZoomPoint({620, 760}), [&] { return L->tray.toolDone[kRoller]; }, 141, 300,
        "the gel"));
    Lift();
    Wait(2.6);
    if (!fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kMarker));
    }
  }

  void PlayMarker() {
    if (Skip(kMarker)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kMarker));
    if (fromAnyState) {
      // The target is worked out again from `markerCount`, so it moves on as marks are accepted.
      // With three marks made, the aim starts at markPoints[3].
      ASSERT_NO_FATAL_FAILURE(SteerUntil(
          kMarker, TopLeft, [&] { return ZoomPoint(L->markPoints[L->markerCount]); },
          [&] { return L->tray.toolDone[kMarker]; }, 6, "the marked ring"));
      Lift();
      return;
    }
    ExpectHeard("MARK THE AREA .mp3", t0);
    EXPECT_TRUE(L->guideLine->isVisible());
    // There are six points but the count stops at 5: k = 4 brings it to 5, and k = 5 leaves it
    // there and finishes the step instead.
    for (int k = 0; k < 6; ++k) {
      Steer(kMarker, TopLeft, ZoomPoint(L->markPoints[k]));
      EXPECT_EQ(L->markerCount, std::min(k + 1, 5));
      // The level takes no new mark while the line is still growing to the last one, so without
      // this pause the next point would be missed.
      Wait(0.25);
    }
    EXPECT_TRUE(L->tray.toolDone[kMarker]);
    EXPECT_GE(L->drawnLine->getPercentage(), 99.0f);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kKnife));
  }

  void PlayKnife() {
    if (Skip(kKnife)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kKnife));
    if (fromAnyState) {
      // The cut resumes at the next open point, `knifeIndex`, since points further ahead do not
      // count.
      ASSERT_NO_FATAL_FAILURE(SteerUntil(
          kKnife, TopLeft, [&] { return ZoomPoint(L->cutPath[L->knifeIndex]); },
          [&] { return L->tray.toolDone[kKnife]; }, 8, "the cut"));
      Lift();
      return;
    }
    ExpectHeard("USE THE KNIFE TO MAKE A CUT .mp3", t0);
    // Fatal on purpose, because the loop below reads 65 points by index.
    ASSERT_EQ(L->cutPath.size(), 65u);
    for (int i = 0; i < 65; ++i) {
      Steer(kKnife, TopLeft, ZoomPoint(L->cutPath[i]));
      // The last point is judged by the done flag alone; the index is checked only up to 64.
      if (i < 64) {
        EXPECT_EQ(L->knifeIndex, i + 1);
      }
    }
    EXPECT_TRUE(L->tray.toolDone[kKnife]);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kSpreader));
  }

  // A swipe on skin flap 1 from one side of it to the other.
  void Swipe(bool toTheRight) {
    Rect flap = Box(L->skinFlap[0]);
    float y = flap.midY();
    float from = toTheRight ? flap.minX() + 10 : flap.maxX() - 10;
    // Eight moves of 20 units make a swipe of 160, well over the 30 that the level ignores. With
    // the flap's left edge at x = 300, a swipe to the right starts at 310 and ends at 470.
    float step = toTheRight ? 20.0f : -20.0f;
    Down(Canvas({from, y}));
    for (int k = 1; k <= 8; ++k) Move(Canvas({from + step * k, y}));
    Up(Canvas({from + step * 8, y}));
  }

  void PlaySpreader() {
    double t0 = h->time();
    // Placing the spreader and swiping are checked separately, because a run may stop between them
    // with the spreader in the cut and the wound still closed.
    if (!Skip(kSpreader)) {
      ASSERT_NO_FATAL_FAILURE(TakeTool(kSpreader));
      if (!fromAnyState) ExpectHeard("WIDEN THE SCAR .mp3", t0);
      Steer(kSpreader, Centre, ZoomPoint(L->drawnLine->getPosition()));
      ASSERT_TRUE(L->inSecondPhase) << "the spreader sits in the cut";
      if (!fromAnyState) ExpectHeard("Claw Use.mp3", t0);
      Lift();
      Wait(1.1);
    }
    // The wound is still closed while the swipe is awaited.
    if (fromAnyState && !(L->inSecondPhase && L->currentTool == kSpreader)) return;
    double swipe = h->time();
    Swipe(true);
    if (!fromAnyState) ExpectHeard("Skin pull.mp3", swipe);
    // The swipe itself ends the phase; the wait that follows is for the flaps' movement and the
    // next tool.
    EXPECT_FALSE(L->inSecondPhase) << "the swipe opened the wound";
    Wait(2.6);
    if (!fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kCutter));
    }
  }

  void PlayCutter() {
    double t0 = h->time();
    // Each cut is made with another point of the cutter: the top right corner, then 50 units left
    // of the bottom right corner, then 50 units left of the middle of the top edge. The entries
    // pair up with `spots` by index.
    const ToolPoint cuts[3] = {[](const Rect& b) { return Vec2(b.maxX(), b.maxY()); },
                               [](const Rect& b) { return Vec2(b.maxX() - 50, b.minY()); },
                               [](const Rect& b) { return Vec2(b.midX() - 50, b.maxY()); }};
    eng::Node* spots[3] = {L->boneToCut, L->smallCut[0], L->smallCut[1]};
    for (int k = 0; k < 3 && !Skip(kCutter); ++k) {
      // The first two cuts are counted on the bone; the third ends the step.
      int c = fromAnyState ? int(ArmView::CutPhase::kWhole) - L->boneToCut->getOpacity() : k;
      // Protects the two array reads below from an opacity that is no cut phase. One cut made
      // gives c = 1, and so the second point and the second spot.
      ASSERT_TRUE(c >= 0 && c < 3) << "bone cut phase " << c;
      ASSERT_NO_FATAL_FAILURE(TakeTool(kCutter));
      Steer(kCutter, cuts[c], CentreOf(spots[c]));
      if (!fromAnyState) {
        EXPECT_EQ(OpacityPhase<ArmView::CutPhase>(L->boneToCut),
                  c == 0 ? ArmView::CutPhase::kFirstCut : ArmView::CutPhase::kSecondCut)
            << "cut " << c + 1;
        EXPECT_EQ(L->tray.toolDone[kCutter], c == 2);
        // Every cut ends the drag by itself, so the cutter has to be taken again for the next one.
        EXPECT_FALSE(L->isDragging);
      }
      Lift();
      Wait(2.7);
    }
    if (!fromAnyState) ExpectHeard("USE THE CUTTER .mp3", t0);
    EXPECT_TRUE(L->tray.toolDone[kCutter]) << "three cuts";
    if (!fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kPlucker));
    }
  }

  // The plucker in the hand: picked off the tray, or taken up where it lies.
  void HoldPlucker() {
    // Only before the first move is the plucker still on the tray. Later it stays out, holding or
    // awaiting a bone, and is taken up where it was let go.
    if (OpacityPhase<ArmView::BonePhase>(L->infectedBone) == ArmView::BonePhase::kInArm) {
      ASSERT_NO_FATAL_FAILURE(TakeTool(kPlucker));
      return;
    }
    ASSERT_NO_FATAL_FAILURE(TakeUpWhereItLies(InUse(kPlucker), "the plucker"));
  }

  void PlayPlucker() {
    if (!fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(PlayPluckerFromItsStart());
      return;
    }
    // One turn makes one move and lowers the bone's opacity by one, so four turns are enough from
    // the very start, and the limit keeps a stuck level from looping forever.
    for (int guard = 0; guard < 4 && !L->tray.toolDone[kPlucker]; ++guard) {
      int phase = L->infectedBone->getOpacity();
      if (phase == 253)
        WaitUntil([&] { return L->newBone && L->newBone->getNumberOfRunningActions() == 0; }, 7,
                  "the new bone");
      ASSERT_NO_FATAL_FAILURE(HoldPlucker());
      // The phases run 255 to the arm, 254 to the plate with the broken bone, 253 to the plate for
      // the new bone, and 252 back to the arm. At 253 the new bone must have come to rest first.
      eng::Node* to = (phase == 255 || phase == 252) ? L->infectedBone : L->plate;
      if (to == L->plate) Wait(1.1);  // the plate comes in
      Steer(kPlucker, Centre, CentreOf(to));
      EXPECT_EQ(L->infectedBone->getOpacity(), phase - 1) << "plucker phase " << phase;
      Lift();
      Wait(1.1);
    }
    EXPECT_TRUE(L->tray.toolDone[kPlucker]) << "the new bone is in";
  }

  // The plucker's four moves in one go, each phase checked.
  void PlayPluckerFromItsStart() {
    using enum ArmView::BonePhase;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(HoldPlucker());
    ExpectHeard("REMOVE THE INFECTED BONE .mp3", t0);
    Steer(kPlucker, Centre, CentreOf(L->infectedBone));
    ASSERT_EQ(OpacityPhase<ArmView::BonePhase>(L->infectedBone), kInPlucker);
    Wait(1.1);
    Steer(kPlucker, Centre, CentreOf(L->plate));
    ASSERT_EQ(OpacityPhase<ArmView::BonePhase>(L->infectedBone), kOnPlate);
    // The plate leaves with the broken bone and comes back with the new one.
    WaitUntil([&] { return L->newBone && L->newBone->getNumberOfRunningActions() == 0; }, 7,
              "the new bone");
    ExpectHeard("PLACE THE NEW BONE .mp3", t0);
    Wait(0.1);
    Steer(kPlucker, Centre, CentreOf(L->plate));
    ASSERT_EQ(OpacityPhase<ArmView::BonePhase>(L->infectedBone), kNewInPlucker);
    // The infected bone's node still marks the place in the arm, and its opacity carries the phase
    // of the whole step, also for the new bone.
    Steer(kPlucker, Centre, CentreOf(L->infectedBone));
    EXPECT_EQ(OpacityPhase<ArmView::BonePhase>(L->infectedBone), kNewInArm);
    EXPECT_TRUE(L->tray.toolDone[kPlucker]);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kSteelPlate));
  }

  // Takes the next bolt off the plate and drops it into hole k.
  void PlaceBolt(int k) {
    // Bolts leave the plate in their own order while k chooses the hole, so the number of the bolt
    // and that of the hole may differ.
    int n = L->BoltsPlaced();
    Down(CanvasOf(L->plate));
    ASSERT_TRUE(L->isDragging) << "bolt " << n << " taken";
    Vec2 hole = ZoomPoint(L->boltPoints[k]);
    // The finger goes 50 units below the hole: for a hole at (400, 700) it moves to (400, 650).
    Move(Canvas(hole - Vec2(0, 50)));
    // The hole is taken during the move, before the finger lifts. The count is compared after the
    // pause.
    EXPECT_TRUE(L->boltPlaced[k]);
    Lift();
    Wait(0.6);
    EXPECT_EQ(L->BoltsPlaced(), n + 1);
  }

  void PlaySteelPlate() {
    // The drill being in use or done shows that the bolts are in, so nothing of this step is left.
    if (fromAnyState && (L->tray.toolDone[kDrill] || L->currentTool == kDrill)) return;
    double t0 = h->time();
    // The waiting opacity marks a steel plate that already sits on the bone; then only the bolts
    // are missing.
    if (!fromAnyState || InUse(kSteelPlate)->getOpacity() != kToolWaiting) {
      ASSERT_NO_FATAL_FAILURE(TakeTool(kSteelPlate));
      if (!fromAnyState) ExpectHeard("PLACE THE STEEL PLATE.mp3", t0);
      Steer(kSteelPlate, Centre, ZoomPoint(L->infectedBone->getPosition()));
      ASSERT_TRUE(L->inSecondPhase) << "the plate sits on the bone";
      if (!fromAnyState) ExpectHeard("PUT BOLTS ON IT .mp3", t0);
      Lift();
      Wait(1.1);
    }
    for (int k = 0; k < 4; ++k) {
      if (fromAnyState) {
        if (L->boltPlaced[k]) continue;
        // A bolt let go away from the holes first travels back, and the next one is taken only
        // when the plate is at rest again.
        WaitUntil(
            [&] {
              return OpacityPhase<ArmView::PlatePhase>(L->plate) == ArmView::PlatePhase::kAtRest;
            },
            2, "the bolts' plate");
      }
      ASSERT_NO_FATAL_FAILURE(PlaceBolt(k));
    }
    if (!fromAnyState) {
      ExpectHeard("SCREW THE PLATE .mp3", t0);
      // The fourth bolt ends the phase that placing the steel plate began.
      EXPECT_FALSE(L->inSecondPhase);
    }
    Wait(1.1);
    if (!fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kDrill));
    }
  }

  void PlayDrill() {
    auto point = [](const Rect& b) { return Vec2(b.minX(), b.midY() + 30); };
    for (int k = 0; k < 4 && !Skip(kDrill); ++k) {
      // A bolt that is no longer just in its hole has been screwed already.
      if (fromAnyState &&
          OpacityPhase<ArmView::BoltPhase>(L->bolt[k]) != ArmView::BoltPhase::kInHole)
        continue;
      ASSERT_NO_FATAL_FAILURE(TakeTool(kDrill));
      // Taken anew for each bolt, so that the drill sound of an earlier bolt cannot satisfy the
      // check.
      double t0 = h->time();
      Steer(kDrill, point, CentreOf(L->bolt[k]));
      if (!fromAnyState) ExpectHeard("drill.mp3", t0);
      EXPECT_EQ(OpacityPhase<ArmView::BoltPhase>(L->bolt[k]), ArmView::BoltPhase::kScrewed)
          << "bolt " << k << " screwed";
      Lift();
      if (k < 3 && !fromAnyState) Wait(2.7);
    }
    EXPECT_TRUE(L->tray.toolDone[kDrill]) << "four bolts screwed";
    if (!fromAnyState) {
      // The plate's bolt, thorns and new bone go with the plate's children.
      EXPECT_EQ(L->plateBolt.get(), nullptr);
      EXPECT_EQ(L->newBone.get(), nullptr);
      for (const auto& t : L->plateThorn) EXPECT_EQ(t.get(), nullptr);
    }
    double t0 = h->time();
    // If the needle is already current, the skin has been closed and waiting for the closing step
    // would run into the time limit.
    if (!fromAnyState || L->currentTool != kNeedle)
      WaitUntil([&] { return L->currentTool == kClosingTool; }, 3, "the closing step");
    if (fromAnyState) return;
    ExpectHeard("NOW CLOSE THE SCAR .mp3", t0);
    Wait(0.2);
  }

  void PlayClosing() {
    if (fromAnyState) {
      // Any other current tool means that there is no skin to close now.
      if (L->currentTool != kClosingTool) return;
      Wait(0.2);
    }
    double t0 = h->time();
    Swipe(false);
    if (!fromAnyState) ExpectHeard("Skin pull back.mp3", t0);
    // The tool changes with the swipe itself, and the wait below gives the needle time to arrive
    // on the plate.
    EXPECT_EQ(L->currentTool, kNeedle) << "the swipe closed the skin";
    Wait(3.2);
  }

  static Vec2 NeedleTip(const Rect& b) { return TopLeft(b); }

  void PlayStitches() {
    if (Skip(kNeedle)) return;
    if (fromAnyState)
      WaitUntil(
          [&] {
            return OpacityPhase<ArmView::PlatePhase>(L->plate) == ArmView::PlatePhase::kAtRest &&
                   InUse(kNeedle)->getNumberOfRunningActions() == 0;
          },
          3, "the needle on the plate");
    // The needle is taken by touching the plate, not from the tray.
    Down(CanvasOf(L->plate));
    ASSERT_TRUE(L->isDragging) << "the needle was taken from the plate";
    // Sewing goes on at the first open stitch: with four sewn it starts at stitch[4], and with ten
    // the loop does not run.
    for (int k = fromAnyState ? L->stitchCount : 0; k < 10; ++k) {
      double t0 = h->time();
      Steer(kNeedle, NeedleTip, CentreOf(L->stitch[k]));
      if (fromAnyState) continue;
      ExpectHeard("stitches.mp3", t0);
      EXPECT_EQ(OpacityPhase<ArmView::StitchPhase>(L->stitch[k]), ArmView::StitchPhase::kSewn);
    }
    // The tenth stitch starts the plaster stage while the needle is still held, so this comes
    // before the lift.
    EXPECT_TRUE(L->isPlasterStage) << "ten stitches";
    Lift();
    Wait(3.2);
  }

  // `design` counts from 1, while the thumbnails are indexed from 0. The step drags the plaster to
  // the arm, then taps the chosen design.
  void PlayPlaster(int design) {
    if (fromAnyState && L->isHappyMode) return;
    // In this step the second phase means that the plaster has reached the arm and the designs
    // wait for a tap, so the drag is left out.
    if (!(fromAnyState && L->inSecondPhase)) {
      if (fromAnyState)
        WaitUntil([&] { return L->plasterTool->getNumberOfRunningActions() == 0; }, 3,
                  "the plaster to come");
      Down(CanvasOf(L->plasterTool));
      ASSERT_TRUE(L->isDragging) << "the plaster was taken";
      Move(Canvas({My_ScreenSize.width / 2, 250}));
      ASSERT_TRUE(L->inSecondPhase) << "the plaster reached the arm";
      Lift();
      Wait(0.7);
    }
    double t0 = h->time();
    Tap(CanvasOf(L->thumbnail[design - 1]));
    // Set by the tap at once; the patient's thanks follow about two seconds later.
    EXPECT_TRUE(L->isHappyMode);
    if (fromAnyState) return;
    Wait(2.1);
    ExpectHeard(kEndingVocal, t0);
    Wait(1.5);
  }

  // The order is fixed, because a step needs the tools and wounds as the one before left them. The
  // first fatal failure ends the run, so later steps do not fail merely as a consequence.
  void PlayWholeLevel(int design) {
    ASSERT_NO_FATAL_FAILURE(PlayBuds());
    ASSERT_NO_FATAL_FAILURE(PlayTweezers());
    ASSERT_NO_FATAL_FAILURE(PlayInjection());
    ASSERT_NO_FATAL_FAILURE(PlayIce());
    ASSERT_NO_FATAL_FAILURE(PlaySpray());
    ASSERT_NO_FATAL_FAILURE(PlayGel());
    ASSERT_NO_FATAL_FAILURE(PlayMagnifier());
    ASSERT_NO_FATAL_FAILURE(PlaySecondInjection());
    ASSERT_NO_FATAL_FAILURE(PlayDisinfectant());
    ASSERT_NO_FATAL_FAILURE(PlayRoller());
    ASSERT_NO_FATAL_FAILURE(PlayMarker());
    ASSERT_NO_FATAL_FAILURE(PlayKnife());
    ASSERT_NO_FATAL_FAILURE(PlaySpreader());
    ASSERT_NO_FATAL_FAILURE(PlayCutter());
    ASSERT_NO_FATAL_FAILURE(PlayPlucker());
    ASSERT_NO_FATAL_FAILURE(PlaySteelPlate());
    ASSERT_NO_FATAL_FAILURE(PlayDrill());
    ASSERT_NO_FATAL_FAILURE(PlayClosing());
    ASSERT_NO_FATAL_FAILURE(PlayStitches());
    ASSERT_NO_FATAL_FAILURE(PlayPlaster(design));
  }
};

}  // namespace armtest
