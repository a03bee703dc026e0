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

constexpr const char* kEndingVocal = "YOU DID A GREAT JOB THANK YOU FOR HELPING ME .mp3";

using enum ArmView::Tool;
using trayleveltest::Centre;
using trayleveltest::ToolPoint;
using trayleveltest::TopLeft;

class ArmTest : public trayleveltest::TrayLevelTest<ArmView> {
 protected:
  ArmTest() : TrayLevelTest("LevelScreen_ArmView.png", 2) {}

  // ---- the steps, in order --------------------------------------------------------------
  // Rubs `spot` with the tool point: `moves` moves around it.
  void Rub(int tool, const ToolPoint& point, Vec2 spot, int moves) {
    for (int m = 0; m < moves; ++m)
      Steer(tool, point, spot + Vec2(m % 2 ? 2.0f : -2.0f, m % 3 == 0 ? 1.0f : -1.0f));
  }
  static Vec2 BudTip(const Rect& b) { return {b.minX() + 15, b.minY() + 15}; }

  void PlayBuds() {
    for (int k = 0; k < 2; ++k) {
      ASSERT_NO_FATAL_FAILURE(Pick(kBuds));
      eng::Sprite* injury = L->budInjury[k];
      Rub(kBuds, BudTip, injury->getPosition(), 24);
      EXPECT_GT(injury->getOpacity(), 0) << "24 moves leave some dirt";
      Rub(kBuds, BudTip, injury->getPosition(), 1);
      EXPECT_EQ(injury->getOpacity(), 0) << "the 25th move cleans bud injury " << k;
      if (k == 0) {
        Lift();
        Wait(2);
      }
    }
    EXPECT_TRUE(L->tray.toolDone[kBuds]);
    EXPECT_FALSE(L->isDragging);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kTweezers));
    Wait(1.2);
  }

  static Vec2 Grip(const Rect& b) { return {b.minX() + 50, b.maxY() - 20}; }
  static Vec2 ThornDrop(const Rect& b) { return {b.minX() + 20, b.maxY()}; }

  void CarryThorn(int k) {
    Steer(kTweezers, Grip, CentreOf(L->thorn[k]));
    ASSERT_FALSE(L->thorn[k]->isVisible()) << "thorn " << k << " taken";
    ASSERT_EQ(InUse(kTweezers)->getOpacity(), 254);
    Wait(1.1);  // the plate comes in
    Steer(kTweezers, ThornDrop, CentreOf(L->plate));
    EXPECT_EQ(InUse(kTweezers)->getOpacity(), 255) << "thorn " << k << " let go on the plate";
  }

  void PlayTweezers() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kTweezers));
    ExpectHeard("REMOVE THE THORNS .mp3", t0);
    for (int k = 0; k < 4; ++k) ASSERT_NO_FATAL_FAILURE(CarryThorn(k));
    EXPECT_TRUE(L->tray.toolDone[kTweezers]);
    Lift();
    Wait(1.1);
    for (eng::Sprite* t : L->plateThorn) EXPECT_TRUE(t->isVisible());
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kInjection));
  }

  // The level's needle point of the syringe turned by -40 degrees.
  static Vec2 Needle(const Rect& b) { return {b.minX() + 13, b.maxY() - 10}; }

  void PlayInjection() {
    double t0 = h->time();
    for (int k = 0; k < 2; ++k) {
      ASSERT_NO_FATAL_FAILURE(Pick(kInjection));
      Steer(kInjection, Needle, L->injectionSpot[k]->getPosition());
      ASSERT_TRUE(L->inSecondPhase) << "the syringe waits on spot " << k;
      Lift();
      Wait(0.6);
      double tap = h->time();
      Tap(CanvasOf(InUse(kInjection)));
      ExpectHeard("AW THAT IS PAINFUL .mp3", tap);
      ExpectHeard("injection suck.mp3", tap);
      EXPECT_EQ(L->injectionSpot[k]->getOpacity(), 254);
      Wait(2);
    }
    ExpectHeard("USE THE INJECTION .mp3", t0);
    EXPECT_TRUE(L->tray.toolDone[kInjection]);
    Wait(1.5);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kIce));
  }

  void PlayIce() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kIce));
    ExpectHeard("PUT SOME ICE .mp3", t0);
    Vec2 bruise = L->iceBruise->getPosition();
    Rub(kIce, Centre, bruise, 81);
    EXPECT_FALSE(L->tray.toolDone[kIce]) << "81 moves are not enough";
    Rub(kIce, Centre, bruise, 1);
    EXPECT_TRUE(L->tray.toolDone[kIce]) << "82 moves melt the bruise";
    EXPECT_EQ(L->iceBruise->getOpacity(), 0);
    ExpectHeard("ice rub.mp3", t0);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kSpray));
  }

  static Vec2 Nozzle(const Rect& b) { return {b.minX() - 20, b.maxY() - 30}; }

  void PlaySpray() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kSpray));
    ExpectHeard("CLEAN IT WITH THE SPRAY .mp3", t0);
    for (int k = 0; k < 2; ++k) {
      eng::Sprite* injury = L->sprayInjury[k];
      Steer(kSpray, Nozzle, CentreOf(injury));
      EXPECT_EQ(injury->getOpacity(), 132);
      Steer(kSpray, Nozzle, CentreOf(injury) + Vec2(1, 0));
      EXPECT_EQ(injury->getOpacity(), 132) << "a second spray within 0.31 s counts once";
      Wait(0.35);
      Steer(kSpray, Nozzle, CentreOf(injury));
      EXPECT_EQ(injury->getOpacity(), 0);
    }
    EXPECT_TRUE(L->tray.toolDone[kSpray]);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kGel));
  }

  void PlayGel() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kGel));
    ExpectHeard("USE SOME GEL .mp3", t0);
    for (int k = 0; k < 2; ++k) {
      Steer(kGel, TopLeft, CentreOf(L->gelInjury[k]));
      EXPECT_EQ(L->gelInjury[k]->getTag(), 1);
    }
    EXPECT_TRUE(L->tray.toolDone[kGel]);
    Lift();
    // The magnifier comes onto the tray once every tool before it is done.
    WaitUntil([&] { return L->isMagnifierEntered; }, 1, "the magnifier");
    Wait(2.6);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kMagnifier));
  }

  static Vec2 Lens(const Rect& b) { return {b.minX() + 74, b.minY() + 218}; }

  void PlayMagnifier() {
    ASSERT_NO_FATAL_FAILURE(Pick(kMagnifier));
    Steer(kMagnifier, Lens, CentreOf(L->zoomSpot));
    EXPECT_TRUE(L->isZoomOpen) << "the zoom view opens at once";
    EXPECT_FALSE(L->isDragging);
    Lift();
    Wait(2.6);
    EXPECT_FLOAT_EQ(L->zoomLayer->getScaleX(), 1.0f);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kSecondInjection));
  }

  void PlaySecondInjection() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kSecondInjection));
    ExpectHeard("USE THE INJECTION .mp3", t0);
    Steer(kSecondInjection, TopLeft, ZoomPoint({464, 700}));
    ASSERT_TRUE(L->inSecondPhase);
    Lift();
    Wait(1.1);
    double tap = h->time();
    Tap(CanvasOf(InUse(kSecondInjection)));
    ExpectHeard("Injection.mp3", tap);
    EXPECT_TRUE(L->tray.toolDone[kSecondInjection]);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kDisinfectant));
  }

  void PlayDisinfectant() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kDisinfectant));
    ExpectHeard("USE SOME OINTMENT .mp3", t0);
    Steer(kDisinfectant, Centre, ZoomPoint({464, 700}));
    EXPECT_TRUE(L->tray.toolDone[kDisinfectant]);
    ExpectHeard("liquid Drop.mp3", t0);
    Lift();
    Wait(3.2);
    EXPECT_NEAR(L->pool->getScale(), 0.3f, 1e-6);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kRoller));
  }

  void PlayRoller() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kRoller));
    ExpectHeard("SPREAD THE GEL .mp3", t0);
    auto point = [](const Rect& b) { return Vec2(b.minX(), b.midY()); };
    Vec2 middle = ZoomPoint({620, 760});
    Rub(kRoller, point, middle, 140);
    EXPECT_FALSE(L->tray.toolDone[kRoller]) << "140 moves are not enough";
    Rub(kRoller, point, middle, 1);
    EXPECT_TRUE(L->tray.toolDone[kRoller]) << "141 moves spread the gel";
    Lift();
    Wait(2.6);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kMarker));
  }

  void PlayMarker() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kMarker));
    ExpectHeard("MARK THE AREA .mp3", t0);
    EXPECT_TRUE(L->guideLine->isVisible());
    for (int k = 0; k < 6; ++k) {
      Steer(kMarker, TopLeft, ZoomPoint(L->markPoints[k]));
      EXPECT_EQ(L->markerCount, std::min(k + 1, 5));
      Wait(0.25);
    }
    EXPECT_TRUE(L->tray.toolDone[kMarker]);
    EXPECT_GE(L->drawnLine->getPercentage(), 99.0f);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kKnife));
  }

  void PlayKnife() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kKnife));
    ExpectHeard("USE THE KNIFE TO MAKE A CUT .mp3", t0);
    ASSERT_EQ(L->cutPath.size(), 65u);
    for (int i = 0; i < 65; ++i) {
      Steer(kKnife, TopLeft, ZoomPoint(L->cutPath[i]));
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
    float step = toTheRight ? 20.0f : -20.0f;
    Down(Canvas({from, y}));
    for (int k = 1; k <= 8; ++k) Move(Canvas({from + step * k, y}));
    Up(Canvas({from + step * 8, y}));
  }

  void PlaySpreader() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kSpreader));
    ExpectHeard("WIDEN THE SCAR .mp3", t0);
    Steer(kSpreader, Centre, ZoomPoint(L->drawnLine->getPosition()));
    ASSERT_TRUE(L->inSecondPhase);
    ExpectHeard("Claw Use.mp3", t0);
    Lift();
    Wait(1.1);
    double swipe = h->time();
    Swipe(true);
    ExpectHeard("Skin pull.mp3", swipe);
    EXPECT_FALSE(L->inSecondPhase);
    Wait(2.6);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kCutter));
  }

  void PlayCutter() {
    double t0 = h->time();
    const ToolPoint cuts[3] = {[](const Rect& b) { return Vec2(b.maxX(), b.maxY()); },
                               [](const Rect& b) { return Vec2(b.maxX() - 50, b.minY()); },
                               [](const Rect& b) { return Vec2(b.midX() - 50, b.maxY()); }};
    eng::Node* spots[3] = {L->boneToCut, L->smallCut[0], L->smallCut[1]};
    for (int c = 0; c < 3; ++c) {
      ASSERT_NO_FATAL_FAILURE(Pick(kCutter));
      Steer(kCutter, cuts[c], CentreOf(spots[c]));
      // The first two cuts are counted on the bone; the third ends the step.
      EXPECT_EQ(L->boneToCut->getOpacity(), c == 0 ? 254 : 253) << "cut " << c + 1;
      EXPECT_EQ(L->tray.toolDone[kCutter], c == 2);
      EXPECT_FALSE(L->isDragging);
      Lift();
      Wait(2.7);
    }
    ExpectHeard("USE THE CUTTER .mp3", t0);
    EXPECT_TRUE(L->tray.toolDone[kCutter]);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kPlucker));
  }

  void PlayPlucker() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kPlucker));
    ExpectHeard("REMOVE THE INFECTED BONE .mp3", t0);
    Steer(kPlucker, Centre, CentreOf(L->infectedBone));
    ASSERT_EQ(L->infectedBone->getOpacity(), 254);
    Wait(1.1);
    Steer(kPlucker, Centre, CentreOf(L->plate));
    ASSERT_EQ(L->infectedBone->getOpacity(), 253);
    // The plate leaves with the broken bone and comes back with the new one.
    WaitUntil([&] { return L->newBone && L->newBone->getNumberOfRunningActions() == 0; }, 7,
              "the new bone");
    ExpectHeard("PLACE THE NEW BONE .mp3", t0);
    Wait(0.1);
    Steer(kPlucker, Centre, CentreOf(L->plate));
    ASSERT_EQ(L->infectedBone->getOpacity(), 252);
    Steer(kPlucker, Centre, CentreOf(L->infectedBone));
    EXPECT_EQ(L->infectedBone->getOpacity(), 251);
    EXPECT_TRUE(L->tray.toolDone[kPlucker]);
    Lift();
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kSteelPlate));
  }

  // Takes the next bolt off the plate and drops it into hole k.
  void PlaceBolt(int k) {
    int n = InUse(kSteelPlate)->getTag();
    Down(CanvasOf(L->plate));
    ASSERT_TRUE(L->isDragging) << "bolt " << n << " taken";
    Vec2 hole = ZoomPoint(L->boltPoints[k]);
    Move(Canvas(hole - Vec2(0, 50)));
    EXPECT_TRUE(L->boltPlaced[k]);
    Lift();
    Wait(0.6);
    EXPECT_EQ(InUse(kSteelPlate)->getTag(), n + 1);
  }

  void PlaySteelPlate() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(Pick(kSteelPlate));
    ExpectHeard("PLACE THE STEEL PLATE.mp3", t0);
    Steer(kSteelPlate, Centre, ZoomPoint(L->infectedBone->getPosition()));
    ASSERT_TRUE(L->inSecondPhase);
    ExpectHeard("PUT BOLTS ON IT .mp3", t0);
    Lift();
    Wait(1.1);
    for (int k = 0; k < 4; ++k) ASSERT_NO_FATAL_FAILURE(PlaceBolt(k));
    ExpectHeard("SCREW THE PLATE .mp3", t0);
    EXPECT_FALSE(L->inSecondPhase);
    Wait(1.1);
    ASSERT_NO_FATAL_FAILURE(ExpectEnabled(kDrill));
  }

  void PlayDrill() {
    auto point = [](const Rect& b) { return Vec2(b.minX(), b.midY() + 30); };
    for (int k = 0; k < 4; ++k) {
      ASSERT_NO_FATAL_FAILURE(Pick(kDrill));
      double t0 = h->time();
      Steer(kDrill, point, CentreOf(L->bolt[k]));
      ExpectHeard("drill.mp3", t0);
      EXPECT_EQ(L->bolt[k]->getOpacity(), 254) << "bolt " << k << " screwed";
      Lift();
      if (k < 3) Wait(2.7);
    }
    double t0 = h->time();
    WaitUntil([&] { return L->currentTool == kClosingTool; }, 3, "the closing step");
    ExpectHeard("NOW CLOSE THE SCAR .mp3", t0);
    Wait(0.2);
  }

  void PlayClosing() {
    double t0 = h->time();
    Swipe(false);
    ExpectHeard("Skin pull back.mp3", t0);
    EXPECT_EQ(L->currentTool, kNeedle);
    Wait(3.2);
  }

  static Vec2 NeedleTip(const Rect& b) { return TopLeft(b); }

  void PlayStitches() {
    Down(CanvasOf(L->plate));
    ASSERT_TRUE(L->isDragging) << "the needle was taken from the plate";
    for (int k = 0; k < 10; ++k) {
      double t0 = h->time();
      Steer(kNeedle, NeedleTip, CentreOf(L->stitch[k]));
      ExpectHeard("stitches.mp3", t0);
      EXPECT_EQ(L->stitch[k]->getOpacity(), 255);
    }
    EXPECT_TRUE(L->isPlasterStage);
    Lift();
    Wait(3.2);
  }

  void PlayPlaster(int design) {
    Down(CanvasOf(L->plasterTool));
    ASSERT_TRUE(L->isDragging) << "the plaster was taken";
    Move(Canvas({My_ScreenSize.width / 2, 250}));
    ASSERT_TRUE(L->inSecondPhase) << "the plaster reached the arm";
    Lift();
    Wait(0.7);
    double t0 = h->time();
    Tap(CanvasOf(L->thumbnail[design - 1]));
    EXPECT_TRUE(L->isHappyMode);
    Wait(2.1);
    ExpectHeard(kEndingVocal, t0);
    Wait(1.5);
  }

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
