// The surgery popup of the teeth level, opened by a tap on the cracked
// tooth: a close-up of one side of the open mouth with its own tool panel.
// This half takes the bad tooth out: widen the lip, disinfect the gum with a
// cotton bud, inject, loosen the tooth with the tooth puller, pull it out
// with the plier and drop it on the plate. The rules every popup tool
// follows live here too; its scene, opening and tool groups are in
// TeethView_PopupScene.cpp, the repair of the gap in TeethView_Repair.cpp.
//
// A tray carries its tool's phase (`TrayPhase`): ready, placed on its
// target, a third phase, dimmed once used. A released tool picks up at the
// same phase when it is taken again.
#include <cstdio>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/layer.h"
#include "engine/nodes/progress_timer.h"
#include "engine/particles/particle_system.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "teeth/TeethSteps.h"
#include "teeth/TeethView.h"
#include "toolkit/CustomActions.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SceneHelpers.h"

using namespace teeth;

// ---- shared pieces of the popup's tools -------------------------------------------------

void TeethView::ParkPopupArrow() {
  // Actions are stopped before the move, since one still moving the arrow would carry it back off
  // its parking place.
  surgeryPopupLayer->popupArrow->stopAllActions();
  Park(surgeryPopupLayer->popupArrow);
}

// The popup's looping tool sound stops, and may start again when the tool
// comes back onto its target.
void TeethView::PopupToolSoundOff() {
  StopToolSound();
  isToolSoundPlaying = 0;
}

// Shared start of a drag. Passing 0 as hintIndex leaves the arrow alone and an empty icon name
// leaves the icon alone; PickPopupBud does both and sets its own hint and icon once the bottle is
// open.
void TeethView::PickPopupTool(eng::Sprite* tray, Tool tool, int hintIndex,
                              const std::string& icon) {
  hide_MainView_Tool_Hand_Indication();
  activeTool = tool;
  // Drops a delayed Show left over from ShowAfter, which would otherwise bring the tray back while
  // its tool is in the hand.
  if (tray) tray->stopAllActions();
  if (hintIndex) {
    zoomViewHintIndex = hintIndex;
    surgery_ZoomView_Arrow_Hint_Show();
  }
  if (!icon.empty()) ShowIcon(icon);
  TapButtonSound();
}

namespace {

// Shows the node after a delay, and does nothing for null. The wait runs as an action on the node
// itself, so stopAllActions on that node cancels it.
void ShowAfter(eng::Node* n, float delay) {
  if (n) n->runAction(eng::Sequence::create({eng::DelayTime::create(delay), eng::Show::create()}));
}

}  // namespace

// ---- touch began ----------------------------------------------------------------------------

void TeethView::PopupTouchBegan(eng::Vec2 p) { PickTool(View::kPopup, p); }

// Works only in step 0. The steps then run 1 once the lip is down, 2 once the gum is clean, 3
// after the injection, 4 after the last puller pull and 5 when the tooth is on the plate.
bool TeethView::GrabLip(eng::Vec2 p) {
  if (surgeryStep != 0 || !surgeryPopupLayer->popupLip ||
      !InRect(p, 28, 478, 228 - H5(), 528 - H5()))
    return false;
  activeTool = kLip;
  // Here dragOffset is the gap between finger and lip, so the lip doesn't jump to the finger. The
  // two pulling tools use the same field for the finger's height at the grab instead.
  dragOffset = static_cast<int>(p.y - surgeryPopupLayer->popupLip->getPositionY());
  ParkPopupArrow();
  return true;
}

// Takes the bud out of its opened bottle. The tray has to be in the ready phase, so once
// RubBudSpot has dimmed it the bud can't be taken again.
bool TeethView::PickPopupBud(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->popupBudsBottle, p) ||
      !InOpacityPhase(popup->popupBudsBottle, TrayPhase::kReady))
    return false;
  PickPopupTool(popup->popupBudsBottle, kPopupBud, 0, "");
  for (eng::Sprite* s : {popup->popupBudBottle, popup->popupBudCap}) s->stopAllActions();
  if (popup->popupBudBottle) {
    // The cap comes off.
    popup->popupBudCap->setPosition(popup->popupBudBottle->getPosition() - eng::Vec2(0, 135));
    // Bottle and tray go to the cap's layer and the bud with its tips one above it, so the bud is
    // drawn in front of the bottle it comes out of.
    const int z = popup->popupBudCap->getLocalZOrder();
    popup->popupBudsBottle->setLocalZOrder(z);
    popup->popupBudBottle->setLocalZOrder(z);
    for (eng::Sprite* s : {popup->popupBud, popup->popupBudTips[0], popup->popupBudTips[1]})
      s->setLocalZOrder(z + 1);
  }
  // Both tips start hidden on each pick; RubBudSpot shows the one that has touched the dirty spot.
  for (eng::Sprite* t : popup->popupBudTips) Hidden(t);
  zoomViewHintIndex = 2;
  surgery_ZoomView_Arrow_Hint_Show();
  ShowIcon("TeethView_Square_Hint_Bud_2.png");
  return true;
}

bool TeethView::PickInjection(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->injectionTray, p) || !InOpacityPhase(popup->injectionTray, TrayPhase::kReady))
    return false;
  PickPopupTool(popup->injectionTray, kInjection, 2, "TeethView_Square_Hint_Injection.png");
  return true;
}

// The second half of the injection: PlaceInjection has left the syringe in the gum with the tray
// in the placed phase, and a tap on the needle plays the whole injection without any dragging.
bool TeethView::Inject(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InOpacityPhase(popup->injectionTray, TrayPhase::kPlaced) ||
      !InBox(popup->injectionNeedle, p))
    return false;
  hide_MainView_Tool_Hand_Indication();
  eng::audio().playEffect("Injection.mp3");
  After(1.0f, [this] { appreciation_Vocal(); });
  const eng::Vec2 home = PopupHome(popup->injectionTray);
  // The three syringe parts run separate timelines that must end together at 1.4 s: the body takes
  // 1.0 + 0.2 + 0.2, the plunger 0.8 + 0.4 + 0.2 and the needle 1.2 + 0.2. The tray is shown at
  // that same moment, so a change to one time means changing all of them.
  popup->injectionBody->runAction(
      eng::Sequence::create({eng::MoveBy::create(1.0f, {-15, -30}), eng::DelayTime::create(0.2f),
                             eng::MoveTo::create(0.2f, home), eng::Place::create(kParked)}));
  popup->injectionPlunger->runAction(eng::Sequence::create(
      {eng::ProgressFromTo::create(0.8f, 100, 0), eng::DelayTime::create(0.4f),
       eng::MoveTo::create(0.2f, home), eng::Place::create(kParked)}));
  GlideHomeAndParkAfter(popup->injectionNeedle, home, 1.2f, 0.2f);
  // The phase changes at once, although the tray stays hidden until 1.4 s. A second tap on the
  // needle then fails the placed test above.
  SetOpacityPhase(popup->injectionTray, TrayPhase::kDimmed);
  ShowAfter(popup->injectionTray, 1.4f);
  surgeryStep = 3;
  ParkPopupArrow();
  ToolBurst(popup->budSpot->getPosition(), 1.0f);
  // 1.5 s is just past the 1.4 s the syringe needs to get home.
  TouchesOnAfter(1.5f);
  After(1.5f, [this] { surgery_ZoomView_Tool_Visible(); });
  return true;
}

bool TeethView::PickPuller(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->pullerTray, p) || !InOpacityPhase(popup->pullerTray, TrayPhase::kReady))
    return false;
  PickPopupTool(popup->pullerTray, kPuller, 4, "TeethView_Square_Hint_Teeth_Puller.png");
  return true;
}

// The puller needs two pulls, and the tray's phase remembers which is next: placed gives the
// first, the third phase gives the last. Both are handled by PullWithPuller, which tells them
// apart by activeTool.
bool TeethView::GrabPuller(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->popupPuller, p)) return false;
  const bool placed = InOpacityPhase(popup->pullerTray, TrayPhase::kPlaced);
  if (!placed && !InOpacityPhase(popup->pullerTray, TrayPhase::kThirdPhase)) return false;
  activeTool = placed ? kPullerFirstPull : kPullerLastPull;
  ParkPopupArrow();
  // The finger's height at the grab, from which PullWithPuller measures the pull. It isn't an
  // offset to the sprite, because the puller doesn't follow the finger during a pull.
  dragOffset = static_cast<int>(p.y);
  TapButtonSound();
  return true;
}

bool TeethView::PickPopupPlier(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->popupPlierTray, p) || !InOpacityPhase(popup->popupPlierTray, TrayPhase::kReady))
    return false;
  PickPopupTool(popup->popupPlierTray, kPopupPlier, 4, "TeethView_Square_Hint_Piler2.png");
  return true;
}

// One grab with two meanings, chosen by the tray's phase: placed starts the downward pull of
// PullWithPlier, the third phase starts the upward lift of LiftTooth. In other phases the tap is
// refused.
bool TeethView::GrabPopupPlier(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!InBox(popup->popupPlierPart2, p)) return false;
  if (InOpacityPhase(popup->popupPlierTray, TrayPhase::kPlaced)) {
    // Take hold to pull the tooth loose.
    activeTool = kPlierLoosening;
    ParkPopupArrow();
    dragOffset = static_cast<int>(p.y);
    TapButtonSound();
    return true;
  }
  if (!InOpacityPhase(popup->popupPlierTray, TrayPhase::kThirdPhase)) return false;
  // Take hold to lift the loose tooth out; the plate comes in for it.
  hide_MainView_Tool_Hand_Indication();
  ParkPopupArrow();
  activeTool = kPlierLifting;
  popup->popupPlate->stopAllActions();
  popup->popupPlateTarget->stopAllActions();
  // Layer 105 is the mark that the tooth has left the socket, set in LiftTooth. When the plier is
  // taken again after such a release, the arrow must point on to the plate and not show the lift.
  if (popup->badTooth->getLocalZOrder() == 105) {
    zoomViewHintIndex = 8;
    surgery_ZoomView_Arrow_Hint_Show();
  }
  popup->popupPlate->runAction(eng::MoveTo::create(0.8f, {579, 335}));
  // The target is hidden but still travels with the plate, stopping 60 left of and 65 below it,
  // because LiftTooth tests the tooth against it. DropToothOnPlate makes it visible.
  popup->popupPlateTarget->setVisible(false);
  popup->popupPlateTarget->runAction(eng::MoveTo::create(0.8f, {519, 270}));
  // Unlike in the loosening pull above, this is a real offset to the plier, because the plier
  // follows the finger while lifting.
  dragOffset = static_cast<int>(p.y - popup->popupPlierPart2->getPositionY());
  TapButtonSound();
  return true;
}

// ---- touch moved ----------------------------------------------------------------------------

void TeethView::PopupTouchMoved(eng::Vec2 p) {
  // A finger near the side edges moves nothing.
  if (p.x < 50 || p.x > 700) return;
  MoveTool(View::kPopup, p);
}

// Follows the finger down until the lip passes 545, then snaps it there and ends the step. For
// example, a lip at 600 grabbed with the finger at 500 gives an offset of -100; with the finger at
// 440 the lip would be at 540, so it is set back to 545.
void TeethView::DragLip(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  // The lip only goes down, with the finger.
  const float y = p.y - static_cast<float>(dragOffset);
  if (p.y < previousTouch.y && popup->popupLip->getPositionY() > y)
    popup->popupLip->setPositionY(y);
  if (popup->popupLip->getPositionY() >= 545) return;
  eng::audio().playEffect("CLEAN THE CAVITIES .mp3");
  popup->popupLip->setPositionY(545);
  surgeryStep = 1;
  // Clearing the tool in the middle of the touch ends the drag, so later moves of the same finger
  // don't finish the step again.
  activeTool = kNoTool;
  ToolBurst({270, 350}, 0);
  next_Tool_Come_Effect();
}

// Cleaning is counted in the opacity of budSpot: each move with either end of the bud on the spot
// adds 5, and leaving the spot stops the sound but keeps the progress.
void TeethView::RubBudSpot(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->popupBud->setPosition(p);
  // The probes sit at the two ends of the bud. probe is at the lower left, beside tip 1, and
  // probe2 at the upper right, beside tip 0, which is why a hit by the first probe colours tip 1
  // further down.
  probe->setPosition(p + eng::Vec2(-85, -220));
  probe2->setPosition(p + eng::Vec2(85, 220));
  popup->popupBudTips[0]->setPosition(p + eng::Vec2(80, 225));
  popup->popupBudTips[1]->setPosition(p + eng::Vec2(-80, -225));
  const bool first = Touches(probe, popup->budSpot);
  if (!first && !Touches(probe2, popup->budSpot)) {
    PopupToolSoundOff();
    return;
  }
  ParkPopupArrow();
  const uint8_t o = popup->budSpot->getOpacity();
  // 245 to 254 is the finished range. It is ten values wide, so steps of 5 coming from below can't
  // jump over it: 240 becomes 245, and the next move on the spot goes on to the finish.
  if (o < 245 || o > 254) {
    StartToolSound("ear bud clean.mp3");
    popup->budSpot->setOpacity(o + 5);
    // The tip on the spot turns brown.
    if (popup->budSpot->getOpacity() <= 179 && popup->popupBudTips[first ? 1 : 0])
      popup->popupBudTips[first ? 1 : 0]->setVisible(true);
    return;
  }
  // The gum is clean.
  for (eng::Sprite* t : popup->popupBudTips)
    if (t) Park(t);
  // The cap goes back on the bottle, in both place and layer, undoing what PickPopupBud did.
  popup->popupBudCap->setPosition(popup->popupBudBottle->getPosition());
  popup->popupBudCap->setLocalZOrder(popup->popupBudBottle->getLocalZOrder());
  for (eng::Sprite* s : {popup->popupBudsBottle, popup->popupBudBottle, popup->popupBudCap})
    SetOpacityPhase(s, TrayPhase::kDimmed);
  PraiseThenPrompt("USE AN INJECTION .mp3", 1.6f);
  surgeryStep = 2;
  // Full opacity lies outside the finished range tested above, so the finish isn't entered again
  // with this value.
  popup->budSpot->setOpacity(255);
  GlideHomeAndPark(popup->popupBud, PopupHome(popup->popupBudBottle), 0.2f);
  ToolBurst(popup->budSpot->getPosition(), 0);
  activeTool = kNoTool;
  PutSound();
  // Unlocks the next tool: PickInjection refuses the tray until it is in the ready phase.
  SetOpacityPhase(popup->injectionTray, TrayPhase::kReady);
  PopupToolSoundOff();
  HideIcon();
  handIndicationIndex = 2;
  show_MainView_Tool_Hand_Indication();
  TouchesOnAfter(1.0f);
}

// Runs on each move while the injection is dragged. It carries the three parts at fixed distances
// and tests a probe ahead of the plunger, at p + (-110, -255), against the spot on the gum.
void TeethView::PlaceInjection(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->injectionTray->setVisible(false);
  popup->injectionBody->setPosition(p);
  popup->injectionNeedle->setPosition(p + eng::Vec2(-27, -100));
  popup->injectionPlunger->setPosition(p + eng::Vec2(-60, -145));
  probe->setPosition(popup->injectionPlunger->getPosition() + eng::Vec2(-50, -110));
  if (!Touches(probe, popup->budSpot)) return;
  // The needle is in the gum; a tap on it injects.
  ParkPopupArrow();
  // The snapped positions keep the same distances as the drag: 484 - 27 = 457 and 758 - 100 = 658
  // for the needle, 484 - 60 = 424 and 758 - 145 = 613 for the plunger. Move all three together or
  // the syringe comes apart.
  popup->injectionBody->setPosition(484, 758);
  popup->injectionNeedle->setPosition(457, 658);
  popup->injectionPlunger->setPosition(424, 613);
  SetOpacityPhase(popup->injectionTray, TrayPhase::kPlaced);
  handIndicationIndex = 13;
  show_MainView_Tool_Hand_Indication();
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.2f);
}

// Drags the puller until the probe at its lower left meets the bad tooth, then fixes it there. The
// tray stays hidden in the placed phase, which is what GrabPuller looks for.
void TeethView::PlacePuller(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->pullerTray->setVisible(false);
  popup->popupPuller->setPosition(p);
  probe->setPosition(p + eng::Vec2(-150, -380));
  if (!Touches(probe, popup->badTooth)) return;
  popup->popupPuller->setLocalZOrder(1);
  popup->popupPuller->setPosition(467, 810);
  SetOpacityPhase(popup->pullerTray, TrayPhase::kPlaced);
  zoomViewHintIndex = 5;
  surgery_ZoomView_Arrow_Hint_Show();
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.2f);
}

// A pull counts once the finger is moving down and is more than kPullLength below the height
// stored at the grab. Until then nothing moves on screen.
void TeethView::PullWithPuller(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!(p.y < previousTouch.y) || !(static_cast<float>(dragOffset) - p.y > kPullLength)) return;
  eng::audio().playEffect("Teeth remove with plier.mp3");
  popup->popupPuller->runAction(
      eng::Sequence::create({eng::RotateBy::create(1.0f, 10), eng::RotateBy::create(0.5f, -10)}));
  // Each pull leaves the tooth 10 higher. Two with the puller and one with the plier raise it by
  // 30 in all before it is lifted. The dirt is a separate sprite and has to make the same moves.
  for (eng::Sprite* s : {popup->badTooth, popup->badToothDirt})
    s->runAction(eng::MoveBy::create(1.0f, {0, 10}));
  if (activeTool == kPullerFirstPull) {
    // Loosened once; one more pull.
    SetOpacityPhase(popup->pullerTray, TrayPhase::kThirdPhase);
    // The tool is released by the code, so the second pull needs a new grab, which also stores a
    // new starting height.
    activeTool = kNoTool;
    TouchesOnAfter(1.5f);
    After(1.5f, [this] { surgery_ZoomView_Arrow_Hint_Show(); });
    return;
  }
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.7f), eng::CallFunc::create([this] { appreciation_Vocal(); }),
       eng::DelayTime::create(1.0f), SoundAction::create("PULL THE TOOTH OUT .mp3", 1.2f)}));
  // Runs beside the rocking motion started above, which lasts 1.5 s, so the 1.7 s delay lets it
  // finish first. The puller is home at 1.9 s, exactly when the tray is shown again.
  popup->popupPuller->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.7f), ZorderChange::create(100),
       eng::MoveTo::create(0.2f, PopupHome(popup->pullerTray)), eng::Place::create(kParked)}));
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.8f), SoundAction::create("put sound.mp3", 0.4f)}));
  SetOpacityPhase(popup->pullerTray, TrayPhase::kDimmed);
  ShowAfter(popup->pullerTray, 1.9f);
  surgeryStep = 4;
  ToolBurst(popup->budSpot->getPosition(), 1.5f);
  ParkPopupArrow();
  activeTool = kNoTool;
  After(2.0f, [this] { next_Tool_Come_Effect(); });
  TouchesOnAfter(2.0f);
  After(2.0f, [this] { surgery_ZoomView_Arrow_Hint_Show(); });
}

// Both halves of the plier are separate sprites at the same point and must move together. Only
// part 2 drops to layer 1, so the tooth can be drawn between the halves.
void TeethView::PlacePopupPlier(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  popup->popupPlierTray->setVisible(false);
  popup->popupPlierPart2->setPosition(p);
  popup->popupPlierPart1->setPosition(p);
  probe->setPosition(p + eng::Vec2(-110, -280));
  if (!Touches(probe, popup->badTooth)) return;
  popup->popupPlierPart2->setLocalZOrder(1);
  popup->popupPlierPart2->setPosition(450, 910);
  popup->popupPlierPart1->setPosition(450, 910);
  SetOpacityPhase(popup->popupPlierTray, TrayPhase::kPlaced);
  zoomViewHintIndex = 6;
  surgery_ZoomView_Arrow_Hint_Show();
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.2f);
}

// The same pull test as for the puller, but a single pull is enough. It moves the tray to the
// third phase, after which GrabPopupPlier starts the lift.
void TeethView::PullWithPlier(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  if (!(p.y < previousTouch.y) || !(static_cast<float>(dragOffset) - p.y > kPullLength)) return;
  eng::audio().playEffect("Teeth remove with plier.mp3");
  for (eng::Sprite* s : {popup->popupPlierPart2, popup->popupPlierPart1})
    s->runAction(
        eng::Sequence::create({eng::RotateBy::create(1.0f, 10), eng::RotateBy::create(0.5f, -10)}));
  for (eng::Sprite* s : {popup->badTooth, popup->badToothDirt})
    if (s)
      s->runAction(eng::Sequence::create({eng::Spawn::create({eng::MoveBy::create(1.0f, {0, 10}),
                                                              eng::RotateTo::create(1.0f, -10)}),
                                          eng::RotateTo::create(0.5f, 0)}));
  SetOpacityPhase(popup->popupPlierTray, TrayPhase::kThirdPhase);
  activeTool = kNoTool;
  // The index is set now but the arrow waits 1.5 s, until the rocking of plier and tooth has
  // ended.
  zoomViewHintIndex = 7;
  TouchesOnAfter(1.5f);
  After(1.5f, [this] { surgery_ZoomView_Arrow_Hint_Show(); });
}

// The plier follows the finger and the tooth hangs from the plier at a fixed distance. In the
// socket only the height changes; once out, both directions do.
void TeethView::LiftTooth(eng::Vec2 p) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  const bool out = popup->badTooth->getLocalZOrder() == 105;
  if (!out) {
    // Still in the socket: the tooth only comes straight up.
    if (p.y > previousTouch.y)
      for (eng::Sprite* s : {popup->popupPlierPart2, popup->popupPlierPart1})
        s->setPositionY(p.y - static_cast<float>(dragOffset));
  } else {
    for (eng::Sprite* s : {popup->popupPlierPart2, popup->popupPlierPart1})
      s->setPosition(p.x, p.y - static_cast<float>(dragOffset));
  }
  const eng::Vec2 at = popup->popupPlierPart2->getPosition();
  for (eng::Sprite* s : {popup->badTooth, popup->badToothDirt})
    s->setPosition(at + eng::Vec2(-120, -350));
  probe->setPosition(at + eng::Vec2(-150, -350));
  // The tooth hangs 350 below the plier, so it is out when the plier passes 950. Placed at 910,
  // the plier has a little over 40 to climb.
  if (!out && popup->badTooth->getPositionY() > 600) {
    // Out of the socket: it now goes wherever the finger goes.
    popup->badTooth->setLocalZOrder(105);
    popup->badToothDirt->setLocalZOrder(105);
    popup->popupPlierPart2->setLocalZOrder(100);
    // Prepared for ReleaseLiftedTooth, which shows the hand with this index if the tooth is let go
    // before it reaches the plate.
    handIndicationIndex = 14;
    zoomViewHintIndex = 8;
    surgery_ZoomView_Arrow_Hint_Show();
  }
  if (Touches(probe, popup->popupPlateTarget)) DropToothOnPlate();
}

// Ends the removal: the tooth is shrunk onto the plate, the plate leaves, the plier goes home and
// the suction becomes the next tool.
void TeethView::DropToothOnPlate() {
  SurgeryPopup* const popup = surgeryPopupLayer;
  PraiseThenPrompt("USE THE SUCTION PIPE .mp3", 1.7f);
  eng::audio().playEffect("teeth put.mp3");
  ParkPopupArrow();
  // Taken before any of the exit moves start. With the target at rest at (519, 270), the tooth
  // lands at (519, 300).
  const eng::Vec2 onPlate = popup->popupPlateTarget->getPosition() + eng::Vec2(0, 30);
  for (eng::Sprite* s : {popup->badTooth, popup->badToothDirt, popup->popupPlate}) {
    if (!s) continue;
    if (s != popup->popupPlate) {
      s->setPosition(onPlate);
      s->setScale(0.5f);
    }
    // The plate carries the tooth away.
    s->runAction(
        eng::Sequence::create({eng::DelayTime::create(0.3f), eng::MoveBy::create(0.5f, {400, 0})}));
  }
  // What stays on the plate is the new tooth, waiting for its turn.
  popup->popupPlateTarget->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.3f), eng::Show::create(), eng::MoveBy::create(0.5f, {400, 0})}));
  ToolBurst(onPlate, 0);
  SetOpacityPhase(popup->popupPlierTray, TrayPhase::kDimmed);
  ShowAfter(popup->popupPlierTray, 0.2f);
  PutSound();
  const eng::Vec2 home = PopupHome(popup->popupPlierTray);
  GlideHomeAndPark(popup->popupPlierPart2, home, 0.2f);
  GlideHomeAndPark(popup->popupPlierPart1, home, 0.2f);
  // Opens the repair half in the same way the cleaned gum opened the injection, by making the next
  // tool's tray ready.
  SetOpacityPhase(popup->popupSuction, TrayPhase::kReady);
  handIndicationIndex = 5;
  show_MainView_Tool_Hand_Indication();
  surgeryStep = 5;
  activeTool = kNoTool;
  TouchesOnAfter(1.0f);
}

// ---- touch ended ----------------------------------------------------------------------------

void TeethView::PopupTouchEnded(eng::Vec2 p) { ReleaseTool(View::kPopup, p); }

// Let go mid-pull or mid-work: the arrow shows the way again.
void TeethView::ReleaseMidWork(eng::Vec2) {
  // The tray's phase is left as it is, so the same pull can be started again. Its length is then
  // measured from the new grab, and the distance already pulled is lost.
  surgery_ZoomView_Arrow_Hint_Show();
  activeTool = kNoTool;
}

// The bud goes back unfinished. The opacity reached on budSpot and the ready phase of the tray are
// both left alone, so the next pick continues the cleaning where it stopped.
void TeethView::ReleasePopupBud(eng::Vec2) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  show_MainView_Tool_Hand_Indication();
  for (eng::Sprite* t : popup->popupBudTips)
    if (t) Park(t);
  popup->popupBudCap->setPosition(popup->popupBudBottle->getPosition());
  popup->popupBudCap->setLocalZOrder(popup->popupBudBottle->getLocalZOrder());
  ParkPopupArrow();
  PutSound();
  GlideHomeAndPark(popup->popupBud, PopupHome(popup->popupBudBottle), 0.2f);
  PopupToolSoundOff();
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

// Let go before reaching the gum. The tray is still in the ready phase, so showing it again is
// enough to make the injection available.
void TeethView::ReleaseInjection(eng::Vec2) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  show_MainView_Tool_Hand_Indication();
  // Timed to the 0.2 s glide below, so the tray appears as the syringe arrives and is parked.
  ShowAfter(popup->injectionTray, 0.2f);
  PutSound();
  ParkPopupArrow();
  const eng::Vec2 home = PopupHome(popup->injectionTray);
  for (eng::Node* n : {static_cast<eng::Node*>(popup->injectionBody),
                       static_cast<eng::Node*>(popup->injectionNeedle), popup->injectionPlunger})
    GlideHomeAndPark(n, home, 0.2f);
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::ReleasePuller(eng::Vec2) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  show_MainView_Tool_Hand_Indication();
  ShowAfter(popup->pullerTray, 0.2f);
  PutSound();
  ParkPopupArrow();
  GlideHomeAndPark(popup->popupPuller, PopupHome(popup->pullerTray), 0.2f);
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::ReleasePopupPlier(eng::Vec2) {
  SurgeryPopup* const popup = surgeryPopupLayer;
  show_MainView_Tool_Hand_Indication();
  ShowAfter(popup->popupPlierTray, 0.2f);
  PutSound();
  ParkPopupArrow();
  // Both halves get the same target and time, so the plier stays in one piece on its way home.
  GlideHomeAndPark(popup->popupPlierPart2, PopupHome(popup->popupPlierTray), 0.2f);
  GlideHomeAndPark(popup->popupPlierPart1, PopupHome(popup->popupPlierTray), 0.2f);
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

// The plier stays on the tooth where the finger left it, so it can be taken
// again: out of the socket the hand shows the way to the plate, still in it
// the arrow shows the lift.
void TeethView::ReleaseLiftedTooth(eng::Vec2) {
  // The layer tells whether the tooth has left the socket, so no separate flag is kept for it.
  if (surgeryPopupLayer->badTooth->getLocalZOrder() == 105) {
    ParkPopupArrow();
    show_MainView_Tool_Hand_Indication();
  } else {
    surgery_ZoomView_Arrow_Hint_Show();
  }
  activeTool = kNoTool;
}
