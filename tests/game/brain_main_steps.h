// The brain level's main-view steps played like a child: each takes the
// tool off its tray icon, moves it so that its working point lands on the
// live targets, lets go, and checks the prompt heard and the next tool
// usable. Only the fixture's touches and waits are used, so a run can be
// recorded as a headless-runner script.
#pragma once

#include <algorithm>
#include <string>

#include "brain_support.h"
#include "shell/SettingPanal.h"
#include "toolkit/ParticleSetup.h"

namespace braintest {

// Where each tool works, from the finger (level space).
inline const Vec2 kBladesWork{-80, 58 + 80};  // blades lifted 80 over the finger
inline const Vec2 kPlasterBladesWork{-80, 58};
inline const Vec2 kTrimmerWork{51, 186};
inline const Vec2 kNeedleWork{-46, 171};
inline const Vec2 kOintmentWork{73, 205};
inline const Vec2 kSwabWork{-50, 140};
inline const Vec2 kMistAt{-125, 253};

// The icon can be taken: full opacity, shown at its size, on a page that
// is up and still.
inline bool Usable(const eng::Sprite* icon) {
  const eng::Node* page = icon->getParent();
  return InOpacityPhase(icon, headSurgery2::IconPhase::kReady) && icon->getScaleX() > 0 &&
         icon->isVisible() && icon->getNumberOfRunningActions() == 0 &&
         page->getPosition() == Vec2(0, 0) && page->getNumberOfRunningActions() == 0;
}

inline void UntilUsable(BrainTest& t, const eng::Sprite* icon, const char* what, double limit = 6) {
  t.WaitUntil([&] { return Usable(icon); }, limit, what);
}

// The canvas point for a finger at a level point, kept on the screen (a
// child's finger cannot leave it; the tools' boxes are wide enough).
inline Vec2 OnScreen(BrainTest& t, Vec2 level) {
  Vec2 c = t.Canvas(level);
  return {std::clamp(c.x, 4.0f, 764.0f), std::clamp(c.y, 4.0f, 1020.0f)};
}

// Puts the finger where the work point lands on `target`.
inline void WorkAt(BrainTest& t, Vec2 target, Vec2 work) { t.Move(OnScreen(t, target - work)); }

// Touches the icon; the tool must then be in hand and its hint popup up.
inline void TakeUp(BrainTest& t, const eng::Sprite* icon, int tool) {
  t.Down(t.CanvasOf(icon));
  ASSERT_EQ(t.L->currentTool, tool) << "the tool was not taken";
  EXPECT_TRUE(t.L->hintPopup->isVisible());
  EXPECT_EQ(t.L->hintPopup->imageFile(), "2hintPopUp" + std::to_string(tool) + ".png");
}

inline void LetGo(BrainTest& t) { t.Up(t.Canvas(t.L->touchPoint)); }

// The spoken prompt after a step, within `limit` seconds.
inline void UntilHeard(BrainTest& t, const std::string& file, double t0, double limit = 4) {
  t.WaitUntil([&] { return t.Heard(file, t0); }, limit, file.c_str());
}

// The story card, up 0.1 s after the level opens, holds the level back
// until it closes; then the first tray page comes up.
inline void UntilPlaying(BrainTest& t) {
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, t.L->bandScissorsIcon, "the band scissors", 12));
}

// ---- the band ------------------------------------------------------------------------

inline Vec2 KnotCentre(bool left) { return left ? Vec2(201, 413) : Vec2(523, 377); }

inline void CutKnot(BrainTest& t, bool left) {
  headSurgery2* L = t.L;
  ASSERT_NO_FATAL_FAILURE(UntilPlaying(t));
  ASSERT_NO_FATAL_FAILURE(TakeUp(t, L->bandScissorsIcon, headSurgery2::kBandScissors));
  WorkAt(t, KnotCentre(left), kBladesWork);
  ASSERT_TRUE(left ? L->leftKnotCut : L->rightKnotCut) << "the knot was not cut";
  EXPECT_EQ(L->currentTool, headSurgery2::kNoTool);
  LetGo(t);
}

// Both knots, in either order, then the band falls and page 1 comes up.
inline void CutBand(BrainTest& t, bool leftFirst = true) {
  headSurgery2* L = t.L;
  double t0 = t.h->time();
  ASSERT_NO_FATAL_FAILURE(CutKnot(t, leftFirst));
  t.Wait(1.4);
  EXPECT_EQ(L->band->imageFile(), leftFirst ? "Pato5.png" : "Pato2.png");
  ASSERT_NO_FATAL_FAILURE(CutKnot(t, !leftFirst));
  EXPECT_EQ(TagPhase<headSurgery2::BandPhase>(L->band), headSurgery2::BandPhase::kBothKnotsCut);
  EXPECT_EQ(L->shownPage, 1);
  t.Wait(1.4);
  EXPECT_EQ(L->band->imageFile(), "Pato3.png");
  ASSERT_NO_FATAL_FAILURE(UntilHeard(t, "USE THE SCISSOR TO CUT THE HAIR .mp3", t0));
  EXPECT_FALSE(L->band->isVisible());
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->hairScissorsIcon, "the hair scissors"));
}

// ---- the hair ------------------------------------------------------------------------

inline int FirstUncutPiece(headSurgery2* L) {
  for (int i = 0; i < L->HairPieceCount(); ++i)
    if (InTagPhase(L->hairPieces[i], headSurgery2::Spot::kToDo)) return i;
  return -1;
}

inline void CutHair(BrainTest& t) {
  headSurgery2* L = t.L;
  double t0 = t.h->time();
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->hairScissorsIcon, "the hair scissors"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(t, L->hairScissorsIcon, headSurgery2::kHairScissors));
  for (int guard = 0; guard < 60 && L->currentTool == headSurgery2::kHairScissors; ++guard) {
    int i = FirstUncutPiece(L);
    ASSERT_GE(i, 0);
    int before = L->hairCutCount;
    WorkAt(t, L->hairPieces[i]->getPosition(), kBladesWork);
    ASSERT_GT(L->hairCutCount, before) << "piece " << i + 1 << " was not cut";
    t.Wait(0.1);
  }
  EXPECT_EQ(L->hairCutCount, L->HairPieceCount());
  EXPECT_EQ(L->currentTool, headSurgery2::kNoTool);
  LetGo(t);
  EXPECT_FALSE(L->headHair->isVisible()) << "the short hair moves into the mask";
  ASSERT_NO_FATAL_FAILURE(UntilHeard(t, "USE THE TRIMMER .mp3", t0));
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->trimmerIcon, "the trimmer"));
  EXPECT_EQ(OpacityPhase<headSurgery2::IconPhase>(L->hairScissorsIcon),
            headSurgery2::IconPhase::kWaiting);
}

// ---- the trimmer ---------------------------------------------------------------------

inline void Trim(BrainTest& t) {
  headSurgery2* L = t.L;
  double t0 = t.h->time();
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->trimmerIcon, "the trimmer"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(t, L->trimmerIcon, headSurgery2::kTrimmer));
  for (auto* point : L->trimPoints) {
    if (!InTagPhase(point, headSurgery2::Spot::kToDo)) continue;
    WorkAt(t, point->getPosition(), kTrimmerWork);
    ASSERT_EQ(TagPhase<headSurgery2::Spot>(point), headSurgery2::Spot::kDone)
        << "a trim point was missed";
    t.Wait(0.05);
  }
  EXPECT_EQ(L->trimCount, 37);
  EXPECT_EQ(L->currentTool, headSurgery2::kNoTool);
  LetGo(t);
  ASSERT_NO_FATAL_FAILURE(UntilHeard(t, "WIPE IT PROPERLY .mp3", t0));
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->tissueBox, "the tissue box"));
}

// ---- rubbing: tissue, swab -----------------------------------------------------------

// Small moves over a spot until it counts as clean.
inline void RubUntil(BrainTest& t, Vec2 finger, const std::function<bool()>& done, int limit = 40) {
  for (int k = 0; k < limit && !done(); ++k) {
    t.Move(OnScreen(t, finger + Vec2(k % 2 ? 3.0f : -3.0f, 0)));
    t.Frame();
  }
  ASSERT_TRUE(done()) << "still not clean after " << limit << " moves";
}

inline void Wipe(BrainTest& t) {
  headSurgery2* L = t.L;
  double t0 = t.h->time();
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->tissueBox, "the tissue box"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(t, L->tissueBox, headSurgery2::kTissue));
  for (auto* spot : L->dirtSpots) {
    if (!InTagPhase(spot, headSurgery2::Spot::kToDo)) continue;
    // The tissue hangs above the finger.
    Vec2 finger = spot->getPosition() - Vec2(0, 50);
    ASSERT_NO_FATAL_FAILURE(
        RubUntil(t, finger, [&] { return InTagPhase(spot, headSurgery2::Spot::kDone); }));
    if (L->currentTool == headSurgery2::kNoTool) break;
  }
  EXPECT_EQ(L->dirtCount, 7);
  EXPECT_EQ(L->currentTool, headSurgery2::kNoTool);
  LetGo(t);
  ASSERT_NO_FATAL_FAILURE(UntilHeard(t, "USE THE INJECTOION .mp3", t0));
  EXPECT_EQ(L->shownPage, 2);
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->injectionIcon, "the syringe"));
}

// ---- the syringe ---------------------------------------------------------------------

inline int BubbleIn(headSurgery2* L, headSurgery2::BubblePhase phase) {
  for (int i = 0; i < 6; ++i)
    if (InTagPhase(L->bubbles[i], phase)) return i;
  return -1;
}

// Into one bubble: the syringe stays there after the finger is lifted.
inline void InsertNeedle(BrainTest& t, int bubble) {
  headSurgery2* L = t.L;
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->injectionIcon, "the syringe"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(t, L->injectionIcon, headSurgery2::kInjection));
  WorkAt(t, L->bubbles[bubble]->getPosition(), kNeedleWork);
  ASSERT_TRUE(L->injectionInserted) << "the needle did not go into a bubble";
  LetGo(t);
  t.Wait(0.2);
  ASSERT_TRUE(L->injectionInserted);
}

// A tap on the syringe empties the bubble it is in.
inline void PressSyringe(BrainTest& t) {
  headSurgery2* L = t.L;
  int before = L->injectionCount;
  t.Down(t.CanvasOf(L->injection));
  ASSERT_EQ(L->injectionCount, before + 1) << "the tap did not inject";
  t.Up(t.CanvasOf(L->injection));
}

inline void Inject(BrainTest& t) {
  headSurgery2* L = t.L;
  double t0 = t.h->time();
  for (int guard = 0; guard < 6 && L->injectionCount < 6; ++guard) {
    int i = BubbleIn(L, headSurgery2::BubblePhase::kWhole);
    ASSERT_GE(i, 0);
    ASSERT_NO_FATAL_FAILURE(InsertNeedle(t, i));
    ASSERT_NO_FATAL_FAILURE(PressSyringe(t));
    t.Wait(0.6);
  }
  EXPECT_EQ(L->injectionCount, 6);
  ASSERT_NO_FATAL_FAILURE(UntilHeard(t, "APPLY THE OINTMENT .mp3", t0, 6));
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->ointmentIcon, "the ointment"));
}

// ---- the ointment --------------------------------------------------------------------

inline void OintmentOn(BrainTest& t, bool right) {
  headSurgery2* L = t.L;
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->ointmentIcon, "the ointment"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(t, L->ointmentIcon, headSurgery2::kOintment));
  WorkAt(t, t.CentreOf(L->arrows[right ? 12 : 13]), kOintmentWork);
  ASSERT_EQ(L->currentTool, headSurgery2::kNoTool) << "the ointment did not reach the cut";
  LetGo(t);
}

inline void Ointment(BrainTest& t) {
  headSurgery2* L = t.L;
  double t0 = t.h->time();
  ASSERT_NO_FATAL_FAILURE(OintmentOn(t, true));
  ASSERT_NO_FATAL_FAILURE(OintmentOn(t, false));
  t.WaitUntil([&] { return L->ointmentCount == 2; }, 4, "both cuts");
  ASSERT_NO_FATAL_FAILURE(UntilHeard(t, "USE THE SWOB.mp3", t0, 6));
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->swabIcon, "the swab"));
}

// ---- the swab ------------------------------------------------------------------------

inline void Swab(BrainTest& t) {
  headSurgery2* L = t.L;
  double t0 = t.h->time();
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->swabIcon, "the swab"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(t, L->swabIcon, headSurgery2::kSwab));
  for (auto* rash : L->rashes) {
    if (!InTagPhase(rash, headSurgery2::Spot::kToDo)) continue;
    Vec2 finger = rash->getPosition() - kSwabWork;
    ASSERT_NO_FATAL_FAILURE(
        RubUntil(t, finger, [&] { return InTagPhase(rash, headSurgery2::Spot::kDone); }));
    if (L->currentTool == headSurgery2::kNoTool) break;
  }
  EXPECT_EQ(L->rashCount, 9);
  EXPECT_EQ(L->currentTool, headSurgery2::kNoTool);
  LetGo(t);
  ASSERT_NO_FATAL_FAILURE(UntilHeard(t, "USE THE MAGNIFIEER.mp3", t0, 5));
  EXPECT_EQ(L->shownPage, 3);
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->magnifierIcon, "the magnifier"));
}

// ---- the magnifier -------------------------------------------------------------------

// Over the head: the zoom view opens 1.5 s later.
inline void Magnify(BrainTest& t) {
  headSurgery2* L = t.L;
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->magnifierIcon, "the magnifier"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(t, L->magnifierIcon, headSurgery2::kMagnifier));
  t.Move(OnScreen(t, {400, 848}));
  ASSERT_TRUE(isOpenZoomView) << "the magnifier did not reach the head";
  LetGo(t);
  t.WaitUntil([&] { return t.Zoom() != nullptr; }, 2, "the zoom view");
}

// After the zoom view has closed: the prompt, then the plaster scissors.
inline void AfterZoom(BrainTest& t, double closedAt) {
  headSurgery2* L = t.L;
  ASSERT_NO_FATAL_FAILURE(
      UntilHeard(t, "USE HE SCISSOR AND REMOVE THE LAYOR IN THE HEAD .mp3", closedAt, 2));
  EXPECT_TRUE(L->isScheduled("Random_Animation"));
  EXPECT_FALSE(L->isScheduled("checkLayerIsClose"));
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->plasterScissorsIcon, "the plaster scissors"));
}

// ---- the plasters --------------------------------------------------------------------

inline void CutPlasters(BrainTest& t) {
  headSurgery2* L = t.L;
  double t0 = t.h->time();
  for (auto* plaster : L->plasters) EXPECT_TRUE(plaster->isVisible());
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->plasterScissorsIcon, "the plaster scissors"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(t, L->plasterScissorsIcon, headSurgery2::kPlasterScissors));
  for (auto* point : L->plasterCutPoints) {
    if (!InTagPhase(point, headSurgery2::Spot::kToDo)) continue;
    WorkAt(t, point->getPosition(), kPlasterBladesWork);
    ASSERT_EQ(TagPhase<headSurgery2::Spot>(point), headSurgery2::Spot::kDone);
    t.Wait(0.05);
  }
  EXPECT_EQ(L->plasterCount, 4);
  EXPECT_EQ(L->currentTool, headSurgery2::kNoTool);
  LetGo(t);
  ASSERT_NO_FATAL_FAILURE(UntilHeard(t, "USE THE SPRAY TO GROW THE HAIR AGAIN .mp3", t0));
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->sprayIcon, "the spray"));
}

// ---- the spray -----------------------------------------------------------------------

inline void Spray(BrainTest& t) {
  headSurgery2* L = t.L;
  ASSERT_NO_FATAL_FAILURE(UntilUsable(t, L->sprayIcon, "the spray"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(t, L->sprayIcon, headSurgery2::kSpray));
  Vec2 finger = L->headSkin->getPosition() - kMistAt;
  ASSERT_NO_FATAL_FAILURE(RubUntil(
      t, finger, [&] { return L->currentTool == headSurgery2::kNoTool; }, 140));
  EXPECT_EQ(TagPhase<headSurgery2::Spot>(L->headSkin), headSurgery2::Spot::kDone);
  EXPECT_EQ(L->hairPieces[0]->getOpacity(), 254);
  LetGo(t);
}

// ---- the ending -----------------------------------------------------------------------

constexpr const char* kClosingWords = "THE SURGERY IS DONE GREAT JOB .mp3";

// After the last spray: the settings panel opens, the fanfare, then the
// closing words, heard whole.
inline void ExpectTheEnding(BrainTest& t, double sprayedAt) {
  // The ending: the panel opens, the fanfare, then the closing words whole.
  t.WaitUntil([&] { return t.L->settingPanel->panelState() == SettingPanal::kOpen; }, 5,
              "the settings panel to open");
  t.WaitUntil(
      [&] { return t.Heard(kClosingWords, sprayedAt) && t.Heard("particle.mp3", sprayedAt); }, 2,
      "the fanfare and the closing words");
  EXPECT_NE(t.h->findByImage("PhaseCompleteParticle.plist"), nullptr);
  auto words = t.Played(kClosingWords, sprayedAt);
  ASSERT_EQ(words.size(), 1u);
  double saidAt = words[0].value("t", 0.0);
  auto fanfare = t.Played("particle.mp3", sprayedAt);
  ASSERT_EQ(fanfare.size(), 1u);
  EXPECT_LE(fanfare[0].value("t", 0.0), saidAt);
  long stopAll = t.IndexOf("sfx_stop_all", "", nullptr, sprayedAt);
  long said = t.IndexOf("sfx", "file", kClosingWords, sprayedAt);
  ASSERT_GE(stopAll, 0);
  EXPECT_LT(stopAll, said) << "the fanfare's stop comes before the words";
  t.Wait(3.0);
  const auto& lines = t.h->trace();
  unsigned id = words[0].value("id", 0u);
  for (size_t i = size_t(said) + 1; i < lines.size(); ++i) {
    std::string ev = lines[i].value("ev", "");
    double at = lines[i].value("t", 0.0);
    EXPECT_NE(ev, "sfx_stop_all") << "line " << i << " cuts the closing words";
    if (ev == "sfx_stop" && lines[i].value("id", 0u) == id) {
      EXPECT_GE(at - saidAt, 2.66 - shelltest::kSlack) << "the closing words are cut short";
    }
  }
}

}  // namespace braintest
