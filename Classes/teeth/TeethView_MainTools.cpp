// The main view of the teeth level: the ceiling lamp, the tool groups that
// come up from the bottom edge, and how a touch takes each of the five
// cleaning tools (watering can, suction pipe, cleaner, tissue, cotton buds);
// their moves, endings and releases are in TeethView_Cleaning.cpp. A tool's
// working tip is a probe placed at a fixed offset from the tool; the probe's
// box against a target's box decides whether it works.
// Progress lives in the sprites: a tool's tray carries its `TrayPhase`;
// targets fade by opacity (`RubPhase`) and carry a `TargetTag` once done.
#include <cstdio>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/core/texture.h"
#include "engine/particles/particle_system.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "teeth/TeethSteps.h"
#include "teeth/TeethView.h"
#include "toolkit/CustomActions.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SceneHelpers.h"

using namespace teeth;

namespace {

// The tray sprites of the main view (their homes are twice `I5_Height`
// lower in the tall layout).
const TraySpot<TeethView> kTraySprites[] = {
    {&TeethView::wateringCan, "TeethView_Main_Tool_Watering_Use.png", 40, -900, -250, 100},
    {&TeethView::suctionPipe, "TeethView_Main_Tool_Suction2_Use_Part1.png", 1040, -880, -380, 100},
    {&TeethView::suctionHose, "TeethView_Main_Tool_Suction2_Use_Part2.png", 1040, -1030, -380, 100},
    {&TeethView::cleaner, "TeethView_Main_Tool_Cleaner_Use.png", 282, -1130, -630, 100},
    {&TeethView::tissueBox, "TeethView_Main_Tool_TissueBox.png", 366, -417, 83, 99},
    {&TeethView::tissueInBox, "TeethView_Main_Tool_Tissue_In_Box.png", 363, -417, 83, 99},
    {&TeethView::budsBottle, "TeethView_Main_Tool_Bottle_Buds.png", 583, -395, 105, 99},
    {&TeethView::budBottle, "TeethView_Main_Tool_Bud_Bottle.png", 583, -395, 105, 99},
    {&TeethView::budCap, "TeethView_Main_Tool_Bud_Bottle_Cap.png", 583, -395, 105, 99},
    {&TeethView::plierTray, "Teeth_SurgeryView_Tool_Piler_Kept.png", 241, -441, 59, 100},
    {&TeethView::magnifierTray, "TeethView_Main_Tool_Camera_Zoom_Kept.png", 541, -383, 117, 100},
};

// The water rocks gently around scale s.
eng::ActionPtr Wobble(float s) {
  // One round takes three seconds. With s = 1 the sprite goes to 0.98 by 1.02, then to 1.02 by
  // 0.98, and the last second takes it back to exactly s without skew, so the rounds join without
  // a jump.
  return eng::RepeatForever::create(eng::Sequence::create(
      {eng::Spawn::create({eng::SkewTo::create(1.0f, 1.1f, 1.2f),
                           eng::ScaleTo::create(1.0f, s - 0.02f, s + 0.02f)}),
       eng::Spawn::create({eng::SkewTo::create(1.0f, 1.1f, 1.2f),
                           eng::ScaleTo::create(1.0f, s + 0.02f, s - 0.02f)}),
       eng::Spawn::create({eng::SkewTo::create(1.0f, 0, 0), eng::ScaleTo::create(1.0f, s, s)})}));
}

}  // namespace

// Looks the tool up in the same table that MakeTrays builds from, so the tool groups here and the
// plier and magnifier gliding back all agree on one resting place. A tool without a row in the
// table has no home to ask for.
eng::Vec2 TeethView::TrayHome(const eng::Node* tool) const {
  return HomeIn(kTraySprites, *this, tool, 2 * H5());
}

// Creates the tools out of sight below the edge; mainView_next_Tool_Come_Effect brings them up
// group by group. It has to run before the first group is called.
void TeethView::BuildMainTools() {
  toolTable = createSprite(this, "TeethView_Tool_Table.png", 385, -573, 99);
  MakeTrays(kTraySprites, *this, this);

  // The jet is a child of the can and is placed in the can's own coordinates, from its content
  // size, so it follows each move of the can. Its order of -1 draws it behind the can.
  if (wateringCan) {
    eng::Size c = wateringCan->getContentSize();
    wateringJet = createSprite(wateringCan, "TeethView_Main_Tool_Watering_Water_Anim4.png",
                               135 + c.width / 2, c.height + 40, -1);
    if (wateringJet) {
      wateringJet->setScale(1.5f);
      wateringJet->setVisible(false);
    }
  }
  // The bubbles ride on the pipe in the same way and stay hidden until the pipe is at work.
  if (suctionPipe) {
    bubbles[0] = createSprite(suctionPipe, "TeethView_suction_tool_hose_bubble.png", 300, 1180, 0);
    bubbles[0]->setRotation(-20);
    bubbles[1] = createSprite(suctionPipe, "TeethView_suction_tool_hose_bubble.png", 170, 1245, 0);
    for (eng::Sprite* b : bubbles)
      if (b) b->setVisible(false);
  }
  if (cleaner) {
    eng::Size c = cleaner->getContentSize();
    cleanerTop = createSprite(cleaner, "TeethView_Main_Tool_Cleaner_Top_Part1.png",
                              c.width / 2 - 125, c.height - 46, -1);
  }
  tissueInHand = createSprite(this, "TeethView_Main_Tool_Tissue_Use.png", kParked, 100);
  budInHand = createSprite(this, "TeethView_Main_Tool_Bottle_Bud_Use.png", kParked, 100);
  // The two tips share one picture, half see-through at opacity 170; the second is turned round so
  // that it serves the other way up.
  for (int i = 0; i < 2; ++i) {
    budTips[i] = createSprite(this, "TeethView_Main_Tool_Bud_Dirt.png", 1, 1, 100);
    budTips[i]->setOpacity(170);
  }
  budTips[1]->setRotation(180);

  if (isIphone5) toolTable->setScaleY(1.2f);
  // The system is stopped and parked at once, and PickWateringCan starts it again. The member is a
  // plain pointer, so the system must remain a child of this view as long as it is used. If the
  // particle file fails to load, the pick goes on without a shower.
  if (auto ps = eng::ParticleSystem::create("Shower_Particle.plist")) {
    shower = ps.get();
    ps->setScale(DesignScaleMean());
    Park(ps.get());
    ps->stopSystem();
    addChild(ps, 100);
  }
}

// The probes stay invisible because only their boxes count. The picture is cut to a fifth and
// follows the design scale, so a tool's tip has a small box in each layout. They are shared
// between tools, so a tool must place its probe before testing it.
void TeethView::BuildProbes() {
  for (eng::Sprite** p : {&probe, &probe2}) {
    *p = createSprite(this, "ZoomView_Tonsil_L_Bottom.png", kParked, 10000);
    if (*p) {
      (*p)->setScale(0.2f * DesignScaleMean());
      (*p)->setVisible(false);
    }
  }
}

// The wobble runs until it is stopped, so an earlier one on the water has to be stopped before
// another is started at a new scale.
void TeethView::StartWaterWobble(float s) { water->runAction(Wobble(s)); }

// ---- tool groups -----------------------------------------------------------------------

void TeethView::mainView_next_Tool_Come_Effect() {
  // The count goes up before the switch, so a caller that wants a certain group sets the count one
  // lower: DropJaw writes 2 to bring group 3, the plier, back for the second jaw.
  ++mainViewToolCount;
  // Each group has to give touches back itself. The 0.6 s used below outlasts the 0.5 s slide, so
  // a tool can't be picked while it is still moving up.
  setTouchOff();
  auto home = [this](eng::Sprite* s) {
    if (s) s->runAction(eng::MoveTo::create(0.5f, TrayHome(s)));
  };
  // This is a jump, not a slide: the tool lands 500 below its home at once, which leaves the space
  // free for the group sliding in.
  auto away = [this](eng::Sprite* s) {
    if (s) s->setPosition(TrayHome(s) - eng::Vec2(0, 500));
  };
  // Besides the look, the phase is the lock: the pickers accept a tool only in TrayPhase::kReady,
  // so a dimmed one stays on show but can't be taken.
  auto dim = [](eng::Sprite* s, TrayPhase phase) {
    if (s) SetOpacityPhase(s, phase);
  };
  switch (mainViewToolCount) {
    case 1:  // the watering can and the suction pipe
      for (eng::Sprite* s : {wateringCan, suctionPipe, suctionHose}) home(s);
      // The pipe and its hose are separate sprites that act as one tool, so both are dimmed.
      // PickSuctionPipe refuses the pipe until its phase is set to ready.
      dim(suctionPipe, TrayPhase::kDimmed);
      dim(suctionHose, TrayPhase::kDimmed);
      handIndicationIndex = 1;
      After(0.4f, [this] { show_MainView_Tool_Hand_Indication(); });
      TouchesOnAfter(0.6f);
      break;
    case 2:  // the cleaner, the tissue and the cotton buds
      for (eng::Sprite* s : {wateringCan, suctionPipe, suctionHose}) away(s);
      handIndicationIndex = 3;
      After(0.4f, [this] { show_MainView_Tool_Hand_Indication(); });
      // The table comes up once, with this group. Group 3 leaves it standing, so the plier and the
      // magnifier lie on it too.
      toolTable->runAction(eng::MoveTo::create(0.5f, {384, 107 - 2 * H5()}));
      for (eng::Sprite* s : {cleaner, tissueBox, tissueInBox, budsBottle, budBottle, budCap})
        home(s);
      // The cleaner is left out of this list on purpose of order: it comes first, and the other
      // two tools wait dimmed.
      for (eng::Sprite* s : {tissueBox, tissueInBox, budsBottle, budBottle, budCap})
        dim(s, TrayPhase::kDimmed);
      TouchesOnAfter(0.6f);
      break;
    case 3:  // the plier and the magnifier
      for (eng::Sprite* s : {cleaner, tissueBox, tissueInBox, budsBottle, budBottle, budCap})
        away(s);
      home(plierTray);
      home(magnifierTray);
      dim(magnifierTray, TrayPhase::kDimmed);
      // Needed when the group comes a second time: the first jaw left the tray in its pulled
      // phase, and PickPlier takes the plier only when the tray is ready.
      dim(plierTray, TrayPhase::kReady);
      // Both jaws are dirty only on the first visit. When DropJaw calls the group back, one jaw is
      // already out and the hand is not shown again.
      if (InOpacityPhase(lowerJaw, JawPhase::kDirty) &&
          InOpacityPhase(upperJaw, JawPhase::kDirty)) {
        handIndicationIndex = 6;
        After(0.4f, [this] { show_MainView_Tool_Hand_Indication(); });
      }
      TouchesOnAfter(0.6f);
      break;
    default:
      break;
  }
}

// ---- touch began -----------------------------------------------------------------------

void TeethView::MainViewTouchBegan(eng::Vec2 p) {
  // The lamp can be switched at any time; it does not end the search.
  TouchLamp(p);
  PickTool(View::kMain, p);
  isToolSoundPlaying = 0;
}

// The lamp's phase decides which way the tap switches, and the lit lamp and the light cone are
// shown or hidden together. Returns true if the tap switched the lamp.
bool TeethView::TouchLamp(eng::Vec2 p) {
  if (!InBox(lamp, p)) return false;
  if (InOpacityPhase(lamp, LampPhase::kOff)) {
    for (eng::Sprite* s : {lampOn, lightCone}) s->setVisible(true);
    SetOpacityPhase(lamp, LampPhase::kOn);
    eng::audio().playEffect("Light on.mp3");
    TouchesOnAfter(0.8f);
    // On the first switch-on touches are due back at 0.8 s, the tool group turns them off again at
    // 0.9 s, and they return at 1.5 s. The flag keeps later taps on the lamp from calling further
    // tool groups.
    if (lightPromptDone == 0) {
      // Only the first switch-on moves the level on.
      runAction(eng::Sequence::create(
          {eng::DelayTime::create(1.2f), SoundAction::create("USE WATER .mp3", 1.0f)}));
      ParkArrow(1);
      // Stopped before it is parked, since a move still running would carry the hand back into
      // view.
      lampHand->stopAllActions();
      Park(lampHand);
      After(0.9f, [this] { mainView_next_Tool_Come_Effect(); });
      lightPromptDone = 1;
    }
    return true;
  }
  if (InOpacityPhase(lamp, LampPhase::kOn)) {
    for (eng::Sprite* s : {lampOn, lightCone}) s->setVisible(false);
    SetOpacityPhase(lamp, LampPhase::kOff);
    eng::audio().playEffect("light off.mp3");
    TouchesOnAfter(0.3f);
    return true;
  }
  return false;
}

// The watering can's jet, in the main view and in the popup: it shows while
// the can is held, so the child sees the water coming out of the spout.
void TeethView::StartWaterJet(eng::Sprite* jet) {
  if (!jet) return;
  // Clears the loop left from an earlier pick; otherwise two animations would change the same
  // picture.
  jet->stopAllActions();
  jet->setVisible(false);
  jet->runAction(eng::Sequence::create(
      {ImageChange::create("TeethView_Main_Tool_Watering_Water_Anim2.png", 0.1f),
       ImageChange::create("TeethView_Main_Tool_Watering_Water_Anim3.png", 0.1f),
       eng::Show::create(), eng::CallFunc::create([jet] {
         // The endless loop is started from a callback because it has no end and so can't be a
         // step of a sequence. The callback runs as an action of the jet itself, so the captured
         // pointer is good at that moment.
         jet->runAction(eng::RepeatForever::create(eng::Animate::create(
             Frames("TeethView_Main_Tool_Watering_Water_Anim%d.png", 4, 10), 0.1f)));
       })}));
}
bool TeethView::PickWateringCan(eng::Vec2 p) {
  // Being inside the sprite's box is not enough. The touch must also fall in a strip at the left
  // edge, x 0 to 110 and y 0 to 400, which moves down by twice H5() as the tray homes do.
  if (!InBox(wateringCan, p) || !InRect(p, 0, 110, -2 * H5(), 400 - 2 * H5()) ||
      !InOpacityPhase(wateringCan, TrayPhase::kReady))
    return false;
  activeTool = kWateringCan;
  wateringCan->stopAllActions();
  arrowIndicationIndex = 2;
  show_MainView_Arrow_Indication();
  // Keeps the finger's height above the can's position: a touch at 150 on a can at -250 gives 400.
  // TakeHoldOfJaw uses the same field for the finger's own height, so its meaning depends on the
  // active tool.
  dragOffset = static_cast<int>(p.y - wateringCan->getPositionY());
  ShowIcon("TeethView_Square_Hint_Watering.png");
  StartWaterJet(wateringJet);
  if (shower) {
    shower->setPosition(wateringCan->getPosition() + eng::Vec2(30, 650));
    shower->resetSystem();
  }
  TapButtonSound();
  // The sound loops, so its id is kept; without it the sound could not be stopped when the can is
  // let go.
  toolSoundId = eng::audio().playEffect("water sprayer.mp3", true);
  hide_MainView_Tool_Hand_Indication();
  return true;
}

bool TeethView::PickSuctionPipe(eng::Vec2 p) {
  if (!InBox(suctionPipe, p) || !InRect(p, 640, 790, 80 - 2 * H5(), 420 - 2 * H5()) ||
      !InOpacityPhase(suctionPipe, TrayPhase::kReady))
    return false;
  activeTool = kSuctionPipe;
  suctionPipe->stopAllActions();
  suctionHose->stopAllActions();
  // The index is not set here as in the other pickers, so it must already point at the right spot
  // when the pipe is picked.
  show_MainView_Arrow_Indication();
  dragOffset = static_cast<int>(p.y - suctionPipe->getPositionY());
  ShowIcon("TeethView_Square_Hint_Sucking.png");
  TapButtonSound();
  hide_MainView_Tool_Hand_Indication();
  return true;
}

bool TeethView::PickCleaner(eng::Vec2 p) {
  if (!InBox(cleaner, p) || !InRect(p, 90, 240, -2 * H5(), 250 - 2 * H5()) ||
      !InOpacityPhase(cleaner, TrayPhase::kReady))
    return false;
  activeTool = kCleaner;
  arrowIndicationIndex = 3;
  show_MainView_Arrow_Indication();
  dragOffset = static_cast<int>(p.y - cleaner->getPositionY());
  ShowIcon("TeethView_Square_Hint_Cleaner.png");
  // The quick top animation, the shake and the looping sound all run without an end of their own
  // or are tied to the hold, so the release has to stop them.
  cleanerTop->runAction(eng::RepeatForever::create(
      eng::Animate::create(Frames("TeethView_Main_Tool_Cleaner_Top_Part%d.png", 1, 8), 0.02f)));
  TapButtonSound();
  toolSoundId = eng::audio().playEffect("teeth clean tool.mp3", true);
  // One particle system serves several tools, so each pick sets its picture again: bits of yellow
  // tooth here, cleaner dirt for the tissue and the buds.
  SetTexture(dirtParticles, "TeethView_YellowTeeth_R_Bottom_2.png");
  cleaner->runAction(Shake(1));
  hide_MainView_Tool_Hand_Indication();
  char_Pain_Anim();
  return true;
}

// The whole box takes the touch here, with no strip. The box and the tissue sticking out of it are
// two sprites, and both are stopped.
bool TeethView::PickTissue(eng::Vec2 p) {
  if (!InBox(tissueBox, p) || !InOpacityPhase(tissueBox, TrayPhase::kReady)) return false;
  activeTool = kTissue;
  tissueBox->stopAllActions();
  tissueInBox->stopAllActions();
  arrowIndicationIndex = 4;
  show_MainView_Arrow_Indication();
  ShowIcon("TeethView_Square_Hint_Tissue.png");
  TapButtonSound();
  SetTexture(dirtParticles, "TeethView_Cleaner_Dirt4.png");
  hide_MainView_Tool_Hand_Indication();
  return true;
}

bool TeethView::PickBud(eng::Vec2 p) {
  if (!InBox(budsBottle, p) || !InOpacityPhase(budsBottle, TrayPhase::kReady)) return false;
  activeTool = kBud;
  for (eng::Sprite* s : {budsBottle, budBottle, budCap}) s->stopAllActions();
  // The cap is laid 135 below the bottle's position, and the other two parts then take its order
  // so that all three share one layer.
  budCap->setPosition(budBottle->getPosition() - eng::Vec2(0, 135));
  budsBottle->setLocalZOrder(budCap->getLocalZOrder());
  budBottle->setLocalZOrder(budCap->getLocalZOrder());
  // A fresh bud starts without the dirt that an earlier one may have left showing.
  for (eng::Sprite* t : budTips)
    if (t) t->setVisible(false);
  arrowIndicationIndex = 5;
  show_MainView_Arrow_Indication();
  ShowIcon("TeethView_Square_Hint_Bud.png");
  TapButtonSound();
  SetTexture(dirtParticles, "TeethView_Cleaner_Dirt4.png");
  hide_MainView_Tool_Hand_Indication();
  return true;
}
