// The head's zoom view finished from whatever state a random child left it
// in: the syringe waiting in the scalp for its press, the liquid half wiped,
// part of the ring marked or cut, a skin gripped or lifted but not on the
// plate, part of the ring burnt, thorns, bubbles or dirt left, a layer left
// lying beside the head, screws on the tray or loose, stitches missing. Each
// tool is played from where its own state says it stands, in the order the
// view asks for them.
#pragma once

#include <string>

#include "brain_zoom_steps.h"

namespace brainzoom {

// The tools of the view in their order; `kClosing` once the bandage is on.
enum ZoomTool {
  kSyringeTool,
  kBottleTool,
  kSwabTool,
  kMarkerTool,
  kScalpelTool,
  kGrabberTool,
  kScalpel2Tool,
  kGrabber2Tool,
  kLaserTool,
  kTweezersTool,
  kInjectionTool,
  kBudTool,
  kBoneLayerTool,
  kScrewsTool,
  kScrewdriverTool,
  kScalpTool,
  kNeedleTool,
  kBandageTool,
  kClosing,
};

// The tool the view waits for, read from its state.
inline ZoomTool NextTool(BrainTest& t) {
  headSurgery* z = Z(t);
  switch (z->stage) {
    case 0:
      if (!InTagPhase(z->syringe, headSurgery::SyringePhase::kInjected)) return kSyringeTool;
      return z->liquid->getOpacity() == 0 ? kBottleTool : kSwabTool;
    case 1:
      if (z->markCount < 28) return kMarkerTool;
      return z->cutCount < 28 ? kScalpelTool : kGrabberTool;
    case 2:
      return z->cutCount < 56 ? kScalpel2Tool : kGrabber2Tool;
    case 3:
      return kLaserTool;
    case 4:
      if (z->thornCount < 9) return kTweezersTool;
      return z->bubbleCount < 7 ? kInjectionTool : kBudTool;
    case 5:
      if (!InTagPhase(z->layerSkin, headSurgery::SkinPhase::kBackOn)) return kBoneLayerTool;
      return z->screwCount < 4 ? kScrewsTool : kScrewdriverTool;
    default:
      if (!InTagPhase(z->scalpSkin, headSurgery::SkinPhase::kBackOn)) return kScalpTool;
      if (z->stitchCount < 13) return kNeedleTool;
      return z->bandageOnHead->isVisible() ? kClosing : kBandageTool;
  }
}

inline std::string ZoomState(BrainTest& t) {
  headSurgery* z = Z(t);
  if (!z) return "the zoom view closed";
  char line[200];
  std::snprintf(line, sizeof line,
                "stage %d, held %d, peel %d, marks %d, cuts %d, thorns %d, bubbles %d (in %d), "
                "dirt %d, screws %d, stitches %d, syringe %d, liquid %d",
                z->stage, z->currentTool, z->peelPhase, z->markCount, z->cutCount, z->thornCount,
                z->bubbleCount, z->bubbleInserted, z->dirtCount, z->screwCount, z->stitchCount,
                z->syringe->getTag(), z->liquid->getOpacity());
  return line;
}

// An icon that was taken and let go comes back to its place: waits until it
// stands still away from the parking place and can be touched.
inline void UntilBack(BrainTest& t, const eng::Sprite* icon, int page, const char* what) {
  t.WaitUntil(
      [&] {
        return icon->getPositionX() < 5000 && icon->getNumberOfRunningActions() == 0 &&
               icon->getScaleX() > 0.9f && PageUp(t, page);
      },
      6, what);
}

// The syringe into the scalp unless the noise left it there, then the press.
inline void FinishAnaesthesia(BrainTest& t) {
  headSurgery* z = Z(t);
  if (!InTagPhase(z->syringe, headSurgery::SyringePhase::kInSkin)) {
    UntilUsable(t, z->syringeIcon, 0, "the syringe");
    Take(t, z->syringeIcon);
    ASSERT_EQ(z->currentTool, headSurgery::kSyringe);
    SteerTo(t, z->syringe, CentreOf(t, z->arrows[49]));
    ASSERT_EQ(TagPhase<headSurgery::SyringePhase>(z->syringe), headSurgery::SyringePhase::kInSkin)
        << "the needle did not go in";
    Lift(t);
  }
  t.Wait(0.1);
  Vec2 press = CentreOf(t, z->syringe);
  DownAt(t, press);
  UpAt(t, press);
  ASSERT_EQ(TagPhase<headSurgery::SyringePhase>(z->syringe), headSurgery::SyringePhase::kInjected)
      << "the press was not taken";
  UntilUsable(t, z->bottleIcon, 0, "the disinfectant");
}

// One of the scalpels along the ring until every dot of its layer is cut.
inline void FinishCut(BrainTest& t, eng::Sprite* icon, int all) {
  headSurgery* z = Z(t);
  UntilUsable(t, icon, z->stage, "the scalpel");
  const double t0 = t.h->time();
  Take(t, icon);
  ASSERT_TRUE(z->currentTool == headSurgery::kScalpel || z->currentTool == headSurgery::kScalpel2);
  SteerThrough(t, z->eraser, Ring(headSurgery::CuttingDotPoints()), 6);
  ASSERT_EQ(z->cutCount, all);
  Lift(t);
  ExpectPrompt(t, "USE HE SCISSOR AND REMOVE THE LAYOR IN THE HEAD .mp3", t0);
  UntilUsable(t, z->stage == headSurgery::kScalpRing ? z->grabberIcon : z->grabberIcon2, z->stage,
              "the grabber");
}

// A skin from its peel phase: still to grip, gripped (a drag to the right
// lifts it) or lifted (carried to the plate).
inline void FinishPeel(BrainTest& t, eng::Sprite* icon, int firstPhase) {
  headSurgery* z = Z(t);
  const int page = z->stage;
  const double t0 = t.h->time();
  if (z->peelPhase == firstPhase) {
    UntilUsable(t, icon, page, "the grabber");
    Take(t, icon);
    SteerTo(t, z->eraser, {358, 577});
    ASSERT_EQ(z->peelPhase, firstPhase + 1) << "the grabber did not grip";
    Lift(t);
    t.Wait(0.6);
  }
  if (z->peelPhase == firstPhase + 1) {
    DownAt(t, {250, 560});
    GlideTo(t, {440, 560}, 10);
    t.WaitUntil([&] { return z->peelPhase == firstPhase + 2; }, 1.5, "the skin lifted");
    Lift(t);
  }
  // The lifted skin: taken anywhere and carried to the plate.
  t.WaitUntil([&] { return z->plate->getNumberOfRunningActions() == 0; }, 2, "the plate");
  t.Wait(0.5);
  DownAt(t, {250, 560});
  MoveTo(t, Finger(t));
  t.Frame();
  SteerTo(t, z->eraser, CentreOf(t, z->arrows[2]));
  ASSERT_EQ(z->peelPhase, firstPhase + 3) << "the skin is not on the plate";
  Lift(t);
  ExpectPrompt(t, firstPhase == 0 ? "PEL ANOTHEWR LAYER .mp3" : "USE HE LASER LIGHT .mp3", t0);
}

inline void FinishLaser(BrainTest& t) {
  headSurgery* z = Z(t);
  UntilBack(t, z->laserIcon, 3, "the laser");
  const double t0 = t.h->time();
  Take(t, z->laserIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kLaser);
  SteerThrough(t, z->burnProbe, Ring(headSurgery::SmallCuttingDotPoints()), 6);
  ASSERT_EQ(z->cutCount, 84);
  Lift(t);
  ExpectPrompt(t, "REMOVE THE UNWANTED THINGS .mp3", t0);
  UntilUsable(t, z->tweezersIcon, 4, "the tweezers");
}

inline void FinishThorns(BrainTest& t) {
  headSurgery* z = Z(t);
  UntilUsable(t, z->tweezersIcon, 4, "the tweezers");
  Take(t, z->tweezersIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kTweezers);
  ToPlate(t, z->burnProbe, z->thorns, headSurgery::ThornPhase::kInHead, z->holdingThorn,
          z->thornCount, 9);
  Lift(t);
  UntilUsable(t, z->injectionIcon, 4, "the injection");
}

// The bubbles still there; a syringe left in one is pressed first.
inline void FinishBubbles(BrainTest& t) {
  headSurgery* z = Z(t);
  if (z->bubbleInserted) {
    Vec2 press = CentreOf(t, z->injection);
    DownAt(t, press);
    UpAt(t, press);
    ASSERT_FALSE(z->bubbleInserted) << "the press was not taken";
    t.Wait(0.6);
  }
  while (z->bubbleCount < 7) ASSERT_NO_FATAL_FAILURE(InjectNextBubble(t));
  t.WaitUntil([&] { return InOpacityPhase(z->budBox, headSurgery::IconPhase::kReady); }, 3,
              "the cotton buds");
}

inline void FinishDirt(BrainTest& t) {
  headSurgery* z = Z(t);
  t.WaitUntil(
      [&] {
        return InOpacityPhase(z->budBox, headSurgery::IconPhase::kReady) &&
               z->budCap->getRotation() != -90 && z->budCap->getNumberOfRunningActions() == 0;
      },
      3, "the cotton buds");
  const double t0 = t.h->time();
  Take(t, z->budBox);
  ASSERT_EQ(z->currentTool, headSurgery::kBud);
  ToPlate(t, z->eraser, z->dirtBits, headSurgery::DirtPhase::kOnHead, z->carryingDirt, z->dirtCount,
          5);
  Lift(t);
  ExpectPrompt(t, "NOW PUT THE LAYER BACK .mp3", t0, 4);
}

// The screws still on the tray (or flying back to it) into the free holes.
inline void FinishScrews(BrainTest& t) {
  headSurgery* z = Z(t);
  for (int k = 0; k < 4; ++k) {
    eng::Sprite* screw = z->screwIcons[k];
    if (InTagPhase(screw, headSurgery::ScrewPhase::kInHole) ||
        InTagPhase(screw, headSurgery::ScrewPhase::kTightened))
      continue;
    t.WaitUntil(
        [&] {
          return InTagPhase(screw, headSurgery::ScrewPhase::kOnTray) &&
                 InOpacityPhase(screw, headSurgery::IconPhase::kReady) &&
                 screw->getNumberOfRunningActions() == 0;
        },
        3, "a screw on the tray");
    DownAt(t, CentreOf(t, screw));
    ASSERT_EQ(z->currentTool, headSurgery::kFirstScrew + k);
    MoveTo(t, Finger(t));
    eng::Sprite* hole = nullptr;
    for (int h = 20; h <= 23 && !hole; ++h)
      if (z->arrows[h]->getPosition().x < 5000) hole = z->arrows[h];
    ASSERT_NE(hole, nullptr);
    Vec2 a = hole->getPosition();
    SteerTo(t, screw, {a.x + 78, a.y - 62});
    ASSERT_EQ(TagPhase<headSurgery::ScrewPhase>(screw), headSurgery::ScrewPhase::kInHole)
        << "screw " << k;
    Lift(t);
  }
  UntilUsable(t, z->screwdriver, 5, "the screwdriver");
}

inline void FinishScrewdriver(BrainTest& t) {
  headSurgery* z = Z(t);
  while (z->screwCount < 8) {
    const int before = z->screwCount;
    t.WaitUntil(
        [&] {
          return InTagPhase(z->screwdriver, headSurgery::TrayPhase::kOnTray) &&
                 Usable(t, z->screwdriver, 5);
        },
        5, "the screwdriver home");
    Take(t, z->screwdriver);
    ASSERT_EQ(z->currentTool, headSurgery::kScrewdriver);
    eng::Sprite* screw = FirstIn(z->screwIcons, headSurgery::ScrewPhase::kInHole);
    ASSERT_NE(screw, nullptr);
    SteerTo(t, z->eraser, CentreOf(t, screw));
    ASSERT_EQ(z->screwCount, before + 1) << "no screw tightened";
    Lift(t);
  }
  t.WaitUntil([&] { return z->stage == headSurgery::kScalpBack; }, 4, "the scalp's turn");
}

inline void FinishNeedle(BrainTest& t) {
  headSurgery* z = Z(t);
  t.WaitUntil(
      [&] {
        return InTagPhase(z->needleIcon, headSurgery::TrayPhase::kOnTray) &&
               z->needleIcon->getNumberOfRunningActions() == 0 && PageUp(t, 6);
      },
      4, "the needle");
  ASSERT_NO_FATAL_FAILURE(ZoomStitches(t));
}

inline void FinishBandage(BrainTest& t) {
  headSurgery* z = Z(t);
  t.WaitUntil(
      [&] {
        return InOpacityPhase(z->bandageIcon, headSurgery::IconPhase::kReady) &&
               z->bandageIcon->getScaleX() > 0.9f &&
               z->bandageIcon->getNumberOfRunningActions() == 0;
      },
      4, "the bandage");
  ASSERT_NO_FATAL_FAILURE(ZoomBandage(t));
}

// One tool from where it stands.
inline void FinishTool(BrainTest& t, ZoomTool tool) {
  headSurgery* z = Z(t);
  switch (tool) {
    case kSyringeTool:
      return FinishAnaesthesia(t);
    case kBottleTool:
      UntilUsable(t, z->bottleIcon, 0, "the disinfectant");
      return ZoomDisinfectant(t);
    case kSwabTool:
      UntilUsable(t, z->swabIcon, 0, "the swab");
      return ZoomSwab(t);
    case kMarkerTool:
      UntilUsable(t, z->pencilIcon, 1, "the marker");
      return ZoomMark(t);
    case kScalpelTool:
      return FinishCut(t, z->scalpelIcon, 28);
    case kGrabberTool:
      return FinishPeel(t, z->grabberIcon, 0);
    case kScalpel2Tool:
      return FinishCut(t, z->scalpelIcon2, 56);
    case kGrabber2Tool:
      return FinishPeel(t, z->grabberIcon2, 3);
    case kLaserTool:
      return FinishLaser(t);
    case kTweezersTool:
      return FinishThorns(t);
    case kInjectionTool:
      return FinishBubbles(t);
    case kBudTool:
      return FinishDirt(t);
    case kBoneLayerTool:
      return ZoomBoneLayerBack(t);
    case kScrewsTool:
      return FinishScrews(t);
    case kScrewdriverTool:
      return FinishScrewdriver(t);
    case kScalpTool:
      return ZoomScalpBack(t);
    case kNeedleTool:
      return FinishNeedle(t);
    case kBandageTool:
      return FinishBandage(t);
    case kClosing:
      return;
  }
}

// The view from where it stands to its closing after the bandage.
inline void FinishZoomView(BrainTest& t) {
  for (int guard = 0; t.Zoom() && guard < 30; ++guard) {
    const ZoomTool tool = NextTool(t);
    if (tool == kClosing) break;
    const std::string before = ZoomState(t);
    FinishTool(t, tool);
    ASSERT_FALSE(::testing::Test::HasFatalFailure())
        << "tool " << tool << " from: " << before << "; now: " << ZoomState(t);
    ASSERT_TRUE(!t.Zoom() || NextTool(t) != tool)
        << "tool " << tool << " did not get done from: " << before << "; now: " << ZoomState(t);
  }
  t.WaitUntil([&] { return t.Zoom() == nullptr; }, 3, "the zoom view to close");
  EXPECT_FALSE(isOpenZoomView);
}

// The first `n` tools of the view, played cleanly.
inline void PlayFirstTools(BrainTest& t, int n) {
  for (int i = 0; i < n; ++i) {
    ASSERT_NO_FATAL_FAILURE(FinishTool(t, static_cast<ZoomTool>(i)));
  }
}

}  // namespace brainzoom
