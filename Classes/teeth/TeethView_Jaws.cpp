// The last steps of the teeth level's main view: the plier grips the dirty
// teeth of one jaw, pulls them out and drops them on a plate that slides in,
// then the tooth-selection panel fills the jaw with new teeth; the same for
// the other jaw. Then the magnifier, dropped on the marked spot, opens the
// infection close-up, and after it a tap on the cracked tooth opens the
// surgery popup.
//
// The dirty jaws carry their state in their opacity: 255 untreated, 250
// gripped, 245 pulled out (waiting for new teeth), 240 renewed. The plier
// tray carries its own: 255 ready, 250 gripping, 245 pulled, 150 done.
#include "engine/actions/actions.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "teeth/TeethView.h"
#include "toolkit/CustomActions.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SceneHelpers.h"

namespace {

// How the plier holds each jaw: where it settles, its turn, the rocking,
// the grip pictures, and where the jaw and the probe sit against part 2
// while it is pulled; `pullsUp` for the lower jaw.
struct JawGrip {
  eng::Vec2 plierAt;
  float rotation;
  float rockTo;
  const char* gripFrames[2];
  int arrowIndex;
  eng::Vec2 jawFromPlier;
  eng::Vec2 probeFromPlier;
  bool pullsUp;
};
const JawGrip kLowerGrip{
    {517, 525},  0,
    5,           {"TeethView_Main_Piller_Down_Teeth2.png", "TeethView_Main_Piller_Down_Teeth1.png"},
    7,           {-85, -200},
    {-70, -130}, true};
const JawGrip kUpperGrip{
    {332, 339}, 180,
    175,        {"TeethView_Main_Piller_Up_Teeth2.png", "TeethView_Main_Piller_Up_Teeth1.png"},
    8,          {93, 205},
    {70, 170},  false};

}  // namespace

void TeethView::BuildJawTools() {
  plierPart2 = createSprite(this, "Teeth_SurgeryView_Tool_Piler_Use_Part2.png", kParked, 100);
  plierPart1 = createSprite(this, "Teeth_SurgeryView_Tool_Piler_Use_Part1.png", kParked, 110);
  for (eng::Sprite* s : {plierPart2, plierPart1}) s->setScale(0.5f);
  magnifierInHand = createSprite(this, "TeethView_Main_Tool_Camera_Zoom_Use.png", kParked, 100);
  plate = createSprite(this, "Teeth_SurgeryView_Plate.png", 979, 335, 100);
  plateTarget = createSprite(this, "Teeth_SurgeryView_Teeth_Use.png", 919, 270, 100);
  plateTarget->setVisible(false);
}

// ---- the plier -------------------------------------------------------------------------

bool TeethView::PickPlier(eng::Vec2 p) {
  if (!InBox(plierTray, p) || !InOpacityPhase(plierTray, TrayPhase::kReady)) return false;
  activeTool = kPlier;
  plierTray->stopAllActions();
  arrowIndicationIndex = 6;
  show_MainView_Arrow_Indication();
  ShowIcon("TeethView_Square_Hint_Piler.png");
  for (eng::Sprite* s : {plierPart2, plierPart1}) s->setRotation(0);
  TapButtonSound();
  hide_MainView_Tool_Hand_Indication();
  char_Pain_Anim();
  return true;
}

void TeethView::PlacePlier(eng::Vec2 p) {
  plierTray->setVisible(false);
  plierPart2->setPosition(p);
  plierPart1->setPosition(p);
  probe->setPosition(p - eng::Vec2(100, 100));
  if (Touches(probe, lowerJaw) && InOpacityPhase(lowerJaw, JawPhase::kDirty))
    GripJaw(true);
  else if (Touches(probe, upperJaw) && InOpacityPhase(upperJaw, JawPhase::kDirty))
    GripJaw(false);
}

void TeethView::GripJaw(bool lower) {
  const JawGrip& g = lower ? kLowerGrip : kUpperGrip;
  eng::Sprite* jaw = lower ? lowerJaw : upperJaw;
  eng::Sprite* grip = lower ? plierGripLower : plierGripUpper;
  char_Cry_Anim();
  ParkArrow(1);
  ParkArrow(2);
  for (eng::Sprite* s : {plierPart2, plierPart1}) {
    s->setRotation(g.rotation);
    s->setPosition(g.plierAt);
  }
  plierPart2->setLocalZOrder(101);
  jaw->setLocalZOrder(105);
  SetOpacityPhase(jaw, JawPhase::kGripped);
  SetOpacityPhase(plierTray, TrayPhase::kPlaced);
  SetOpacityPhase(plierPart2, TrayPhase::kPlaced);
  arrowIndicationIndex = g.arrowIndex;
  After(3.0f, [this] { show_MainView_Arrow_Indication(); });
  // The close-up of the plier biting the teeth, while the jaw and the
  // plier in the hand wait hidden.
  if (grip)
    grip->runAction(eng::Sequence::create(
        {eng::Show::create(),
         eng::Repeat::create(eng::Animate::create({g.gripFrames[0], g.gripFrames[1]}, 0.45f), 3),
         eng::Hide::create()}));
  for (eng::Sprite* s : {jaw, plierPart2, plierPart1})
    s->runAction(eng::Sequence::create(
        {eng::Hide::create(), eng::DelayTime::create(2.7f), eng::Show::create()}));
  for (eng::Sprite* s : {plierPart2, plierPart1})
    s->runAction(eng::Repeat::create(
        eng::Sequence::create({eng::RotateTo::create(0.1f, g.rockTo), eng::DelayTime::create(0.4f),
                               eng::RotateTo::create(0.1f, g.rotation),
                               eng::DelayTime::create(0.4f)}),
        3));
  activeTool = kNoTool;
  TouchesOnAfter(3.0f);
}

bool TeethView::TakeHoldOfJaw(eng::Vec2 p) {
  if (!InBox(plierPart2, p)) return false;
  const bool gripping = InOpacityPhase(plierTray, TrayPhase::kPlaced);
  if (!gripping && !InOpacityPhase(plierTray, TrayPhase::kThirdPhase)) return false;
  activeTool = kPlierOnJaw;
  plierTray->stopAllActions();
  if (gripping) {
    ParkArrow(1);
    dragOffset = static_cast<int>(p.y);
    gripOffset = static_cast<int>(p.y - plierPart2->getPositionY());
  } else {
    arrowIndicationIndex = 9;
    show_MainView_Arrow_Indication();
  }
  TapButtonSound();
  return true;
}

void TeethView::PullJaw(eng::Vec2 p) {
  eng::Sprite* jaw = nullptr;
  const JawGrip* g = nullptr;
  if (InOpacityPhase(lowerJaw, JawPhase::kGripped)) {
    jaw = lowerJaw;
    g = &kLowerGrip;
  } else if (InOpacityPhase(upperJaw, JawPhase::kGripped)) {
    jaw = upperJaw;
    g = &kUpperGrip;
  }
  if (!jaw) return;
  const bool pulled = InOpacityPhase(plierTray, TrayPhase::kThirdPhase);
  const bool pulling = g->pullsUp ? p.y > previousTouch.y : p.y < previousTouch.y;
  if (pulled) {
    for (eng::Sprite* s : {plierPart2, plierPart1})
      s->setPosition(p.x, p.y - static_cast<float>(gripOffset));
  } else if (pulling) {
    // Still in the jaw: the plier only comes out the way the teeth come.
    for (eng::Sprite* s : {plierPart2, plierPart1})
      s->setPositionY(p.y - static_cast<float>(gripOffset));
  }
  const eng::Vec2 at = plierPart2->getPosition();
  jaw->setPosition(at + g->jawFromPlier);
  probe->setPosition(at + g->probeFromPlier);
  if (!pulled && pulling) {
    const float pulledBy =
        g->pullsUp ? p.y - static_cast<float>(dragOffset) : static_cast<float>(dragOffset) - p.y;
    if (pulledBy > 29) {
      // The teeth are out: the plate slides in to take them.
      char_Cry_Anim();
      ParkArrow(1);
      arrowIndicationIndex = 9;
      show_MainView_Arrow_Indication();
      SetOpacityPhase(plierTray, TrayPhase::kThirdPhase);
      plate->runAction(eng::MoveTo::create(0.5f, {579, 335}));
      plateTarget->runAction(eng::MoveTo::create(0.5f, {519, 270}));
    }
  }
  if (Touches(probe, plateTarget)) DropJaw(jaw);
}

void TeethView::DropJaw(eng::Sprite* jaw) {
  eng::Sprite* other = jaw == lowerJaw ? upperJaw : lowerJaw;
  SetOpacityPhase(plierPart2, TrayPhase::kReady);
  ParkArrow(1);
  SetOpacityPhase(jaw, JawPhase::kOut);
  jaw->setPosition(plateTarget->getPosition() + eng::Vec2(0, 50));
  ToolBurst(jaw->getPosition(), 0);
  for (eng::Sprite* s : {plierPart2, plierPart1}) GlideHomeAndPark(s, TrayHome(plierTray), 0.2f);
  // The plate carries the teeth away.
  plate->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.5f), eng::MoveTo::create(0.5f, {979, 335})}));
  plateTarget->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.5f), eng::MoveTo::create(0.5f, {919, 270})}));
  GlideHomeAndParkAfter(jaw, {919, 270}, 0.5f, 0.5f);
  plierTray->runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::Show::create()}));
  PutSound();
  appreciation_Vocal();
  if (other && InOpacityPhase(other, JawPhase::kDirty)) {
    // The other jaw's turn: the plier comes back to its tray.
    mainViewToolCount = 2;
    After(1.0f, [this] { mainView_next_Tool_Come_Effect(); });
  }
  HideIcon();
  toothSelectionLayer->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.4f),
       eng::CallFunc::create([this] { scale_In_Teeth_Selection_Layer(); }),
       eng::DelayTime::create(1.0f), SoundAction::create("SELECT A TOOTH .mp3", 1.3f)}));
  activeTool = kNoTool;
  TouchesOnAfter(1.5f);
}

void TeethView::ReleasePlier(eng::Vec2) {
  ParkArrow(1);
  ParkArrow(2);
  show_MainView_Tool_Hand_Indication();
  for (eng::Sprite* s : {plierPart2, plierPart1}) GlideHomeAndPark(s, TrayHome(plierTray), 0.2f);
  plierTray->setVisible(true);
  PutSound();
  activeTool = kNoTool;
  HideIcon();
}

void TeethView::ReleaseJaw(eng::Vec2 p) {
  if (InOpacityPhase(plierTray, TrayPhase::kPlaced)) {
    // Let go before the teeth came out: the arrow shows the pull again.
    if (InOpacityPhase(lowerJaw, JawPhase::kGripped))
      arrowIndicationIndex = 7;
    else if (InOpacityPhase(upperJaw, JawPhase::kGripped))
      arrowIndicationIndex = 8;
    dragOffset = static_cast<int>(p.y);
    show_MainView_Arrow_Indication();
  } else {
    ParkArrow(1);
  }
  activeTool = kNoTool;
}

// ---- the magnifier and the cracked tooth ---------------------------------------------------

bool TeethView::PickMagnifier(eng::Vec2 p) {
  if (!InBox(magnifierTray, p) || !InOpacityPhase(magnifierTray, TrayPhase::kReady)) return false;
  activeTool = kMagnifier;
  magnifierTray->stopAllActions();
  ShowIcon("TeethView_Square_Hint_Zoom.png");
  arrowIndicationIndex = 10;
  show_MainView_Arrow_Indication();
  TapButtonSound();
  hide_MainView_Tool_Hand_Indication();
  return true;
}

void TeethView::MoveMagnifier(eng::Vec2 p) {
  magnifierTray->setVisible(false);
  magnifierInHand->setPosition(p);
  if (!Touches(magnifierInHand, mainArrows[0])) return;
  ParkArrow(1);
  GlideHomeAndParkAfter(magnifierInHand, TrayHome(magnifierTray), 1.2f, 0.2f);
  magnifierInHand->runAction(eng::Repeat::create(
      eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.1f), eng::ScaleTo::create(0.3f, 1.0f)}),
      2));
  SetOpacityPhase(magnifierTray, TrayPhase::kDimmed);
  magnifierTray->runAction(
      eng::Sequence::create({eng::DelayTime::create(1.4f), eng::Show::create()}));
  PutSound();
  activeTool = kNoTool;
  HideIcon();
  After(1.0f, [this] { show_Injury_ZoomView(); });
  TouchesOnAfter(2.0f);
}

void TeethView::ReleaseMagnifier(eng::Vec2) {
  ParkArrow(1);
  show_MainView_Tool_Hand_Indication();
  GlideHomeAndPark(magnifierInHand, TrayHome(magnifierTray), 0.2f);
  magnifierTray->setVisible(true);
  PutSound();
  activeTool = kNoTool;
  HideIcon();
}

bool TeethView::TapCrack(eng::Vec2 p) {
  if (!InBox(crack, p) || !InOpacityPhase(crack, CrackPhase::kLit)) return false;
  ParkArrow(1);
  SetOpacityPhase(crack, CrackPhase::kTapped);
  show_surgery_ZoomView();
  hide_MainView_Tool_Hand_Indication();
  return true;
}
