// Shared fixture of the knee level tests: the real game played through the
// headless harness, with one helper per treatment step that plays it as a
// child would, with touches computed from the live nodes (fixed points only
// where the level itself uses them, such as the tongs' target). The fixture
// can record what it did as headless-runner script lines, which is how
// demo/knee.txt is made.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "arm_knee/KneeView.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/render_texture.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "shell/SettingPanal.h"
#include "shell/Story.h"
#include "shell_support.h"
#include "toolkit/HintAnimation.h"
#include "tray_level_support.h"

namespace kneetest {

using eng::Rect;
using eng::Vec2;
using shelltest::Json;
using shelltest::kFrame;
using shelltest::kSlack;

// The space before ".mp3" belongs to the file name. The text is compared with the "file" value of
// trace events, so it has to match to the letter.
constexpr const char* kEndingVocal = "YOU DID A GREAT JOB THANK YOU FOR HELPING ME .mp3";
constexpr const char* kFanfare = "particle.mp3";

using enum KneeView::Tool;

using trayleveltest::Centre;
using trayleveltest::ToolPoint;
using trayleveltest::TopLeft;
// The tools stand on the middle of their bottom edge: this is their place.
inline Vec2 Foot(const Rect& b) { return {b.midX(), b.minY()}; }
// The tolerance holds for each axis separately, so it describes a square, not a circle: with d at
// 0.5, (414.4, 609.4) counts as near (414, 609) though the two are about 0.57 apart. A difference
// of exactly d still passes.
inline bool Near(Vec2 a, Vec2 b, float d = 0.5f) {
  return std::abs(a.x - b.x) <= d && std::abs(a.y - b.y) <= d;
}

class KneeTest : public trayleveltest::TrayLevelTest<KneeView> {
 protected:
  KneeTest() : TrayLevelTest("LevelScreen_KneeView.png", 1) {}

  // Stays -1 until PlayBrace sets it. The checks of the ending measure their delays from this
  // time, so they make sense only after PlayBrace has succeeded.
  double braceFittedAt = -1;  // game time the brace reached the knee

  // ---- geometry and waits of the knee's own ---------------------------------------------
  bool Parked(const eng::Node* n) const { return n->getPositionX() == kParked.x; }
  // Drawn and at least partly on the 768 x 1024 canvas.
  static bool OnCanvas(const eng::Node* n) {
    // A null node counts as not on the canvas. Visibility is asked of the whole tree because a
    // node whose own flag is set still isn't drawn under a hidden parent.
    if (!n || !n->isVisibleInTree()) return false;
    Rect b = n->getWorldBoundingBox();
    // The comparisons are strict, so a box that merely touches an edge, such as one whose right
    // side is at x 0, is off the canvas.
    return b.maxX() > 0 && b.minX() < 768 && b.maxY() > 0 && b.minY() < 1024;
  }

  // Waits for a node's animation (a line or a cut growing) to end.
  void UntilStill(const eng::Node* n, const char* what) {
    // The condition also holds for a node whose animation has not begun, so call this after the
    // touch that starts the animation.
    WaitUntil([&] { return n->getNumberOfRunningActions() == 0; }, 1, what);
  }
  // A tool let go glides home and its tray image shows again.
  void UntilHome(int tool) {
    // Both halves are needed: the sprite in use must be back at its parking place, and the tray
    // image, which is what the next pick touches, must be showing again.
    WaitUntil([&] { return Parked(InUse(tool)) && TrayOf(tool)->isVisible(); }, 3,
              "the tool to come home");
  }

  // ---- the steps, in order (each played from its start, or with `fromAnyState` from
  // wherever the noise left it: a half-melted bruise, a thorn still in the knee, a
  // syringe or the tongs waiting for their taps, a bandage lying on the knee for its
  // wait, the knee-cap plucker left beside the knee with a knee cap) ---------------------

  void WaitForTheSwitch() {
    // PlaySwitch works out its tap point from the switch's live position, so the switch has to
    // stand still first.
    WaitUntil([&] { return L->lightSwitch->getNumberOfRunningActions() == 0; }, 3,
              "the light switch to come in");
  }

  void PlaySwitch() {
    using enum KneeView::SwitchPhase;
    if (fromAnyState && OpacityPhase<KneeView::SwitchPhase>(L->lightSwitch) != kOff) return;
    ASSERT_NO_FATAL_FAILURE(WaitForTheSwitch());
    double t0 = h->time();
    Tap(CanvasOf(L->lightSwitch));
    ASSERT_NE(OpacityPhase<KneeView::SwitchPhase>(L->lightSwitch), kOff) << "the light is on";
    if (fromAnyState) return;
    ExpectHeard("Light on.mp3", t0);
    EXPECT_EQ(L->lightSwitch->imageFile(), "Kneeview_Switch-On.png");
    EXPECT_EQ(OpacityPhase<KneeView::SwitchPhase>(L->lightSwitch), KneeView::SwitchPhase::kOn);
    EXPECT_TRUE(L->lightBeam->isVisible());
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kIce));
    // The thorn plucker and the ointment come along, still waiting.
    Wait(0.2);
    for (int i = kIce; i <= kOintment; ++i) {
      EXPECT_TRUE(Near(TrayOf(i)->getPosition(), L->tray.toolSlot[i])) << "tray image " << i;
      EXPECT_TRUE(OnCanvas(TrayOf(i))) << "tray image " << i;
    }
  }

  void PlayIce() {
    if (Skip(kIce)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kIce));
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(RubUntil(
          kIce, Centre, CentreOf(L->iceBruise), [&] { return L->tray.toolDone[kIce]; }, 400,
          "the bruise"));
      Lift();
      return;
    }
    EXPECT_FALSE(L->iceCube->isVisible()) << "the cube is in the hand";
    eng::Sprite* bruise = L->iceBruise;
    Vec2 at = CentreOf(bruise);
    Rub(kIce, Centre, at, 240);
    EXPECT_EQ(bruise->getOpacity(), 15) << "the bruise fades by one a move";
    EXPECT_FALSE(L->tray.toolDone[kIce]) << "240 moves are not enough";
    Rub(kIce, Centre, at, 1);
    EXPECT_TRUE(L->tray.toolDone[kIce]) << "the 241st move ends the rubbing";
    EXPECT_EQ(bruise->getOpacity(), 0);
    EXPECT_FALSE(L->isDragging);
    ExpectHeard("OH THIS IS GOING TO HELP ME .mp3", t0);
    ExpectHeard("ice rub.mp3", t0);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kThornPlucker));
    ASSERT_NO_FATAL_FAILURE(UntilHome(kIce));
    EXPECT_TRUE(L->iceCube->isVisible()) << "the cube is back on the tray";
  }

  // The point on the top edge, 50 in from the right corner: a box reaching to x 300 and y 400
  // gives (250, 400).
  static Vec2 Grip(const Rect& b) { return {b.maxX() - 50, b.maxY()}; }

  void CarryThorn(int k) {
    double t0 = h->time();
    Steer(kThornPlucker, Grip, CentreOf(L->thorn[k]));
    ASSERT_EQ(OpacityPhase<KneeView::ThornPluckerPhase>(InUse(kThornPlucker)),
              KneeView::ThornPluckerPhase::kHoldingThorn)
        << "thorn " << k << " taken";
    EXPECT_EQ(L->thorn[k]->getScaleX(), 0.0f);
    EXPECT_EQ(InUse(kThornPlucker)->imageFile(), "Kneeview_Plucker-use_2.png");
    ExpectHeard("scissor pick.mp3", t0);
    WaitUntil([&] { return L->plate->getNumberOfRunningActions() == 0; }, 1.5,
              "the plate to come in");
    // Well inside the square at the plate's bottom-left corner.
    Rect plate = Box(L->plate);
    Steer(kThornPlucker, Grip, {plate.minX() + 25, plate.minY() + 25});
    EXPECT_EQ(OpacityPhase<KneeView::ThornPluckerPhase>(InUse(kThornPlucker)),
              KneeView::ThornPluckerPhase::kOpen)
        << "thorn " << k << " put on the plate";
    EXPECT_EQ(InUse(kThornPlucker)->imageFile(), "Kneeview_Plucker-use_1.png");
    ExpectHeard("put in plate.mp3", t0);
  }

  void PlayThorns() {
    if (Skip(kThornPlucker)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kThornPlucker));
    if (!fromAnyState) ExpectHeard("KINDLY REMOVE THE THORNS .mp3", t0);
    for (int k = 0; k < 2; ++k) {
      if (fromAnyState && L->thorn[k]->getScaleX() <= 0) continue;
      ASSERT_NO_FATAL_FAILURE(CarryThorn(k));
    }
    Lift();
    Wait(0.6);
    EXPECT_TRUE(L->tray.toolDone[kThornPlucker]) << "no thorn is left";
    if (fromAnyState) return;
    for (auto* t : L->plateThorn) {
      EXPECT_TRUE(t->isVisible()) << "both thorns lie on the plate";
      EXPECT_EQ(OpacityPhase<KneeView::PlateThornPhase>(t), KneeView::PlateThornPhase::kOnPlate);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kOintment));
  }

  // The point on the left edge, 25 above the middle: a box from (100, 300) to (200, 400) gives
  // (100, 375).
  static Vec2 Nozzle(const Rect& b) { return {b.minX(), b.midY() + 25}; }

  void PlayOintment() {
    using enum KneeView::OintmentSpotPhase;
    if (Skip(kOintment)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kOintment));
    if (!fromAnyState) ExpectHeard("OH OINTMENT .mp3", t0);
    for (int k = 0; k < 2; ++k) {
      eng::Sprite* spot = L->ointmentSpot[k];
      if (fromAnyState && OpacityPhase<KneeView::OintmentSpotPhase>(spot) != kBare) continue;
      Steer(kOintment, Nozzle, CentreOf(spot));
      if (!fromAnyState) {
        EXPECT_EQ(OpacityPhase<KneeView::OintmentSpotPhase>(spot), kCreamed)
            << "ointment spot " << k;
      }
    }
    EXPECT_TRUE(L->tray.toolDone[kOintment]);
    if (fromAnyState) {
      Lift();
      return;
    }
    EXPECT_FALSE(L->isDragging);
    ExpectHeard("THANK YOU.mp3", t0);
    Lift();
    // The injection and the bandage come onto the tray.
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kInjection));
    WaitUntil([&] { return TrayOf(kBandage)->getNumberOfRunningActions() == 0; }, 1,
              "the bandage on the tray");
    EXPECT_TRUE(Near(TrayOf(kBandage)->getPosition(), L->tray.toolSlot[kBandage]));
    ASSERT_NO_FATAL_FAILURE(UntilHome(kOintment));
  }

  // A quarter of the width from the left, on the top edge: a box from x 100 to x 300 with its top
  // at 500 gives (150, 500).
  static Vec2 NeedlePoint(const Rect& b) { return {(b.midX() + b.minX()) / 2, b.maxY()}; }

  // Taps the syringe (or the tongs) waiting where it came to rest; gives the
  // time of the tap.
  double TapWhenStill(int tool, double limit) {
    WaitUntil([&] { return InUse(tool)->getNumberOfRunningActions() == 0; }, limit,
              "the tool to come to rest");
    double tap = h->time();
    Tap(CanvasOf(InUse(tool)));
    return tap;
  }

  // The syringe onto injection spot k, then the tap on it where it rests.
  void Inject(int k) {
    ASSERT_NO_FATAL_FAILURE(TakeTool(kInjection));
    eng::Sprite* spot = L->injectionSpot[k];
    Steer(kInjection, NeedlePoint, CentreOf(spot));
    ASSERT_TRUE(L->inSecondPhase) << "the syringe waits on spot " << k;
    if (!fromAnyState) {
      EXPECT_FALSE(L->isDragging);
      EXPECT_EQ(OpacityPhase<KneeView::InjectionSpotPhase>(spot),
                KneeView::InjectionSpotPhase::kSyringeAt);
    }
    Lift();
    double tap = TapWhenStill(kInjection, fromAnyState ? 2 : 1.5);
    if (!fromAnyState) {
      ExpectHeard("injection suck.mp3", tap);
      EXPECT_FALSE(L->inSecondPhase);
    }
    Wait(1.6);
    if (fromAnyState) return;
    EXPECT_LT(spot->getScaleX(), 0.1f) << "the tap takes injection spot " << k;
    ASSERT_NO_FATAL_FAILURE(UntilHome(kInjection));
  }

  void PlayInjection() {
    if (Skip(kInjection)) return;
    double t0 = h->time();
    if (fromAnyState && L->inSecondPhase && L->currentTool == kInjection) {
      TapWhenStill(kInjection, 2);
      Wait(1.6);
    }
    for (int k = 0; k < 2; ++k) {
      if (fromAnyState && OpacityPhase<KneeView::InjectionSpotPhase>(L->injectionSpot[k]) !=
                              KneeView::InjectionSpotPhase::kToInject)
        continue;
      ASSERT_NO_FATAL_FAILURE(Inject(k));
    }
    if (fromAnyState) {
      WaitUntil([&] { return L->tray.toolDone[kInjection]; }, 2, "both spots injected");
      return;
    }
    ExpectHeard("AWW INJECTION .mp3", t0);
    EXPECT_TRUE(L->tray.toolDone[kInjection]);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kBandage));
  }

  // The bandage onto bandage spot k; it then lies there for its wait.
  void ApplyBandage(int k) {
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(WaitUntil([&] { return TrayOf(kBandage)->getScaleX() > 0.5f; }, 3,
                                        "the bandage back on the tray"));
    }
    ASSERT_NO_FATAL_FAILURE(TakeTool(kBandage));
    double t0 = h->time();
    Steer(kBandage, Centre, CentreOf(L->bandageSpot[k]));
    ASSERT_TRUE(L->inSecondPhase) << "bandage " << k << " applied";
    if (!fromAnyState) {
      EXPECT_FALSE(L->isDragging);
      EXPECT_TRUE(Parked(InUse(kBandage))) << "the bandage left the hand";
      EXPECT_FALSE(Parked(L->bandage[k]));
      ExpectHeard("clock.mp3", t0);
    }
    Lift();
  }
  // Waits until bandage k runs only its pulse, then tears it off.
  void TearBandage(int k) {
    eng::Sprite* b = L->bandage[k];
    WaitUntil([&] { return b->getNumberOfRunningActions() == 1; }, 5,
              "the bandage to run only its pulse");
    EXPECT_EQ(b->imageFile(), "Kneeview_Bandage_2.png");
    Tap(CanvasOf(b));
    EXPECT_EQ(OpacityPhase<KneeView::BandagePhase>(b), KneeView::BandagePhase::kTornOff)
        << "bandage " << k << " torn off";
    EXPECT_FALSE(L->inSecondPhase);
  }

  void PlayBandage() {
    double t0 = h->time();
    for (int k = 0; k < 2 && !Skip(kBandage); ++k) {
      eng::Sprite* b = L->bandage[k];
      if (fromAnyState &&
          OpacityPhase<KneeView::BandagePhase>(b) == KneeView::BandagePhase::kTornOff)
        continue;
      if (!fromAnyState || Parked(b)) {
        ASSERT_NO_FATAL_FAILURE(ApplyBandage(k));
      }
      ASSERT_NO_FATAL_FAILURE(TearBandage(k));
      if (k == 0 && !fromAnyState) {
        ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kBandage, 2));
      }
    }
    if (fromAnyState) {
      WaitUntil([&] { return L->tray.toolDone[kBandage]; }, 2, "both bandages off");
      return;
    }
    ExpectHeard("AWW BANDAGE .mp3", t0);
    Frame();
    EXPECT_TRUE(L->tray.toolDone[kBandage]);
    // The tools before the lamp leave the tray and the lamp comes.
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kLamp, 5));
    EXPECT_TRUE(Near(TrayOf(kLamp)->getPosition(), L->tray.toolSlot[kLamp]));
    for (int i = kIce; i <= kBandage; ++i) EXPECT_FALSE(OnCanvas(TrayOf(i))) << "tray image " << i;
  }

  // The point on the bottom edge, 73 in from the left: a box starting at (400, 600) gives (473,
  // 600).
  static Vec2 Light(const Rect& b) { return {b.minX() + 73, b.minY()}; }

  void PlayLamp() {
    if (Skip(kLamp)) return;
    ASSERT_NO_FATAL_FAILURE(TakeTool(kLamp));
    // Right of x 539 the lamp follows the finger both ways.
    Move(Canvas({650, L->touchPoint.y}));
    Steer(kLamp, Light, CentreOf(L->lampSpot[0]));
    Vec2 light = Light(Box(InUse(kLamp)));
    ASSERT_TRUE(L->isZoomOpen) << "the light at (" << light.x << ", " << light.y
                               << ") missed lamp spot 1 at (" << CentreOf(L->lampSpot[0]).x << ", "
                               << CentreOf(L->lampSpot[0]).y << ")";
    EXPECT_TRUE(L->tray.toolDone[kLamp]);
    EXPECT_FALSE(L->isDragging);
    Lift();
    WaitUntil(
        [&] {
          return L->zoomLayer->getScaleX() == 1.0f &&
                 L->zoomLayer->getNumberOfRunningActions() == 0;
        },
        4, "the zoom view to open");
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kXray));
    for (int i = kXray; i <= kKnife; ++i)
      EXPECT_TRUE(Near(TrayOf(i)->getPosition(), L->tray.toolSlot[i])) << "tray image " << i;
  }

  // Picks the x-ray and lifts the finger above the floor the tool stops at,
  // so the tool follows it from then on.
  void PickXray() {
    ASSERT_NO_FATAL_FAILURE(Pick(kXray));
    // The sprite stops at y 310 even when the finger is lower, so after the pick the two may be
    // apart. Raising the finger to 450 clears that floor, and the check below confirms that tool
    // and finger agree.
    EXPECT_GE(InUse(kXray)->getPositionY(), 310.0f);
    Move(Canvas({L->touchPoint.x, 450}));
    ASSERT_TRUE(Near(InUse(kXray)->getPosition(), L->touchPoint));
  }

  void PlayXray() {
    if (Skip(kXray)) return;
    double t0 = h->time();
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(WaitReady(kXray));
    }
    ASSERT_NO_FATAL_FAILURE(PickXray());
    // (The x-ray's prompt may have been said during the noise already.)
    if (!fromAnyState) {
      ExpectHeard("X-RAY TIME .mp3", t0);
      EXPECT_TRUE(L->xraySheet->isVisible());
      EXPECT_TRUE(L->xrayBrokenBone->isVisible());
    }
    Steer(kXray, Foot, CentreOf(L->xrayBrokenBone));
    EXPECT_TRUE(L->tray.toolDone[kXray]) << "the broken bone is found";
    if (!fromAnyState) {
      EXPECT_FALSE(L->isDragging);
      ExpectHeard("x-ray finding.mp3", t0);
    }
    Lift();
    Wait(2.1);
    if (fromAnyState) return;
    EXPECT_FALSE(L->xraySheet->isVisible());
    EXPECT_FALSE(L->xrayBrokenBone->isVisible());
    EXPECT_FALSE(L->xrayNewBone->isVisible());
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kMarker));
  }

  void PlayMarker() {
    if (Skip(kMarker)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kMarker));
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(SteerUntil(
          kMarker, TopLeft, [&] { return ZoomPoint(L->markPoints[L->markerCount]); },
          [&] { return L->tray.toolDone[kMarker]; }, 6, "the marked line"));
      Lift();
      return;
    }
    ExpectHeard("MARK THE AREA .mp3", t0);
    EXPECT_TRUE(L->guideLine->isVisible());
    for (int k = 0; k < 6; ++k) {
      Steer(kMarker, TopLeft, ZoomPoint(L->markPoints[k]));
      EXPECT_EQ(L->markerCount, std::min(k + 1, 5)) << "mark " << k + 1;
      ASSERT_NO_FATAL_FAILURE(UntilStill(L->drawnLine, "the drawn line to grow"));
    }
    EXPECT_TRUE(L->tray.toolDone[kMarker]);
    EXPECT_EQ(L->guideLine.get(), nullptr) << "the guide line goes after the last mark";
    EXPECT_GE(L->drawnLine->getPercentage(), 99.0f);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kKnife));
  }

  // Inside the 25 x 25 square whose top-right corner is knife point i.
  Vec2 KnifeSpot(int i) const { return ZoomPoint(L->knifePoints[i] - Vec2(12.5f, 12.5f)); }

  void PlayKnife() {
    if (Skip(kKnife)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kKnife));
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(SteerUntil(
          kKnife, TopLeft, [&] { return KnifeSpot(L->knifeIndex); },
          [&] { return L->tray.toolDone[kKnife]; }, 6, "the cut"));
      Lift();
      return;
    }
    ExpectHeard("MAKE A CUT WITH THE KNIFE .mp3", t0);
    ASSERT_EQ(L->knifePoints.size(), 9u);
    for (int i = 0; i < 9; ++i) {
      Steer(kKnife, TopLeft, KnifeSpot(i));
      if (i < 8) {
        EXPECT_EQ(L->knifeIndex, i + 1) << "knife point " << i;
      }
      ASSERT_NO_FATAL_FAILURE(UntilStill(L->cutNode, "the cut to grow"));
    }
    EXPECT_TRUE(L->tray.toolDone[kKnife]);
    EXPECT_FLOAT_EQ(L->cutNode->getPercentage(), 100.0f);
    ExpectHeard("blade.mp3", t0);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kTongs));
    WaitUntil([&] { return TrayOf(kKneeCapPlucker)->getNumberOfRunningActions() == 0; }, 1,
              "the knee-cap plucker on the tray");
  }

  static std::string LiftedLeg(int step) {
    char name[64];
    // Step 2 gives "Kneeview_Leg_Up_2.png", or "Kneeview_Leg_Up_2Boy_Black.png" for patient 2. The
    // number sits in the middle of the name, so the whole format is chosen, not just an ending.
    std::snprintf(
        name, sizeof name,
        Which_Character == 2 ? "Kneeview_Leg_Up_%dBoy_Black.png" : "Kneeview_Leg_Up_%d.png", step);
    return name;
  }

  void PlayTongs() {
    if (Skip(kTongs)) return;
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(FinishTongs());
      return;
    }
    double t0 = h->time();
    // Big tongs: they may take the cut from far away, even on the first
    // move, so they are steered at once.
    Down(CanvasOf(TrayOf(kTongs)));
    ASSERT_TRUE(L->isDragging) << "the tongs were not picked";
    ASSERT_EQ(L->currentTool, kTongs);
    ExpectHeard("WIDEN WITH THE TONGS .mp3", t0);
    Steer(kTongs, Centre, L->tongsTarget);
    ASSERT_TRUE(L->inSecondPhase) << "the tongs lock on the cut";
    EXPECT_FALSE(L->isDragging);
    Lift();
    WaitUntil([&] { return InUse(kTongs)->getNumberOfRunningActions() == 0; }, 1.5,
              "the tongs to settle");
    EXPECT_TRUE(Near(InUse(kTongs)->getPosition(), L->tongsTarget + Vec2(0, 50)));
    for (int step = 2; step <= 4; ++step) {
      double tap = h->time();
      Tap(CanvasOf(InUse(kTongs)));
      EXPECT_EQ(L->tongsStep, step);
      ExpectHeard("Tap Button.mp3", tap);
      char tongs[64];
      std::snprintf(tongs, sizeof tongs, "Kneeview_big_Pluck%d.png", step);
      EXPECT_EQ(InUse(kTongs)->imageFile(), tongs);
      EXPECT_EQ(L->liftedLeg->imageFile(), LiftedLeg(step));
      if (step == 2) {
        EXPECT_TRUE(L->liftedLeg->isVisible());
        EXPECT_FALSE(L->cutNode->isVisible());
        EXPECT_TRUE(L->legUnderside->isVisible());
        EXPECT_TRUE(L->kneeBone->isVisible());
        EXPECT_TRUE(L->xrayNewBone->isVisible());
        EXPECT_EQ(L->xrayNewBone->getParent(), L->zoomLayer);
      }
      Wait(0.3);
    }
    EXPECT_FALSE(L->inSecondPhase);
    EXPECT_TRUE(L->tray.toolDone[kTongs]);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kKneeCapPlucker));
  }

  // The tongs from wherever they stand: picked and locked on the cut unless
  // they wait there already, then tapped until the cut is wide open.
  void FinishTongs() {
    if (!(L->inSecondPhase && L->currentTool == kTongs)) {
      ASSERT_NO_FATAL_FAILURE(WaitReady(kTongs));
      Down(CanvasOf(TrayOf(kTongs)));
      ASSERT_TRUE(L->isDragging) << "the tongs were picked";
      Steer(kTongs, Centre, L->tongsTarget);
      ASSERT_TRUE(L->inSecondPhase) << "the tongs lock on the cut";
      Lift();
    }
    for (int taps = 0; taps < 3 && !L->tray.toolDone[kTongs]; ++taps) {
      TapWhenStill(kTongs, 2);
      Wait(0.3);
    }
    EXPECT_TRUE(L->tray.toolDone[kTongs]) << "the cut is wide open";
  }

  // A point of the zoom plate that the plucker can reach (it stops at
  // x 700): the side of the plate nearer the knee.
  Vec2 OnZoomPlate() const {
    Rect plate = Box(L->zoomPlate);
    // The knee's x is kept at least 30 inside the plate: with a plate from 600 to 760 and the knee
    // at 400, the result is 630. std::clamp needs its lower bound not above the upper, so the
    // plate must be at least 60 wide.
    float x = std::clamp(CentreOf(L->kneeBone).x, plate.minX() + 30, plate.maxX() - 30);
    return {x, plate.midY()};
  }
  void ExpectPluckerOn(const eng::Node* n, const char* what) {
    // Checks where the plucker really ended up, not where it was steered, since its stop can hold
    // it short of the finger. A plate out of reach is then reported as such beside the opacity
    // check.
    EXPECT_TRUE(Box(n).containsPoint(CentreOf(InUse(kKneeCapPlucker))))
        << "the plucker did not reach " << what;
  }

  // The knee-cap plucker from wherever it stands: picked, or taken up where
  // it lies with a knee cap, then steered on to its next phase until the new
  // knee cap is in.
  void FinishKneeCap() {
    using enum KneeView::KneeCapPhase;
    eng::Sprite* plucker = InUse(kKneeCapPlucker);
    for (int guard = 0; guard < 4 && !L->tray.toolDone[kKneeCapPlucker]; ++guard) {
      KneeView::KneeCapPhase held = OpacityPhase<KneeView::KneeCapPhase>(plucker);
      if (held == kEmpty) {
        ASSERT_NO_FATAL_FAILURE(PickWhenReady(kKneeCapPlucker));
      } else if (!L->isDragging) {
        ASSERT_NO_FATAL_FAILURE(TakeUpWhereItLies(plucker, "the knee-cap plucker"));
      }
      bool toBone = held == kEmpty || held == kHoldingNew;
      if (held == kEmptied)
        WaitUntil(
            [&] {
              return L->zoomPlate->getNumberOfRunningActions() == 0 &&
                     L->zoomPlate->getPositionX() > 384;
            },
            5, "the plate back from the right");
      else if (held == kHoldingBroken)
        WaitUntil([&] { return L->zoomPlate->getNumberOfRunningActions() == 0; }, 1.5,
                  "the plate from the left");
      // Taken up where it lay, the plucker jumps to its place against the
      // finger on the first move: steered again until it does its job.
      ASSERT_NO_FATAL_FAILURE(SteerUntil(
          kKneeCapPlucker, Centre, [&] { return toBone ? CentreOf(L->kneeBone) : OnZoomPlate(); },
          [&] {
            return OpacityPhase<KneeView::KneeCapPhase>(plucker) != held ||
                   L->tray.toolDone[kKneeCapPlucker];
          },
          0.5, "the knee-cap plucker's next phase"));
    }
    EXPECT_TRUE(L->tray.toolDone[kKneeCapPlucker]) << "the new knee cap is in";
    Lift();
  }

  void PlayKneeCap() {
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(FinishKneeCap());
      return;
    }
    double t0 = h->time();
    eng::Sprite* plucker = InUse(kKneeCapPlucker);
    ASSERT_NO_FATAL_FAILURE(Pick(kKneeCapPlucker));
    ExpectHeard("REPLACE THE KNEE CAP .mp3", t0);
    // The broken knee cap out.
    Steer(kKneeCapPlucker, Centre, CentreOf(L->kneeBone));
    ASSERT_EQ(OpacityPhase<KneeView::KneeCapPhase>(plucker), KneeView::KneeCapPhase::kHoldingBroken)
        << "the broken knee cap taken";
    EXPECT_EQ(plucker->imageFile(), "PluckerWIthBrokenBone.png");
    EXPECT_FALSE(L->kneeBone->isVisible());
    ExpectHeard("knee pick.mp3", t0);
    // Onto the plate, which comes in from the left.
    WaitUntil([&] { return L->zoomPlate->getNumberOfRunningActions() == 0; }, 1.5,
              "the plate from the left");
    Steer(kKneeCapPlucker, Centre, OnZoomPlate());
    ExpectPluckerOn(L->zoomPlate, "the plate from the left");
    ASSERT_EQ(OpacityPhase<KneeView::KneeCapPhase>(plucker), KneeView::KneeCapPhase::kEmptied)
        << "the broken knee cap left on the plate";
    EXPECT_EQ(plucker->imageFile(), "Kneeview_Plucke_Use_Big.png");
    ExpectHeard("put in plate.mp3", t0);
    // The plate leaves and comes back from the right with the new knee cap.
    WaitUntil(
        [&] {
          return L->zoomPlate->getNumberOfRunningActions() == 0 &&
                 L->zoomPlate->getPositionX() > 384;
        },
        5, "the plate back from the right");
    Steer(kKneeCapPlucker, Centre, OnZoomPlate());
    ExpectPluckerOn(L->zoomPlate, "the plate from the right");
    ASSERT_EQ(OpacityPhase<KneeView::KneeCapPhase>(plucker), KneeView::KneeCapPhase::kHoldingNew)
        << "the new knee cap taken";
    EXPECT_EQ(plucker->imageFile(), "PluckerWIthNewBone.png");
    // The new knee cap in.
    double put = h->time();
    Steer(kKneeCapPlucker, Centre, CentreOf(L->kneeBone));
    EXPECT_TRUE(L->tray.toolDone[kKneeCapPlucker]) << "the new knee cap placed";
    EXPECT_FALSE(L->isDragging);
    EXPECT_TRUE(L->kneeBone->isVisible());
    EXPECT_EQ(L->kneeBone->imageFile(), "Kneeview_New-BoneNEW.png");
    ExpectHeard("knee new put.mp3", put);
    Lift();
    // The needle is offered 3.5 s later, with the ointment and the cotton.
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kNeedle, 6));
    EXPECT_GE(h->time() - put, 4.4);
    EXPECT_TRUE(L->cutNode->isVisible());
    EXPECT_FALSE(L->liftedLeg->isVisible());
  }

  void PlayNeedle() {
    if (Skip(kNeedle)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kNeedle));
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(SteerUntil(
          kNeedle, TopLeft, [&] { return CentreOf(L->stitch[std::min(L->stitchCount, 10)]); },
          [&] { return L->tray.toolDone[kNeedle]; }, 4, "the stitches"));
      Lift();
      return;
    }
    ExpectHeard("TIME FOR THE STITCHES .mp3", t0);
    for (int k = 0; k < 11; ++k) {
      double at = h->time();
      Steer(kNeedle, TopLeft, CentreOf(L->stitch[k]));
      EXPECT_EQ(OpacityPhase<KneeView::StitchPhase>(L->stitch[k]), KneeView::StitchPhase::kSewn)
          << "stitch " << k + 1;
      EXPECT_EQ(L->stitchCount, std::min(k + 1, 10));
      ExpectHeard("stitches.mp3", at);
    }
    EXPECT_TRUE(L->tray.toolDone[kNeedle]);
    EXPECT_FALSE(L->isDragging);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kFilm));
  }

  void PlayFilm() {
    if (Skip(kFilm)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kFilm));
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(RubUntil(
          kFilm, TopLeft, CentreOf(L->cutNode), [&] { return L->tray.toolDone[kFilm]; }, 200,
          "the ointment film"));
      Lift();
      return;
    }
    ExpectHeard("APPLY THE OINTMENT .mp3", t0);
    Vec2 cut = CentreOf(L->cutNode);
    Rub(kFilm, TopLeft, cut, 84);
    EXPECT_EQ(L->ointmentFilm->getOpacity(), 252) << "three more a move";
    EXPECT_FALSE(L->tray.toolDone[kFilm]) << "84 moves are not enough";
    Rub(kFilm, TopLeft, cut, 1);
    EXPECT_TRUE(L->tray.toolDone[kFilm]) << "the 85th move ends the step";
    EXPECT_EQ(L->ointmentFilm->getOpacity(), 255);
    ExpectHeard("cream.mp3", t0);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kCotton));
  }

  void PlayCotton() {
    if (Skip(kCotton)) return;
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(TakeTool(kCotton));
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(RubUntil(
          kCotton, TopLeft, CentreOf(L->ointmentFilm), [&] { return L->tray.toolDone[kCotton]; },
          200, "the wiped film"));
      Lift();
      return;
    }
    ExpectHeard("USE COTTON .mp3", t0);
    Vec2 film = CentreOf(L->ointmentFilm);
    Rub(kCotton, TopLeft, film, 41);
    EXPECT_GT(L->ointmentFilm->getScaleX(), 0.9f);
    EXPECT_FALSE(L->tray.toolDone[kCotton]) << "the 41st wipe does not end the step yet";
    Rub(kCotton, TopLeft, film, 1);
    EXPECT_TRUE(L->tray.toolDone[kCotton]) << "the move after the last wipe ends it";
    EXPECT_FALSE(L->isDragging);
    EXPECT_EQ(InUse(kCotton)->imageFile(), "Cotton_Red_Armview.png");
    ExpectHeard("cotton rub.mp3", t0);
    Lift();
  }

  // After the cotton the zoom view leaves and the brace comes; it is
  // dragged onto the stitched knee. Returns when it is fitted.
  void PlayBrace() {
    WaitUntil(
        [&] {
          return L->kneeBrace->getNumberOfRunningActions() == 0 &&
                 L->kneeBrace->getPositionX() < 768 &&
                 L->zoomLayer->getNumberOfRunningActions() == 0;
        },
        5, "the knee brace to come");
    EXPECT_EQ(L->lightSwitch->getOpacity(), 0) << "the switch's picture is gone";
    EXPECT_TRUE(L->EndingBegun());
    ExpectTheRoomLit("as the brace comes");
    EXPECT_TRUE(L->stitchesDone->isVisible());
    EXPECT_FALSE(L->lampSpot[0]->isVisible());
    EXPECT_FALSE(L->lampSpot[1]->isVisible());
    EXPECT_FLOAT_EQ(L->zoomLayer->getPositionX(), My_ScreenSize.width) << "the zoom view left";
    EXPECT_EQ(L->currentTool, -1);
    Vec2 at = CanvasOf(L->kneeBrace);
    Down(at);
    ASSERT_TRUE(L->isDragging) << "the brace was taken";
    Move(at);
    Vec2 offset = CentreOf(L->kneeBrace) - L->touchPoint;
    Move(Canvas(L->stitchesDone->getPosition() - offset));
    ASSERT_TRUE(L->isBraceFitted) << "the brace reached the knee";
    braceFittedAt = h->time();
    EXPECT_FALSE(L->isDragging);
    Lift();
  }

  // The order is that of the tool numbers, with the switch before them and the brace, which is no
  // tray tool, after them. The first fatal failure ends the run here, and braceFittedAt is set
  // once this succeeds.
  void PlayWholeLevel() {
    ASSERT_NO_FATAL_FAILURE(PlaySwitch());
    ASSERT_NO_FATAL_FAILURE(PlayIce());
    ASSERT_NO_FATAL_FAILURE(PlayThorns());
    ASSERT_NO_FATAL_FAILURE(PlayOintment());
    ASSERT_NO_FATAL_FAILURE(PlayInjection());
    ASSERT_NO_FATAL_FAILURE(PlayBandage());
    ASSERT_NO_FATAL_FAILURE(PlayLamp());
    ASSERT_NO_FATAL_FAILURE(PlayXray());
    ASSERT_NO_FATAL_FAILURE(PlayMarker());
    ASSERT_NO_FATAL_FAILURE(PlayKnife());
    ASSERT_NO_FATAL_FAILURE(PlayTongs());
    ASSERT_NO_FATAL_FAILURE(PlayKneeCap());
    ASSERT_NO_FATAL_FAILURE(PlayNeedle());
    ASSERT_NO_FATAL_FAILURE(PlayFilm());
    ASSERT_NO_FATAL_FAILURE(PlayCotton());
    ASSERT_NO_FATAL_FAILURE(PlayBrace());
  }

  // Plays the switch and every step before tool `tool`.
  void PlayUpTo(int tool) {
    ASSERT_NO_FATAL_FAILURE(PlaySwitch());
    for (int step : KneeView::ToolOrder()) {
      if (step == tool) return;
      ASSERT_NO_FATAL_FAILURE(PlayStep(step));
    }
  }
  void PlayStep(int tool) {
    switch (tool) {
      case kIce:
        return PlayIce();
      case kThornPlucker:
        return PlayThorns();
      case kOintment:
        return PlayOintment();
      case kInjection:
        return PlayInjection();
      case kBandage:
        return PlayBandage();
      case kLamp:
        return PlayLamp();
      case kXray:
        return PlayXray();
      case kMarker:
        return PlayMarker();
      case kKnife:
        return PlayKnife();
      case kTongs:
        return PlayTongs();
      case kKneeCapPlucker:
        return PlayKneeCap();
      case kNeedle:
        return PlayNeedle();
      case kFilm:
        return PlayFilm();
      case kCotton:
        return PlayCotton();
      default:
        FAIL() << "no step " << tool;
    }
  }

  // ---- the end of the level ------------------------------------------------------------
  // The brace has just been fitted at `fittedAt`: the burst stops every
  // effect and plays its fanfare, the ending vocal starts in that frame and
  // is heard whole, and the settings panel opens.
  // The light beam, the switch's child, lights the room: it is drawn over the
  // canvas, and the switch (whose picture the ending takes away) passes no
  // fading on to it.
  void ExpectTheRoomLit(const char* when) {
    EXPECT_TRUE(OnCanvas(L->lightBeam)) << "the light beam is drawn " << when;
    EXPECT_EQ(L->lightBeam->getDisplayedOpacity(), 255) << when;
    EXPECT_EQ(L->lightBeam->getParent(), L->lightSwitch) << when;
  }

  void ExpectTheEnding(double fittedAt) {
    WaitUntil([&] { return L->settingPanel->panelState() == SettingPanal::kOpen; }, 4,
              "the settings panel to open");
    Wait(0.25);
    auto vocal = Played(kEndingVocal);
    ASSERT_EQ(vocal.size(), 1u) << "the ending vocal once";
    double saidAt = vocal[0].value("t", 0.0);
    EXPECT_NEAR(saidAt - fittedAt, 1.0, kSlack);
    auto fanfare = Played(kFanfare, fittedAt);
    ASSERT_EQ(fanfare.size(), 1u);
    EXPECT_NEAR(fanfare[0].value("t", 0.0), saidAt, 1e-6) << "the fanfare comes in that frame";
    long said = IndexOf("sfx", "file", kEndingVocal);
    long stopAll = IndexOf("sfx_stop_all", "", nullptr, fittedAt);
    long played = IndexOf("sfx", "file", kFanfare, fittedAt);
    ASSERT_GE(stopAll, 0) << "the burst stops every effect";
    EXPECT_LT(stopAll, played) << "every effect stops before the fanfare";
    EXPECT_LT(stopAll, said) << "the burst's stop comes before the vocal starts";
    // Nothing cuts the vocal afterwards.
    const auto& lines = h->trace();
    auto id = vocal[0].value("id", 0u);
    for (size_t i = static_cast<size_t>(said) + 1; i < lines.size(); ++i) {
      std::string ev = lines[i].value("ev", "");
      EXPECT_NE(ev, "sfx_stop_all") << "line " << i << " stops the ending vocal";
      if (ev == "sfx_stop") {
        EXPECT_NE(lines[i].value("id", 0u), id) << "line " << i << " stops the ending vocal";
      }
    }
    EXPECT_NE(h->findByImage("PhaseCompleteParticle.plist"), nullptr);
    ExpectTheRoomLit("at the end");
    auto opened = Events("panel_open", fittedAt);
    ASSERT_EQ(opened.size(), 1u) << "the settings panel opens once";
    EXPECT_NEAR(opened[0].value("t", 0.0) - fittedAt, 3.0, kSlack);
    EXPECT_EQ(L->settingPanel->panelState(), SettingPanal::kOpen);
  }
};

}  // namespace kneetest
