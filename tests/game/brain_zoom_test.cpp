// The brain level's zoom view: the whole operation for each patient, and the
// cases where a child's odd touch could hide a fault.
#include <gtest/gtest.h>

#include <map>

#include "brain_zoom_steps.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/render_texture.h"
#include "shell/LevelScreen.h"
#include "shell/SettingPanal.h"

namespace {

using braintest::BrainTest;
using brainzoom::Z;
using eng::Vec2;

class BrainZoomTest : public BrainTest {
 protected:
  // The level from the board with the given patient, the zoom view opened.
  void Open(int character) {
    ASSERT_NO_FATAL_FAILURE(OpenFromBoard(character));
    ASSERT_NO_FATAL_FAILURE(brainzoom::OpenZoomDirectly(*this));
  }
  // Plays the steps from `first` (included) to `last` (excluded; null: to
  // the end).
  void Play(void (*first)(BrainTest&), void (*last)(BrainTest&) = nullptr) {
    bool on = false;
    for (auto step : kSteps) {
      on = on || step == first;
      if (step == last) return;
      if (!on) continue;
      step(*this);
      if (HasFatalFailure()) return;
    }
  }
  static constexpr void (*kSteps[])(BrainTest&) = {
      brainzoom::ZoomAnaesthesia,   brainzoom::ZoomDisinfectant,  brainzoom::ZoomSwab,
      brainzoom::ZoomMark,          brainzoom::ZoomCutScalp,      brainzoom::ZoomPeelScalp,
      brainzoom::ZoomCutBrainSkin,  brainzoom::ZoomPeelBrainSkin, brainzoom::ZoomLaser,
      brainzoom::ZoomThorns,        brainzoom::ZoomBubbles,       brainzoom::ZoomDirt,
      brainzoom::ZoomBoneLayerBack, brainzoom::ZoomScrews,        brainzoom::ZoomScrewdriver,
      brainzoom::ZoomScalpBack,     brainzoom::ZoomStitches,      brainzoom::ZoomBandage};
};

// ---- the whole operation, for each patient ---------------------------------------------

class BrainZoomPlaythrough : public BrainZoomTest, public ::testing::WithParamInterface<int> {};

TEST_P(BrainZoomPlaythrough, FromTheSyringeToTheBandage) {
  const int character = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(character));
  headSurgery* z = Zoom();
  const bool art4 = character == 2;
  EXPECT_EQ(z->artIndex, art4 ? 4 : (character == 1 ? 3 : character - 2));
  EXPECT_EQ(z->headCharacter->imageFile(), art4 ? "1_head_Character2.png" : "1_head_Character.png");
  EXPECT_EQ(z->scalpSkin->imageFile(), art4 ? "1_Head_Skin2.png" : "1_Head_Skin.png");
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia));
  EXPECT_EQ(Zoom(), nullptr);
  EXPECT_FALSE(isOpenZoomView);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(EachPatient, BrainZoomPlaythrough, ::testing::Values(1, 2, 3, 4));

// ---- where the view is and what it hears ------------------------------------------------

// The zoom view's tools on the desk: each comes once in the order, but for
// the four screws, which share the numbers of the first group's syringe,
// bottle and swab; they take those places on the desk once the bone layer's
// group begins.
TEST_F(BrainZoomTest, TheScrewsTakeTheFirstGroupsPlacesOnTheDeskInTheBoneLayersGroup) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  headSurgery* z = Zoom();
  std::map<int, int> comes;
  for (int tool : headSurgery::ToolOrder()) ++comes[tool];
  for (auto [tool, times] : comes) {
    const bool shared = tool >= headSurgery::kFirstScrew && tool <= headSurgery::kSwab;
    EXPECT_EQ(times, shared ? 2 : 1) << "tool " << tool;
    const bool lastScrew = tool == headSurgery::kFirstScrew + 3;  // on the desk from its group on
    EXPECT_EQ(z->Desk(tool).icon != nullptr, !lastScrew) << "tool " << tool;
  }
  EXPECT_EQ(z->Desk(headSurgery::kSyringe).icon, z->syringeIcon);
  EXPECT_EQ(z->Desk(headSurgery::kSwab).icon, z->swabIcon);
  z->EnterStage(headSurgery::kBoneLayerBack);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(z->Desk(headSurgery::kFirstScrew + k).icon, z->screwIcons[size_t(k)]) << k;
  EXPECT_EQ(z->Desk(headSurgery::kScrewdriver).icon, z->screwdriver);
}

TEST_F(BrainZoomTest, TouchesArriveInTheViewsOwnSpace) {
  ASSERT_NO_FATAL_FAILURE(Open(3));
  headSurgery* z = Zoom();
  // The view is moved and squeezed inside the main view, which is itself
  // moved and squeezed: the touch must still land on the view's own points.
  ASSERT_NE(z->nodeToWorldTransform().d, 1.0f);
  for (Vec2 p : {Vec2{100, 100}, Vec2{385, 528}, Vec2{650, 900}}) {
    brainzoom::DownAt(*this, p);
    EXPECT_NEAR(z->touchPoint.x, p.x, 0.01f);
    EXPECT_NEAR(z->touchPoint.y, p.y, 0.01f);
    EXPECT_NEAR(z->touchBeganPoint.y, p.y, 0.01f);
    brainzoom::UpAt(*this, p);
  }
}

TEST_F(BrainZoomTest, TheBackKeyOnlySilencesTheRoom) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  headSurgery* z = Zoom();
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia, brainzoom::ZoomLaser));
  // With the laser humming.
  brainzoom::Take(*this, z->laserIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kLaser);
  const double t0 = h->time();
  h->back();
  Wait(1.5);
  EXPECT_FALSE(Events("sfx_stop_all", t0).empty());
  ASSERT_TRUE(Replaces(t0).empty()) << "the level stays";
  ASSERT_EQ(Level(), L);
  ASSERT_EQ(Zoom(), z) << "the zoom view stays";
  EXPECT_TRUE(isOpenZoomView);
  // The operation goes on.
  brainzoom::SteerThrough(*this, z->burnProbe,
                          brainzoom::Ring(headSurgery::SmallCuttingDotPoints()), 6);
  EXPECT_EQ(z->cutCount, 84);
}

// The menu button of the view's own panel leaves the level at any moment;
// nothing the view had planned runs afterwards (the sanitizer builds watch
// this), and the next visit's main view is not shut out of the touches.
TEST_F(BrainZoomTest, TheMenuButtonLeavesTheLevelCleanly) {
  ASSERT_NO_FATAL_FAILURE(Open(4));
  headSurgery* z = Zoom();
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia, brainzoom::ZoomBandage));
  brainzoom::Take(*this, z->bandageIcon);
  brainzoom::SteerTo(*this, z->eraser, {382, 552});
  ASSERT_TRUE(z->bandageOnHead->isVisible());
  brainzoom::Lift(*this);
  // Before the view closes by itself, with its timers and hints running.
  Wait(0.3);
  const double t0 = h->time();
  // The menu button of the zoom view's own panel.
  eng::Menu* menu = z->settingPanel->menuOfMenuButton();
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->getChildren().empty());
  Tap(menu->getChildren().front()->getWorldBoundingBox().center());
  WaitUntil([&] { return Screen<LevelScreen>() != nullptr; }, 4, "the level board");
  Wait(3);
  EXPECT_FALSE(Replaces(t0).empty());
  EXPECT_FALSE(isOpenZoomView) << "the next brain level would ignore every touch";
}

// ---- the grabber -------------------------------------------------------------------------

class BrainZoomPeel : public BrainZoomTest {
 protected:
  // The scalp cut and its corner gripped, the finger lifted.
  void Grip() {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia, brainzoom::ZoomPeelScalp));
    headSurgery* z = Zoom();
    brainzoom::Take(*this, z->grabberIcon);
    brainzoom::SteerTo(*this, z->eraser, {358, 577});
    ASSERT_EQ(z->peelPhase, 1);
    brainzoom::Lift(*this);
    Wait(0.6);
  }
};

TEST_F(BrainZoomPeel, OnlyADragOfMoreThan150ToTheRightLiftsTheSkin) {
  ASSERT_NO_FATAL_FAILURE(Grip());
  headSurgery* z = Zoom();
  struct Drag {
    Vec2 from;
    float dx;
    bool lifts;
  };
  const Drag drags[] = {
      {{500, 560}, -300, false},  // to the left
      {{250, 560}, 140, false},   // not far enough
      {{600, 300}, -200, false},  // left, then back right to where it began
      {{250, 560}, 160, true},
  };
  for (const Drag& d : drags) {
    brainzoom::DownAt(*this, d.from);
    ASSERT_EQ(z->currentTool, headSurgery::kGrabber) << "the grabber is taken anywhere";
    brainzoom::GlideTo(*this, d.from + Vec2(d.dx, 0), 10);
    if (d.dx < 0 && !d.lifts) brainzoom::GlideTo(*this, d.from, 10);
    Wait(0.7);
    EXPECT_EQ(z->peelPhase == 2, d.lifts) << "drag from x " << d.from.x << " by " << d.dx;
    brainzoom::Lift(*this);
  }
}

TEST_F(BrainZoomPeel, TheLiftedSkinIsTakenAgainAnywhere) {
  ASSERT_NO_FATAL_FAILURE(Grip());
  headSurgery* z = Zoom();
  brainzoom::DownAt(*this, {250, 560});
  brainzoom::GlideTo(*this, {440, 560}, 10);
  WaitUntil([&] { return z->peelPhase == 2; }, 1.5, "the skin lifted");
  brainzoom::Lift(*this);
  EXPECT_FALSE(z->arrows[2]->isVisible()) << "hidden while the skin is not held";
  Wait(1.0);
  // Far from the icon and from the skin.
  brainzoom::DownAt(*this, {700, 900});
  EXPECT_EQ(z->currentTool, headSurgery::kGrabber);
  EXPECT_TRUE(z->arrows[2]->isVisible());
  brainzoom::MoveTo(*this, {700, 890});
  brainzoom::SteerTo(*this, z->eraser, brainzoom::CentreOf(*this, z->arrows[2]));
  EXPECT_EQ(z->peelPhase, 3);
  EXPECT_EQ(z->stage, headSurgery::kBrainSkin);
  brainzoom::Lift(*this);
}

// ---- the cutting tools ----------------------------------------------------------------------

TEST_F(BrainZoomTest, TheScalpelCutsOnlyMarkedDotsAndTheSecondNeedsNoMarking) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  headSurgery* z = Zoom();
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia, brainzoom::ZoomMark));
  // Half a ring marked: the scalpel stays on the tray.
  brainzoom::Take(*this, z->pencilIcon);
  const auto& dots = headSurgery::CuttingDotPoints();
  brainzoom::SteerThrough(*this, z->markerProbe, {dots.begin(), dots.begin() + 10});
  const int marked = z->markCount;
  ASSERT_GT(marked, 0);
  ASSERT_LT(marked, 28);
  brainzoom::Lift(*this);
  Wait(1.2);
  brainzoom::Take(*this, z->scalpelIcon);
  EXPECT_EQ(z->currentTool, headSurgery::kNoTool) << "the scalpel before the ring is drawn";
  brainzoom::Lift(*this);
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomMark, brainzoom::ZoomCutScalp));
  // A dot the marker is taken to have missed is passed over by the blade.
  SetTagPhase(z->cuttingDots[5], headSurgery::DotPhase::kUnmarked);
  brainzoom::Take(*this, z->scalpelIcon);
  ASSERT_EQ(z->currentTool, headSurgery::kScalpel);
  brainzoom::SteerThrough(*this, z->eraser, brainzoom::Ring(dots), 6);
  EXPECT_EQ(TagPhase<headSurgery::DotPhase>(z->cuttingDots[5]), headSurgery::DotPhase::kUnmarked);
  EXPECT_EQ(z->cutCount, 27);
  brainzoom::Lift(*this);
  SetTagPhase(z->cuttingDots[5], headSurgery::DotPhase::kMarked);
  ASSERT_NO_FATAL_FAILURE(brainzoom::ZoomCutScalp(*this));
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomPeelScalp, brainzoom::ZoomCutBrainSkin));
  for (eng::Sprite* dot : z->cuttingDots)
    EXPECT_EQ(TagPhase<headSurgery::DotPhase>(dot), headSurgery::DotPhase::kCut);
  ASSERT_NO_FATAL_FAILURE(brainzoom::ZoomCutBrainSkin(*this));
  for (eng::Sprite* dot : z->cuttingDots)
    EXPECT_EQ(TagPhase<headSurgery::DotPhase>(dot), headSurgery::DotPhase::kCutTwice);
}

// The scalp's picture lives in the cut mask: the blade's way becomes clear,
// the rest keeps the art, a new stroke begins at the blade and not where the
// last one ended, and the mask is empty once the cut is done.
TEST_F(BrainZoomTest, TheBladeErasesItsOwnWayInTheMask) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  headSurgery* z = Zoom();
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia, brainzoom::ZoomCutScalp));
  // Mask pixels: one canvas unit each, bottom-left origin, in view space.
  auto alphaAt = [&](Vec2 p) {
    eng::Image img = z->cutMask->readPixels();
    int x = static_cast<int>(p.x), y = img.height - 1 - static_cast<int>(p.y);
    return img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3];
  };
  const Vec2 a{300, 520}, b{470, 520}, c{470, 700}, far{300, 700};
  for (Vec2 p : {a, b, c, far}) ASSERT_EQ(alphaAt(p), 255) << "the head's art in the mask";
  brainzoom::Take(*this, z->scalpelIcon);
  brainzoom::SteerTo(*this, z->eraser, a, 6);
  brainzoom::SteerTo(*this, z->eraser, b, 6);
  EXPECT_EQ(alphaAt(a), 0);
  EXPECT_EQ(alphaAt((a + b) * 0.5f), 0) << "the way is clear";
  EXPECT_EQ(alphaAt(b), 0);
  EXPECT_EQ(alphaAt(far), 255) << "off the way the art stays";
  EXPECT_EQ(alphaAt(c), 255);
  brainzoom::Lift(*this);
  Wait(1.3);
  // Taken again at the tray: the next stroke starts at the blade, so nothing
  // is cut between where the last stroke ended and where the blade is now.
  brainzoom::Take(*this, z->scalpelIcon);
  const Vec2 atTool = brainzoom::CentreOf(*this, z->eraser);
  brainzoom::MoveTo(*this, brainzoom::Finger(*this) + Vec2(3, 3));
  EXPECT_EQ(alphaAt(b + (atTool - b) * 0.25f), 255);
  EXPECT_EQ(alphaAt(b + (atTool - b) * 0.4f), 255);
  brainzoom::Lift(*this);
  Wait(1.3);
  ASSERT_NO_FATAL_FAILURE(brainzoom::ZoomCutScalp(*this));
  EXPECT_EQ(alphaAt(far), 0) << "the mask is cleared when the cut is done";
}

TEST_F(BrainZoomTest, TheLaserIsTakenWhateverItsIconsOpacity) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  headSurgery* z = Zoom();
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia, brainzoom::ZoomLaser));
  SetOpacityPhase(z->laserIcon, headSurgery::IconPhase::kWaiting);
  const double t0 = h->time();
  brainzoom::Take(*this, z->laserIcon);
  EXPECT_EQ(z->currentTool, headSurgery::kLaser);
  auto hum = Played("laser.mp3", t0);
  ASSERT_EQ(hum.size(), 1u);
  EXPECT_TRUE(hum[0].value("loop", false));
  brainzoom::Lift(*this);
  EXPECT_FALSE(Events("sfx_stop", t0).empty()) << "the hum stops with the release";
}

// ---- taking things out -------------------------------------------------------------------------

TEST_F(BrainZoomTest, OneThornAtATimeAndALetGoThornStillCounts) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  headSurgery* z = Zoom();
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia, brainzoom::ZoomThorns));
  brainzoom::Take(*this, z->tweezersIcon);
  brainzoom::SteerTo(*this, z->burnProbe, z->thorns[0]->getPosition());
  ASSERT_TRUE(z->holdingThorn);
  ASSERT_EQ(TagPhase<headSurgery::ThornPhase>(z->thorns[0]), headSurgery::ThornPhase::kHeld);
  // Over a second thorn with the first one in the tweezers.
  brainzoom::SteerTo(*this, z->burnProbe, z->thorns[5]->getPosition());
  EXPECT_EQ(TagPhase<headSurgery::ThornPhase>(z->thorns[5]), headSurgery::ThornPhase::kInHead);
  brainzoom::Lift(*this);
  EXPECT_EQ(z->thornCount, 1);
  EXPECT_EQ(TagPhase<headSurgery::ThornPhase>(z->thorns[0]), headSurgery::ThornPhase::kOut);
  EXPECT_FALSE(z->holdingThorn);
  Wait(1.2);
  ASSERT_NO_FATAL_FAILURE(brainzoom::ZoomThorns(*this));
}

TEST_F(BrainZoomTest, OneBitOfDirtAtATimeAndALetGoBitStillCounts) {
  ASSERT_NO_FATAL_FAILURE(Open(2));
  headSurgery* z = Zoom();
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia, brainzoom::ZoomDirt));
  brainzoom::Take(*this, z->budBox);
  brainzoom::SteerTo(*this, z->eraser, z->dirtBits[0]->getPosition());
  ASSERT_TRUE(z->carryingDirt);
  brainzoom::SteerTo(*this, z->eraser, z->dirtBits[2]->getPosition());
  EXPECT_EQ(TagPhase<headSurgery::DirtPhase>(z->dirtBits[2]), headSurgery::DirtPhase::kOnHead);
  const double t0 = h->time();
  brainzoom::Lift(*this);
  EXPECT_EQ(z->dirtCount, 1);
  EXPECT_EQ(TagPhase<headSurgery::DirtPhase>(z->dirtBits[0]), headSurgery::DirtPhase::kOnPlate);
  EXPECT_TRUE(Heard("put in plate.mp3", t0));
  Wait(1.2);
  ASSERT_NO_FATAL_FAILURE(brainzoom::ZoomDirt(*this));
}

// ---- screws
// ----------------------------------------------------------------------------------------

TEST_F(BrainZoomTest, AScrewLetGoAwayFromAFreeHoleFliesBackAndEachIsTightenedOnce) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  headSurgery* z = Zoom();
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia, brainzoom::ZoomScrews));
  eng::Sprite* first = z->screwIcons[0];
  const Vec2 home = first->getPosition();
  // Let go over the middle of the head, then over a hole already taken.
  auto dropAt = [&](eng::Sprite* screw, Vec2 where) {
    WaitUntil([&] { return InTagPhase(screw, headSurgery::ScrewPhase::kOnTray); }, 2,
              "the screw on the tray");
    brainzoom::DownAt(*this, brainzoom::CentreOf(*this, screw));
    ASSERT_EQ(z->currentTool, headSurgery::kFirstScrew + (screw == first ? 0 : 1));
    brainzoom::MoveTo(*this, brainzoom::Finger(*this));
    brainzoom::SteerTo(*this, screw, where);
  };
  ASSERT_NO_FATAL_FAILURE(dropAt(first, {385, 528}));
  brainzoom::Lift(*this);
  EXPECT_EQ(TagPhase<headSurgery::ScrewPhase>(first), headSurgery::ScrewPhase::kInHand);
  Wait(1.1);
  EXPECT_EQ(TagPhase<headSurgery::ScrewPhase>(first), headSurgery::ScrewPhase::kOnTray);
  EXPECT_EQ(first->getPosition(), home);
  EXPECT_EQ(z->screwCount, 0);
  // Into hole 0, then the second screw onto the same hole.
  const Vec2 hole0 = z->arrows[20]->getPosition() + Vec2(78, -62);
  ASSERT_NO_FATAL_FAILURE(dropAt(first, hole0));
  EXPECT_EQ(TagPhase<headSurgery::ScrewPhase>(first), headSurgery::ScrewPhase::kInHole);
  brainzoom::Lift(*this);
  ASSERT_NO_FATAL_FAILURE(dropAt(z->screwIcons[1], hole0));
  EXPECT_EQ(TagPhase<headSurgery::ScrewPhase>(z->screwIcons[1]), headSurgery::ScrewPhase::kInHand)
      << "a taken hole holds no second screw";
  brainzoom::Lift(*this);
  Wait(1.1);
  EXPECT_EQ(TagPhase<headSurgery::ScrewPhase>(z->screwIcons[1]), headSurgery::ScrewPhase::kOnTray);
  EXPECT_EQ(z->screwCount, 1);
  // The other three into the free holes.
  for (int k = 1; k < 4; ++k) {
    eng::Sprite* hole = nullptr;
    for (int n = 20; n <= 23 && !hole; ++n)
      if (z->arrows[n]->getPosition().x < 5000) hole = z->arrows[n];
    ASSERT_NE(hole, nullptr);
    WaitUntil([&] { return InTagPhase(z->screwIcons[k], headSurgery::ScrewPhase::kOnTray); }, 2,
              "the screw on the tray");
    brainzoom::DownAt(*this, brainzoom::CentreOf(*this, z->screwIcons[k]));
    brainzoom::MoveTo(*this, brainzoom::Finger(*this));
    brainzoom::SteerTo(*this, z->screwIcons[k], hole->getPosition() + Vec2(78, -62));
    ASSERT_EQ(TagPhase<headSurgery::ScrewPhase>(z->screwIcons[k]), headSurgery::ScrewPhase::kInHole)
        << "screw " << k;
    brainzoom::Lift(*this);
  }
  ASSERT_EQ(z->screwCount, 4);
  brainzoom::UntilUsable(*this, z->screwdriver, 5, "the screwdriver");
  // The screwdriver turns one screw, then is held over it again.
  for (int round = 0; round < 2; ++round) {
    WaitUntil(
        [&] {
          return InTagPhase(z->screwdriver, headSurgery::TrayPhase::kOnTray) &&
                 brainzoom::Usable(*this, z->screwdriver, 5);
        },
        5, "the screwdriver home");
    brainzoom::Take(*this, z->screwdriver);
    ASSERT_EQ(z->currentTool, headSurgery::kScrewdriver);
    // Straight up from the tray to the screw on the right, past no other.
    eng::Sprite* right = z->screwIcons[1];
    brainzoom::SteerTo(*this, z->eraser, brainzoom::CentreOf(*this, right), 4);
    EXPECT_EQ(TagPhase<headSurgery::ScrewPhase>(right), headSurgery::ScrewPhase::kTightened);
    EXPECT_EQ(z->screwCount, 5) << "round " << round;
    EXPECT_EQ(z->currentTool, round == 0 ? headSurgery::kNoTool : headSurgery::kScrewdriver);
    brainzoom::Lift(*this);
  }
  ASSERT_NO_FATAL_FAILURE(brainzoom::ZoomScrewdriver(*this));
}

// The tools waiting their turn are dim and ignore touches.
TEST_F(BrainZoomTest, DimIconsIgnoreTouches) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  headSurgery* z = Zoom();
  WaitUntil([&] { return brainzoom::PageUp(*this, 0); }, 2, "the first page");
  for (eng::Sprite* icon : {z->bottleIcon, z->swabIcon}) {
    ASSERT_EQ(OpacityPhase<headSurgery::IconPhase>(icon), headSurgery::IconPhase::kWaiting);
    brainzoom::Take(*this, icon);
    EXPECT_EQ(z->currentTool, headSurgery::kNoTool) << icon->imageFile();
    brainzoom::Lift(*this);
  }
  brainzoom::Take(*this, z->syringeIcon);
  EXPECT_EQ(z->currentTool, headSurgery::kSyringe);
  brainzoom::Lift(*this);
}
