// The brain level's zoom view played like a child: one free function per
// tool or group of tools, each taking the shared brain fixture. Touches are
// computed from the live nodes (the tool's work point is steered onto its
// target) and go only through the fixture's Down / Move / Up / Wait, so a
// playthrough built from these steps can be recorded as a runner script.
// Every step ends once the next tool can be taken, and checks the prompt
// that announces it.
#pragma once

#include <cmath>
#include <vector>

#include "brain/headSurgery.h"
#include "brain_support.h"
#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "shell/Globals.h"

namespace brainzoom {

using braintest::BrainTest;
using eng::Rect;
using eng::Vec2;

// ---- touches in the zoom view's own space -------------------------------------------

inline headSurgery* Z(BrainTest& t) { return t.Zoom(); }
inline void DownAt(BrainTest& t, Vec2 p) { t.Down(t.ZoomCanvas(p)); }
inline void MoveTo(BrainTest& t, Vec2 p) { t.Move(t.ZoomCanvas(p)); }
inline void UpAt(BrainTest& t, Vec2 p) { t.Up(t.ZoomCanvas(p)); }
inline void Lift(BrainTest& t) { UpAt(t, Z(t)->touchPoint); }
inline Vec2 CentreOf(BrainTest& t, const eng::Node* n) { return t.ZoomBox(n).center(); }
inline Vec2 Finger(BrainTest& t) { return Z(t)->touchPoint; }

// The finger glides to `to` in moves of at most `step` units.
inline void GlideTo(BrainTest& t, Vec2 to, float step = 8) {
  Vec2 from = Finger(t);
  Vec2 way = to - from;
  int n = std::max(1, static_cast<int>(std::ceil(way.length() / step)));
  for (int i = 1; i <= n; ++i) {
    MoveTo(t, from + way * (static_cast<float>(i) / static_cast<float>(n)));
    t.Frame();
  }
}

// Where the finger must be for the centre of `probe` (a node that follows
// the finger) to be on `target`, from where the probe stands now.
inline Vec2 FingerFor(BrainTest& t, const eng::Node* probe, Vec2 target) {
  return target - (CentreOf(t, probe) - Finger(t));
}
inline void SteerTo(BrainTest& t, const eng::Node* probe, Vec2 target, float step = 8) {
  if (probe->getPosition().x > 5000) return;  // parked: the tool has been put away
  GlideTo(t, FingerFor(t, probe, target), step);
}
// The probe's centre along the points, in order, while the tool is held.
inline void SteerThrough(BrainTest& t, const eng::Node* probe, const std::vector<Vec2>& points,
                         float step = 8) {
  for (Vec2 p : points) {
    if (Z(t)->currentTool == headSurgery::kNoTool) return;
    SteerTo(t, probe, p, step);
  }
}

// Touches a tray icon and makes one move on the spot.
inline void Take(BrainTest& t, const eng::Node* icon) {
  Vec2 at = CentreOf(t, icon);
  DownAt(t, at);
  MoveTo(t, at);
  t.Frame();
}

inline bool PageUp(BrainTest& t, int page) {
  eng::Layer* p = Z(t)->trayPages[page];
  return p->getPosition().y == 0 && p->getNumberOfRunningActions() == 0;
}
// An icon can be taken: full opacity, grown back, resting on a page that is up.
inline bool Usable(BrainTest& t, const eng::Sprite* icon, int page) {
  return InOpacityPhase(icon, headSurgery::IconPhase::kReady) && icon->getScaleX() > 0.9f &&
         icon->getNumberOfRunningActions() == 0 && PageUp(t, page);
}
inline void UntilUsable(BrainTest& t, const eng::Sprite* icon, int page, const char* what) {
  t.WaitUntil([&] { return Usable(t, icon, page); }, 6, what);
}
inline void ExpectPrompt(BrainTest& t, const char* file, double t0, double limit = 4) {
  t.WaitUntil([&] { return t.Heard(file, t0); }, limit, file);
}

// ---- opening the view ---------------------------------------------------------------------

// What the main view's magnifier does: the view added at z 5000, growing from
// nothing in 0.3 s, taking every touch (modal) so the main view hears none.
inline void OpenZoomDirectly(BrainTest& t) {
  // The level is up and its story card has gone.
  t.WaitUntil(
      [&] {
        return !eng::Director::instance().isInTransition() && !t.L->IsStoryShowing() &&
               t.L->isTouchEnabled() && !t.L->isPausedInTree();
      },
      15, "the level to play");
  auto zoom = headSurgery::create();
  ASSERT_NE(zoom, nullptr);
  isOpenZoomView = true;
  zoom->setModal(true);
  zoom->setScale(0);
  t.L->addChild(zoom, 5000);
  zoom->runAction(eng::ScaleTo::create(0.3f, 1.0f));
  t.Wait(0.35);
  ASSERT_EQ(t.Zoom(), zoom.get());
}

// ---- group 0: anaesthesia, disinfectant, swab --------------------------------------------

inline void ZoomAnaesthesia(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  UntilUsable(t, z->syringeIcon, 0, "the syringe");
  Take(t, z->syringeIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kSyringe);
  // The syringe's box onto the pulsing arrow at the injection spot.
  SteerTo(t, z->syringe, CentreOf(t, z->arrows[49]));
  ASSERT_EQ(TagPhase<headSurgery::SyringePhase>(z->syringe), headSurgery::SyringePhase::kInSkin)
      << "the needle did not go in";
  Lift(t);
  t.Wait(0.1);
  Vec2 press = CentreOf(t, z->syringe);
  DownAt(t, press);
  UpAt(t, press);
  ExpectPrompt(t, "Injection.mp3", t0, 1);
  UntilUsable(t, z->bottleIcon, 0, "the disinfectant");
}

inline void ZoomDisinfectant(BrainTest& t) {
  headSurgery* z = Z(t);
  Take(t, z->bottleIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kBottle);
  SteerTo(t, z->bottle, CentreOf(t, z->arrows[48]));
  ASSERT_EQ(z->currentTool, headSurgery::kNoTool) << "the bottle did not pour";
  Lift(t);
  t.WaitUntil([&] { return z->liquid->getOpacity() == 255; }, 2, "the liquid on the head");
  UntilUsable(t, z->swabIcon, 0, "the swab");
}

inline void ZoomSwab(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  Take(t, z->swabIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kSwab);
  // Wipe back and forth over the head until the liquid is gone.
  Vec2 a{300, 520}, b{480, 590};
  SteerTo(t, z->cottonBall, a);
  for (int i = 0; i < 40 && z->currentTool == headSurgery::kSwab; ++i)
    SteerTo(t, z->cottonBall, i % 2 ? a : b, 20);
  ASSERT_EQ(z->currentTool, headSurgery::kNoTool) << "the skin is not clean";
  EXPECT_EQ(z->liquid->getOpacity(), 0);
  Lift(t);
  UntilUsable(t, z->pencilIcon, 1, "the marker");
  EXPECT_EQ(z->stage, headSurgery::kScalpRing);
  EXPECT_FALSE(t.Heard("CUT THE LAYOR AND PEEL THE LAYOR OFF .mp3", t0));
}

// ---- group 1: marking, cutting and peeling the scalp -----------------------------------

inline std::vector<Vec2> Ring(const std::vector<Vec2>& dots) {
  std::vector<Vec2> ring = dots;
  ring.push_back(dots.front());
  return ring;
}

inline void ZoomMark(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  Take(t, z->pencilIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kMarker);
  SteerThrough(t, z->markerProbe, Ring(headSurgery::CuttingDotPoints()));
  ASSERT_EQ(z->markCount, 28);
  Lift(t);
  ExpectPrompt(t, "CUT THE LAYOR AND PEEL THE LAYOR OFF .mp3", t0);
  UntilUsable(t, z->scalpelIcon, 1, "the scalpel");
}

// Cuts along the ring with one of the scalpels, from the first dot.
inline void CutRing(BrainTest& t, eng::Sprite* icon, int cutsBefore) {
  headSurgery* z = Z(t);
  Take(t, icon);
  ASSERT_TRUE(z->currentTool == headSurgery::kScalpel || z->currentTool == headSurgery::kScalpel2);
  SteerThrough(t, z->eraser, Ring(headSurgery::CuttingDotPoints()), 6);
  ASSERT_EQ(z->cutCount, cutsBefore + 28);
  Lift(t);
}

inline void ZoomCutScalp(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  CutRing(t, z->scalpelIcon, 0);
  ExpectPrompt(t, "USE HE SCISSOR AND REMOVE THE LAYOR IN THE HEAD .mp3", t0);
  UntilUsable(t, z->grabberIcon, 1, "the grabber");
}

// The grabber snips the corner, a drag to the right lifts the skin, and the
// skin is carried to the plate.
inline void PeelOnto(BrainTest& t, eng::Sprite* icon, int firstPhase) {
  headSurgery* z = Z(t);
  Take(t, icon);
  ASSERT_EQ(z->peelPhase, firstPhase);
  // Into the corner of the cut skin.
  SteerTo(t, z->eraser, {358, 577});
  ASSERT_EQ(z->peelPhase, firstPhase + 1) << "the grabber did not grip";
  Lift(t);
  t.Wait(0.6);
  // A drag to the right from anywhere.
  DownAt(t, {250, 560});
  GlideTo(t, {440, 560}, 10);
  t.WaitUntil([&] { return z->peelPhase == firstPhase + 2; }, 1.5, "the skin lifted");
  // The skin onto the plate, under arrow 2.
  t.WaitUntil([&] { return z->arrows[2]->isVisible(); }, 1, "the plate's arrow");
  t.Wait(1.0);  // the plate has come in
  MoveTo(t, Finger(t));
  SteerTo(t, z->eraser, CentreOf(t, z->arrows[2]));
  ASSERT_EQ(z->peelPhase, firstPhase + 3) << "the skin is not on the plate";
  Lift(t);
}

inline void ZoomPeelScalp(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  PeelOnto(t, z->grabberIcon, 0);
  EXPECT_EQ(z->stage, headSurgery::kBrainSkin);
  ExpectPrompt(t, "PEL ANOTHEWR LAYER .mp3", t0);
  UntilUsable(t, z->scalpelIcon2, 2, "the second scalpel");
}

// ---- group 2: the brain skin ---------------------------------------------------------------

inline void ZoomCutBrainSkin(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  CutRing(t, z->scalpelIcon2, 28);
  ExpectPrompt(t, "USE HE SCISSOR AND REMOVE THE LAYOR IN THE HEAD .mp3", t0);
  UntilUsable(t, z->grabberIcon2, 2, "the second grabber");
}

inline void ZoomPeelBrainSkin(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  PeelOnto(t, z->grabberIcon2, 3);
  EXPECT_EQ(z->stage, headSurgery::kLaserRing);
  ExpectPrompt(t, "USE HE LASER LIGHT .mp3", t0);
  t.WaitUntil([&] { return PageUp(t, 3); }, 3, "the laser's page");
}

// ---- group 3: the laser ---------------------------------------------------------------------

inline void ZoomLaser(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  Take(t, z->laserIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kLaser);
  SteerThrough(t, z->burnProbe, Ring(headSurgery::SmallCuttingDotPoints()), 6);
  ASSERT_EQ(z->cutCount, 84);
  Lift(t);
  EXPECT_EQ(z->stage, headSurgery::kThornsAndBubbles);
  ExpectPrompt(t, "REMOVE THE UNWANTED THINGS .mp3", t0);
  UntilUsable(t, z->tweezersIcon, 4, "the tweezers");
}

// ---- group 4: thorns, bubbles, dirt ----------------------------------------------------------

// The first piece in the given phase.
inline eng::Sprite* FirstIn(auto& pieces, auto phase) {
  for (eng::Sprite* s : pieces)
    if (s && InTagPhase(s, phase)) return s;
  return nullptr;
}

// Takes what the tool finds under its probe and drops it on the plate, one
// piece after the other in a single touch.
inline void ToPlate(BrainTest& t, const eng::Node* probe, auto& pieces, auto onHead,
                    const bool& carrying, const int& count, int all) {
  headSurgery* z = Z(t);
  for (int guard = 0; count < all && guard < 3 * all; ++guard) {
    if (!carrying) {
      eng::Sprite* next = FirstIn(pieces, onHead);
      ASSERT_NE(next, nullptr);
      SteerTo(t, probe, next->getPosition());
      continue;
    }
    t.Wait(0.6);  // the plate slides in
    MoveTo(t, Finger(t));
    Rect square = z->PlateDropSquare();
    SteerTo(t, probe, square.center());
  }
  ASSERT_EQ(count, all);
}

inline void ZoomThorns(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  Take(t, z->tweezersIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kTweezers);
  ToPlate(t, z->burnProbe, z->thorns, headSurgery::ThornPhase::kInHead, z->holdingThorn,
          z->thornCount, 9);
  Lift(t);
  ExpectPrompt(t, "USE THE INJECTOION .mp3", t0);
  UntilUsable(t, z->injectionIcon, 4, "the injection");
}

// The injection taken to the first bubble still to treat and pressed there.
inline void InjectNextBubble(BrainTest& t) {
  headSurgery* z = Z(t);
  const int before = z->bubbleCount;
  UntilUsable(t, z->injectionIcon, 4, "the injection");
  Take(t, z->injectionIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kInjection);
  eng::Sprite* bubble = FirstIn(z->bubbles, headSurgery::BubblePhase::kWhole);
  ASSERT_NE(bubble, nullptr);
  SteerTo(t, z->burnProbe, bubble->getPosition());
  ASSERT_TRUE(z->bubbleInserted) << "bubble " << before;
  Lift(t);
  t.Wait(0.1);
  Vec2 press = CentreOf(t, z->injection);
  DownAt(t, press);
  UpAt(t, press);
  ASSERT_EQ(z->bubbleCount, before + 1);
  t.Wait(0.6);
}

inline void ZoomBubbles(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  for (int n = 0; n < 7; ++n) {
    ASSERT_NO_FATAL_FAILURE(InjectNextBubble(t));
    ASSERT_EQ(z->bubbleCount, n + 1);
  }
  ExpectPrompt(t, "WIPE IT PROPERLY .mp3", t0);
  t.WaitUntil([&] { return InOpacityPhase(z->budBox, headSurgery::IconPhase::kReady); }, 3,
              "the cotton buds");
}

inline void ZoomDirt(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  Take(t, z->budBox);
  ASSERT_EQ(z->currentTool, headSurgery::kBud);
  ToPlate(t, z->eraser, z->dirtBits, headSurgery::DirtPhase::kOnHead, z->carryingDirt, z->dirtCount,
          5);
  Lift(t);
  ExpectPrompt(t, "NOW PUT THE LAYER BACK .mp3", t0, 4);
  EXPECT_EQ(z->stage, headSurgery::kBoneLayerBack);
}

// ---- groups 5 and 6: putting the head back together -----------------------------------------

// Takes the layer off the plate and puts it on the head, under arrow 2.
inline void LayerBack(BrainTest& t, eng::Sprite* skin) {
  headSurgery* z = Z(t);
  t.WaitUntil(
      [&] { return z->arrows[2]->isVisible() && z->plate->getNumberOfRunningActions() == 0; }, 6,
      "the layer on the plate");
  DownAt(t, CentreOf(t, z->plateSkin));
  ASSERT_EQ(TagPhase<headSurgery::SkinPhase>(skin), headSurgery::SkinPhase::kInHand)
      << "the layer was not taken";
  MoveTo(t, Finger(t));
  SteerTo(t, skin, CentreOf(t, z->arrows[2]));
  ASSERT_EQ(TagPhase<headSurgery::SkinPhase>(skin), headSurgery::SkinPhase::kBackOn)
      << "the layer is not back";
  Lift(t);
}

inline void ZoomBoneLayerBack(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  LayerBack(t, z->layerSkin);
  ExpectPrompt(t, "PUT THE SCREW ON TOP .mp3", t0, 3);
  UntilUsable(t, z->screwIcons[0], 5, "the screws");
}

inline void ZoomScrews(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  for (int k = 0; k < 4; ++k) {
    eng::Sprite* screw = z->screwIcons[k];
    t.WaitUntil([&] { return InTagPhase(screw, headSurgery::ScrewPhase::kOnTray); }, 2,
                "a screw on the tray");
    DownAt(t, CentreOf(t, screw));
    ASSERT_EQ(z->currentTool, headSurgery::kFirstScrew + k);
    MoveTo(t, Finger(t));
    // The first free hole: the screw's box onto the small square beside its arrow.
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
  ExpectPrompt(t, "SCREW IT PROPERLY .mp3", t0);
  UntilUsable(t, z->screwdriver, 5, "the screwdriver");
}

inline void ZoomScrewdriver(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  for (int k = z->screwCount - 4; k < 4; ++k) {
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
    // (on the way the blade may turn another screw first: one screw a take)
    SteerTo(t, z->eraser, CentreOf(t, screw));
    ASSERT_EQ(z->screwCount, 5 + k) << "screw " << k << " not tightened";
    ASSERT_EQ(z->currentTool, headSurgery::kNoTool);
    Lift(t);
  }
  EXPECT_EQ(z->screwCount, 8);
  ExpectPrompt(t, "NOW PUT THE LAYER BACK .mp3", t0, 4);
  EXPECT_EQ(z->stage, headSurgery::kScalpBack);
}

inline void ZoomScalpBack(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  LayerBack(t, z->scalpSkin);
  ExpectPrompt(t, "STITCHING TIME .mp3", t0, 3);
  t.WaitUntil([&] { return PageUp(t, 6); }, 2, "the needle's page");
}

inline void ZoomStitches(BrainTest& t) {
  headSurgery* z = Z(t);
  const double t0 = t.h->time();
  Take(t, z->needleIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kNeedle);
  // One stitch at a time: the needle sews again once it has finished.
  for (int guard = 0; z->stitchCount < 13 && guard < 40; ++guard) {
    eng::Sprite* next = nullptr;
    for (eng::Sprite* s : z->stitches)
      if (!next && s->getOpacity() == 0) next = s;
    ASSERT_NE(next, nullptr);
    t.WaitUntil([&] { return z->needle->getNumberOfRunningActions() == 0; }, 1, "the needle");
    MoveTo(t, Finger(t) + Vec2(1, 0));
    SteerTo(t, z->eraser, next->getPosition());
  }
  ASSERT_EQ(z->stitchCount, 13);
  Lift(t);
  ExpectPrompt(t, "PUT THE BANDAGE .mp3", t0);
  t.WaitUntil([&] { return InOpacityPhase(z->bandageIcon, headSurgery::IconPhase::kReady); }, 3,
              "the bandage");
}

inline void ZoomBandage(BrainTest& t) {
  headSurgery* z = Z(t);
  Take(t, z->bandageIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kBandage);
  SteerTo(t, z->eraser, {382, 552});
  ASSERT_TRUE(z->bandageOnHead->isVisible());
  Lift(t);
  t.WaitUntil([&] { return t.Zoom() == nullptr; }, 2.5, "the zoom view to close");
  EXPECT_FALSE(isOpenZoomView);
}

// The whole zoom view, from the first tool to the bandage.
inline void PlayZoomView(BrainTest& t) {
  for (auto step :
       {ZoomAnaesthesia, ZoomDisinfectant, ZoomSwab, ZoomMark, ZoomCutScalp, ZoomPeelScalp,
        ZoomCutBrainSkin, ZoomPeelBrainSkin, ZoomLaser, ZoomThorns, ZoomBubbles, ZoomDirt,
        ZoomBoneLayerBack, ZoomScrews, ZoomScrewdriver, ZoomScalpBack, ZoomStitches, ZoomBandage}) {
    step(t);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace brainzoom
