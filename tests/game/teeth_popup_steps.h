// The teeth level's surgery popup played as a child plays it, one helper per
// step, on the fixture of teeth_support.h: every touch is computed from the
// live nodes (a tool is taken where its picture shows inside the spot the
// level accepts, its working tip is steered onto the target's box) and only
// Down, Move, Up and waits go through the fixture, so a play can be recorded
// as a headless-runner script. Each helper checks the prompt heard and that
// the next tool can be used.
#pragma once

#include <string>

#include "engine/nodes/progress_timer.h"
#include "teeth_support.h"

namespace teethtest {

// The space before the extension belongs to the name: ExpectTheEnding looks both files up in the
// trace by this exact spelling.
constexpr const char* kAwesome = "THAT WAS AWESOME THE SURGERY IS DONE .mp3";
constexpr const char* kMouthClean = "MY MOUTH LOOKS CLEAN THANKS FOR YOUR HELP .mp3";

// A fixture whose Play helpers form one chain: each starts from the state the one before it left
// and brings L->surgeryStep further, from 1 after the lip to 11 after the stitches. The popup must
// be open first, through UntilPopupOpen or OpenPopupDirectly. A failed ASSERT returns from its own
// helper only, so calls to helpers that can fail fatally are wrapped in ASSERT_NO_FATAL_FAILURE,
// or the play would run on with a tool that was never taken.
class TeethPopupTest : public TeethTest {
 public:
  // ---- waits ------------------------------------------------------------------------------
  // A popup tray whose group has come up: home, still, at `opacity`.
  void UntilOnPopupTray(eng::Sprite* tool,
                        TeethView::TrayPhase phase = TeethView::TrayPhase::kReady,
                        double limit = 4) {
    WaitUntil(
        [&] {
          // All the conditions have to hold in the same check. A tool at its home position may
          // still be fading or moving, and one that is at rest cannot be taken while the level has
          // touches switched off.
          return tool->getNumberOfRunningActions() == 0 && InOpacityPhase(tool, phase) &&
                 tool->isVisible() && Near(tool->getPosition(), L->PopupHome(tool)) &&
                 L->isTouchEnabled();
        },
        limit, "the popup tool on its tray");
  }
  // For prompts that come some time after an action; sounds due at once are checked with
  // ExpectHeard. Passing the start of the step as `t0` keeps an earlier play of the same file from
  // counting: the suction pipe prompt, for one, is awaited both after the tooth is pulled and
  // after the rinse.
  void UntilHeard(const char* file, double t0, double limit) {
    WaitUntil([&] { return Heard(file, t0); }, limit, file);
  }
  // Takes a popup tool off its tray and makes one move on the spot.
  void PickPopup(eng::Sprite* tray, TeethView::Tool tool, const Rect& rule) {
    // `rule` is the part of the canvas where the level accepts the touch for this tool, so the
    // point has to suit both the picture and that area. The finger is still down on return, and
    // the caller steers the tool and lifts.
    Vec2 at = PickPoint(tray, rule);
    Down(Canvas(at));
    ASSERT_EQ(L->activeTool, tool) << "tool " << tool << " was not picked";
    Move(Canvas(at));
  }
  // For tools that need no narrower spot than the visible area; the suction pipe and the can pass
  // their own.
  void PickPopup(eng::Sprite* tray, TeethView::Tool tool) { PickPopup(tray, tool, Visible()); }
  // Takes hold of a placed tool and moves the finger by `step` `moves` times.
  void Swipe(const eng::Node* tool, TeethView::Tool grabbed, Vec2 step, int moves) {
    // The same node can stand for different tools as the step advances, so `grabbed` also checks
    // the phase: the puller gives kPullerFirstPull on the first swipe and kPullerLastPull on the
    // second. Each move adds `step` to where the finger is now, so four moves of {0, -10} travel
    // 40 downwards (y points up here). The finger stays down, and the caller lifts it after its
    // checks.
    Down(Canvas(PickPoint(tool)));
    ASSERT_EQ(L->activeTool, grabbed) << "the placed tool was not taken";
    for (int m = 0; m < moves; ++m) Move(Canvas(Finger() + step));
  }

  // ---- opening --------------------------------------------------------------------------------
  // From the board straight to the popup: the state the infection close-up
  // leaves (the cracked tooth lit) is set by hand, then the crack is tapped.
  void OpenPopupDirectly(int who) {
    ASSERT_NO_FATAL_FAILURE(OpenFromBoard(who));
    // This skips the cleaning, the jaws and the close-up, so a popup test can start without
    // playing them.
    L->crack->setOpacity(255);
    // Taken before the tap, because the opening sounds and the 2 s without touches are both
    // measured from it.
    double t0 = h->time();
    TapAt(PickPoint(L->crack));
    EXPECT_EQ(L->crack->getOpacity(), OpacityOf(TeethView::CrackPhase::kTapped));
    ASSERT_NO_FATAL_FAILURE(UntilPopupOpen(t0));
  }
  // After the tap on the crack at `t0`: the popup opens over the mouth, the
  // arrow slides over the lip and the first prompt is heard.
  void UntilPopupOpen(double t0) {
    ExpectHeard("pop up open.mp3", t0);
    ExpectHeard("O GOD - THERE IS A CAVITY IN THE TOOTH.mp3", t0);
    EXPECT_EQ(L->hintHand->getLocalZOrder(), 1000000);
    WaitUntil(
        [&] {
          // The scale tells open from closed: 1 here, and 0 when ExpectTheEnding checks that the
          // popup has closed. Waiting for touches as well makes the time on return usable for the
          // 2 s check below.
          return L->surgeryPopupLayer->getScaleX() == 1 &&
                 L->surgeryPopupLayer->getNumberOfRunningActions() == 0 && L->isTouchEnabled();
        },
        3, "the popup open");
    // A lower bound to go with the 3 s limit of the wait: touches that came back after 1 s would
    // satisfy the wait but fail here.
    EXPECT_GE(h->time() - t0, 2.0 - kSlack) << "touches come back 2 s after the tap";
    EXPECT_EQ(L->zoomViewHintIndex, 1);
    EXPECT_TRUE(L->surgeryPopupLayer->popupArrow->isVisible());
    EXPECT_GT(L->surgeryPopupLayer->popupArrow->getNumberOfRunningActions(), 0u)
        << "the arrow slides over the lip";
    UntilHeard("WIDEN THE LIP .mp3", t0, 1);
  }

  // ---- the first half: the bad tooth out --------------------------------------------------
  void PlayLip() {
    double t0 = h->time();
    // The second rectangle is so tall that it limits x only. The overlap runs from 51 to 478
    // across and from 228 - kH5 to 528 - kH5 upwards, which puts the finger at x 264.5, y 378 -
    // kH5.
    Vec2 at = Overlap(Edges(28, 478, 228 - kH5, 528 - kH5), Edges(51, 699, -1e4f, 1e4f)).center();
    Down(Canvas(at));
    ASSERT_EQ(L->activeTool, TeethView::kLip) << "the lip was not taken";
    // The level lets go of the lip by itself once it is wide enough, while the finger is still
    // down, so the loop watches activeTool. Twelve moves, 120 units in all, are the most it tries;
    // after that the checks below decide.
    for (int m = 0; m < 12 && L->activeTool == TeethView::kLip; ++m)
      Move(Canvas(Finger() - Vec2(0, 10)));
    EXPECT_EQ(L->surgeryStep, 1);
    EXPECT_FLOAT_EQ(L->surgeryPopupLayer->popupLip->getPositionY(), 545);
    ExpectHeard("CLEAN THE CAVITIES .mp3", t0);
    Lift();
    // The finger has to be up and the bottle at rest before the next helper picks it, so each step
    // ends with a wait like this one for the tool that follows.
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->popupBudsBottle));
    EXPECT_EQ(L->zoomViewToolCount, 1);
    EXPECT_EQ(L->surgeryPopupLayer->injectionTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kDimmed))
        << "the injection waits for the bud";
    EXPECT_EQ(L->handIndicationIndex, 1);
    ExpectHandAt({265, 90}, {445, 470});
  }

  void PlayPopupBud() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(PickPopup(L->surgeryPopupLayer->popupBudsBottle, TeethView::kPopupBud));
    EXPECT_EQ(L->squareHint->imageFile(), "TeethView_Square_Hint_Bud_2.png");
    // The limit of 70 is well above the expected 50, so a rub that has become a little slower
    // shows up as a wrong count below and not as a rub that never ended.
    int moves = RubUntil(
        L->probe, CentreOf(L->surgeryPopupLayer->budSpot),
        [&] { return L->activeTool == TeethView::kNoTool; }, 70, "the bud");
    // 245 over 49 moves is 5 a move. The exact count pins the speed of the cleaning, so a change
    // to the gain per move in the level has to be matched here.
    EXPECT_EQ(moves, 50) << "49 moves to 245, the 50th finishes";
    EXPECT_EQ(L->surgeryPopupLayer->budSpot->getOpacity(), 255);
    EXPECT_EQ(L->surgeryStep, 2);
    ExpectHeard("ear bud clean.mp3", t0);
    Lift();
    UntilHeard("USE AN INJECTION .mp3", t0, 2.5);
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->injectionTray));
    EXPECT_EQ(L->surgeryPopupLayer->popupBudsBottle->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kDimmed));
    EXPECT_TRUE(Parked(L->surgeryPopupLayer->popupBud));
  }

  // The injection takes two touches: the syringe is dragged into place, which ends the drag by
  // itself, and only a separate tap on the needle injects. surgeryStep therefore moves to 3 after
  // the tap, not after the placing.
  void PlayInjection() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(PickPopup(L->surgeryPopupLayer->injectionTray, TeethView::kInjection));
    SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->budSpot));
    ASSERT_EQ(L->surgeryPopupLayer->injectionTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kPlaced))
        << "the syringe is in place";
    EXPECT_TRUE(Near(L->surgeryPopupLayer->injectionBody->getPosition(), {484, 758}));
    EXPECT_EQ(L->activeTool, TeethView::kNoTool);
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    EXPECT_EQ(L->handIndicationIndex, 13) << "the hand pulses over the syringe";
    EXPECT_TRUE(Near(L->hintHand->getPosition(), {520, 645}));
    // Tapping the tray does nothing now; tapping the needle end injects.
    TapAt(PickPoint(L->surgeryPopupLayer->injectionTray));
    // `t0` lies before the syringe was picked, so this also shows that placing it made no
    // injection sound.
    EXPECT_TRUE(Played("Injection.mp3", t0).empty());
    TapAt(PickPoint(L->surgeryPopupLayer->injectionNeedle));
    ExpectHeard("Injection.mp3", t0);
    EXPECT_EQ(L->surgeryStep, 3);
    // Gives the plunger time to run down before its percentage is read.
    Wait(0.9);
    // The percentage belongs to ProgressTimer, so the node is cast to that type; a node of another
    // type gives null and stops the helper before it is used.
    auto* plunger = dynamic_cast<eng::ProgressTimer*>(L->surgeryPopupLayer->injectionPlunger);
    ASSERT_NE(plunger, nullptr);
    EXPECT_EQ(plunger->getPercentage(), 0) << "the syringe is empty";
    ASSERT_NO_FATAL_FAILURE(
        UntilOnPopupTray(L->surgeryPopupLayer->pullerTray, TeethView::TrayPhase::kReady, 2));
    EXPECT_EQ(L->handIndicationIndex, 3);
    EXPECT_EQ(L->surgeryPopupLayer->injectionTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kDimmed));
  }

  // Like the other Place helpers, this ends with the finger up and touches enabled, which the
  // swipe after it needs for its new Down.
  void PlacePuller() {
    ASSERT_NO_FATAL_FAILURE(PickPopup(L->surgeryPopupLayer->pullerTray, TeethView::kPuller));
    SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->badTooth));
    ASSERT_EQ(L->surgeryPopupLayer->pullerTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kPlaced))
        << "the puller is on the tooth";
    EXPECT_TRUE(Near(L->surgeryPopupLayer->popupPuller->getPosition(), {467, 810}));
    EXPECT_EQ(L->surgeryPopupLayer->popupPuller->getLocalZOrder(), 1);
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  }

  void PlayPuller() {
    ASSERT_NO_FATAL_FAILURE(PlacePuller());
    // Read after the puller is placed and before the first pull, as the base for the check that
    // both pulls together raise the tooth by 20, although the finger moves downwards.
    const float toothY = L->surgeryPopupLayer->badTooth->getPositionY();
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(
        Swipe(L->surgeryPopupLayer->popupPuller, TeethView::kPullerFirstPull, {0, -10}, 4));
    EXPECT_EQ(L->surgeryPopupLayer->pullerTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kThirdPhase))
        << "loosened once";
    ExpectHeard("Teeth remove with plier.mp3", t0);
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    // A new start time for the second pull. Counted from `t0`, the plier sound of the first pull
    // would be found too and the check for exactly one play would fail.
    double t1 = h->time();
    ASSERT_NO_FATAL_FAILURE(
        Swipe(L->surgeryPopupLayer->popupPuller, TeethView::kPullerLastPull, {0, -10}, 4));
    EXPECT_EQ(L->surgeryPopupLayer->pullerTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kDimmed));
    EXPECT_EQ(L->surgeryStep, 4);
    EXPECT_EQ(Played("Teeth remove with plier.mp3", t1).size(), 1u);
    Lift();
    UntilHeard("PULL THE TOOTH OUT .mp3", t1, 3.5);
    EXPECT_NEAR(L->surgeryPopupLayer->badTooth->getPositionY(), toothY + 20, 0.01f);
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->popupPlierTray));
    EXPECT_EQ(L->zoomViewToolCount, 2);
    EXPECT_TRUE(Parked(L->surgeryPopupLayer->popupPuller));
    EXPECT_EQ(L->surgeryPopupLayer->popupSuction->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kDimmed))
        << "the pipe waits for the tooth";
  }

  void PlacePopupPlier() {
    ASSERT_NO_FATAL_FAILURE(
        PickPopup(L->surgeryPopupLayer->popupPlierTray, TeethView::kPopupPlier));
    EXPECT_EQ(L->squareHint->imageFile(), "TeethView_Square_Hint_Piler2.png");
    SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->badTooth));
    ASSERT_EQ(L->surgeryPopupLayer->popupPlierTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kPlaced))
        << "the plier is on the tooth";
    EXPECT_TRUE(Near(L->surgeryPopupLayer->popupPlierPart2->getPosition(), {450, 910}));
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  }

  // Takes the loose tooth and lifts it straight up out of its socket.
  void LiftToothOut() {
    // On return the finger is still down and holds the tooth, because PlayPopupPlier goes on with
    // the same touch to carry it to the plate. Lifting here would break that drag.
    Down(Canvas(PickPoint(L->surgeryPopupLayer->popupPlierPart2)));
    ASSERT_EQ(L->activeTool, TeethView::kPlierLifting) << "the plier was not taken for the lift";
    // The change of z-order to 105 is the sign that the tooth has left its socket. The loop stops
    // at that move, or after ten moves (100 units), when the ASSERT below reports the failure.
    for (int m = 0; m < 10 && L->surgeryPopupLayer->badTooth->getLocalZOrder() != 105; ++m)
      Move(Canvas(Finger() + Vec2(0, 10)));
    ASSERT_EQ(L->surgeryPopupLayer->badTooth->getLocalZOrder(), 105)
        << "the tooth is out of its socket";
    EXPECT_GT(L->surgeryPopupLayer->badTooth->getPositionY(), 600);
  }

  // Three phases with one tool: a swipe down loosens the tooth, a new touch lifts it out, and the
  // same touch then carries it to the plate. The tray's opacity and activeTool tell which phase
  // the level is in.
  void PlayPopupPlier() {
    ASSERT_NO_FATAL_FAILURE(PlacePopupPlier());
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(
        Swipe(L->surgeryPopupLayer->popupPlierPart2, TeethView::kPlierLoosening, {0, -10}, 4));
    EXPECT_EQ(L->surgeryPopupLayer->popupPlierTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kThirdPhase))
        << "the tooth is loose";
    EXPECT_EQ(L->zoomViewHintIndex, 7);
    ExpectHeard("Teeth remove with plier.mp3", t0);
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    ASSERT_NO_FATAL_FAILURE(LiftToothOut());
    // The plate slides in once the tooth is out. The steering waits until it is at rest, so that
    // it aims at the place where the plate stays.
    WaitUntil(
        [&] { return L->surgeryPopupLayer->popupPlateTarget->getNumberOfRunningActions() == 0; }, 1,
        "the plate to come in");
    double t1 = h->time();
    SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->popupPlateTarget));
    EXPECT_EQ(L->activeTool, TeethView::kNoTool) << "the tooth lies on the plate";
    EXPECT_EQ(L->surgeryStep, 5);
    ExpectHeard("teeth put.mp3", t1);
    EXPECT_FLOAT_EQ(L->surgeryPopupLayer->badTooth->getScaleX(), 0.5f);
    Lift();
    UntilHeard("USE THE SUCTION PIPE .mp3", t1, 2.5);
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->popupSuction));
    // popupPlateTarget serves twice: here it was the goal for the bad tooth, and from now on it is
    // the new tooth. PlayScrew finds it moved from x 919 to 519, and PlayNewTooth drags it into
    // the gap.
    EXPECT_TRUE(L->surgeryPopupLayer->popupPlateTarget->isVisible())
        << "the new tooth waits on the plate";
    EXPECT_TRUE(Near(L->surgeryPopupLayer->popupPlateTarget->getPosition(), {919, 270}));
    EXPECT_EQ(L->surgeryPopupLayer->popupPlierTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kDimmed));
  }

  // ---- the second half: the gap repaired ----------------------------------------------------
  Rect PipeSpot() const { return Edges(540, 690, -kH5, 300 - kH5); }

  // The pipe is used twice from the same tray. At this step picking it gives kBloodPipe, and after
  // the rinse it gives kWaterPipe, so the two suctions cannot change places.
  void PlayBloodSuction() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(
        PickPopup(L->surgeryPopupLayer->popupSuction, TeethView::kBloodPipe, PipeSpot()));
    int moves = RubUntil(
        L->probe, CentreOf(L->surgeryPopupLayer->cleanSocket),
        [&] { return L->activeTool == TeethView::kNoTool; }, 80, "the blood");
    // 250 over 50 moves is 5 a move, as with the bud, but here one more move is needed to finish.
    EXPECT_EQ(moves, 51) << "50 moves to 250, the 51st finishes";
    EXPECT_NEAR(L->surgeryPopupLayer->socketBlood->getScaleX(), 0, 1e-4);
    EXPECT_EQ(L->surgeryPopupLayer->cleanSocket->getOpacity(), 255);
    ExpectHeard("water suck.mp3", t0);
    Lift();
    UntilHeard("USE LIQUID TO CLEAN PROPERLY.mp3", t0, 2.5);
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->popupCan));
    EXPECT_EQ(L->surgeryPopupLayer->popupSuction->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kDimmed));
  }

  // A point in the water's box at every size it takes (it grows upwards
  // from its bottom edge).
  Vec2 WaterSpot() const { return L->surgeryPopupLayer->popupWater->getPosition() + Vec2(0, 6); }

  void PlayRinse() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(PickPopup(L->surgeryPopupLayer->popupCan, TeethView::kPopupCan,
                                      Edges(80, 200, -kH5, 300 - kH5)));
    int moves = RubUntil(
        L->probe, WaterSpot(), [&] { return L->activeTool == TeethView::kNoTool; }, 150,
        "the rinse");
    // 250 over 125 moves is 2 a move, so the rinse takes more than twice as many moves as the
    // blood, and the limit of 150 is higher to match.
    EXPECT_EQ(moves, 126) << "125 moves to 250, the 126th finishes";
    EXPECT_EQ(L->surgeryPopupLayer->popupWater->getOpacity(),
              OpacityOf(TeethView::WaterPhase::kFull));
    EXPECT_FLOAT_EQ(L->surgeryPopupLayer->popupWater->getScaleX(), 1);
    EXPECT_EQ(L->surgeryStep, 6);
    ExpectHeard("water sprayer.mp3", t0);
    Lift();
    UntilHeard("USE THE SUCTION PIPE .mp3", t0, 2.5);
    // For its second use the pipe comes back at the opacity of kPlaced, so the default phase of
    // UntilOnPopupTray would not describe it.
    ASSERT_NO_FATAL_FAILURE(
        UntilOnPopupTray(L->surgeryPopupLayer->popupSuction, TeethView::TrayPhase::kPlaced));
    EXPECT_EQ(L->surgeryPopupLayer->popupCan->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kDimmed));
  }

  void PlayWaterSuction() {
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(
        PickPopup(L->surgeryPopupLayer->popupSuction, TeethView::kWaterPipe, PipeSpot()));
    // The aim is a fixed point, the centre (280, 450) of this rectangle, and not the water's own
    // node.
    int moves = RubUntil(
        L->probe, Edges(130, 430, 410, 490).center(),
        [&] { return L->activeTool == TeethView::kNoTool; }, 150, "the water");
    // The water fades from 255 by 2 a move: 123 moves take off 246 and leave 9, and the next move
    // ends the step.
    EXPECT_EQ(moves, 124) << "123 moves to 9, the 124th finishes";
    EXPECT_EQ(L->surgeryPopupLayer->popupWater->getOpacity(),
              OpacityOf(TeethView::WaterPhase::kEmpty));
    EXPECT_EQ(L->surgeryStep, 7);
    ExpectHeard("water suck.mp3", t0);
    Lift();
    UntilHeard("USE THE CUTTER .mp3", t0, 2.5);
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->cutterTray));
    EXPECT_EQ(L->zoomViewToolCount, 3);
    EXPECT_EQ(L->surgeryPopupLayer->drillTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kDimmed))
        << "the drill waits for the cut";
  }

  void PlaceCutter() {
    ASSERT_NO_FATAL_FAILURE(PickPopup(L->surgeryPopupLayer->cutterTray, TeethView::kCutter));
    SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->cleanSocket));
    ASSERT_EQ(L->surgeryPopupLayer->cutterTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kPlaced))
        << "the cutter is on the gum";
    EXPECT_TRUE(Near(L->surgeryPopupLayer->cutterInHand->getPosition(), {320, 730}));
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  }

  void PlayCut() {
    ASSERT_NO_FATAL_FAILURE(PlaceCutter());
    double t0 = h->time();
    // The cut goes sideways, 40 to the right in four moves, unlike the downward swipes of the
    // other tools.
    ASSERT_NO_FATAL_FAILURE(
        Swipe(L->surgeryPopupLayer->cutterInHand, TeethView::kCutting, {10, 0}, 4));
    EXPECT_EQ(L->surgeryStep, 8);
    ExpectHeard("cutter.mp3", t0);
    Lift();
    UntilHeard("MAKE A HOLE WITH THE DRILLER .mp3", t0, 2.5);
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->drillTray));
    // The stump has to be showing from here on: the drill, the screw driver and the new tooth are
    // all steered onto it, until the new tooth hides it.
    EXPECT_TRUE(L->surgeryPopupLayer->toothStump->isVisible());
    EXPECT_FALSE(L->surgeryPopupLayer->socketBlood->isVisible());
    EXPECT_EQ(L->surgeryPopupLayer->gumCut->getOpacity(), 255);
  }

  void PlaceDrill() {
    ASSERT_NO_FATAL_FAILURE(PickPopup(L->surgeryPopupLayer->drillTray, TeethView::kDrill));
    SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->toothStump));
    ASSERT_EQ(L->surgeryPopupLayer->drillTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kPlaced))
        << "the drill is on the stump";
    EXPECT_TRUE(L->surgeryPopupLayer->toothFront->isVisible());
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  }

  void PlayDrill() {
    ASSERT_NO_FATAL_FAILURE(PlaceDrill());
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(
        Swipe(L->surgeryPopupLayer->drillInHand, TeethView::kDrilling, {0, -10}, 4));
    EXPECT_EQ(L->surgeryStep, 9);
    ExpectHeard("drill.mp3", t0);
    Lift();
    // Two sounds follow the drilling: the praise almost at once, then the prompt for the next
    // tool. Both are looked for from `t0`, and the longer limit belongs to the second.
    UntilHeard("GREAT JOB YOU DONE GREAT .mp3", t0, 0.5);
    UntilHeard("PUT THE SCREW ON TOP .mp3", t0, 3.5);
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->screwTray));
    EXPECT_TRUE(L->surgeryPopupLayer->drillHole->isVisible());
    EXPECT_FALSE(L->surgeryPopupLayer->toothFront->isVisible());
  }

  void PlaceScrewDriver() {
    ASSERT_NO_FATAL_FAILURE(PickPopup(L->surgeryPopupLayer->screwTray, TeethView::kScrewDriver));
    SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->toothStump));
    ASSERT_EQ(L->surgeryPopupLayer->screwTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kPlaced))
        << "the screw driver is on the stump";
    Lift();
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
  }

  void PlayScrew() {
    ASSERT_NO_FATAL_FAILURE(PlaceScrewDriver());
    double t0 = h->time();
    ASSERT_NO_FATAL_FAILURE(
        Swipe(L->surgeryPopupLayer->screwPart2, TeethView::kScrewing, {0, -10}, 4));
    EXPECT_EQ(L->surgeryStep, 10);
    Lift();
    UntilHeard("PUT A NEW TOOTH .mp3", t0, 2.5);
    // The next thing to take lies on the plate and not on a tray, so UntilOnPopupTray does not
    // fit. Touches and the plate's movement are waited for separately.
    ASSERT_NO_FATAL_FAILURE(UntilTouchable());
    WaitUntil(
        [&] { return L->surgeryPopupLayer->popupPlateTarget->getNumberOfRunningActions() == 0; }, 1,
        "the new tooth on the plate");
    EXPECT_TRUE(Near(L->surgeryPopupLayer->popupPlateTarget->getPosition(), {519, 270}));
    EXPECT_TRUE(L->surgeryPopupLayer->filler->isVisible());
    EXPECT_EQ(L->handIndicationIndex, 11);
  }

  // Where the new tooth can be taken: inside it and the plate both.
  Vec2 NewToothPoint() const {
    return Overlap(Box(L->surgeryPopupLayer->popupPlateTarget),
                   Box(L->surgeryPopupLayer->popupPlate))
        .center();
  }

  void PlayNewTooth() {
    double t0 = h->time();
    // The touch is made by hand because the new tooth has no tray; the move on the spot matches
    // what PickPopup does before a tool is steered.
    Down(Canvas(NewToothPoint()));
    ASSERT_EQ(L->activeTool, TeethView::kNewTooth) << "the new tooth was not taken";
    Move(Canvas(Finger()));
    SteerProbe(L->probe, CentreOf(L->surgeryPopupLayer->toothStump));
    EXPECT_EQ(L->activeTool, TeethView::kNoTool);
    EXPECT_TRUE(Near(L->surgeryPopupLayer->popupPlateTarget->getPosition(), {330, 534}));
    EXPECT_TRUE(L->surgeryPopupLayer->wound->isVisible());
    EXPECT_FALSE(L->surgeryPopupLayer->toothStump->isVisible());
    ExpectHeard("teeth put.mp3", t0);
    Lift();
    UntilHeard("STITCH IT UP.mp3", t0, 2.5);
    ASSERT_NO_FATAL_FAILURE(UntilOnPopupTray(L->surgeryPopupLayer->needleTray));
    EXPECT_EQ(L->zoomViewToolCount, 5);
  }

  // One stitch: the needle taken and its point steered onto the stitch.
  void PlayStitch(eng::Sprite* stitch, int hint) {
    // A looser wait than UntilOnPopupTray: for the second stitch the needle only has to be visible
    // again with touches on. `t0` is taken after it, so the sound of the first stitch cannot count
    // for the second.
    WaitUntil([&] { return L->surgeryPopupLayer->needleTray->isVisible() && L->isTouchEnabled(); },
              2, "the needle on its tray");
    double t0 = h->time();
    Down(Canvas(PickPoint(L->surgeryPopupLayer->needleTray)));
    ASSERT_EQ(L->activeTool, TeethView::kNeedle) << "the needle was not taken";
    // The hint index tells the stitches apart: 15 for the left, 16 for the right.
    EXPECT_EQ(L->zoomViewHintIndex, hint);
    Move(Canvas(Finger()));
    SteerProbe(L->probe, CentreOf(stitch));
    EXPECT_EQ(L->activeTool, TeethView::kNoTool);
    // PlayStitches takes the same 0.7 s off the clock to get the time of the last stitch, so the
    // two numbers must change together.
    Wait(0.7);
    EXPECT_TRUE(stitch->isVisible());
    ExpectHeard("stitches.mp3", t0);
    Lift();
  }

  void PlayStitches(double* stitchedAt) {
    ASSERT_NO_FATAL_FAILURE(PlayStitch(L->surgeryPopupLayer->stitchLeft, 15));
    // One drop of the needle sets one stitch only; the right one needs a second pick.
    EXPECT_FALSE(L->surgeryPopupLayer->stitchRight->isVisible());
    ASSERT_NO_FATAL_FAILURE(PlayStitch(L->surgeryPopupLayer->stitchRight, 16));
    *stitchedAt = h->time() - 0.7;
    EXPECT_EQ(L->surgeryStep, 11);
    EXPECT_EQ(L->surgeryPopupLayer->needleTray->getOpacity(),
              OpacityOf(TeethView::TrayPhase::kDimmed));
  }

  // The order is fixed, since each helper waits at its end for the tool that the next one picks
  // up. `stitchedAt` must not be null: the time of the last stitch is written through it, and
  // ExpectTheEnding measures from that time.
  void PlayWholePopup(double* stitchedAt) {
    ASSERT_NO_FATAL_FAILURE(PlayLip());
    ASSERT_NO_FATAL_FAILURE(PlayPopupBud());
    ASSERT_NO_FATAL_FAILURE(PlayInjection());
    ASSERT_NO_FATAL_FAILURE(PlayPuller());
    ASSERT_NO_FATAL_FAILURE(PlayPopupPlier());
    ASSERT_NO_FATAL_FAILURE(PlayBloodSuction());
    ASSERT_NO_FATAL_FAILURE(PlayRinse());
    ASSERT_NO_FATAL_FAILURE(PlayWaterSuction());
    ASSERT_NO_FATAL_FAILURE(PlayCut());
    ASSERT_NO_FATAL_FAILURE(PlayDrill());
    ASSERT_NO_FATAL_FAILURE(PlayScrew());
    ASSERT_NO_FATAL_FAILURE(PlayNewTooth());
    ASSERT_NO_FATAL_FAILURE(PlayStitches(stitchedAt));
  }

  // ---- the end of the level ---------------------------------------------------------------
  // No effect stop cuts the effect `id` before `span` seconds have passed
  // from `saidAt` (the trace line `said`).
  void ExpectWhole(long said, double saidAt, unsigned id, double span, const char* what) {
    const auto& lines = h->trace();
    // Starts one line after the sound itself, so a stop written before it, such as the fanfare's
    // stop of all effects, is not held against it.
    for (size_t i = static_cast<size_t>(said) + 1; i < lines.size(); ++i) {
      std::string ev = lines[i].value("ev", "");
      double at = lines[i].value("t", 0.0);
      // A stop of all effects counts whatever its id, a single stop only when it names this
      // effect.
      if (ev == "sfx_stop_all" || (ev == "sfx_stop" && lines[i].value("id", 0u) == id)) {
        // Stops after the span are allowed. With a sound at 10 s and a span of 2.9, a stop before
        // about 12.9 s fails.
        EXPECT_GE(at - saidAt, span - kSlack) << what << " cut short by line " << i;
      }
    }
  }

  // After the last stitch: the fanfare, the closing words whole, the popup
  // closing, the curtains, the happy skeletal patient and the panel.
  void ExpectTheEnding(const Patient& p, double stitchedAt) {
    UntilHeard("particle.mp3", stitchedAt, 3);
    EXPECT_NE(h->findByImage("PhaseCompleteParticle.plist"), nullptr) << "the burst";
    WaitUntil([&] { return L->settingPanel->panelState() == SettingPanal::kOpen; }, 9,
              "the settings panel to open");
    // Keeps the level running a little longer, so that a second fanfare or a late stop would be in
    // the trace before it is searched.
    Wait(1.5);
    auto fanfare = Played("particle.mp3", stitchedAt);
    ASSERT_EQ(fanfare.size(), 1u) << "one fanfare";
    EXPECT_NEAR(fanfare[0].value("t", 0.0) - stitchedAt, 1.3, kSlack);
    auto words = Played(kAwesome, stitchedAt);
    ASSERT_EQ(words.size(), 1u);
    // The order is checked by line index and not by time, because two lines written in the same
    // frame can carry the same time.
    long stopAll = IndexOf("sfx_stop_all", "", nullptr, stitchedAt);
    long said = IndexOf("sfx", "file", kAwesome, stitchedAt);
    ASSERT_GE(stopAll, 0) << "the fanfare stops every effect";
    EXPECT_LT(stopAll, said) << "the closing words start after the fanfare's stop";
    // The span of 1e9 s means that no stop at all may follow: the closing words have to play to
    // their end.
    ExpectWhole(said, words[0].value("t", 0.0), words[0].value("id", 0u), 1e9, kAwesome);
    auto thanks = Played(kMouthClean, stitchedAt);
    ASSERT_EQ(thanks.size(), 1u);
    const double thanksAt = thanks[0].value("t", 0.0);
    EXPECT_NEAR(thanksAt - words[0].value("t", 0.0), 2.7, kSlack);
    // These words need only 2.9 s to themselves; a stop after that is accepted.
    ExpectWhole(IndexOf("sfx", "file", kMouthClean, stitchedAt), thanksAt,
                thanks[0].value("id", 0u), 2.9, kMouthClean);
    ExpectHeard("pop up close.mp3", stitchedAt);
    EXPECT_EQ(L->surgeryPopupLayer->getScaleX(), 0) << "the popup is closed";
    // Behind the curtains the sprite patient gave way to the skeletal one.
    EXPECT_TRUE(L->patientSkeleton->isVisible());
    for (eng::Sprite* n :
         {L->face, L->facePart, L->hairFront, L->eyeballLeft, L->teeth, L->mouthFront, L->blink})
      EXPECT_FALSE(n->isVisible()) << n->imageFile();
    EXPECT_EQ(L->blink->getNumberOfRunningActions(), 0u) << "the blinking stopped";
    EXPECT_TRUE(Near(L->curtain[0]->getPosition(), {-192, 512}));
    EXPECT_TRUE(Near(L->curtain[1]->getPosition(), {960, 512}));
    EXPECT_FALSE(L->curtain[2]->isVisible());
    EXPECT_TRUE(Parked(L->toolTable));
    // Counted from 5 s after the last stitch, so an earlier play of the same sound does not pass
    // for the one at the end.
    ExpectHeard(p.happy, stitchedAt + 5);
    // The wait above ended when the panel opened; this second look shows that it is still open
    // after the extra 1.5 s.
    EXPECT_EQ(L->settingPanel->panelState(), SettingPanal::kOpen);
    EXPECT_TRUE(L->isTouchEnabled());
  }
};

}  // namespace teethtest
