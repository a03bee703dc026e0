// The teeth level after the dirty jaws, played like a child: the choice of
// new teeth on the panel, the magnifier, and the four jobs of the infection
// close-up under its movable light. One free function per step, each taking
// the shared teeth fixture; touches are computed from the live nodes (a
// tool's working tip, the probe, is steered onto its target, the light is
// carried there first) and go only through the fixture's Down / Move / Up /
// Wait, so a play built from these steps can be recorded as a runner
// script. Every step ends once the next tool can be taken, and checks what
// the child hears.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/nodes/progress_timer.h"
#include "engine/skeleton/skeleton.h"
#include "teeth_support.h"

namespace teethzoom {

using eng::Rect;
using eng::Vec2;
using teethtest::Edges;
using teethtest::Near;
using teethtest::Overlap;
using teethtest::TeethTest;

// Where each tool of the close-up is held, and its id while held.
struct ZoomTool {
  eng::Sprite* InfectionCloseUp::*node;
  TeethView::Tool id;
  Rect grip;  // level space; the tube is held anywhere
};
const ZoomTool kLaser{&InfectionCloseUp::laser, TeethView::kLaser, Edges(120, 280, 0, 260)};
const ZoomTool kMachine{&InfectionCloseUp::tonsilMachine, TeethView::kTonsilMachine,
                        Edges(300, 410, 0, 260)};
const ZoomTool kTube{&InfectionCloseUp::pasteTube, TeethView::kPasteTube,
                     Edges(-1e4f, 1e4f, -1e4f, 1e4f)};
const ZoomTool kSuction{&InfectionCloseUp::zoomSuction, TeethView::kZoomSuction,
                        Edges(560, 690, 0, 260)};

inline std::string Numbered(const char* pattern, int n) {
  char name[64];
  std::snprintf(name, sizeof name, pattern, n);
  return name;
}

inline bool Open(const eng::Node* overlay) {
  return overlay->getScaleX() >= 1 && overlay->getNumberOfRunningActions() == 0;
}

// ---- the tooth-selection panel ----------------------------------------------------------

// Once the panel stands still, a tap on design `design` (1 to 10) for the
// jaw that waits; the panel closes, the jaw has the new teeth, and the next
// tool can be taken (the plier for the other jaw, or the magnifier).
inline void ChooseTeeth(TeethTest& t, int design) {
  TeethView* L = t.L;
  t.WaitUntil([&] { return Open(L->toothSelectionLayer) && L->isTouchEnabled(); }, 4,
              "the panel standing still");
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(L->toothSelectionLayer->panelTeeth[i]->getOpacity(),
              OpacityOf(TeethView::DesignPhase::kChoosable))
        << "design " << i + 1 << " can be chosen";
  const bool lower = InOpacityPhase(L->lowerJaw, TeethView::JawPhase::kOut);
  ASSERT_TRUE(lower || InOpacityPhase(L->upperJaw, TeethView::JawPhase::kOut))
      << "no jaw waits for teeth";
  eng::Sprite* jaw = lower ? L->lowerJaw : L->upperJaw;
  eng::Sprite* newTeeth = lower ? L->newLowerTeeth : L->newUpperTeeth;
  const double t0 = t.h->time();
  eng::Sprite* tooth = L->toothSelectionLayer->panelTeeth[design - 1];
  t.TapAt(t.CentreOf(tooth));
  EXPECT_EQ(tooth->getOpacity(), OpacityOf(TeethView::DesignPhase::kChosen));
  EXPECT_EQ(jaw->getOpacity(), OpacityOf(TeethView::JawPhase::kRenewed)) << "the jaw is renewed";
  EXPECT_TRUE(newTeeth->isVisible());
  EXPECT_EQ(newTeeth->imageFile(),
            Numbered(lower ? "Tooth_Fit_Lower%d.png" : "Tooth_Fit_Upper%d.png", design));
  EXPECT_TRUE(t.Heard("GOOD CHOICE .mp3", t0) || t.Heard("GOOD SELECTION .mp3", t0));
  t.WaitUntil([&] { return L->toothSelectionLayer->getScaleX() <= 0; }, 1, "the panel to close");
  const bool both = TeethView::PulledOut(L->lowerJaw) && TeethView::PulledOut(L->upperJaw);
  if (both) {
    t.WaitUntil([&] { return t.Heard("USE THE MAGNIFIES .mp3", t0); }, 2, "the magnifier prompt");
    EXPECT_EQ(L->plierTray->getOpacity(), OpacityOf(TeethView::TrayPhase::kDimmed))
        << "the plier is put away";
    EXPECT_EQ(L->magnifierTray->getOpacity(), OpacityOf(TeethView::TrayPhase::kReady));
    EXPECT_GT(L->magnifierTray->getNumberOfRunningActions(), 0u) << "the magnifier pulses";
    EXPECT_EQ(L->handIndicationIndex, 7);
    ASSERT_NO_FATAL_FAILURE(t.UntilTouchable());
  } else {
    EXPECT_EQ(L->handIndicationIndex, 6);
    ASSERT_NO_FATAL_FAILURE(t.UntilOnTray(L->plierTray));
    EXPECT_EQ(L->mainViewToolCount, 3);
  }
  t.Wait(0.7);
  EXPECT_TRUE(L->hintHand->isVisible() && !TeethTest::Parked(L->hintHand))
      << "the hand shows the next tool";
}

// Both jaws, the lower first: `first` and `second` are the designs chosen.
inline void BothJaws(TeethTest& t, const teethtest::Patient& p, int first, int second) {
  ASSERT_NO_FATAL_FAILURE(t.PlayJaw(p, true));
  ASSERT_NO_FATAL_FAILURE(ChooseTeeth(t, first));
  ASSERT_NO_FATAL_FAILURE(t.PlayJaw(p, false));
  ASSERT_NO_FATAL_FAILURE(ChooseTeeth(t, second));
}

// ---- the magnifier ----------------------------------------------------------------------------

// The magnifier dropped on the bobbing arrow; the close-up opens and takes
// touches, the laser ready and the other tools dimmed.
inline void OpenInfection(TeethTest& t) {
  TeethView* L = t.L;
  const double t0 = t.h->time();
  t.Down(t.Canvas(t.PickPoint(L->magnifierTray)));
  ASSERT_EQ(L->activeTool, TeethView::kMagnifier) << "the magnifier was not picked";
  t.Move(t.Canvas(t.CentreOf(L->mainArrows[0])));
  ASSERT_EQ(L->activeTool, TeethView::kNoTool) << "the magnifier did not land";
  t.Lift();
  t.WaitUntil([&] { return Open(L->injuryZoomLayer) && L->isTouchEnabled(); }, 4,
              "the close-up to open");
  t.ExpectHeard("THERE IS SOME INFECTION EXTRACT IT NOW .mp3", t0);
  t.ExpectHeard("pop up open.mp3", t0);
  EXPECT_EQ(L->injuryZoomLayer->laser->getOpacity(), OpacityOf(TeethView::TrayPhase::kReady));
  for (eng::Sprite* dim : {L->injuryZoomLayer->tonsilMachine, L->injuryZoomLayer->pasteTube,
                           L->injuryZoomLayer->zoomSuction})
    EXPECT_LT(dim->getOpacity(), 255);
}

// ---- the light --------------------------------------------------------------------------------

// A point of the lit circle that no tool covers (the tools' tops end at
// y 271), inside the side limits.
inline Vec2 LightGrip(TeethTest& t) {
  Rect lit = t.Box(t.L->injuryZoomLayer->litArea);
  Vec2 c = lit.center();
  c.y = std::max(c.y, std::min(lit.maxY() - 2, 290.0f));
  c.x = std::clamp(c.x, 52.0f, 698.0f);
  return c;
}
// Whether the probe's box around `spot` lies well inside the lit circle's box.
inline bool Lit(TeethTest& t, Vec2 spot) {
  Rect lit = t.Box(t.L->injuryZoomLayer->litArea);
  return spot.x > lit.minX() + 20 && spot.x < lit.maxX() - 20 && spot.y > lit.minY() + 20 &&
         spot.y < lit.maxY() - 20;
}
// Carries the light so that it is centred on `to`.
inline void MoveLight(TeethTest& t, Vec2 to) {
  TeethView* L = t.L;
  const Vec2 from = LightGrip(t);
  t.Down(t.Canvas(from));
  ASSERT_EQ(L->activeTool, TeethView::kLight) << "the light was not taken";
  for (int i = 1; i <= 4; ++i) t.Move(t.Canvas(from + (to - from) * (i / 4.0f)));
  EXPECT_TRUE(Near(L->injuryZoomLayer->litArea->getPosition(), to, 0.01f));
  EXPECT_TRUE(Near(L->injuryZoomLayer->zoomLight->getPosition(), to, 0.01f)) << "the light follows";
  t.Lift();
  EXPECT_EQ(L->activeTool, TeethView::kNoTool);
}

// ---- the tools ------------------------------------------------------------------------------

// Takes the tool where it is held and makes one move on the spot, so the
// tool and its probe stand at their offsets from the finger.
inline void Take(TeethTest& t, const ZoomTool& tool) {
  TeethView* L = t.L;
  const Vec2 at = t.PickPoint(L->injuryZoomLayer->*tool.node, tool.grip);
  t.Down(t.Canvas(at));
  ASSERT_EQ(L->activeTool, tool.id) << "tool " << tool.id << " was not taken";
  t.Move(t.Canvas(at));
}
// Where the probe can be on `target` with the finger inside the side limits.
inline Vec2 ProbeSpot(TeethTest& t, const eng::Node* target) {
  const Vec2 off = t.L->probe->getPosition() - t.Finger();
  return Overlap(t.Box(target), Edges(52 + off.x, 698 + off.x, -1e4f, 1e4f)).center();
}
// Takes the tool toward `target`. When the spot its probe must reach is not
// lit, the tool is let go, the light carried there and the tool taken again.
inline Vec2 TakeToward(TeethTest& t, const ZoomTool& tool, const eng::Node* target) {
  TeethView* L = t.L;
  eng::Sprite* s = L->injuryZoomLayer->*tool.node;
  const Vec2 home = s->getPosition();
  Take(t, tool);
  if (::testing::Test::HasFatalFailure()) return {};
  const Vec2 spot = ProbeSpot(t, target);
  if (Lit(t, spot)) return spot;
  t.Lift();
  t.WaitUntil([&] { return s->getNumberOfRunningActions() == 0 && Near(s->getPosition(), home); },
              1, "the tool back home");
  MoveLight(t, spot);
  Take(t, tool);
  return spot;
}
inline void UntilHome(TeethTest& t, eng::Sprite* s, Vec2 home, double limit = 3) {
  t.WaitUntil(
      [&] {
        return s->getNumberOfRunningActions() == 0 && Near(s->getPosition(), home) &&
               t.L->isTouchEnabled();
      },
      limit, "the tool back home");
}

// The laser on each germ: hit, it is squashed and fades; then the tonsil
// machine lights up.
inline void InfectionGerms(TeethTest& t) {
  TeethView* L = t.L;
  const Vec2 home = L->injuryZoomLayer->laser->getPosition();
  for (int i = 0; i < 2; ++i) {
    const double t0 = t.h->time();
    eng::Sprite* germ = L->injuryZoomLayer->germs[i];
    if (germ->getTag() == 10) continue;
    const Vec2 spot = TakeToward(t, kLaser, germ);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    t.ExpectHeard("AWW GERMS .mp3", t0);
    t.ExpectHeard("laser.mp3", t0);
    EXPECT_TRUE(L->injuryZoomLayer->laserBeam->isVisible());
    EXPECT_EQ(L->squareHint->imageFile(), "TeethView_Square_Hint_Leser.png");
    t.SteerProbe(L->probe, spot);
    ASSERT_EQ(germ->getTag(), 10) << "germ " << i + 1 << " was not hit";
    t.ExpectHeard("germs kill.mp3", t0);
    EXPECT_TRUE(germ->isVisible());
    EXPECT_FALSE(L->injuryZoomLayer->germSkeletons[i]->isVisible());
    t.Lift();
    t.Wait(0.7);
    EXPECT_EQ(germ->getOpacity(), 0) << "the germ has faded";
    EXPECT_EQ(germ->imageFile(), Numbered("ZoomView_Germ%d_Press.png", i + 1));
    ASSERT_NO_FATAL_FAILURE(UntilHome(t, L->injuryZoomLayer->laser, home));
  }
  EXPECT_EQ(L->laserDone, 1);
  EXPECT_EQ(L->injuryZoomLayer->germs[0]->getTag(), 20);
  EXPECT_EQ(L->injuryZoomLayer->laser->getOpacity(), OpacityOf(TeethView::TrayPhase::kFaint));
  EXPECT_FALSE(L->injuryZoomLayer->laserBeam->isVisible());
  EXPECT_EQ(L->injuryZoomLayer->tonsilMachine->getOpacity(),
            OpacityOf(TeethView::TrayPhase::kReady))
      << "the tonsil machine's turn";
}

// The tonsil machine rubbed on each tonsil until it is out (50 moves), each
// leaving a wound; then the tube lights up.
inline void InfectionTonsils(TeethTest& t) {
  TeethView* L = t.L;
  const Vec2 home = L->injuryZoomLayer->tonsilMachine->getPosition();
  for (int j = 0; j < 4; ++j) {
    const double t0 = t.h->time();
    eng::Sprite* tonsil = L->injuryZoomLayer->tonsils[j];
    if (tonsil->getTag() == 10) continue;
    const Vec2 spot = TakeToward(t, kMachine, tonsil);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    t.ExpectHeard("Ulcer suck machine.mp3", t0);
    const int moves = t.RubUntil(
        L->probe, spot, [&] { return tonsil->getTag() == 10; }, 60, "a tonsil");
    EXPECT_EQ(moves, 50) << "tonsil " << j + 1;
    EXPECT_EQ(tonsil->getOpacity(), 5);
    EXPECT_TRUE(L->injuryZoomLayer->cutMarks[j]->isVisible()) << "the wound shows";
    EXPECT_EQ(L->injuryZoomLayer->cutMarks[j]->getTag(), 1) << "the wound waits for paste";
    t.Lift();
    ASSERT_NO_FATAL_FAILURE(UntilHome(t, L->injuryZoomLayer->tonsilMachine, home));
  }
  EXPECT_EQ(L->tonsilDone, 1);
  EXPECT_EQ(L->injuryZoomLayer->tonsils[0]->getTag(), 20);
  EXPECT_EQ(L->injuryZoomLayer->tonsilMachine->getOpacity(),
            OpacityOf(TeethView::TrayPhase::kFaint));
  EXPECT_EQ(L->injuryZoomLayer->pasteTube->getOpacity(), OpacityOf(TeethView::TrayPhase::kReady))
      << "the tube's turn";
}

// One pick of the tube per wound: its nozzle onto the wound, the paste
// fills, the tube goes home by itself; then the suction pipe lights up.
inline void InfectionPastes(TeethTest& t) {
  TeethView* L = t.L;
  const Vec2 home = L->injuryZoomLayer->pasteTube->getPosition();
  for (int j = 0; j < 4; ++j) {
    const double t0 = t.h->time();
    eng::Sprite* cut = L->injuryZoomLayer->cutMarks[j];
    if (cut->getTag() == 10) continue;
    const Vec2 spot = TakeToward(t, kTube, cut);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(L->squareHint->imageFile(), "TeethView_Square_Hint_Paste.png");
    t.SteerProbe(L->probe, spot);
    ASSERT_GE(cut->getTag(), 10) << "wound " << j + 1 << " was not pasted";
    EXPECT_EQ(L->activeTool, TeethView::kNoTool);
    t.ExpectHeard("cream.mp3", t0);
    t.Lift();
    t.Wait(1.0);
    EXPECT_FLOAT_EQ(L->injuryZoomLayer->pasteBars[j]->getPercentage(), 100)
        << "the paste has filled the wound";
    ASSERT_NO_FATAL_FAILURE(UntilHome(t, L->injuryZoomLayer->pasteTube, home));
    EXPECT_FLOAT_EQ(L->injuryZoomLayer->pasteTube->getRotation(), 0);
    EXPECT_FALSE(cut->isVisible());
  }
  EXPECT_EQ(L->pasteDone, 1);
  EXPECT_EQ(L->injuryZoomLayer->cutMarks[0]->getTag(), 20);
  EXPECT_EQ(L->injuryZoomLayer->pasteTube->getOpacity(), OpacityOf(TeethView::TrayPhase::kFaint))
      << "the tube is put away";
  EXPECT_EQ(L->injuryZoomLayer->zoomSuction->getOpacity(), OpacityOf(TeethView::TrayPhase::kReady))
      << "the suction pipe's turn";
}

// The suction pipe on each injury: it is sucked away at once. After the
// last one the close-up closes by itself.
inline void InfectionInjuries(TeethTest& t) {
  TeethView* L = t.L;
  const Vec2 home = L->injuryZoomLayer->zoomSuction->getPosition();
  for (int j = 0; j < 4; ++j) {
    const double t0 = t.h->time();
    eng::Sprite* injury = L->injuryZoomLayer->injuries[j];
    if (injury->getTag() == 10) continue;
    const Vec2 spot = TakeToward(t, kSuction, injury);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    if (j == 0 || j == 2) t.ExpectHeard("SUCK THE LIQUID .mp3", t0);
    t.SteerProbe(L->probe, spot);
    ASSERT_GE(injury->getTag(), 10) << "injury " << j + 1 << " was not sucked";
    t.ExpectHeard("water suck.mp3", t0);
    t.Lift();
    t.Wait(0.5);
    EXPECT_FLOAT_EQ(injury->getScaleX(), 0);
    if (j < 3) {
      ASSERT_NO_FATAL_FAILURE(UntilHome(t, L->injuryZoomLayer->zoomSuction, home));
    }
  }
  EXPECT_EQ(L->injuryDone, 1);
  EXPECT_EQ(L->injuryZoomLayer->injuries[0]->getTag(), 20);
  EXPECT_EQ(L->injuryZoomLayer->zoomSuction->getOpacity(), OpacityOf(TeethView::TrayPhase::kFaint));
}

// The close-up closes on its own; the cracked tooth lights up with the
// hand pulsing on it, and a tap on it is taken.
inline void CrackTappable(TeethTest& t) {
  TeethView* L = t.L;
  const double t0 = t.h->time();
  t.WaitUntil([&] { return L->injuryZoomLayer->getScaleX() <= 0 && L->isTouchEnabled(); }, 6,
              "the close-up to close");
  t.ExpectHeard("pop up close.mp3", t0);
  EXPECT_FALSE(L->injuryZoomLayer->zoomLight->isVisible()) << "the light is out";
  EXPECT_EQ(L->crack->getOpacity(), OpacityOf(TeethView::CrackPhase::kLit));
  EXPECT_EQ(L->handIndicationIndex, 8);
  EXPECT_FALSE(TeethTest::Parked(L->hintHand)) << "the hand pulses on the crack";
  t.TapAt(t.CentreOf(L->crack));
  EXPECT_EQ(L->crack->getOpacity(), OpacityOf(TeethView::CrackPhase::kTapped))
      << "the tap on the crack was taken";
  EXPECT_TRUE(TeethTest::Parked(L->hintHand));
}

// The whole close-up, from the magnifier to the crack lit.
inline void WholeInfection(TeethTest& t) {
  ASSERT_NO_FATAL_FAILURE(OpenInfection(t));
  ASSERT_NO_FATAL_FAILURE(InfectionGerms(t));
  ASSERT_NO_FATAL_FAILURE(InfectionTonsils(t));
  ASSERT_NO_FATAL_FAILURE(InfectionPastes(t));
  ASSERT_NO_FATAL_FAILURE(InfectionInjuries(t));
}

}  // namespace teethzoom
