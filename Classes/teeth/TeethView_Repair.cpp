// The second half of the teeth level's surgery popup: the suction pipe sucks the blood from the
// socket, the watering can rinses it and the pipe sucks the water out; the cutter opens the gum,
// the drill makes a hole in the stump and the screw driver puts a post on top; the new tooth goes
// from the plate onto it and two stitches close the wound. The end of the level that follows is in
// TeethView.cpp.
#include <cstdio>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/texture.h"
#include "engine/particles/particle_system.h"
#include "engine/services/services.h"
#include "engine/skeleton/skeleton.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "teeth/TeethSteps.h"
#include "teeth/TeethView.h"
#include "toolkit/CustomActions.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

using namespace teeth;

namespace {

// Places the system before restarting it, so the new particles come out at `at`. A null system is
// skipped.
void Burst(eng::ParticleSystem* ps, eng::Vec2 at) {
  if (!ps) return;
  ps->setPosition(at);
  ps->resetSystem();
}

}  // namespace

// ---- picking ------------------------------------------------------------------------------

bool TeethView::PickBloodPipe(eng::Vec2 p) {
  // First turn of the suction pipe, recognised by the phase `kReady`. Besides the sprite's box the
  // finger must be in a strip from x 540 to 690 and y 0 to 300, lowered by `H5()`, because the
  // pipe's picture is much larger than the part offered for picking. A failed test changes
  // nothing.
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->popupSuction, p) || !InOpacityPhase(popup->popupSuction, TrayPhase::kReady) ||
      !InRect(p, 540, 690, -H5(), 300 - H5()))
    return false;
  PickPopupTool(popup->popupSuction, kBloodPipe, 9, "TeethView_Square_Hint_Sucking_3.png");
  // Keeps the height between finger and pipe so that the pipe does not jump when dragged. With the
  // pipe at y -540 and the finger at 100 the offset is 640, and `SuckBlood` puts the pipe back at
  // 100 - 640 = -540. The fraction is cut off.
  dragOffset = static_cast<int>(p.y - popup->popupSuction->getPositionY());
  return true;
}

bool TeethView::PickPopupCan(eng::Vec2 p) {
  // Jet, shower and looping sound start with the pick, not when the water reaches the socket.
  // Whatever is started here must be stopped both at the end of `Rinse` and in `ReleasePopupCan`.
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->popupCan, p) || !InOpacityPhase(popup->popupCan, TrayPhase::kReady) ||
      !InRect(p, 80, 200, -H5(), 300 - H5()))
    return false;
  PickPopupTool(popup->popupCan, kPopupCan, 10, "TeethView_Square_Hint_Watering2.png");
  dragOffset = static_cast<int>(p.y - popup->popupCan->getPositionY());
  StartWaterJet(popup->popupJet);
  // The same offset from the can as in `Rinse`, so the shower does not shift at the first move.
  Burst(popup->popupShower, popup->popupCan->getPosition() + eng::Vec2(30, 650));
  toolSoundId = eng::audio().playEffect("water sprayer.mp3", true);
  return true;
}

bool TeethView::PickWaterPipe(eng::Vec2 p) {
  // Second turn of the same pipe, in the same strip. Only the phase tells the two turns apart:
  // `Rinse` sets `kPlaced` on the tray, which here means that there is water to suck, not that the
  // tool lies at the tooth.
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->popupSuction, p) || !InOpacityPhase(popup->popupSuction, TrayPhase::kPlaced) ||
      !InRect(p, 540, 690, -H5(), 300 - H5()))
    return false;
  // The arrow still points at the water.
  PickPopupTool(popup->popupSuction, kWaterPipe, 0, "TeethView_Square_Hint_Sucking2.png");
  surgery_ZoomView_Arrow_Hint_Show();
  dragOffset = static_cast<int>(p.y - popup->popupSuction->getPositionY());
  return true;
}

bool TeethView::PickCutter(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->cutterTray, p) || !InOpacityPhase(popup->cutterTray, TrayPhase::kReady))
    return false;
  PickPopupTool(popup->cutterTray, kCutter, 11, "TeethView_Square_Hint_Cutter.png");
  // The shared debris system gets the blood picture now, ready for the burst in `Cut`.
  SetTexture(popup->popupDebris, "Teeth_SurgeryView_Back_Blood.png");
  return true;
}

// The cutter is used in two touches: one carries it to the socket, and this one starts the stroke.
// The test is on the sprite in the hand, because `PlaceCutter` has hidden the tray and only left
// its phase as a marker.
bool TeethView::GrabCutter(eng::Vec2 p) {
  if (!InOpacityPhase(surgeryPopupLayer->cutterTray, TrayPhase::kPlaced) ||
      !InBox(surgeryPopupLayer->cutterInHand, p))
    return false;
  activeTool = kCutting;
  ParkPopupArrow();
  // Here the member holds the x where the stroke began, not a distance to the sprite. `Cut`
  // measures the pull from it.
  dragOffset = static_cast<int>(p.x);
  TapButtonSound();
  return true;
}

bool TeethView::PickDrill(eng::Vec2 p) {
  // Possible only after `Cut` has set the drill's tray to `kReady`.
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->drillTray, p) || !InOpacityPhase(popup->drillTray, TrayPhase::kReady))
    return false;
  PickPopupTool(popup->drillTray, kDrill, 13, "TeethView_Square_Hint_Dreel_1.png");
  return true;
}

bool TeethView::GrabDrill(eng::Vec2 p) {
  if (!InOpacityPhase(surgeryPopupLayer->drillTray, TrayPhase::kPlaced) ||
      !InBox(surgeryPopupLayer->drillInHand, p))
    return false;
  activeTool = kDrilling;
  ParkPopupArrow();
  // Stores the starting y, since `Drill` measures a stroke downwards. `GrabScrewDriver` does the
  // same for `Screw`.
  dragOffset = static_cast<int>(p.y);
  TapButtonSound();
  return true;
}

bool TeethView::PickScrewDriver(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->screwTray, p) || !InOpacityPhase(popup->screwTray, TrayPhase::kReady))
    return false;
  PickPopupTool(popup->screwTray, kScrewDriver, 13, "TeethView_Square_Hint_Dreel_2.png");
  SetTexture(popup->popupDebris, "Teeth_SurgeryView_Dreel_Hole.png");
  return true;
}

// Testing one part is enough, as `PlaceScrewDriver` puts both parts on the same point.
bool TeethView::GrabScrewDriver(eng::Vec2 p) {
  if (!InOpacityPhase(surgeryPopupLayer->screwTray, TrayPhase::kPlaced) ||
      !InBox(surgeryPopupLayer->screwPart2, p))
    return false;
  activeTool = kScrewing;
  ParkPopupArrow();
  dragOffset = static_cast<int>(p.y);
  TapButtonSound();
  return true;
}

// The tooth has no tray phase, so its place decides. The finger must be on the tooth and on the
// plate together; once the tooth is set and the plate has gone back to the right, the test can no
// longer succeed.
bool TeethView::PickNewTooth(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  // Only while it sits on the plate.
  if (!popup->popupPlateTarget->isVisible() || !InBox(popup->popupPlateTarget, p) ||
      !InBox(popup->popupPlate, p))
    return false;
  PickPopupTool(popup->popupPlateTarget, kNewTooth, 13, "");
  return true;
}

// Used once for each stitch. The left stitch being visible is the only record of which one is
// next. The rotation is cleared because `Stitch` leaves the needle at -45 degrees.
bool TeethView::PickNeedle(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->needleTray, p) || !InOpacityPhase(popup->needleTray, TrayPhase::kReady))
    return false;
  const bool leftDone = popup->stitchLeft->isVisible();
  PickPopupTool(popup->needleTray, kNeedle, leftDone ? 16 : 15, "");
  popup->needleInHand->setRotation(0);
  return true;
}

// ---- moves --------------------------------------------------------------------------------

void TeethView::SuckBlood(eng::Vec2 p) {
  // Runs for each move of the finger and does a small part of the work each time, so the progress
  // depends on movement and not on time.
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->popupSuction->setPosition(p.x + 250, p.y - static_cast<float>(dragOffset));
  // The probe stands for the mouth of the pipe, far from the sprite's own position. Together with
  // the 250 above it lies 140 to the left of the finger.
  probe->setPosition(popup->popupSuction->getPosition() + eng::Vec2(-390, 690));
  if (!Touches(probe, popup->cleanSocket)) {
    // Off the socket the shaking and the sound stop, but opacity and scale stay, so the work goes
    // on from there when the pipe returns.
    popup->popupSuction->stopAllActions();
    PopupToolSoundOff();
    return;
  }
  ParkPopupArrow();
  const uint8_t o = popup->cleanSocket->getOpacity();
  // The opacity climbs from 0 in steps of 5, so 50 moves bring it to 250 and the next one falls
  // through to the finish. Another step size must still land between 250 and 254.
  if (o < 250 || o > 254) {
    if (!isToolSoundPlaying) {
      popup->popupSuction->runAction(Shake(1));
      StartToolSound("water suck.mp3");
    }
    // Shrinks by 0.02, so full size is used up in about the same 50 moves. The check stops the
    // scale from running on below zero, which would mirror the picture.
    if (popup->socketBlood->getScaleX() > 0)
      popup->socketBlood->setScale(popup->socketBlood->getScaleX() - 0.02f,
                                   popup->socketBlood->getScaleY() - 0.02f);
    popup->cleanSocket->setOpacity(o + 5);
    return;
  }
  // The socket is clean.
  popup->popupSuction->stopAllActions();
  PraiseThenPrompt("USE LIQUID TO CLEAN PROPERLY.mp3", 2.1f);
  popup->cleanSocket->setOpacity(255);
  SetOpacityPhase(popup->popupSuction, TrayPhase::kDimmed);
  // The shaking was stopped just before, so it does not disturb the glide home.
  popup->popupSuction->runAction(eng::MoveTo::create(0.2f, PopupHome(popup->popupSuction)));
  PutSound();
  // Opens the next tool: `PickPopupCan` accepts the can only in this phase.
  SetOpacityPhase(popup->popupCan, TrayPhase::kReady);
  handIndicationIndex = 6;
  show_MainView_Tool_Hand_Indication();
  HideIcon();
  ToolBurst(popup->cleanSocket->getPosition(), 0);
  PopupToolSoundOff();
  activeTool = kNoTool;
  TouchesOnAfter(1.0f);
}

void TeethView::Rinse(eng::Vec2 p) {
  // Each move over the water raises it a little. Off the water only the positions are updated, and
  // the spray and its sound keep running until the finger lets go.
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->popupCan->setPosition(p.x, p.y - static_cast<float>(dragOffset));
  const eng::Vec2 can = popup->popupCan->getPosition();
  probe->setPosition(can + eng::Vec2(140, 650));
  // The shower is not a child of the can and has to be carried along by hand.
  if (popup->popupShower) popup->popupShower->setPosition(can + eng::Vec2(30, 650));
  if (!Touches(probe, popup->popupWater)) return;
  ParkPopupArrow();
  const uint8_t o = popup->popupWater->getOpacity();
  // Scale and opacity rise separately. From 0.2 the scale needs about 80 moves at 0.01 and is then
  // held at exactly 1, while the opacity goes on in steps of 2 until it passes 249 and ends the
  // rinsing.
  if (o <= 249) {
    popup->popupWater->setOpacity(o + 2);
    if (popup->popupWater->getScaleX() < 1)
      popup->popupWater->setScale(popup->popupWater->getScaleX() + 0.01f,
                                  popup->popupWater->getScaleY() + 0.01f);
    else
      popup->popupWater->setScale(1);
    return;
  }
  // With this test the finish below runs only for 250 to 254. Water that is already fully opaque
  // is left alone, so praise and sounds are not started again.
  if (o == 255) return;
  // The socket is rinsed.
  if (popup->popupShower) {
    popup->popupShower->stopSystem();
    Park(popup->popupShower);
  }
  PraiseThenPrompt("USE THE SUCTION PIPE .mp3", 1.7f);
  SetOpacityPhase(popup->popupWater, WaterPhase::kFull);
  popup->popupJet->stopAllActions();
  popup->popupJet->setVisible(false);
  SetOpacityPhase(popup->popupCan, TrayPhase::kDimmed);
  popup->popupCan->runAction(eng::MoveTo::create(0.2f, PopupHome(popup->popupCan)));
  PutSound();
  // Gives the pipe its second turn by making `PickWaterPipe` accept it.
  SetOpacityPhase(popup->popupSuction, TrayPhase::kPlaced);
  handIndicationIndex = 7;
  show_MainView_Tool_Hand_Indication();
  HideIcon();
  ToolBurst(popup->popupWater->getPosition(), 0);
  activeTool = kNoTool;
  surgeryStep = 6;
  PopupToolSoundOff();
  TouchesOnAfter(1.0f);
}

void TeethView::SuckWater(eng::Vec2 p) {
  // The reverse of `Rinse`, with the pipe handled as in `SuckBlood`, though its probe sits 40
  // higher.
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->popupSuction->setPosition(p.x + 250, p.y - static_cast<float>(dragOffset));
  probe->setPosition(popup->popupSuction->getPosition() + eng::Vec2(-390, 730));
  // A fixed area, x 130 to 430 and y 410 to 490, instead of the water sprite: the target stays the
  // same size while the water shrinks.
  if (!TouchesRect(probe, 130, 430, 410, 490)) {
    StopBubbles(popup->popupBubbles);
    popup->popupSuction->stopAllActions();
    PopupToolSoundOff();
    return;
  }
  ParkPopupArrow();
  const uint8_t o = popup->popupWater->getOpacity();
  // Values from 1 to 10 count as dry. The fading decides and not the size: from 250 it takes 120
  // moves to reach 10, during which the scale drops only from 1 to 0.4.
  if (!(o < 11 && o != 0)) {
    // Starts the effects once per contact instead of at each move. Leaving the area stops them, so
    // the next contact can start them afresh.
    if (!isToolSoundPlaying) {
      popup->popupWater->stopAllActions();
      // This bubble repeats every 0.4 seconds and the other every 0.3, so they blink out of step.
      popup->popupBubbles[0]->runAction(eng::RepeatForever::create(eng::Sequence::create(
          {eng::DelayTime::create(0.1f), eng::Show::create(), eng::DelayTime::create(0.1f),
           eng::Hide::create(), eng::DelayTime::create(0.2f)})));
      popup->popupBubbles[1]->runAction(eng::RepeatForever::create(
          eng::Sequence::create({eng::Show::create(), eng::DelayTime::create(0.1f),
                                 eng::Hide::create(), eng::DelayTime::create(0.2f)})));
      popup->popupSuction->runAction(Shake(0.2f));
      StartToolSound("water suck.mp3");
    }
    if (popup->popupWater->getScaleX() > 0.2f)
      popup->popupWater->setScale(popup->popupWater->getScaleX() - 0.005f,
                                  popup->popupWater->getScaleY() - 0.005f);
    // The check matters at 0, where taking away 2 would wrap round to 254 in an unsigned byte.
    if (o >= 2) popup->popupWater->setOpacity(o - 2);
    return;
  }
  // The socket is dry.
  StopBubbles(popup->popupBubbles);
  popup->popupSuction->stopAllActions();
  PraiseThenPrompt("USE THE CUTTER .mp3", 1.2f);
  SetOpacityPhase(popup->popupWater, WaterPhase::kEmpty);
  SetOpacityPhase(popup->popupSuction, TrayPhase::kDimmed);
  popup->popupSuction->runAction(eng::MoveTo::create(0.2f, PopupHome(popup->popupSuction)));
  PutSound();
  HideIcon();
  ToolBurst(popup->popupWater->getPosition(), 0);
  PopupToolSoundOff();
  surgeryStep = 7;
  activeTool = kNoTool;
  TouchesOnAfter(1.0f);
  // Brings the cutter and the drill. The delay lets the pipe finish its 0.2 second glide before
  // `away` moves it.
  After(0.5f, [this] { next_Tool_Come_Effect(); });
}

void TeethView::PlaceCutter(eng::Vec2 p) {
  // Follows the finger until the probe, 50 left of it and 140 below, meets the socket. Then the
  // cutter snaps to its working place and the drag ends; the stroke needs a new touch, taken by
  // `GrabCutter`.
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->cutterTray->setVisible(false);
  popup->cutterInHand->setPosition(p);
  probe->setPosition(p + eng::Vec2(-50, -140));
  if (!Touches(probe, popup->cleanSocket)) return;
  popup->cutterInHand->setPosition(320, 730);
  // Set on the hidden tray as the mark that the cutter is in place.
  SetOpacityPhase(popup->cutterTray, TrayPhase::kPlaced);
  zoomViewHintIndex = 12;
  surgery_ZoomView_Arrow_Hint_Show();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::Cut(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  // The finger must be moving right at this moment and be more than `kPullLength` right of where
  // it grabbed. A stroke to the left, or a pause after a long pull, does nothing. Everything after
  // this line plays by itself on timers.
  if (!(p.x > previousTouch.x) || !(p.x - static_cast<float>(dragOffset) > kPullLength)) return;
  Burst(popup->popupDebris, popup->gumCut->getPosition() - eng::Vec2(0, 20));
  eng::audio().playEffect("cutter.mp3");
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.3f), SoundAction::create("put sound.mp3", 0.4f)}));
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { appreciation_Vocal(); }),
       eng::DelayTime::create(1.0f),
       SoundAction::create("MAKE A HOLE WITH THE DRILLER .mp3", 1.7f)}));
  // The stroke ends at 1.0 second, the glide home starts at 1.2 and the cutter is parked at 1.4.
  // The tray is shown again at 1.2, so changing one of these times means changing the other.
  popup->cutterInHand->runAction(eng::Sequence::create(
      {eng::MoveBy::create(1.0f, {110, 25}), eng::DelayTime::create(0.2f),
       eng::MoveTo::create(0.2f, PopupHome(popup->cutterTray)), eng::Place::create(kParked)}));
  popup->gumCut->runAction(eng::FadeIn::create(1.0f));
  // Starts while the cut is still opening. The sprite was created with the first picture of the
  // series, so the animation goes on from the second.
  popup->toothStump->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.7f), eng::Show::create(),
       eng::Animate::create(Frames("Teeth_SurgeryView_Teeth_Anim%d.png", 2, 5), 0.2f)}));
  // The blood and the clean socket go only at 1.6 seconds, when the stump has long been visible in
  // front of them, so no gap shows.
  Later(popup->socketBlood, 1.6f, eng::Hide::create());
  Later(popup->cleanSocket, 1.6f, eng::Hide::create());
  SetOpacityPhase(popup->cutterTray, TrayPhase::kDimmed);
  Later(popup->cutterTray, 1.2f, eng::Show::create());
  // The drill came up together with the cutter but was locked until now.
  SetOpacityPhase(popup->drillTray, TrayPhase::kReady);
  handIndicationIndex = 9;
  show_MainView_Tool_Hand_Indication();
  surgeryStep = 8;
  ToolBurst(popup->gumCut->getPosition(), 1.0f);
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(1.5f);
}

void TeethView::PlaceDrill(eng::Vec2 p) {
  // The drill hangs 600 above the finger and its probe is 130 left and 500 down from there. A
  // finger at (400, 500) puts the drill at (400, 1100) and the probe at (270, 600), which must
  // touch the stump.
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->drillTray->setVisible(false);
  popup->drillInHand->setPosition(p.x, p.y + 600);
  probe->setPosition(popup->drillInHand->getPosition() + eng::Vec2(-130, -500));
  if (!Touches(probe, popup->toothStump)) return;
  // Shown only once the drill has arrived: this piece is drawn above the tools and covers the
  // drill where it enters the tooth.
  popup->toothFront->setVisible(true);
  popup->drillInHand->setPosition(395, 1110);
  SetOpacityPhase(popup->drillTray, TrayPhase::kPlaced);
  zoomViewHintIndex = 14;
  surgery_ZoomView_Arrow_Hint_Show();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::Drill(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  // The mirror of the test in `Cut`, for a stroke downwards: y grows upwards, so the starting y
  // must exceed the finger's by more than `kPullLength`.
  if (!(p.y < previousTouch.y) || !(static_cast<float>(dragOffset) - p.y > kPullLength)) return;
  Burst(popup->popupDebris, popup->toothFront->getPosition());
  runAction(eng::Sequence::create({SoundAction::create("GREAT JOB YOU DONE GREAT .mp3", 2.8f),
                                   SoundAction::create("PUT THE SCREW ON TOP .mp3", 1.3f)}));
  eng::audio().playEffect("drill.mp3");
  // Down for 0.8 seconds, up for 0.8, a rest of 0.2 and a glide of 0.2 make 2.0 seconds. The hole
  // appears at 0.8, the deepest point, and the tray at 1.8, when the drill leaves.
  popup->drillInHand->runAction(eng::Sequence::create(
      {eng::MoveBy::create(0.8f, {0, -40}), eng::MoveBy::create(0.8f, {0, 40}),
       eng::DelayTime::create(0.2f), eng::MoveTo::create(0.2f, PopupHome(popup->drillTray)),
       eng::Place::create(kParked)}));
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.3f), SoundAction::create("put sound.mp3", 0.4f)}));
  Later(popup->drillHole, 0.8f, eng::Show::create());
  // The front edge of the hole is needed only while the drill is in it, so it goes at 1.8 seconds
  // together with the tooth's front.
  popup->drillHoleFront->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.8f), eng::Show::create(),
                             eng::DelayTime::create(1.0f), eng::Hide::create()}));
  Later(popup->toothFront, 1.8f, eng::Hide::create());
  SetOpacityPhase(popup->drillTray, TrayPhase::kDimmed);
  Later(popup->drillTray, 1.8f, eng::Show::create());
  ToolBurst(popup->gumCut->getPosition(), 1.6f);
  HideIcon();
  surgeryStep = 9;
  activeTool = kNoTool;
  TouchesOnAfter(2.0f);
  // Waits for the full 2.0 seconds of the drill's movement, because the next group takes the
  // drill's tray away.
  After(2.0f, [this] { next_Tool_Come_Effect(); });
}

void TeethView::PlaceScrewDriver(eng::Vec2 p) {
  // Both parts are moved to one point so that they look like a single tool. The probe ends up 100
  // left of the finger and 108 above it.
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->screwTray->setVisible(false);
  const eng::Vec2 at{p.x - 300, p.y + 658};
  popup->screwPart2->setPosition(at);
  popup->screwPart1->setPosition(at);
  probe->setPosition(at + eng::Vec2(200, -550));
  if (!Touches(probe, popup->toothStump)) return;
  popup->screwPart2->setPosition(165, 1060);
  popup->screwPart1->setPosition(165, 1060);
  SetOpacityPhase(popup->screwTray, TrayPhase::kPlaced);
  zoomViewHintIndex = 14;
  surgery_ZoomView_Arrow_Hint_Show();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::Screw(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  // The same downward stroke as in `Drill`, measured from the y stored by `GrabScrewDriver`.
  if (!(p.y < previousTouch.y) || !(static_cast<float>(dragOffset) - p.y > kPullLength)) return;
  runAction(SoundAction::create("drill.mp3", 0.6f));
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.0f), SoundAction::create("put sound.mp3", 0.4f)}));
  PraiseThenPrompt("PUT A NEW TOOTH .mp3", 1.15f);
  const eng::Vec2 home = PopupHome(popup->screwTray);
  popup->screwPart1->runAction(
      eng::Sequence::create({eng::MoveBy::create(0.1f, {28, -60}), eng::DelayTime::create(0.8f),
                             eng::MoveTo::create(0.2f, home), eng::Place::create(kParked)}));
  // This part hides at once, so only part 1 is seen pressing down and going home, though both end
  // up parked.
  popup->screwPart2->runAction(
      eng::Sequence::create({eng::Hide::create(), eng::DelayTime::create(0.8f),
                             eng::MoveTo::create(0.2f, home), eng::Place::create(kParked)}));
  popup->toothFront->setVisible(false);
  popup->drillHoleFront->setVisible(false);
  Later(popup->filler, 0.5f, eng::Show::create());
  SetOpacityPhase(popup->screwTray, TrayPhase::kDimmed);
  // The tray is still hidden here and is put 500 below its home before it turns visible at 0.8
  // seconds, so it does not reappear on the panel.
  popup->screwTray->setPosition(home - eng::Vec2(0, 500));
  Later(popup->screwTray, 0.8f, eng::Show::create());
  ToolBurst(popup->filler->getPosition(), 0.8f);
  // The plate brings the new tooth.
  popup->popupPlate->stopAllActions();
  // Plate and tooth start at 0.8 seconds and arrive at 1.6. The hand comes at 1.6 and the touches
  // at 1.7, so the tooth cannot be taken while it is still moving.
  popup->popupPlate->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.8f), eng::MoveTo::create(0.8f, {579, 335})}));
  popup->popupPlateTarget->stopAllActions();
  // `PickNewTooth` refuses an invisible tooth.
  popup->popupPlateTarget->setVisible(true);
  popup->popupPlateTarget->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.8f), eng::MoveTo::create(0.8f, {519, 270})}));
  HideIcon();
  surgeryStep = 10;
  activeTool = kNoTool;
  TouchesOnAfter(1.7f);
  // Set now, though the hand itself appears only when the plate has arrived.
  handIndicationIndex = 11;
  After(1.6f, [this] { show_MainView_Tool_Hand_Indication(); });
}

void TeethView::MoveNewTooth(eng::Vec2 p) {
  // The tooth is carried 50 above the finger to stay in view, and its own position is what must
  // reach the stump.
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->popupPlateTarget->setPosition(p.x, p.y + 50);
  probe->setPosition(popup->popupPlateTarget->getPosition());
  if (!Touches(probe, popup->toothStump)) return;
  // The new tooth sits on the post.
  PraiseThenPrompt("STITCH IT UP.mp3", 0.85f);
  eng::audio().playEffect("teeth put.mp3");
  // The new tooth takes the place of all three, which would otherwise show in front of it at order
  // 10.
  for (eng::Sprite* s : {popup->toothStump, popup->drillHole, popup->filler}) s->setVisible(false);
  // From 100 down to 1, so the neighbouring teeth at 3, the cover at 5 and the lip at 10 are drawn
  // over it and it looks rooted in the gum.
  popup->popupPlateTarget->setLocalZOrder(1);
  popup->popupPlateTarget->setPosition(330, 534);
  ToolBurst(popup->popupPlateTarget->getPosition(), 0);
  popup->popupPlate->runAction(eng::MoveTo::create(0.5f, {979, 335}));
  ParkPopupArrow();
  popup->wound->setVisible(true);
  activeTool = kNoTool;
  TouchesOnAfter(1.0f);
  After(0.5f, [this] { next_Tool_Come_Effect(); });
}

void TeethView::MoveNeedle(eng::Vec2 p) {
  // The stitches are made in a fixed order: the right one is tried only once the left one is
  // visible. Both are still hidden when the probe is tested against them, so they serve as
  // invisible targets.
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->needleTray->setVisible(false);
  popup->needleInHand->setPosition(p.x, p.y + 50);
  probe->setPosition(p.x, p.y + 150);
  const bool leftDone = popup->stitchLeft->isVisible();
  if (!leftDone && Touches(probe, popup->stitchLeft))
    Stitch(true);
  else if (leftDone && popup->stitchRight && !popup->stitchRight->isVisible() &&
           Touches(probe, popup->stitchRight))
    Stitch(false);
}

void TeethView::Stitch(bool first) {
  // Plays one stitch entirely on timers. The first leaves the needle ready for another turn; the
  // second closes the wound and ends the treatment.
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (first) After(0.8f, [this] { appreciation_Vocal(); });
  // Two sounds of 0.4 seconds, one for each pass of the needle.
  runAction(eng::Sequence::create(
      {SoundAction::create("stitches.mp3", 0.4f), SoundAction::create("stitches.mp3", 0.4f)}));
  if (!first && popup->wound) popup->wound->runAction(eng::FadeOut::create(0.6f));
  ParkPopupArrow();
  // The needle goes in and out of the gum twice, then back to its tray.
  popup->needleInHand->setPosition(first ? eng::Vec2(503, 446) : eng::Vec2(622, 500));
  popup->needleInHand->setRotation(-45);
  popup->needleInHand->runAction(eng::Repeat::create(
      eng::Animate::create(Frames("Teeth_SurgeryView_Tool_Niddle_Use_Anim%d.png", 1, 4), 0.1f), 2));
  // Runs beside the picture animation. Each pass takes 0.4 seconds and returns to the same x but 5
  // + 5 = 10 higher, so after both passes the needle is 20 above its start.
  popup->needleInHand->runAction(
      eng::Repeat::create(eng::Sequence::create({eng::MoveBy::create(0.2f, {-150, 5}),
                                                 eng::MoveBy::create(0.2f, {150, 5})}),
                          2));
  // Waits out the 0.8 seconds of the two passes and then glides for 0.2, arriving at 1.0, just
  // when the tray is shown again.
  GlideHomeAndParkAfter(popup->needleInHand, PopupHome(popup->needleTray), 0.8f, 0.2f);
  if (first) {
    // The tray is not dimmed after the first stitch, so `PickNeedle` takes it again. It pulses
    // between 1.0 and 1.1 to call for the second one.
    popup->needleTray->runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f), eng::Show::create(), eng::CallFunc::create([popup] {
           popup->needleTray->runAction(eng::RepeatForever::create(eng::Sequence::create(
               {eng::ScaleTo::create(0.2f, 1.1f), eng::ScaleTo::create(0.2f, 1.0f)})));
         })}));
  } else {
    SetOpacityPhase(popup->needleTray, TrayPhase::kDimmed);
    Later(popup->needleTray, 1.0f, eng::Show::create());
  }
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.9f), SoundAction::create("put sound.mp3", 0.4f)}));
  if (first)
    popup->wound->runAction(ImageChange::create("Teeth_SurgeryView_Back_Blood2.png", 0.3f));
  else
    Later(popup->wound, 0.3f, eng::Hide::create());
  // Visible at 0.6 seconds, before the touches return at 1.0. That order matters: `PickNeedle` and
  // `MoveNeedle` read this visibility to know that the left stitch is done.
  Later(first ? popup->stitchLeft : popup->stitchRight, 0.6f, eng::Show::create());
  activeTool = kNoTool;
  if (first) {
    TouchesOnAfter(1.0f);
    return;
  }
  // Both stitches are in: the treatment is over.
  surgeryStep = 11;
  setTouchOff();
  // Drops any pending switch-on left by an earlier `TouchesOnAfter`, which could otherwise bring
  // the touches back during the ending.
  unschedule("setTouchOn");
  // After the needle is home and the last stitch shows. The call finds `surgeryStep` at 11 and
  // ends the level.
  After(1.3f, [this] { surgery_ZoomView_Tool_Visible(); });
}

// ---- releases -----------------------------------------------------------------------------

void TeethView::ReleasePopupSuction(eng::Vec2) {
  // Serves both turns of the pipe. `activeTool` still tells which one it was, so it may be cleared
  // only at the end. The state of blood and water is not reset, and the next pick continues from
  // it.
  SurgeryPopup* const popup = surgeryPopupLayer;
  show_MainView_Tool_Hand_Indication();
  popup->popupSuction->stopAllActions();
  if (activeTool == kWaterPipe) StopBubbles(popup->popupBubbles);
  PopupToolSoundOff();
  HideIcon();
  PutSound();
  popup->popupSuction->runAction(eng::MoveTo::create(0.2f, PopupHome(popup->popupSuction)));
  ParkPopupArrow();
  activeTool = kNoTool;
}

void TeethView::ReleasePopupCan(eng::Vec2) {
  // Undoes what `PickPopupCan` started, the shower, the sound and the jet, and sends the can home.
  // The water already in the socket stays as it is.
  SurgeryPopup* const popup = surgeryPopupLayer;
  show_MainView_Tool_Hand_Indication();
  if (popup->popupShower) {
    popup->popupShower->stopSystem();
    Park(popup->popupShower);
  }
  PopupToolSoundOff();
  HideIcon();
  popup->popupJet->stopAllActions();
  popup->popupJet->setVisible(false);
  popup->popupCan->runAction(eng::MoveTo::create(0.2f, PopupHome(popup->popupCan)));
  PutSound();
  ParkPopupArrow();
  activeTool = kNoTool;
}

void TeethView::ReleaseCutter(eng::Vec2) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  show_MainView_Tool_Hand_Indication();
  HideIcon();
  PutSound();
  // The tray returns after 0.2 seconds, the time of the cutter's glide, so the two are not seen
  // side by side for long.
  Later(popup->cutterTray, 0.2f, eng::Show::create());
  GlideHomeAndPark(popup->cutterInHand, PopupHome(popup->cutterTray), 0.2f);
  ParkPopupArrow();
  activeTool = kNoTool;
}

// The drill or the screw driver let go on its way: back on its tray at once.
void TeethView::ReleasePlacedDriver(eng::Vec2) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  show_MainView_Tool_Hand_Indication();
  eng::audio().playEffect("put sound.mp3");
  HideIcon();
  // One method serves two tools, so `activeTool` has to be read before it is cleared. Any tool
  // other than the drill is treated as the screw driver, whose two parts must both be parked.
  if (activeTool == kDrill) {
    popup->drillTray->setVisible(true);
    Park(popup->drillInHand);
  } else {
    popup->screwTray->setVisible(true);
    for (eng::Sprite* s : {popup->screwPart2, popup->screwPart1}) Park(s);
  }
  ParkPopupArrow();
  activeTool = kNoTool;
}

// Let go away from the post: the tooth slides back onto the plate.
void TeethView::ReleaseNewTooth(eng::Vec2) {
  ParkPopupArrow();
  show_MainView_Tool_Hand_Indication();
  PutSound();
  // The same point to which `Screw` slid the tooth. It has to match, because `PickNewTooth`
  // accepts the tooth only where it lies over the plate.
  surgeryPopupLayer->popupPlateTarget->runAction(eng::MoveTo::create(0.2f, {519, 270}));
  activeTool = kNoTool;
}

void TeethView::ReleaseNeedle(eng::Vec2) {
  // Leaves the stitches alone, so after a release between the two the next pick still knows that
  // the left one is done. The tray reappears when the 0.2 second glide ends.
  SurgeryPopup* const popup = surgeryPopupLayer;
  ParkPopupArrow();
  show_MainView_Tool_Hand_Indication();
  GlideHomeAndPark(popup->needleInHand, PopupHome(popup->needleTray), 0.2f);
  PutSound();
  Later(popup->needleTray, 0.2f, eng::Show::create());
  activeTool = kNoTool;
}
