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

void Burst(eng::ParticleSystem* ps, eng::Vec2 at) {
  if (!ps) return;
  ps->setPosition(at);
  ps->resetSystem();
}

}  // namespace

// ---- picking ------------------------------------------------------------------------------

bool TeethView::PickBloodPipe(eng::Vec2 p) {
  if (!InBox(popupSuction, p) || !InOpacityPhase(popupSuction, TrayPhase::kReady) ||
      !InRect(p, 540, 690, -H5(), 300 - H5()))
    return false;
  PickPopupTool(popupSuction, kBloodPipe, 9, "TeethView_Square_Hint_Sucking_3.png");
  dragOffset = static_cast<int>(p.y - popupSuction->getPositionY());
  return true;
}

bool TeethView::PickPopupCan(eng::Vec2 p) {
  if (!InBox(popupCan, p) || !InOpacityPhase(popupCan, TrayPhase::kReady) ||
      !InRect(p, 80, 200, -H5(), 300 - H5()))
    return false;
  PickPopupTool(popupCan, kPopupCan, 10, "TeethView_Square_Hint_Watering2.png");
  dragOffset = static_cast<int>(p.y - popupCan->getPositionY());
  StartWaterJet(popupJet);
  Burst(popupShower, popupCan->getPosition() + eng::Vec2(30, 650));
  toolSoundId = eng::audio().playEffect("water sprayer.mp3", true);
  return true;
}

bool TeethView::PickWaterPipe(eng::Vec2 p) {
  if (!InBox(popupSuction, p) || !InOpacityPhase(popupSuction, TrayPhase::kPlaced) ||
      !InRect(p, 540, 690, -H5(), 300 - H5()))
    return false;
  // The arrow still points at the water.
  PickPopupTool(popupSuction, kWaterPipe, 0, "TeethView_Square_Hint_Sucking2.png");
  surgery_ZoomView_Arrow_Hint_Show();
  dragOffset = static_cast<int>(p.y - popupSuction->getPositionY());
  return true;
}

bool TeethView::PickCutter(eng::Vec2 p) {
  if (!InBox(cutterTray, p) || !InOpacityPhase(cutterTray, TrayPhase::kReady)) return false;
  PickPopupTool(cutterTray, kCutter, 11, "TeethView_Square_Hint_Cutter.png");
  SetTexture(popupDebris, "Teeth_SurgeryView_Back_Blood.png");
  return true;
}

bool TeethView::GrabCutter(eng::Vec2 p) {
  if (!InOpacityPhase(cutterTray, TrayPhase::kPlaced) || !InBox(cutterInHand, p)) return false;
  activeTool = kCutting;
  ParkPopupArrow();
  dragOffset = static_cast<int>(p.x);
  TapButtonSound();
  return true;
}

bool TeethView::PickDrill(eng::Vec2 p) {
  if (!InBox(drillTray, p) || !InOpacityPhase(drillTray, TrayPhase::kReady)) return false;
  PickPopupTool(drillTray, kDrill, 13, "TeethView_Square_Hint_Dreel_1.png");
  return true;
}

bool TeethView::GrabDrill(eng::Vec2 p) {
  if (!InOpacityPhase(drillTray, TrayPhase::kPlaced) || !InBox(drillInHand, p)) return false;
  activeTool = kDrilling;
  ParkPopupArrow();
  dragOffset = static_cast<int>(p.y);
  TapButtonSound();
  return true;
}

bool TeethView::PickScrewDriver(eng::Vec2 p) {
  if (!InBox(screwTray, p) || !InOpacityPhase(screwTray, TrayPhase::kReady)) return false;
  PickPopupTool(screwTray, kScrewDriver, 13, "TeethView_Square_Hint_Dreel_2.png");
  SetTexture(popupDebris, "Teeth_SurgeryView_Dreel_Hole.png");
  return true;
}

bool TeethView::GrabScrewDriver(eng::Vec2 p) {
  if (!InOpacityPhase(screwTray, TrayPhase::kPlaced) || !InBox(screwPart2, p)) return false;
  activeTool = kScrewing;
  ParkPopupArrow();
  dragOffset = static_cast<int>(p.y);
  TapButtonSound();
  return true;
}

bool TeethView::PickNewTooth(eng::Vec2 p) {
  // Only while it sits on the plate.
  if (!popupPlateTarget->isVisible() || !InBox(popupPlateTarget, p) || !InBox(popupPlate, p))
    return false;
  PickPopupTool(popupPlateTarget, kNewTooth, 13, "");
  return true;
}

bool TeethView::PickNeedle(eng::Vec2 p) {
  if (!InBox(needleTray, p) || !InOpacityPhase(needleTray, TrayPhase::kReady)) return false;
  const bool leftDone = stitchLeft->isVisible();
  PickPopupTool(needleTray, kNeedle, leftDone ? 16 : 15, "");
  needleInHand->setRotation(0);
  return true;
}

// ---- moves --------------------------------------------------------------------------------

void TeethView::SuckBlood(eng::Vec2 p) {
  popupSuction->setPosition(p.x + 250, p.y - static_cast<float>(dragOffset));
  probe->setPosition(popupSuction->getPosition() + eng::Vec2(-390, 690));
  if (!Touches(probe, cleanSocket)) {
    popupSuction->stopAllActions();
    PopupToolSoundOff();
    return;
  }
  ParkPopupArrow();
  const uint8_t o = cleanSocket->getOpacity();
  if (o < 250 || o > 254) {
    if (!isToolSoundPlaying) {
      popupSuction->runAction(Shake(1));
      StartToolSound("water suck.mp3");
    }
    if (socketBlood->getScaleX() > 0)
      socketBlood->setScale(socketBlood->getScaleX() - 0.02f, socketBlood->getScaleY() - 0.02f);
    cleanSocket->setOpacity(o + 5);
    return;
  }
  // The socket is clean.
  popupSuction->stopAllActions();
  PraiseThenPrompt("USE LIQUID TO CLEAN PROPERLY.mp3", 2.1f);
  cleanSocket->setOpacity(255);
  SetOpacityPhase(popupSuction, TrayPhase::kDimmed);
  popupSuction->runAction(eng::MoveTo::create(0.2f, PopupHome(popupSuction)));
  PutSound();
  SetOpacityPhase(popupCan, TrayPhase::kReady);
  handIndicationIndex = 6;
  show_MainView_Tool_Hand_Indication();
  HideIcon();
  ToolBurst(cleanSocket->getPosition(), 0);
  PopupToolSoundOff();
  activeTool = kNoTool;
  TouchesOnAfter(1.0f);
}

void TeethView::Rinse(eng::Vec2 p) {
  popupCan->setPosition(p.x, p.y - static_cast<float>(dragOffset));
  const eng::Vec2 can = popupCan->getPosition();
  probe->setPosition(can + eng::Vec2(140, 650));
  if (popupShower) popupShower->setPosition(can + eng::Vec2(30, 650));
  if (!Touches(probe, popupWater)) return;
  ParkPopupArrow();
  const uint8_t o = popupWater->getOpacity();
  if (o <= 249) {
    popupWater->setOpacity(o + 2);
    if (popupWater->getScaleX() < 1)
      popupWater->setScale(popupWater->getScaleX() + 0.01f, popupWater->getScaleY() + 0.01f);
    else
      popupWater->setScale(1);
    return;
  }
  if (o == 255) return;
  // The socket is rinsed.
  if (popupShower) {
    popupShower->stopSystem();
    Park(popupShower);
  }
  PraiseThenPrompt("USE THE SUCTION PIPE .mp3", 1.7f);
  SetOpacityPhase(popupWater, WaterPhase::kFull);
  popupJet->stopAllActions();
  popupJet->setVisible(false);
  SetOpacityPhase(popupCan, TrayPhase::kDimmed);
  popupCan->runAction(eng::MoveTo::create(0.2f, PopupHome(popupCan)));
  PutSound();
  SetOpacityPhase(popupSuction, TrayPhase::kPlaced);
  handIndicationIndex = 7;
  show_MainView_Tool_Hand_Indication();
  HideIcon();
  ToolBurst(popupWater->getPosition(), 0);
  activeTool = kNoTool;
  surgeryStep = 6;
  PopupToolSoundOff();
  TouchesOnAfter(1.0f);
}

void TeethView::SuckWater(eng::Vec2 p) {
  popupSuction->setPosition(p.x + 250, p.y - static_cast<float>(dragOffset));
  probe->setPosition(popupSuction->getPosition() + eng::Vec2(-390, 730));
  if (!TouchesRect(probe, 130, 430, 410, 490)) {
    StopBubbles(popupBubbles);
    popupSuction->stopAllActions();
    PopupToolSoundOff();
    return;
  }
  ParkPopupArrow();
  const uint8_t o = popupWater->getOpacity();
  if (!(o < 11 && o != 0)) {
    if (!isToolSoundPlaying) {
      popupWater->stopAllActions();
      if (popupBubbles[0])
        popupBubbles[0]->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::DelayTime::create(0.1f), eng::Show::create(), eng::DelayTime::create(0.1f),
             eng::Hide::create(), eng::DelayTime::create(0.2f)})));
      if (popupBubbles[1])
        popupBubbles[1]->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::Show::create(), eng::DelayTime::create(0.1f),
                                   eng::Hide::create(), eng::DelayTime::create(0.2f)})));
      popupSuction->runAction(Shake(0.2f));
      StartToolSound("water suck.mp3");
    }
    if (popupWater->getScaleX() > 0.2f)
      popupWater->setScale(popupWater->getScaleX() - 0.005f, popupWater->getScaleY() - 0.005f);
    if (o >= 2) popupWater->setOpacity(o - 2);
    return;
  }
  // The socket is dry.
  StopBubbles(popupBubbles);
  popupSuction->stopAllActions();
  PraiseThenPrompt("USE THE CUTTER .mp3", 1.2f);
  SetOpacityPhase(popupWater, WaterPhase::kEmpty);
  SetOpacityPhase(popupSuction, TrayPhase::kDimmed);
  popupSuction->runAction(eng::MoveTo::create(0.2f, PopupHome(popupSuction)));
  PutSound();
  HideIcon();
  ToolBurst(popupWater->getPosition(), 0);
  PopupToolSoundOff();
  surgeryStep = 7;
  activeTool = kNoTool;
  TouchesOnAfter(1.0f);
  After(0.5f, [this] { next_Tool_Come_Effect(); });
}

void TeethView::PlaceCutter(eng::Vec2 p) {
  cutterTray->setVisible(false);
  cutterInHand->setPosition(p);
  probe->setPosition(p + eng::Vec2(-50, -140));
  if (!Touches(probe, cleanSocket)) return;
  cutterInHand->setPosition(320, 730);
  SetOpacityPhase(cutterTray, TrayPhase::kPlaced);
  zoomViewHintIndex = 12;
  surgery_ZoomView_Arrow_Hint_Show();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::Cut(eng::Vec2 p) {
  if (!(p.x > previousTouch.x) || !(p.x - static_cast<float>(dragOffset) > kPullLength)) return;
  Burst(popupDebris, gumCut->getPosition() - eng::Vec2(0, 20));
  eng::audio().playEffect("cutter.mp3");
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.3f), SoundAction::create("put sound.mp3", 0.4f)}));
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { appreciation_Vocal(); }),
       eng::DelayTime::create(1.0f),
       SoundAction::create("MAKE A HOLE WITH THE DRILLER .mp3", 1.7f)}));
  cutterInHand->runAction(eng::Sequence::create(
      {eng::MoveBy::create(1.0f, {110, 25}), eng::DelayTime::create(0.2f),
       eng::MoveTo::create(0.2f, PopupHome(cutterTray)), eng::Place::create(kParked)}));
  gumCut->runAction(eng::FadeIn::create(1.0f));
  if (toothStump)
    toothStump->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.7f), eng::Show::create(),
         eng::Animate::create(Frames("Teeth_SurgeryView_Teeth_Anim%d.png", 2, 5), 0.2f)}));
  Later(socketBlood, 1.6f, eng::Hide::create());
  Later(cleanSocket, 1.6f, eng::Hide::create());
  SetOpacityPhase(cutterTray, TrayPhase::kDimmed);
  Later(cutterTray, 1.2f, eng::Show::create());
  SetOpacityPhase(drillTray, TrayPhase::kReady);
  handIndicationIndex = 9;
  show_MainView_Tool_Hand_Indication();
  surgeryStep = 8;
  ToolBurst(gumCut->getPosition(), 1.0f);
  HideIcon();
  activeTool = kNoTool;
  TouchesOnAfter(1.5f);
}

void TeethView::PlaceDrill(eng::Vec2 p) {
  drillTray->setVisible(false);
  drillInHand->setPosition(p.x, p.y + 600);
  probe->setPosition(drillInHand->getPosition() + eng::Vec2(-130, -500));
  if (!Touches(probe, toothStump)) return;
  toothFront->setVisible(true);
  drillInHand->setPosition(395, 1110);
  SetOpacityPhase(drillTray, TrayPhase::kPlaced);
  zoomViewHintIndex = 14;
  surgery_ZoomView_Arrow_Hint_Show();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::Drill(eng::Vec2 p) {
  if (!(p.y < previousTouch.y) || !(static_cast<float>(dragOffset) - p.y > kPullLength)) return;
  Burst(popupDebris, toothFront->getPosition());
  runAction(eng::Sequence::create({SoundAction::create("GREAT JOB YOU DONE GREAT .mp3", 2.8f),
                                   SoundAction::create("PUT THE SCREW ON TOP .mp3", 1.3f)}));
  eng::audio().playEffect("drill.mp3");
  drillInHand->runAction(eng::Sequence::create(
      {eng::MoveBy::create(0.8f, {0, -40}), eng::MoveBy::create(0.8f, {0, 40}),
       eng::DelayTime::create(0.2f), eng::MoveTo::create(0.2f, PopupHome(drillTray)),
       eng::Place::create(kParked)}));
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.3f), SoundAction::create("put sound.mp3", 0.4f)}));
  Later(drillHole, 0.8f, eng::Show::create());
  if (drillHoleFront)
    drillHoleFront->runAction(
        eng::Sequence::create({eng::DelayTime::create(0.8f), eng::Show::create(),
                               eng::DelayTime::create(1.0f), eng::Hide::create()}));
  Later(toothFront, 1.8f, eng::Hide::create());
  SetOpacityPhase(drillTray, TrayPhase::kDimmed);
  Later(drillTray, 1.8f, eng::Show::create());
  ToolBurst(gumCut->getPosition(), 1.6f);
  HideIcon();
  surgeryStep = 9;
  activeTool = kNoTool;
  TouchesOnAfter(2.0f);
  After(2.0f, [this] { next_Tool_Come_Effect(); });
}

void TeethView::PlaceScrewDriver(eng::Vec2 p) {
  screwTray->setVisible(false);
  const eng::Vec2 at{p.x - 300, p.y + 658};
  screwPart2->setPosition(at);
  screwPart1->setPosition(at);
  probe->setPosition(at + eng::Vec2(200, -550));
  if (!Touches(probe, toothStump)) return;
  screwPart2->setPosition(165, 1060);
  screwPart1->setPosition(165, 1060);
  SetOpacityPhase(screwTray, TrayPhase::kPlaced);
  zoomViewHintIndex = 14;
  surgery_ZoomView_Arrow_Hint_Show();
  activeTool = kNoTool;
  TouchesOnAfter(0.3f);
}

void TeethView::Screw(eng::Vec2 p) {
  if (!(p.y < previousTouch.y) || !(static_cast<float>(dragOffset) - p.y > kPullLength)) return;
  runAction(SoundAction::create("drill.mp3", 0.6f));
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.0f), SoundAction::create("put sound.mp3", 0.4f)}));
  PraiseThenPrompt("PUT A NEW TOOTH .mp3", 1.15f);
  const eng::Vec2 home = PopupHome(screwTray);
  screwPart1->runAction(
      eng::Sequence::create({eng::MoveBy::create(0.1f, {28, -60}), eng::DelayTime::create(0.8f),
                             eng::MoveTo::create(0.2f, home), eng::Place::create(kParked)}));
  screwPart2->runAction(
      eng::Sequence::create({eng::Hide::create(), eng::DelayTime::create(0.8f),
                             eng::MoveTo::create(0.2f, home), eng::Place::create(kParked)}));
  toothFront->setVisible(false);
  drillHoleFront->setVisible(false);
  Later(filler, 0.5f, eng::Show::create());
  SetOpacityPhase(screwTray, TrayPhase::kDimmed);
  screwTray->setPosition(home - eng::Vec2(0, 500));
  Later(screwTray, 0.8f, eng::Show::create());
  ToolBurst(filler->getPosition(), 0.8f);
  // The plate brings the new tooth.
  popupPlate->stopAllActions();
  popupPlate->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.8f), eng::MoveTo::create(0.8f, {579, 335})}));
  popupPlateTarget->stopAllActions();
  popupPlateTarget->setVisible(true);
  popupPlateTarget->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.8f), eng::MoveTo::create(0.8f, {519, 270})}));
  HideIcon();
  surgeryStep = 10;
  activeTool = kNoTool;
  TouchesOnAfter(1.7f);
  handIndicationIndex = 11;
  After(1.6f, [this] { show_MainView_Tool_Hand_Indication(); });
}

void TeethView::MoveNewTooth(eng::Vec2 p) {
  popupPlateTarget->setPosition(p.x, p.y + 50);
  probe->setPosition(popupPlateTarget->getPosition());
  if (!Touches(probe, toothStump)) return;
  // The new tooth sits on the post.
  PraiseThenPrompt("STITCH IT UP.mp3", 0.85f);
  eng::audio().playEffect("teeth put.mp3");
  for (eng::Sprite* s : {toothStump, drillHole, filler}) s->setVisible(false);
  popupPlateTarget->setLocalZOrder(1);
  popupPlateTarget->setPosition(330, 534);
  ToolBurst(popupPlateTarget->getPosition(), 0);
  popupPlate->runAction(eng::MoveTo::create(0.5f, {979, 335}));
  ParkPopupArrow();
  wound->setVisible(true);
  activeTool = kNoTool;
  TouchesOnAfter(1.0f);
  After(0.5f, [this] { next_Tool_Come_Effect(); });
}

void TeethView::MoveNeedle(eng::Vec2 p) {
  needleTray->setVisible(false);
  needleInHand->setPosition(p.x, p.y + 50);
  probe->setPosition(p.x, p.y + 150);
  const bool leftDone = stitchLeft->isVisible();
  if (!leftDone && Touches(probe, stitchLeft))
    Stitch(true);
  else if (leftDone && stitchRight && !stitchRight->isVisible() && Touches(probe, stitchRight))
    Stitch(false);
}

void TeethView::Stitch(bool first) {
  if (first) After(0.8f, [this] { appreciation_Vocal(); });
  runAction(eng::Sequence::create(
      {SoundAction::create("stitches.mp3", 0.4f), SoundAction::create("stitches.mp3", 0.4f)}));
  if (!first && wound) wound->runAction(eng::FadeOut::create(0.6f));
  ParkPopupArrow();
  // The needle goes in and out of the gum twice, then back to its tray.
  needleInHand->setPosition(first ? eng::Vec2(503, 446) : eng::Vec2(622, 500));
  needleInHand->setRotation(-45);
  needleInHand->runAction(eng::Repeat::create(
      eng::Animate::create(Frames("Teeth_SurgeryView_Tool_Niddle_Use_Anim%d.png", 1, 4), 0.1f), 2));
  needleInHand->runAction(
      eng::Repeat::create(eng::Sequence::create({eng::MoveBy::create(0.2f, {-150, 5}),
                                                 eng::MoveBy::create(0.2f, {150, 5})}),
                          2));
  GlideHomeAndParkAfter(needleInHand, PopupHome(needleTray), 0.8f, 0.2f);
  if (first) {
    needleTray->runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f), eng::Show::create(), eng::CallFunc::create([this] {
           needleTray->runAction(eng::RepeatForever::create(eng::Sequence::create(
               {eng::ScaleTo::create(0.2f, 1.1f), eng::ScaleTo::create(0.2f, 1.0f)})));
         })}));
  } else {
    SetOpacityPhase(needleTray, TrayPhase::kDimmed);
    Later(needleTray, 1.0f, eng::Show::create());
  }
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.9f), SoundAction::create("put sound.mp3", 0.4f)}));
  if (first)
    wound->runAction(ImageChange::create("Teeth_SurgeryView_Back_Blood2.png", 0.3f));
  else
    Later(wound, 0.3f, eng::Hide::create());
  Later(first ? stitchLeft : stitchRight, 0.6f, eng::Show::create());
  activeTool = kNoTool;
  if (first) {
    TouchesOnAfter(1.0f);
    return;
  }
  // Both stitches are in: the treatment is over.
  surgeryStep = 11;
  setTouchOff();
  unschedule("setTouchOn");
  After(1.3f, [this] { surgery_ZoomView_Tool_Visible(); });
}

// ---- releases -----------------------------------------------------------------------------

void TeethView::ReleasePopupSuction(eng::Vec2) {
  show_MainView_Tool_Hand_Indication();
  popupSuction->stopAllActions();
  if (activeTool == kWaterPipe) StopBubbles(popupBubbles);
  PopupToolSoundOff();
  HideIcon();
  PutSound();
  popupSuction->runAction(eng::MoveTo::create(0.2f, PopupHome(popupSuction)));
  ParkPopupArrow();
  activeTool = kNoTool;
}

void TeethView::ReleasePopupCan(eng::Vec2) {
  show_MainView_Tool_Hand_Indication();
  if (popupShower) {
    popupShower->stopSystem();
    Park(popupShower);
  }
  PopupToolSoundOff();
  HideIcon();
  popupJet->stopAllActions();
  popupJet->setVisible(false);
  popupCan->runAction(eng::MoveTo::create(0.2f, PopupHome(popupCan)));
  PutSound();
  ParkPopupArrow();
  activeTool = kNoTool;
}

void TeethView::ReleaseCutter(eng::Vec2) {
  show_MainView_Tool_Hand_Indication();
  HideIcon();
  PutSound();
  Later(cutterTray, 0.2f, eng::Show::create());
  GlideHomeAndPark(cutterInHand, PopupHome(cutterTray), 0.2f);
  ParkPopupArrow();
  activeTool = kNoTool;
}

// The drill or the screw driver let go on its way: back on its tray at once.
void TeethView::ReleasePlacedDriver(eng::Vec2) {
  show_MainView_Tool_Hand_Indication();
  eng::audio().playEffect("put sound.mp3");
  HideIcon();
  if (activeTool == kDrill) {
    drillTray->setVisible(true);
    Park(drillInHand);
  } else {
    screwTray->setVisible(true);
    for (eng::Sprite* s : {screwPart2, screwPart1}) Park(s);
  }
  ParkPopupArrow();
  activeTool = kNoTool;
}

// Let go away from the post: the tooth slides back onto the plate.
void TeethView::ReleaseNewTooth(eng::Vec2) {
  ParkPopupArrow();
  show_MainView_Tool_Hand_Indication();
  PutSound();
  popupPlateTarget->runAction(eng::MoveTo::create(0.2f, {519, 270}));
  activeTool = kNoTool;
}

void TeethView::ReleaseNeedle(eng::Vec2) {
  ParkPopupArrow();
  show_MainView_Tool_Hand_Indication();
  GlideHomeAndPark(needleInHand, PopupHome(needleTray), 0.2f);
  PutSound();
  Later(needleTray, 0.2f, eng::Show::create());
  activeTool = kNoTool;
}
