// Shared fixture of the teeth level tests: the real game played through the
// headless harness from the board's mouth picture, with one helper per step
// that plays it as a child would. Every touch is computed from the live
// nodes: a tool is picked where its picture shows inside the spot the level
// accepts, and its working tip (the probe the level places beside it) is
// steered onto the target's box. Only Down, Move, Up and waits go through
// the fixture, so a playthrough can be recorded as a headless-runner script.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/nodes/sprite.h"
#include "shell/SettingPanal.h"
#include "teeth/TeethView.h"
#include "tray_level_support.h"

// The opacity a phase of the teeth level is kept as, for the expectations
// that print it.
template <class Phase>
constexpr uint8_t OpacityOf(Phase phase) {
  return static_cast<uint8_t>(phase);
}

namespace teethtest {

using eng::Rect;
using eng::Vec2;
using shelltest::kFrame;
using shelltest::kSlack;

constexpr float kH5 = 44;  // I5_Height on every device

inline bool Near(Vec2 a, Vec2 b, float d = 0.5f) {
  return std::abs(a.x - b.x) <= d && std::abs(a.y - b.y) <= d;
}

// The overlap of two rectangles (empty when they do not meet).
inline Rect Overlap(const Rect& a, const Rect& b) {
  float x0 = std::max(a.minX(), b.minX()), x1 = std::min(a.maxX(), b.maxX());
  float y0 = std::max(a.minY(), b.minY()), y1 = std::min(a.maxY(), b.maxY());
  if (x1 < x0 || y1 < y0) return Rect();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}
inline Rect Edges(float x0, float x1, float y0, float y1) { return Rect(x0, y0, x1 - x0, y1 - y0); }

// The patients: boys 1 and 2, girls 3 and 4.
struct Patient {
  int who;
  const char* face;
  const char* facePart;
  const char* hairFront;
  int hairFrontZ;
  bool hairBack;
  const char* cry;
  const char* happy;
};

const Patient kPatients[] = {
    {1, "TeethView_Character_Boy_1_Face.png", "TeethView_Character_Boy_1_Face_Part.png",
     "TeethView_Character_Boy_1_hair.png", 2, false, "BOY CRY.mp3", "Boy_Happy.mp3"},
    {2, "TeethView_Character_Boy_2_Face.png", "TeethView_Character_Boy_2_Face_Part.png",
     "TeethView_Character_Boy_2_hair_front.png", 2, true, "BOY CRY.mp3", "Boy_Happy.mp3"},
    {3, "TeethView_Character_Boy_1_Face.png", "TeethView_Character_Boy_1_Face_Part.png",
     "TeethView_Character_Boy_3_hair_front.png", 2, true, "GIRL CRY.mp3", "Girl_Happy.mp3"},
    {4, "TeethView_Character_Boy_1_Face.png", "TeethView_Character_Boy_1_Face_Part.png",
     "TeethView_Character_Boy_4_hair_front.png", 11, true, "GIRL CRY.mp3", "Girl_Happy.mp3"},
};

inline void PrintTo(const Patient& p, std::ostream* os) { *os << "patient " << p.who; }

class TeethTest : public trayleveltest::TrayLevelTest<TeethView> {
  using Base = trayleveltest::TrayLevelTest<TeethView>;

 public:
  TeethTest() : Base("LevelScreen_MouthView.png", 4) {}

  using Base::Box;
  using Base::Canvas;
  using Base::CentreOf;
  using Base::Down;
  using Base::ExpectHeard;
  using Base::Frame;
  using Base::h;
  using Base::Heard;
  using Base::L;
  using Base::Move;
  using Base::OpenFromBoard;
  using Base::Up;
  using Base::Wait;
  using Base::WaitUntil;

  // ---- geometry -------------------------------------------------------------------------
  Vec2 Finger() const { return L->lastTouchPoint; }
  static bool Parked(const eng::Node* n) { return n && n->getPositionX() == 10000; }
  // The part of the level that shows on the canvas.
  Rect Visible() const {
    Vec2 lo = L->convertToNodeSpace({0, 0}), hi = L->convertToNodeSpace({768, 1024});
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
  }
  // Where a child touches a tool: the middle of its picture's visible part
  // inside the spot the level accepts (`rule`, level space), away from the
  // side edges where moves are ignored (so the first move on the spot
  // already places the tool and its probe).
  Vec2 PickPoint(const eng::Node* tool, const Rect& rule) const {
    return Overlap(Overlap(Overlap(Box(tool), rule), Visible()), Edges(51, 699, -1e4f, 1e4f))
        .center();
  }
  Vec2 PickPoint(const eng::Node* tool) const { return PickPoint(tool, Visible()); }

  // One move that puts the probe (the tool's working tip) on `target`: the
  // tool follows the finger at a fixed offset, so the probe does too.
  void SteerProbe(const eng::Node* probe, Vec2 target) {
    Vec2 offset = probe->getPosition() - Finger();
    Move(Canvas(target - offset));
  }
  // Small moves of the probe around `target`.
  void Rub(const eng::Node* probe, Vec2 target, int moves) {
    for (int m = 0; m < moves; ++m)
      SteerProbe(probe, target + Vec2(m % 2 ? 2.0f : -2.0f, m % 3 == 0 ? 1.0f : -1.0f));
  }
  // Rubs until `done` holds; returns the number of moves (fails past `limit`).
  int RubUntil(const eng::Node* probe, Vec2 target, const std::function<bool()>& done, int limit,
               const char* what) {
    int moves = 0;
    while (!done() && moves < limit) {
      Rub(probe, target, 1);
      ++moves;
    }
    EXPECT_TRUE(done()) << what << " not done after " << limit << " moves";
    return moves;
  }
  void Lift() { Up(Canvas(Finger())); }
  void TapAt(Vec2 level) {
    Down(Canvas(level));
    Up(Canvas(level));
    Frame();
  }

  // ---- waits --------------------------------------------------------------------------------
  void UntilTouchable(double limit = 4) {
    WaitUntil([&] { return L->isTouchEnabled(); }, limit, "touches back on");
  }
  // A tray tool whose group has come up: home, still, at `phase`.
  void UntilOnTray(eng::Sprite* tool, TeethView::TrayPhase phase = TeethView::TrayPhase::kReady,
                   double limit = 4) {
    WaitUntil(
        [&] {
          return tool->getNumberOfRunningActions() == 0 && InOpacityPhase(tool, phase) &&
                 Near(tool->getPosition(), L->TrayHome(tool)) && L->isTouchEnabled();
        },
        limit, "the tool on its tray");
  }
  void ExpectHandAt(Vec2 start, Vec2 target) {
    eng::Sprite* hand = L->hintHand;
    EXPECT_TRUE(hand->isVisible());
    EXPECT_GT(hand->getNumberOfRunningActions(), 0u) << "the hand glides";
    // It moves on the line from the start to the target.
    Vec2 at = hand->getPosition(), d = target - start, e = at - start;
    EXPECT_NEAR(d.x * e.y - d.y * e.x, 0, 2 * (std::abs(d.x) + std::abs(d.y)))
        << "hand at (" << at.x << ", " << at.y << ")";
  }

  // ---- the steps, in order ----------------------------------------------------------------
  // The pulsing hand over the lamp, then the tap that lights it.
  void PlayLamp() {
    WaitUntil([&] { return L->isTouchEnabled() && !Parked(L->lampHand); }, 4,
              "the hand over the lamp");
    double t0 = h->time();
    TapAt(PickPoint(L->lamp));
    ExpectHeard("Light on.mp3", t0);
    EXPECT_EQ(L->lamp->getOpacity(), OpacityOf(TeethView::LampPhase::kOn));
    EXPECT_TRUE(L->lampOn->isVisible());
    EXPECT_TRUE(L->lightCone->isVisible());
    EXPECT_TRUE(Parked(L->lampHand));
    ASSERT_NO_FATAL_FAILURE(UntilOnTray(L->wateringCan));
    ExpectHeard("USE WATER .mp3", t0);
    EXPECT_EQ(L->mainViewToolCount, 1);
    EXPECT_EQ(L->suctionPipe->getOpacity(), OpacityOf(TeethView::TrayPhase::kDimmed))
        << "the pipe waits for the water";
  }

  void PlayWatering(const Patient& p) {
    double t0 = h->time();
    Vec2 at = PickPoint(L->wateringCan, Edges(0, 110, -2 * kH5, 400 - 2 * kH5));
    Down(Canvas(at));
    ASSERT_EQ(L->activeTool, TeethView::kWateringCan) << "the watering can was not picked";
    EXPECT_TRUE(L->squareHint->isVisible());
    EXPECT_EQ(L->squareHint->imageFile(), "TeethView_Square_Hint_Watering.png");
    Move(Canvas(at));
    Vec2 spot = Overlap(Box(L->waterArea), Edges(260, 480, 305, 385)).center();
    int moves = RubUntil(
        L->probe, spot, [&] { return L->activeTool == TeethView::kNoTool; }, 260, "the watering");
    EXPECT_GE(moves, 200);
    EXPECT_LE(moves, 202) << "about 200 moves fill the mouth";
    EXPECT_EQ(L->water->getOpacity(), OpacityOf(TeethView::WaterPhase::kFull));
    EXPECT_FLOAT_EQ(L->water->getScaleY(), 1);
    EXPECT_GT(L->water->getNumberOfRunningActions(), 0u) << "the water wobbles";
    Lift();
    ExpectHeard(p.happy, t0);
    WaitUntil([&] { return Heard("SUCK THE WATER WITH THE PIPE .mp3", t0); }, 2.5,
              "the suction prompt");
    ASSERT_NO_FATAL_FAILURE(UntilOnTray(L->suctionPipe));
    EXPECT_EQ(L->wateringCan->getOpacity(), OpacityOf(TeethView::TrayPhase::kDimmed));
  }

  void PlaySuction() {
    double t0 = h->time();
    Vec2 at = PickPoint(L->suctionPipe, Edges(640, 790, 80 - 2 * kH5, 420 - 2 * kH5));
    Down(Canvas(at));
    ASSERT_EQ(L->activeTool, TeethView::kSuctionPipe) << "the suction pipe was not picked";
    Move(Canvas(at));
    Vec2 spot = Overlap(Box(L->waterArea), Edges(220, 430, 365, 425)).center();
    int moves = RubUntil(
        L->probe, spot, [&] { return L->activeTool == TeethView::kNoTool; }, 220, "the sucking");
    // From the wobbling full mouth (scale 1 +- 0.02) down by 0.005 a move.
    EXPECT_GE(moves, 176);
    EXPECT_LE(moves, 188) << "about 180 moves empty the mouth";
    EXPECT_EQ(L->water->getOpacity(), OpacityOf(TeethView::WaterPhase::kEmpty));
    EXPECT_EQ(L->water->getScaleX(), 0);
    ExpectHeard("water suck.mp3", t0);
    Lift();
    WaitUntil([&] { return Heard("CLEAN THE TEETH.mp3", t0); }, 2.5, "the cleaning prompt");
    ASSERT_NO_FATAL_FAILURE(UntilOnTray(L->cleaner));
    EXPECT_EQ(L->mainViewToolCount, 2);
    EXPECT_EQ(L->tissueBox->getOpacity(), OpacityOf(TeethView::TrayPhase::kDimmed))
        << "the tissue waits for the cleaner";
  }

  // Picks the cleaner and puts its head on the spot of yellow tooth i that
  // the level accepts.
  void PickCleaner() {
    Vec2 at = PickPoint(L->cleaner, Edges(90, 240, -2 * kH5, 250 - 2 * kH5));
    Down(Canvas(at));
    ASSERT_EQ(L->activeTool, TeethView::kCleaner) << "the cleaner was not picked";
    Move(Canvas(at));
  }
  Vec2 ToothSpot(int i) const {
    Vec2 t = L->yellowTeeth[i]->getPosition();
    return Overlap(Box(L->yellowTeeth[i]), Edges(t.x - 25, t.x + 35, t.y - 15, t.y + 20)).center();
  }

  void PlayCleaner(const Patient& p) {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(PickCleaner());
    ExpectHeard(p.cry, t0);
    ExpectHeard("teeth clean tool.mp3", t0);
    for (int i = 0; i < 6; ++i) {
      eng::Sprite* tooth = L->yellowTeeth[i];
      int moves = RubUntil(
          L->probe, ToothSpot(i), [&] { return tooth->getTag() >= 10; }, 60, "a yellow tooth");
      EXPECT_EQ(moves, 50) << "yellow tooth " << i;
      EXPECT_EQ(tooth->getOpacity(), 5);
    }
    EXPECT_EQ(L->activeTool, TeethView::kNoTool);
    EXPECT_EQ(L->yellowTeeth[0]->getTag(), 20);
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    EXPECT_EQ(L->tissueBox->getOpacity(), OpacityOf(TeethView::TrayPhase::kReady));
    EXPECT_EQ(L->cleaner->getOpacity(), OpacityOf(TeethView::TrayPhase::kDimmed));
    EXPECT_EQ(L->handIndicationIndex, 4);
  }

  void PlayTissue() {
    double t0 = h->time();
    Down(Canvas(PickPoint(L->tissueBox)));
    ASSERT_EQ(L->activeTool, TeethView::kTissue) << "the tissue was not picked";
    Move(Canvas(Finger()));
    int moves = RubUntil(
        L->probe, CentreOf(L->tissueDirt), [&] { return L->activeTool == TeethView::kNoTool; }, 100,
        "the tissue");
    EXPECT_EQ(moves, 83);
    EXPECT_EQ(L->tissueDirt->getOpacity(), 0);
    Lift();
    WaitUntil([&] { return Heard("CLEAN THE TEETH.mp3", t0); }, 2, "the cleaning prompt");
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    EXPECT_EQ(L->budsBottle->getOpacity(), OpacityOf(TeethView::TrayPhase::kReady));
    EXPECT_EQ(L->tissueBox->getOpacity(), OpacityOf(TeethView::TrayPhase::kDimmed));
  }

  void PickBud() {
    Down(Canvas(PickPoint(L->budsBottle)));
    ASSERT_EQ(L->activeTool, TeethView::kBud) << "the cotton bud was not picked";
    Move(Canvas(Finger()));
  }

  void PlayBuds() {
    ASSERT_NO_FATAL_FAILURE(PickBud());
    for (int i = 0; i < 5; ++i) {
      eng::Sprite* spot = L->cleanerDirt[i];
      int moves = RubUntil(
          L->probe, CentreOf(spot), [&] { return spot->getTag() >= 10; }, 60, "a dirt spot");
      EXPECT_EQ(moves, 50) << "dirt spot " << i;
    }
    EXPECT_EQ(L->activeTool, TeethView::kNoTool);
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilOnTray(L->plierTray));
    EXPECT_EQ(L->mainViewToolCount, 3);
    EXPECT_EQ(L->magnifierTray->getOpacity(), OpacityOf(TeethView::TrayPhase::kDimmed));
  }

  // Plays every step before `step` (0 lamp, 1 watering can, 2 suction pipe,
  // 3 cleaner, 4 tissue, 5 cotton buds, 6 plier).
  void PlayUpTo(int step, const Patient& p = kPatients[0]) {
    if (step > 0) {
      ASSERT_NO_FATAL_FAILURE(PlayLamp());
    }
    if (step > 1) {
      ASSERT_NO_FATAL_FAILURE(PlayWatering(p));
    }
    if (step > 2) {
      ASSERT_NO_FATAL_FAILURE(PlaySuction());
    }
    if (step > 3) {
      ASSERT_NO_FATAL_FAILURE(PlayCleaner(p));
    }
    if (step > 4) {
      ASSERT_NO_FATAL_FAILURE(PlayTissue());
    }
    if (step > 5) {
      ASSERT_NO_FATAL_FAILURE(PlayBuds());
    }
  }

  // The plier onto a jaw, the grip, the pull and the drop on the plate.
  void PickPlier(const Patient& p) {
    double t0 = h->time();
    Vec2 at = PickPoint(L->plierTray);
    Down(Canvas(at));
    ASSERT_EQ(L->activeTool, TeethView::kPlier) << "the plier was not picked";
    ExpectHeard(p.cry, t0);
    Move(Canvas(at));
  }
  void PlayJaw(const Patient& p, bool lower) {
    eng::Sprite* jaw = lower ? L->lowerJaw : L->upperJaw;
    ASSERT_NO_FATAL_FAILURE(PickPlier(p));
    double t0 = h->time();
    SteerProbe(L->probe, CentreOf(jaw));
    ASSERT_EQ(jaw->getOpacity(), OpacityOf(TeethView::JawPhase::kGripped)) << "the jaw is gripped";
    EXPECT_EQ(L->plierTray->getOpacity(), OpacityOf(TeethView::TrayPhase::kPlaced));
    EXPECT_EQ(L->activeTool, TeethView::kNoTool);
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable(3.5));
    EXPECT_GE(h->time() - t0, 3.0 - kSlack) << "the grip takes 3 s";
    // Take hold of the plier again and pull the teeth out.
    Down(Canvas(CentreOf(L->plierPart2)));
    ASSERT_EQ(L->activeTool, TeethView::kPlierOnJaw) << "the plier in the jaw was not taken";
    double pulled = h->time();
    const float dir = lower ? 1.0f : -1.0f;
    for (int m = 1; m <= 4; ++m) Move(Canvas(Finger() + Vec2(0, 10 * dir)));
    ASSERT_EQ(L->plierTray->getOpacity(), OpacityOf(TeethView::TrayPhase::kThirdPhase))
        << "pulled 40 units";
    ExpectHeard(p.cry, pulled);
    WaitUntil([&] { return L->plateTarget->getNumberOfRunningActions() == 0; }, 1,
              "the plate to come in");
    // Carry the teeth onto the plate.
    SteerProbe(L->probe, CentreOf(L->plateTarget));
    EXPECT_EQ(jaw->getOpacity(), OpacityOf(TeethView::JawPhase::kOut))
        << "the teeth lie on the plate";
    EXPECT_EQ(L->activeTool, TeethView::kNoTool);
    Lift();
    WaitUntil([&] { return Heard("SELECT A TOOTH .mp3", pulled); }, 2, "the tooth choice");
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  }
};

}  // namespace teethtest
