// The brain level's main view: from the board's head picture through the
// first eight tools, the zoom view opening over it and closing again, the
// plasters and the spray, to the end of the level, for each patient; and
// the cases that can hide a fault (either knot first, a hair piece passed
// twice, the next tissue, a syringe left in a bubble, a cut treated once,
// dim icons, the mood voice's gate, the eyes, the hair mask's pixels, the
// menu button and the back key).
#include <cmath>
#include <set>

#include "brain/headSurgery2_Tables.h"
#include "brain_main_steps.h"
#include "engine/nodes/menu.h"
#include "shell/LevelScreen.h"

namespace braintest {
namespace {

struct Patient {
  int who;
  int art;
  const char* skeleton;
  int pieces;
  int lowFrom, lowTo;  // pieces drawn behind the head
  std::vector<const char*> hairSlots;
  const char* sadVoice;
  const char* otherVoice;  // never heard from this patient
};

const Patient kPatients[] = {
    {1, 3, "Boy_1_No_Movement.json", 24, 0, -1, {"Hair_2"}, "Boy_Sad.mp3", "Girl_Sad.mp3"},
    {2,
     4,
     "Boy_2_No_Movement.json",
     28,
     1,
     10,
     {"Back_Hair", "Hair_2"},
     "Boy_Sad.mp3",
     "Girl_Sad.mp3"},
    {3,
     1,
     "girl_1_No_Movement.json",
     33,
     26,
     33,
     {"Hair_1", "Hair_Back_1", "Hair_Back_2"},
     "Girl_Sad.mp3",
     "Boy_Sad.mp3"},
    {4,
     2,
     "girl_2_No_Movement.json",
     39,
     34,
     39,
     {"hair", "Back_Hair"},
     "Girl_Sad.mp3",
     "Boy_Sad.mp3"},
};

void PrintTo(const Patient& p, std::ostream* os) { *os << "patient " << p.who; }

bool PanelMenusShown(headSurgery2* L) {
  auto* button = L->settingPanel->menuButton();
  return button && button->getParent() && button->getParent()->isVisible();
}

void PlayUpToTheZoomView(BrainTest& t) {
  ASSERT_NO_FATAL_FAILURE(CutBand(t));
  ASSERT_NO_FATAL_FAILURE(CutHair(t));
  ASSERT_NO_FATAL_FAILURE(Trim(t));
  ASSERT_NO_FATAL_FAILURE(Wipe(t));
  ASSERT_NO_FATAL_FAILURE(Inject(t));
  ASSERT_NO_FATAL_FAILURE(Ointment(t));
  ASSERT_NO_FATAL_FAILURE(Swab(t));
  ASSERT_NO_FATAL_FAILURE(Magnify(t));
}

class BrainMainPlaythrough : public BrainTest, public ::testing::WithParamInterface<Patient> {};

TEST_P(BrainMainPlaythrough, EveryToolInOrderThroughTheZoomViewToTheEnding) {
  const Patient& p = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(p.who));
  EXPECT_EQ(L->artIndex, p.art);
  EXPECT_EQ(L->patient->jsonFile(), p.skeleton);
  EXPECT_EQ(L->HairPieceCount(), p.pieces);
  for (int i = 0; i < 39; ++i) {
    ASSERT_EQ(L->hairPieces[i] != nullptr, i < p.pieces) << i;
    if (i >= p.pieces) continue;
    bool low = i + 1 >= p.lowFrom && i + 1 <= p.lowTo;
    EXPECT_EQ(L->hairPieces[i]->getLocalZOrder(), low ? 19 : 23) << "piece " << i + 1;
  }
  if (p.art == 4) {
    EXPECT_FLOAT_EQ(L->hairPieces[12]->getScaleY(), 1.2f);
  }
  for (const char* slot : p.hairSlots) {
    ASSERT_NE(L->patient->findSlot(slot), nullptr) << slot;
    EXPECT_EQ(L->patient->findSlot(slot)->a, 0) << slot << " shows";
  }
  // The card freezes the level, so the opening prompt comes after it.
  WaitUntil([&] { return Heard("THERE IS INFECTION IN THE HEAD CAN YOU CURE IT.mp3", 0); }, 10,
            "the opening prompt");
  WaitUntil([&] { return Heard(p.sadVoice, 0); }, 6, "the patient's sad voice");

  ASSERT_NO_FATAL_FAILURE(PlayUpToTheZoomView(*this));

  // The zoom view over the main view, which now stands still.
  headSurgery* zoom = Zoom();
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->getLocalZOrder(), 5000);
  Wait(0.4);
  EXPECT_FLOAT_EQ(zoom->getScaleX(), 1);
  EXPECT_FALSE(L->isScheduled("Random_Animation"));
  EXPECT_FALSE(PanelMenusShown(L)) << "the settings panel hides";
  Wait(2.0);  // page 4 comes up behind the zoom view
  // Even while the zoom view's own touches are off (the settings panel does
  // that), the main view below hears none.
  for (bool zoomTouches : {true, false}) {
    zoom->setTouchEnabled(zoomTouches);
    Down(CanvasOf(L->plasterScissorsIcon));
    EXPECT_EQ(L->currentTool, headSurgery2::kNoTool)
        << "the main view took a tool under the zoom view";
    Up(CanvasOf(L->plasterScissorsIcon));
    EXPECT_EQ(L->currentTool, headSurgery2::kNoTool)
        << "the main view ignores touches while the zoom view is open";
  }
  zoom->setTouchEnabled(true);

  zoom->removeView();
  double closedAt = h->time();
  Frame();
  EXPECT_EQ(Zoom(), nullptr);
  ASSERT_NO_FATAL_FAILURE(AfterZoom(*this, closedAt));
  EXPECT_TRUE(PanelMenusShown(L));

  ASSERT_NO_FATAL_FAILURE(CutPlasters(*this));
  double sprayedAt = h->time();
  ASSERT_NO_FATAL_FAILURE(Spray(*this));

  // The hair is back where it grows, the patient cured.
  const auto& grown = *brain2::ArtOf(p.art).grownBack;
  for (int i = 0; i < p.pieces; ++i) {
    EXPECT_EQ(L->hairPieces[i]->getPosition(), grown[size_t(i)]) << "piece " << i + 1;
    EXPECT_TRUE(L->hairPieces[i]->isVisible());
    EXPECT_EQ(L->hairPieces[i]->getOpacity(), 254);
  }
  EXPECT_TRUE(Played(p.otherVoice).empty()) << "the other voice was heard";
  EXPECT_TRUE(L->isScheduled("Random_Animation2"));
  EXPECT_FALSE(L->isScheduled("Random_Animation"));

  ASSERT_NO_FATAL_FAILURE(ExpectTheEnding(*this, sprayedAt));
}

INSTANTIATE_TEST_SUITE_P(Patients, BrainMainPlaythrough, ::testing::ValuesIn(kPatients),
                         [](const auto& info) {
                           return "Patient" + std::to_string(info.param.who);
                         });

// ---- edge cases --------------------------------------------------------------------------

class BrainMainEdge : public BrainTest {};

class BrainKnots : public BrainTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BrainKnots, EitherKnotFirstShowsItsOwnBandThenTheCutBand) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1));
  ASSERT_NO_FATAL_FAILURE(CutBand(*this, GetParam()));
  EXPECT_TRUE(L->leftKnotCut && L->rightKnotCut);
}

INSTANTIATE_TEST_SUITE_P(Order, BrainKnots, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "LeftFirst" : "RightFirst");
});

// The main view's tools on the desk: each comes once in the order, and each
// has its own icon on a page of the tray, the page the desk tests it on.
TEST_F(BrainMainEdge, EveryToolIsOnTheDeskOnceWithItsOwnIconOnItsPage) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1));
  std::vector<int> order = headSurgery2::ToolOrder();
  std::set<int> tools(order.begin(), order.end());
  EXPECT_EQ(tools.size(), order.size()) << "a tool comes twice in the order";
  EXPECT_EQ(order.front(), headSurgery2::kBandScissors);
  std::set<const eng::Sprite*> icons;
  for (int tool = 0; tool < L->ToolCount(); ++tool) {
    const DeskTool& d = L->Desk(tool);
    if (!tools.count(tool)) {
      EXPECT_EQ(d.icon, nullptr) << "tool " << tool << " is on the desk but not in the order";
      continue;
    }
    ASSERT_NE(d.icon, nullptr) << "tool " << tool;
    EXPECT_TRUE(icons.insert(d.icon).second) << "tool " << tool << " shares its icon";
    EXPECT_EQ(d.icon->getParent(), L->trayPages[d.page]) << "tool " << tool;
    EXPECT_TRUE(d.onPick && d.onMove && d.onRelease) << "tool " << tool;
  }
}

TEST_F(BrainMainEdge, AHairPiecePassedTwiceCountsOnceAndStillDropsHairBits) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1));
  ASSERT_NO_FATAL_FAILURE(CutBand(*this));
  ASSERT_NO_FATAL_FAILURE(TakeUp(*this, L->hairScissorsIcon, headSurgery2::kHairScissors));
  // Arrows show the child where hair is left to cut.
  for (int a = 0; a < 6; ++a) {
    EXPECT_TRUE(L->arrows[a]->isVisible());
    EXPECT_EQ(L->arrows[a]->getPosition(), L->hairPieces[a]->getPosition());
  }
  Vec2 piece = L->hairPieces[0]->getPosition();
  WorkAt(*this, piece, kBladesWork);
  int counted = L->hairCutCount;
  ASSERT_GE(counted, 1);
  EXPECT_EQ(TagPhase<headSurgery2::Spot>(L->hairPieces[0]), headSurgery2::Spot::kDone);
  EXPECT_NE(L->arrows[0]->getPosition(), piece) << "the arrow moves on to hair still there";
  WorkAt(*this, piece + Vec2(0, 300), kBladesWork);
  Wait(0.2);
  counted = L->hairCutCount;
  size_t bits = L->getChildrenCount();
  WorkAt(*this, piece, kBladesWork);
  EXPECT_EQ(L->hairCutCount, counted) << "a cut piece counts again";
  EXPECT_GT(L->getChildrenCount(), bits) << "no hair bits over a cut piece";
  LetGo(*this);
  for (int a = 0; a < 6; ++a) EXPECT_FALSE(L->arrows[a]->isVisible());
}

// A second hand passing the hair while the scissors are in hand cuts
// nothing and moves nothing; the hand holding the scissors goes on cutting,
// and a touch the host cancels lets the scissors go like a lift.
TEST_F(BrainMainEdge, ASecondHandChangesNothingAndACancelLetsTheToolGo) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1));
  ASSERT_NO_FATAL_FAILURE(CutBand(*this));
  ASSERT_NO_FATAL_FAILURE(UntilUsable(*this, L->hairScissorsIcon, "the hair scissors"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(*this, L->hairScissorsIcon, headSurgery2::kHairScissors));
  Move(CanvasOf(L->hairScissorsIcon));
  Vec2 blades = L->backBlade->getPosition();
  for (int i = 0; i < L->HairPieceCount(); ++i) {
    Vec2 at = OnScreen(*this, L->hairPieces[i]->getPosition());
    if (i == 0) h->down(at, 1);
    h->move(at, 1);
  }
  h->up(OnScreen(*this, L->hairPieces[0]->getPosition()), 1);
  Frame();
  EXPECT_EQ(L->hairCutCount, 0) << "the second hand cut hair";
  EXPECT_EQ(L->currentTool, headSurgery2::kHairScissors);
  EXPECT_EQ(L->backBlade->getPosition(), blades);
  WorkAt(*this, L->hairPieces[0]->getPosition(), kBladesWork);
  EXPECT_EQ(L->hairCutCount, 1) << "the first hand still cuts";
  h->cancel(Canvas(L->touchPoint));
  Frame();
  EXPECT_EQ(L->currentTool, headSurgery2::kNoTool);
  ASSERT_NO_FATAL_FAILURE(UntilUsable(*this, L->hairScissorsIcon, "the scissors back"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(*this, L->hairScissorsIcon, headSurgery2::kHairScissors));
}

TEST_F(BrainMainEdge, TheNextTissueOnlyOnceTheLastHasBeenThrownAway) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(3));
  ASSERT_NO_FATAL_FAILURE(CutBand(*this));
  ASSERT_NO_FATAL_FAILURE(CutHair(*this));
  ASSERT_NO_FATAL_FAILURE(Trim(*this));
  ASSERT_NO_FATAL_FAILURE(TakeUp(*this, L->tissueBox, headSurgery2::kTissue));
  Vec2 spot = L->dirtSpots[0]->getPosition() - Vec2(0, 50);
  Move(OnScreen(*this, spot));
  Move(OnScreen(*this, spot + Vec2(3, 0)));
  EXPECT_EQ(L->dirtSpots[0]->getOpacity(), 225);
  LetGo(*this);
  Wait(0.9);
  Down(CanvasOf(L->tissueBox));
  EXPECT_EQ(L->currentTool, headSurgery2::kNoTool)
      << "a second tissue while the first is thrown away";
  Up(CanvasOf(L->tissueBox));
  Wait(0.3);
  ASSERT_NO_FATAL_FAILURE(TakeUp(*this, L->tissueBox, headSurgery2::kTissue));
  // The spot's fading goes on from where it was: 15 more moves clear it,
  // one more counts it.
  for (int k = 0; k < 15; ++k) Move(OnScreen(*this, spot + Vec2(k % 2 ? 3.0f : -3.0f, 0)));
  EXPECT_EQ(L->dirtSpots[0]->getOpacity(), 0);
  EXPECT_EQ(TagPhase<headSurgery2::Spot>(L->dirtSpots[0]), headSurgery2::Spot::kToDo);
  Move(OnScreen(*this, spot));
  EXPECT_EQ(TagPhase<headSurgery2::Spot>(L->dirtSpots[0]), headSurgery2::Spot::kDone);
  LetGo(*this);
}

TEST_F(BrainMainEdge, ASyringeLeftInABubbleStaysThereAndATapInjectsOnlyThatBubble) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(2));
  ASSERT_NO_FATAL_FAILURE(CutBand(*this));
  ASSERT_NO_FATAL_FAILURE(CutHair(*this));
  ASSERT_NO_FATAL_FAILURE(Trim(*this));
  ASSERT_NO_FATAL_FAILURE(Wipe(*this));
  // Bubbles 0 and 3 lie so close that the needle touches both at once: only
  // one takes it, so none is left waiting for a second syringe.
  Vec2 between = (L->bubbles[0]->getPosition() + L->bubbles[3]->getPosition()) * 0.5f;
  ASSERT_TRUE(L->bubbles[0]->getBoundingBox().containsPoint(between) ||
              L->bubbles[3]->getBoundingBox().containsPoint(between));
  ASSERT_NO_FATAL_FAILURE(UntilUsable(*this, L->injectionIcon, "the syringe"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(*this, L->injectionIcon, headSurgery2::kInjection));
  WorkAt(*this, between, kNeedleWork);
  ASSERT_TRUE(L->injectionInserted);
  int taken = 0;
  for (auto* b : L->bubbles) taken += InTagPhase(b, headSurgery2::BubblePhase::kNeedleIn);
  EXPECT_EQ(taken, 1) << "the needle went into more than one bubble";
  int bubble = BubbleIn(L, headSurgery2::BubblePhase::kNeedleIn);
  Vec2 rest = L->injection->getPosition();
  LetGo(*this);
  Wait(1.0);
  EXPECT_EQ(L->injection->getPosition(), rest) << "the syringe left the bubble";
  ASSERT_NO_FATAL_FAILURE(PressSyringe(*this));
  EXPECT_EQ(TagPhase<headSurgery2::BubblePhase>(L->bubbles[bubble]),
            headSurgery2::BubblePhase::kBurst);
  EXPECT_FALSE(L->injectionInserted);
  EXPECT_FALSE(L->isTouchEnabled()) << "touches wait while the syringe empties";
  Wait(0.6);
  EXPECT_TRUE(L->isTouchEnabled());
  Wait(0.6);
  EXPECT_EQ(L->bubbles[bubble]->getScaleX(), 0) << "the bubble shrinks away";
  // The rest go one by one to the ointment.
  ASSERT_NO_FATAL_FAILURE(Inject(*this));
}

TEST_F(BrainMainEdge, ACutTakesTheOintmentOnceAndDimIconsIgnoreTouches) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(4));
  // Dim icons on the first tray page with tools: nothing is taken.
  ASSERT_NO_FATAL_FAILURE(CutBand(*this));
  for (eng::Sprite* dim : {L->trimmerIcon, L->tissueBox}) {
    EXPECT_EQ(OpacityPhase<headSurgery2::IconPhase>(dim), headSurgery2::IconPhase::kWaiting);
    Down(CanvasOf(dim));
    EXPECT_EQ(L->currentTool, headSurgery2::kNoTool);
    Up(CanvasOf(dim));
  }
  ASSERT_NO_FATAL_FAILURE(CutHair(*this));
  ASSERT_NO_FATAL_FAILURE(Trim(*this));
  ASSERT_NO_FATAL_FAILURE(Wipe(*this));
  for (eng::Sprite* dim : {L->ointmentIcon, L->swabIcon}) {
    Down(CanvasOf(dim));
    EXPECT_EQ(L->currentTool, headSurgery2::kNoTool);
    Up(CanvasOf(dim));
  }
  ASSERT_NO_FATAL_FAILURE(Inject(*this));

  Vec2 rightCut = CentreOf(L->arrows[12]);
  ASSERT_NO_FATAL_FAILURE(OintmentOn(*this, true));
  WaitUntil([&] { return L->ointmentCount == 1; }, 3, "the first cut");
  ASSERT_NO_FATAL_FAILURE(UntilUsable(*this, L->ointmentIcon, "the ointment again"));
  ASSERT_NO_FATAL_FAILURE(TakeUp(*this, L->ointmentIcon, headSurgery2::kOintment));
  WorkAt(*this, rightCut, kOintmentWork);
  EXPECT_EQ(L->currentTool, headSurgery2::kOintment) << "the treated cut took the ointment again";
  LetGo(*this);
  Wait(2.5);
  EXPECT_EQ(L->ointmentCount, 1);
  ASSERT_NO_FATAL_FAILURE(OintmentOn(*this, false));
  WaitUntil([&] { return L->ointmentCount == 2; }, 3, "the second cut");
  ASSERT_NO_FATAL_FAILURE(UntilUsable(*this, L->swabIcon, "the swab"));
}

TEST_F(BrainMainEdge, TheMoodVoiceComesAtMostOnceEveryOneAndAHalfSeconds) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(3));
  ASSERT_NO_FATAL_FAILURE(UntilPlaying(*this));
  struct Case {
    const char* mood;
    const char* voice;  // null: none
  };
  const Case cases[] = {{"Sad_Left", "Girl_Sad.mp3"},
                        {"Weird_Left_Cross_Down", "Girl_Weird.mp3"},
                        {"Pain2", "Girl_Pain.mp3"},
                        {"Happy", "Girl_Happy.mp3"},
                        {"Idle", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mood);
    WaitUntil([&] { return L->trayPanel->getNumberOfRunningActions() == 0; }, 2, "the gate");
    double t0 = h->time();
    L->PlayAnimationSound(c.mood);
    L->PlayAnimationSound("Happy");  // within the gate: no voice
    Frame();
    size_t voices = 0;
    for (auto& e : Events("sfx", t0)) {
      std::string f = e.value("file", "");
      voices += f.rfind("Girl_", 0) == 0 || f.rfind("Boy_", 0) == 0;
    }
    EXPECT_EQ(voices, c.voice ? 1u : 0u);
    if (c.voice) ExpectHeard(c.voice, t0);
  }
}

TEST_F(BrainMainEdge, TheEyesFollowTheFingerAndComeBackWhenItLifts) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1));
  ASSERT_NO_FATAL_FAILURE(UntilPlaying(*this));
  Vec2 start = Canvas({384, 500});
  Down(start);
  eng::Bone* left = L->patient->findBone("L_Eye_BAll");
  ASSERT_NE(left, nullptr);
  Vec2 base(left->worldX, left->worldY);
  EXPECT_EQ(L->leftEyeBase, base);
  Vec2 to = Canvas({700, 300});
  Move(to);
  eng::Slot* eye = L->patient->findSlot("L_Eye_BAll");
  ASSERT_NE(eye, nullptr);
  ASSERT_NE(eye->imageAttachment, nullptr);
  EXPECT_EQ(eye->imageAttachment->key().find("eyeBallL3.png") != std::string::npos, true);
  Vec2 t = L->patient->convertToNodeSpace(to);
  Vec2 want = (t - L->leftEyeBase) * 0.04f;
  EXPECT_EQ(eye->imageOffset, Vec2(std::round(want.x), std::round(want.y)));
  EXPECT_NE(eye->imageOffset, Vec2(0, 0));
  Up(to);
  EXPECT_EQ(eye->imageOffset, Vec2(0, 0));
  EXPECT_EQ(L->patient->findSlot("Hair_2")->a, 0) << "the skeleton's hair shows again";
}

// The short hair: drawn into the mask when the last piece falls, then the
// trimmer's stroke leaves a clear path while the rest keeps the art.
TEST_F(BrainMainEdge, TheTrimmerErasesTheShortHairAlongItsStroke) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1));
  ASSERT_NO_FATAL_FAILURE(CutBand(*this));
  ASSERT_NO_FATAL_FAILURE(CutHair(*this));
  auto alphaAt = [&](Vec2 level) {
    eng::Image img = L->hairMask->readPixels();
    int x = int(level.x), y = 1024 - int(level.y);
    return img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4 + 3];
  };
  Vec2 hair = L->headHair->getPosition();
  EXPECT_GT(alphaAt(hair), 200) << "the short hair is in the mask";
  EXPECT_GT(alphaAt(hair + Vec2(0, 120)), 200);
  EXPECT_EQ(alphaAt({30, 30}), 0) << "nothing outside the hair";

  ASSERT_NO_FATAL_FAILURE(TakeUp(*this, L->trimmerIcon, headSurgery2::kTrimmer));
  Vec2 a = hair + Vec2(-150, -40), b = hair + Vec2(150, -40);
  WorkAt(*this, a, kTrimmerWork);
  WorkAt(*this, b, kTrimmerWork);
  for (float f : {0.1f, 0.5f, 0.9f}) EXPECT_EQ(alphaAt(a + (b - a) * f), 0) << f;
  EXPECT_GT(alphaAt(hair + Vec2(0, 120)), 200) << "hair away from the stroke stays";
  EXPECT_FALSE(L->headHair->isVisible());
  unsigned buzz = L->trimmerSoundId;
  double liftedAt = h->time();
  LetGo(*this);
  bool stopped = false;
  for (auto& e : Events("sfx_stop", liftedAt)) stopped = stopped || e.value("id", 0u) == buzz;
  EXPECT_TRUE(stopped) << "the trimmer's buzz goes on after the finger is lifted";

  ASSERT_NO_FATAL_FAILURE(Trim(*this));
  EXPECT_EQ(alphaAt(hair + Vec2(0, 120)), 0) << "the mask clears when trimming ends";
}

// Mid-step, just after a knot is cut: leaving by the menu button or the
// back key stops every later callback of the level.
class BrainLeaving : public BrainTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BrainLeaving, MidStepNoLaterCallbackOfTheLevelRuns) {
  const bool menu = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(2));
  ASSERT_NO_FATAL_FAILURE(UntilPlaying(*this));
  Wait(1.0);  // the back key comes 1.5 s of level time after the level opened
  ASSERT_NO_FATAL_FAILURE(CutKnot(*this, true));
  eng::NodePtr band = L->band->sharedFromThis();
  double t0 = h->time();
  if (menu) {
    auto* button = L->settingPanel->menuButton();
    ASSERT_NE(button, nullptr);
    Tap(button->getWorldBoundingBox().center());
  } else {
    h->back();
  }
  Wait(1.4);
  EXPECT_EQ(band->imageFile(), std::string("Pato1.png")) << "the band changed during the fade";
  EXPECT_TRUE(Played("scissor pick.mp3", t0 + 0.05).empty());
  Wait(1.0);
  EXPECT_FALSE(Replaces(t0).empty());
  EXPECT_EQ(Screen<headSurgery2>(), nullptr);
  EXPECT_NE(Screen<LevelScreen>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(By, BrainLeaving, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "MenuButton" : "BackKey");
});

TEST_F(BrainMainEdge, AVisitLeftWithTheZoomViewOpenDoesNotLockTheNextOne) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1));
  ASSERT_NO_FATAL_FAILURE(UntilPlaying(*this));
  isOpenZoomView = true;  // as when the level is left behind an open zoom view
  Wait(1.6);
  h->back();
  Wait(2.0);
  ASSERT_NE(Screen<LevelScreen>(), nullptr);
  ASSERT_NO_FATAL_FAILURE(TapPicture());
  EXPECT_FALSE(isOpenZoomView);
  ASSERT_NO_FATAL_FAILURE(CutKnot(*this, false));
}

// The card freezes the level's timers while it shows, the back key's own
// among them: it works 1.5 s of level time after the level opened.
TEST_F(BrainMainEdge, TheBackKeyOverTheStoryClosesOnlyTheStory) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(1));
  WaitUntil([&] { return L->IsStoryShowing(); }, 2, "the story card");
  Wait(1.6);
  double t0 = h->time();
  h->back();
  Wait(1.0);
  EXPECT_FALSE(L->IsStoryShowing());
  EXPECT_EQ(Screen<headSurgery2>(), L) << "the level stays";
  EXPECT_TRUE(Replaces(t0).empty());
  Wait(1.6);
  h->back();
  Wait(1.2);
  EXPECT_NE(Screen<LevelScreen>(), nullptr) << "without the card the back key leaves";
}

}  // namespace
}  // namespace braintest
