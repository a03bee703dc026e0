// The surgery popup of the teeth level, opened by a tap on the cracked
// tooth: a close-up of one side of the open mouth with its own tool panel.
// This half takes the bad tooth out: widen the lip, disinfect the gum with a
// cotton bud, inject, loosen the tooth with the tooth puller, pull it out
// with the plier and drop it on the plate. The popup's tool groups and the
// rules every popup tool follows live here too; its scene is built in
// TeethView_PopupScene.cpp, the repair of the gap is in TeethView_Repair.cpp.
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

// ---- opening and tool groups ------------------------------------------------------------

void TeethView::show_surgery_ZoomView() {
  hide_MainView_Tool_Hand_Indication();
  hintHand->setLocalZOrder(1000000);
  setTouchOff();
  eng::audio().playEffect("pop up open.mp3");
  surgeryPopupLayer->Open(0.5f, 0.2f);
  eng::audio().playEffect("O GOD - THERE IS A CAVITY IN THE TOOTH.mp3");
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(2.5f), SoundAction::create("WIDEN THE LIP .mp3", 1.25f)}));
  ++zoomViewHintIndex;
  After(2.0f, [this] { surgery_ZoomView_Arrow_Hint_Show(); });
  TouchesOnAfter(2.0f);
}

void TeethView::next_Tool_Come_Effect() {
  ++zoomViewToolCount;
  setTouchOff();
  auto come = [this](eng::Sprite* s, float wait) {
    if (s)
      s->runAction(eng::Sequence::create(
          {eng::DelayTime::create(wait), eng::MoveTo::create(0.5f, PopupHome(s))}));
  };
  auto away = [this](eng::Sprite* s) {
    if (s) s->setPosition(PopupHome(s) - eng::Vec2(0, 500));
  };
  auto dim = [](eng::Sprite* s) {
    if (s) SetOpacityPhase(s, TrayPhase::kDimmed);
  };
  auto handAfter = [this](int index) {
    handIndicationIndex = index;
    After(0.5f, [this] { show_MainView_Tool_Hand_Indication(); });
  };
  switch (zoomViewToolCount) {
    case 1:  // the bud, the injection and the tooth puller
      toolPanel->runAction(eng::MoveTo::create(0.5f, {384, 90 - H5()}));
      for (eng::Sprite* s :
           {popupBudsBottle, popupBudBottle, popupBudCap, injectionTray, pullerTray})
        come(s, 0.5f);
      dim(injectionTray);
      dim(pullerTray);
      handAfter(1);
      TouchesOnAfter(1.0f);
      break;
    case 2:  // the watering can, the plier and the suction pipe
      for (eng::Sprite* s :
           {popupBudsBottle, popupBudBottle, popupBudCap, injectionTray, pullerTray})
        away(s);
      for (eng::Sprite* s : {popupCan, popupPlierTray, popupSuction}) come(s, 0.1f);
      dim(popupCan);
      dim(popupSuction);
      handAfter(4);
      TouchesOnAfter(0.7f);
      break;
    case 3:  // the cutter and the drill
      for (eng::Sprite* s : {popupCan, popupPlierTray, popupSuction}) away(s);
      come(cutterTray, 0.1f);
      come(drillTray, 0.1f);
      dim(drillTray);
      handAfter(8);
      TouchesOnAfter(0.7f);
      break;
    case 4:  // the screw driver
      away(cutterTray);
      away(drillTray);
      come(screwTray, 0.1f);
      handAfter(10);
      TouchesOnAfter(0.7f);
      break;
    case 5:  // the needle
      away(screwTray);
      come(needleTray, 0.1f);
      handAfter(12);
      TouchesOnAfter(0.7f);
      break;
    default:
      break;
  }
}

void TeethView::surgery_ZoomView_Tool_Visible() {
  if (surgeryStep == 3) {
    // The gum is numb: the tooth puller's turn.
    if (!InOpacityPhase(pullerTray, TrayPhase::kReady)) {
      handIndicationIndex = 3;
      show_MainView_Tool_Hand_Indication();
      SetOpacityPhase(pullerTray, TrayPhase::kReady);
    }
  } else if (surgeryStep == 11) {
    EndOfTheLevel();
  }
}

// ---- shared pieces of the popup's tools -------------------------------------------------

void TeethView::ParkPopupArrow() {
  popupArrow->stopAllActions();
  Park(popupArrow);
}

// The popup's looping tool sound stops, and may start again when the tool
// comes back onto its target.
void TeethView::PopupToolSoundOff() {
  StopToolSound();
  isToolSoundPlaying = 0;
}

void TeethView::PickPopupTool(eng::Sprite* tray, Tool tool, int hintIndex,
                              const std::string& icon) {
  hide_MainView_Tool_Hand_Indication();
  activeTool = tool;
  if (tray) tray->stopAllActions();
  if (hintIndex) {
    zoomViewHintIndex = hintIndex;
    surgery_ZoomView_Arrow_Hint_Show();
  }
  if (!icon.empty()) ShowIcon(icon);
  TapButtonSound();
}

namespace {

void ShowAfter(eng::Node* n, float delay) {
  if (n) n->runAction(eng::Sequence::create({eng::DelayTime::create(delay), eng::Show::create()}));
}

}  // namespace

// ---- touch began ----------------------------------------------------------------------------

void TeethView::PopupTouchBegan(eng::Vec2 p) { PickTool(View::kPopup, p); }

bool TeethView::GrabLip(eng::Vec2 p) {
  if (surgeryStep != 0 || !popupLip || !InRect(p, 28, 478, 228 - H5(), 528 - H5())) return false;
  activeTool = kLip;
  dragOffset = static_cast<int>(p.y - popupLip->getPositionY());
  ParkPopupArrow();
  return true;
}

bool TeethView::PickPopupBud(eng::Vec2 p) {
  if (!InBox(popupBudsBottle, p) || !InOpacityPhase(popupBudsBottle, TrayPhase::kReady))
    return false;
  PickPopupTool(popupBudsBottle, kPopupBud, 0, "");
  for (eng::Sprite* s : {popupBudBottle, popupBudCap}) s->stopAllActions();
  if (popupBudBottle) {
    // The cap comes off.
    popupBudCap->setPosition(popupBudBottle->getPosition() - eng::Vec2(0, 135));
    const int z = popupBudCap->getLocalZOrder();
    popupBudsBottle->setLocalZOrder(z);
    popupBudBottle->setLocalZOrder(z);
    for (eng::Sprite* s : {popupBud, popupBudTips[0], popupBudTips[1]}) s->setLocalZOrder(z + 1);
  }
  for (eng::Sprite* t : popupBudTips) Hidden(t);
  zoomViewHintIndex = 2;
  surgery_ZoomView_Arrow_Hint_Show();
  ShowIcon("TeethView_Square_Hint_Bud_2.png");
  return true;
}

bool TeethView::PickInjection(eng::Vec2 p) {
  if (!InBox(injectionTray, p) || !InOpacityPhase(injectionTray, TrayPhase::kReady)) return false;
  PickPopupTool(injectionTray, kInjection, 2, "TeethView_Square_Hint_Injection.png");
  return true;
}

bool TeethView::Inject(eng::Vec2 p) {
  if (!InOpacityPhase(injectionTray, TrayPhase::kPlaced) || !InBox(injectionNeedle, p))
    return false;
  hide_MainView_Tool_Hand_Indication();
  eng::audio().playEffect("Injection.mp3");
  After(1.0f, [this] { appreciation_Vocal(); });
  const eng::Vec2 home = PopupHome(injectionTray);
  injectionBody->runAction(
      eng::Sequence::create({eng::MoveBy::create(1.0f, {-15, -30}), eng::DelayTime::create(0.2f),
                             eng::MoveTo::create(0.2f, home), eng::Place::create(kParked)}));
  if (injectionPlunger)
    injectionPlunger->runAction(eng::Sequence::create(
        {eng::ProgressFromTo::create(0.8f, 100, 0), eng::DelayTime::create(0.4f),
         eng::MoveTo::create(0.2f, home), eng::Place::create(kParked)}));
  GlideHomeAndParkAfter(injectionNeedle, home, 1.2f, 0.2f);
  SetOpacityPhase(injectionTray, TrayPhase::kDimmed);
  ShowAfter(injectionTray, 1.4f);
  surgeryStep = 3;
  ParkPopupArrow();
  ToolBurst(budSpot->getPosition(), 1.0f);
  TouchesOnAfter(1.5f);
  After(1.5f, [this] { surgery_ZoomView_Tool_Visible(); });
  return true;
}

bool TeethView::PickPuller(eng::Vec2 p) {
  if (!InBox(pullerTray, p) || !InOpacityPhase(pullerTray, TrayPhase::kReady)) return false;
  PickPopupTool(pullerTray, kPuller, 4, "TeethView_Square_Hint_Teeth_Puller.png");
  return true;
}

bool TeethView::GrabPuller(eng::Vec2 p) {
  if (!InBox(popupPuller, p)) return false;
  const bool placed = InOpacityPhase(pullerTray, TrayPhase::kPlaced);
  if (!placed && !InOpacityPhase(pullerTray, TrayPhase::kThirdPhase)) return false;
  activeTool = placed ? kPullerFirstPull : kPullerLastPull;
  ParkPopupArrow();
  dragOffset = static_cast<int>(p.y);
  TapButtonSound();
  return true;
}

bool TeethView::PickPopupPlier(eng::Vec2 p) {
  if (!InBox(popupPlierTray, p) || !InOpacityPhase(popupPlierTray, TrayPhase::kReady)) return false;
  PickPopupTool(popupPlierTray, kPopupPlier, 4, "TeethView_Square_Hint_Piler2.png");
  return true;
}

bool TeethView::GrabPopupPlier(eng::Vec2 p) {
  if (!InBox(popupPlierPart2, p)) return false;
  if (InOpacityPhase(popupPlierTray, TrayPhase::kPlaced)) {
    // Take hold to pull the tooth loose.
    activeTool = kPlierLoosening;
    ParkPopupArrow();
    dragOffset = static_cast<int>(p.y);
    TapButtonSound();
    return true;
  }
  if (!InOpacityPhase(popupPlierTray, TrayPhase::kThirdPhase)) return false;
  // Take hold to lift the loose tooth out; the plate comes in for it.
  hide_MainView_Tool_Hand_Indication();
  ParkPopupArrow();
  activeTool = kPlierLifting;
  popupPlate->stopAllActions();
  popupPlateTarget->stopAllActions();
  if (badTooth->getLocalZOrder() == 105) {
    zoomViewHintIndex = 8;
    surgery_ZoomView_Arrow_Hint_Show();
  }
  popupPlate->runAction(eng::MoveTo::create(0.8f, {579, 335}));
  popupPlateTarget->setVisible(false);
  popupPlateTarget->runAction(eng::MoveTo::create(0.8f, {519, 270}));
  dragOffset = static_cast<int>(p.y - popupPlierPart2->getPositionY());
  TapButtonSound();
  return true;
}

// ---- touch moved ----------------------------------------------------------------------------

void TeethView::PopupTouchMoved(eng::Vec2 p) {
  // A finger near the side edges moves nothing.
  if (p.x < 50 || p.x > 700) return;
  MoveTool(View::kPopup, p);
}

void TeethView::DragLip(eng::Vec2 p) {
  // The lip only goes down, with the finger.
  const float y = p.y - static_cast<float>(dragOffset);
  if (p.y < previousTouch.y && popupLip->getPositionY() > y) popupLip->setPositionY(y);
  if (popupLip->getPositionY() >= 545) return;
  eng::audio().playEffect("CLEAN THE CAVITIES .mp3");
  popupLip->setPositionY(545);
  surgeryStep = 1;
  activeTool = kNoTool;
  ToolBurst({270, 350}, 0);
  next_Tool_Come_Effect();
}

void TeethView::RubBudSpot(eng::Vec2 p) {
  popupBud->setPosition(p);
  probe->setPosition(p + eng::Vec2(-85, -220));
  probe2->setPosition(p + eng::Vec2(85, 220));
  popupBudTips[0]->setPosition(p + eng::Vec2(80, 225));
  popupBudTips[1]->setPosition(p + eng::Vec2(-80, -225));
  const bool first = Touches(probe, budSpot);
  if (!first && !Touches(probe2, budSpot)) {
    PopupToolSoundOff();
    return;
  }
  ParkPopupArrow();
  const uint8_t o = budSpot->getOpacity();
  if (o < 245 || o > 254) {
    StartToolSound("ear bud clean.mp3");
    budSpot->setOpacity(o + 5);
    // The tip on the spot turns brown.
    if (budSpot->getOpacity() <= 179 && popupBudTips[first ? 1 : 0])
      popupBudTips[first ? 1 : 0]->setVisible(true);
    return;
  }
  // The gum is clean.
  for (eng::Sprite* t : popupBudTips)
    if (t) Park(t);
  popupBudCap->setPosition(popupBudBottle->getPosition());
  popupBudCap->setLocalZOrder(popupBudBottle->getLocalZOrder());
  for (eng::Sprite* s : {popupBudsBottle, popupBudBottle, popupBudCap})
    SetOpacityPhase(s, TrayPhase::kDimmed);
  PraiseThenPrompt("USE AN INJECTION .mp3", 1.6f);
  surgeryStep = 2;
  budSpot->setOpacity(255);
  GlideHomeAndPark(popupBud, PopupHome(popupBudBottle), 0.2f);
  ToolBurst(budSpot->getPosition(), 0);
  activeTool = kNoTool;
  PutSound();
  SetOpacityPhase(injectionTray, TrayPhase::kReady);
  PopupToolSoundOff();
  HideIcon();
  handIndicationIndex = 2;
  show_MainView_Tool_Hand_Indication();
  TouchesOnAfter(1.0f);
}

void TeethView::PlaceInjection(eng::Vec2 p) {
  if (!injectionPlunger) return;
  injectionTray->setVisible(false);
  injectionBody->setPosition(p);
  injectionNeedle->setPosition(p + eng::Vec2(-27, -100));
  injectionPlunger->setPosition(p + eng::Vec2(-60, -145));
  probe->setPosition(injectionPlunger->getPosition() + eng::Vec2(-50, -110));
  if (!Touches(probe, budSpot)) return;
  // The needle is in the gum; a tap on it injects.
  ParkPopupArrow();
  injectionBody->setPosition(484, 758);
  injectionNeedle->setPosition(457, 658);
  injectionPlunger->setPosition(424, 613);
  SetOpacityPhase(injectionTray, TrayPhase::kPlaced);
  handIndicationIndex = 13;
  show_MainView_Tool_Hand_Indication();
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.2f);
}

void TeethView::PlacePuller(eng::Vec2 p) {
  pullerTray->setVisible(false);
  popupPuller->setPosition(p);
  probe->setPosition(p + eng::Vec2(-150, -380));
  if (!Touches(probe, badTooth)) return;
  popupPuller->setLocalZOrder(1);
  popupPuller->setPosition(467, 810);
  SetOpacityPhase(pullerTray, TrayPhase::kPlaced);
  zoomViewHintIndex = 5;
  surgery_ZoomView_Arrow_Hint_Show();
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.2f);
}

void TeethView::PullWithPuller(eng::Vec2 p) {
  if (!(p.y < previousTouch.y) || !(static_cast<float>(dragOffset) - p.y > kPullLength)) return;
  eng::audio().playEffect("Teeth remove with plier.mp3");
  popupPuller->runAction(
      eng::Sequence::create({eng::RotateBy::create(1.0f, 10), eng::RotateBy::create(0.5f, -10)}));
  for (eng::Sprite* s : {badTooth, badToothDirt}) s->runAction(eng::MoveBy::create(1.0f, {0, 10}));
  if (activeTool == kPullerFirstPull) {
    // Loosened once; one more pull.
    SetOpacityPhase(pullerTray, TrayPhase::kThirdPhase);
    activeTool = kNoTool;
    TouchesOnAfter(1.5f);
    After(1.5f, [this] { surgery_ZoomView_Arrow_Hint_Show(); });
    return;
  }
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.7f), eng::CallFunc::create([this] { appreciation_Vocal(); }),
       eng::DelayTime::create(1.0f), SoundAction::create("PULL THE TOOTH OUT .mp3", 1.2f)}));
  popupPuller->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.7f), ZorderChange::create(100),
       eng::MoveTo::create(0.2f, PopupHome(pullerTray)), eng::Place::create(kParked)}));
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.8f), SoundAction::create("put sound.mp3", 0.4f)}));
  SetOpacityPhase(pullerTray, TrayPhase::kDimmed);
  ShowAfter(pullerTray, 1.9f);
  surgeryStep = 4;
  ToolBurst(budSpot->getPosition(), 1.5f);
  ParkPopupArrow();
  activeTool = kNoTool;
  After(2.0f, [this] { next_Tool_Come_Effect(); });
  TouchesOnAfter(2.0f);
  After(2.0f, [this] { surgery_ZoomView_Arrow_Hint_Show(); });
}

void TeethView::PlacePopupPlier(eng::Vec2 p) {
  popupPlierTray->setVisible(false);
  popupPlierPart2->setPosition(p);
  popupPlierPart1->setPosition(p);
  probe->setPosition(p + eng::Vec2(-110, -280));
  if (!Touches(probe, badTooth)) return;
  popupPlierPart2->setLocalZOrder(1);
  popupPlierPart2->setPosition(450, 910);
  popupPlierPart1->setPosition(450, 910);
  SetOpacityPhase(popupPlierTray, TrayPhase::kPlaced);
  zoomViewHintIndex = 6;
  surgery_ZoomView_Arrow_Hint_Show();
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.2f);
}

void TeethView::PullWithPlier(eng::Vec2 p) {
  if (!(p.y < previousTouch.y) || !(static_cast<float>(dragOffset) - p.y > kPullLength)) return;
  eng::audio().playEffect("Teeth remove with plier.mp3");
  for (eng::Sprite* s : {popupPlierPart2, popupPlierPart1})
    s->runAction(
        eng::Sequence::create({eng::RotateBy::create(1.0f, 10), eng::RotateBy::create(0.5f, -10)}));
  for (eng::Sprite* s : {badTooth, badToothDirt})
    if (s)
      s->runAction(eng::Sequence::create({eng::Spawn::create({eng::MoveBy::create(1.0f, {0, 10}),
                                                              eng::RotateTo::create(1.0f, -10)}),
                                          eng::RotateTo::create(0.5f, 0)}));
  SetOpacityPhase(popupPlierTray, TrayPhase::kThirdPhase);
  activeTool = kNoTool;
  zoomViewHintIndex = 7;
  TouchesOnAfter(1.5f);
  After(1.5f, [this] { surgery_ZoomView_Arrow_Hint_Show(); });
}

void TeethView::LiftTooth(eng::Vec2 p) {
  const bool out = badTooth->getLocalZOrder() == 105;
  if (!out) {
    // Still in the socket: the tooth only comes straight up.
    if (p.y > previousTouch.y)
      for (eng::Sprite* s : {popupPlierPart2, popupPlierPart1})
        s->setPositionY(p.y - static_cast<float>(dragOffset));
  } else {
    for (eng::Sprite* s : {popupPlierPart2, popupPlierPart1})
      s->setPosition(p.x, p.y - static_cast<float>(dragOffset));
  }
  const eng::Vec2 at = popupPlierPart2->getPosition();
  for (eng::Sprite* s : {badTooth, badToothDirt}) s->setPosition(at + eng::Vec2(-120, -350));
  probe->setPosition(at + eng::Vec2(-150, -350));
  if (!out && badTooth->getPositionY() > 600) {
    // Out of the socket: it now goes wherever the finger goes.
    badTooth->setLocalZOrder(105);
    badToothDirt->setLocalZOrder(105);
    popupPlierPart2->setLocalZOrder(100);
    handIndicationIndex = 14;
    zoomViewHintIndex = 8;
    surgery_ZoomView_Arrow_Hint_Show();
  }
  if (Touches(probe, popupPlateTarget)) DropToothOnPlate();
}

void TeethView::DropToothOnPlate() {
  PraiseThenPrompt("USE THE SUCTION PIPE .mp3", 1.7f);
  eng::audio().playEffect("teeth put.mp3");
  ParkPopupArrow();
  const eng::Vec2 onPlate = popupPlateTarget->getPosition() + eng::Vec2(0, 30);
  for (eng::Sprite* s : {badTooth, badToothDirt, popupPlate}) {
    if (!s) continue;
    if (s != popupPlate) {
      s->setPosition(onPlate);
      s->setScale(0.5f);
    }
    // The plate carries the tooth away.
    s->runAction(
        eng::Sequence::create({eng::DelayTime::create(0.3f), eng::MoveBy::create(0.5f, {400, 0})}));
  }
  // What stays on the plate is the new tooth, waiting for its turn.
  popupPlateTarget->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.3f), eng::Show::create(), eng::MoveBy::create(0.5f, {400, 0})}));
  ToolBurst(onPlate, 0);
  SetOpacityPhase(popupPlierTray, TrayPhase::kDimmed);
  ShowAfter(popupPlierTray, 0.2f);
  PutSound();
  const eng::Vec2 home = PopupHome(popupPlierTray);
  GlideHomeAndPark(popupPlierPart2, home, 0.2f);
  GlideHomeAndPark(popupPlierPart1, home, 0.2f);
  SetOpacityPhase(popupSuction, TrayPhase::kReady);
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
  surgery_ZoomView_Arrow_Hint_Show();
  activeTool = kNoTool;
}

void TeethView::ReleasePopupBud(eng::Vec2) {
  show_MainView_Tool_Hand_Indication();
  for (eng::Sprite* t : popupBudTips)
    if (t) Park(t);
  popupBudCap->setPosition(popupBudBottle->getPosition());
  popupBudCap->setLocalZOrder(popupBudBottle->getLocalZOrder());
  ParkPopupArrow();
  PutSound();
  GlideHomeAndPark(popupBud, PopupHome(popupBudBottle), 0.2f);
  PopupToolSoundOff();
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::ReleaseInjection(eng::Vec2) {
  show_MainView_Tool_Hand_Indication();
  ShowAfter(injectionTray, 0.2f);
  PutSound();
  ParkPopupArrow();
  const eng::Vec2 home = PopupHome(injectionTray);
  for (eng::Node* n : {static_cast<eng::Node*>(injectionBody),
                       static_cast<eng::Node*>(injectionNeedle), injectionPlunger})
    GlideHomeAndPark(n, home, 0.2f);
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::ReleasePuller(eng::Vec2) {
  show_MainView_Tool_Hand_Indication();
  ShowAfter(pullerTray, 0.2f);
  PutSound();
  ParkPopupArrow();
  GlideHomeAndPark(popupPuller, PopupHome(pullerTray), 0.2f);
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::ReleasePopupPlier(eng::Vec2) {
  show_MainView_Tool_Hand_Indication();
  ShowAfter(popupPlierTray, 0.2f);
  PutSound();
  ParkPopupArrow();
  GlideHomeAndPark(popupPlierPart2, PopupHome(popupPlierTray), 0.2f);
  GlideHomeAndPark(popupPlierPart1, PopupHome(popupPlierTray), 0.2f);
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

// The plier stays on the tooth where the finger left it, so it can be taken
// again: out of the socket the hand shows the way to the plate, still in it
// the arrow shows the lift.
void TeethView::ReleaseLiftedTooth(eng::Vec2) {
  if (badTooth->getLocalZOrder() == 105) {
    ParkPopupArrow();
    show_MainView_Tool_Hand_Indication();
  } else {
    surgery_ZoomView_Arrow_Hint_Show();
  }
  activeTool = kNoTool;
}
