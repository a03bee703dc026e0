// The main view of the teeth level: the ceiling lamp, the tool groups that
// come up from the bottom edge, and the five cleaning tools (watering can,
// suction pipe, cleaner, tissue, cotton buds) with their drags, progress and
// endings. A tool's working tip is a probe placed at a fixed offset from the
// tool; the probe's box against a target's box decides whether it works.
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
#include "teeth/TeethView.h"
#include "toolkit/CustomActions.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SceneHelpers.h"

namespace {

float H5() { return static_cast<float>(I5_Height); }

std::vector<std::string> Frames(const char* pattern, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, i);
    out.push_back(name);
  }
  return out;
}

// The tray sprites of the main view: where each starts (below the screen)
// and where it stands once its group is up (less twice `I5_Height`).
struct TraySprite {
  eng::Sprite* TeethView::*node;
  const char* image;
  float x, startY, homeY;
  int z;
};
const TraySprite kTraySprites[] = {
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
  return eng::RepeatForever::create(eng::Sequence::create(
      {eng::Spawn::create({eng::SkewTo::create(1.0f, 1.1f, 1.2f),
                           eng::ScaleTo::create(1.0f, s - 0.02f, s + 0.02f)}),
       eng::Spawn::create({eng::SkewTo::create(1.0f, 1.1f, 1.2f),
                           eng::ScaleTo::create(1.0f, s + 0.02f, s - 0.02f)}),
       eng::Spawn::create({eng::SkewTo::create(1.0f, 0, 0), eng::ScaleTo::create(1.0f, s, s)})}));
}

// Endless pulse of a tray sprite that has become usable.
eng::ActionPtr Pulse() {
  return eng::RepeatForever::create(
      eng::Sequence::create({eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.1f, 1.0f)}));
}

eng::ActionPtr Shake(float degrees) {
  return eng::RepeatForever::create(eng::Sequence::create(
      {eng::RotateBy::create(0.05f, -degrees), eng::RotateBy::create(0.05f, degrees)}));
}

// A box test against a rectangle given by its edges.
bool TouchesRect(const eng::Node* n, float x0, float x1, float y0, float y1) {
  return n && n->getBoundingBox().intersectsRect(eng::Rect(x0, y0, x1 - x0, y1 - y0));
}

void SetTexture(eng::ParticleSystem* ps, const std::string& image) {
  if (ps) ps->setTexture(eng::TextureCache::instance().addImage(image));
}

}  // namespace

eng::Vec2 TeethView::TrayHome(const eng::Node* tool) const {
  for (const TraySprite& t : kTraySprites)
    if (this->*t.node == tool) return {t.x, t.homeY - 2 * H5()};
  return kParked;
}

void TeethView::BuildMainTools() {
  toolTable = createSprite(this, "TeethView_Tool_Table.png", 385, -573, 99);
  for (const TraySprite& t : kTraySprites)
    this->*t.node = createSprite(this, t.image, t.x, t.startY, t.z);

  if (wateringCan) {
    eng::Size c = wateringCan->getContentSize();
    wateringJet = createSprite(wateringCan, "TeethView_Main_Tool_Watering_Water_Anim4.png",
                               135 + c.width / 2, c.height + 40, -1);
    if (wateringJet) {
      wateringJet->setScale(1.5f);
      wateringJet->setVisible(false);
    }
  }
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
  for (int i = 0; i < 2; ++i) {
    budTips[i] = createSprite(this, "TeethView_Main_Tool_Bud_Dirt.png", 1, 1, 100);
    budTips[i]->setOpacity(170);
  }
  budTips[1]->setRotation(180);

  if (isIphone5) toolTable->setScaleY(1.2f);
  if (auto ps = eng::ParticleSystem::create("Shower_Particle.plist")) {
    shower = ps.get();
    ps->setScale(DesignScaleMean());
    Park(ps.get());
    ps->stopSystem();
    addChild(ps, 100);
  }
}

void TeethView::BuildProbes() {
  for (eng::Sprite** p : {&probe, &probe2}) {
    *p = createSprite(this, "ZoomView_Tonsil_L_Bottom.png", kParked, 10000);
    if (*p) {
      (*p)->setScale(0.2f * DesignScaleMean());
      (*p)->setVisible(false);
    }
  }
}

void TeethView::StartWaterWobble(float s) { water->runAction(Wobble(s)); }

// ---- tool groups -----------------------------------------------------------------------

void TeethView::mainView_next_Tool_Come_Effect() {
  ++mainViewToolCount;
  setTouchOff();
  auto home = [this](eng::Sprite* s) {
    if (s) s->runAction(eng::MoveTo::create(0.5f, TrayHome(s)));
  };
  auto away = [this](eng::Sprite* s) {
    if (s) s->setPosition(TrayHome(s) - eng::Vec2(0, 500));
  };
  auto dim = [](eng::Sprite* s, TrayPhase phase) {
    if (s) SetOpacityPhase(s, phase);
  };
  switch (mainViewToolCount) {
    case 1:  // the watering can and the suction pipe
      for (eng::Sprite* s : {wateringCan, suctionPipe, suctionHose}) home(s);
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
      toolTable->runAction(eng::MoveTo::create(0.5f, {384, 107 - 2 * H5()}));
      for (eng::Sprite* s : {cleaner, tissueBox, tissueInBox, budsBottle, budBottle, budCap})
        home(s);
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
      dim(plierTray, TrayPhase::kReady);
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

bool TeethView::TouchLamp(eng::Vec2 p) {
  if (!InBox(lamp, p)) return false;
  if (InOpacityPhase(lamp, LampPhase::kOff)) {
    for (eng::Sprite* s : {lampOn, lightCone}) s->setVisible(true);
    SetOpacityPhase(lamp, LampPhase::kOn);
    eng::audio().playEffect("Light on.mp3");
    TouchesOnAfter(0.8f);
    if (lightPromptDone == 0) {
      // Only the first switch-on moves the level on.
      runAction(eng::Sequence::create(
          {eng::DelayTime::create(1.2f), SoundAction::create("USE WATER .mp3", 1.0f)}));
      ParkArrow(1);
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
  jet->stopAllActions();
  jet->setVisible(false);
  jet->runAction(eng::Sequence::create(
      {ImageChange::create("TeethView_Main_Tool_Watering_Water_Anim2.png", 0.1f),
       ImageChange::create("TeethView_Main_Tool_Watering_Water_Anim3.png", 0.1f),
       eng::Show::create(), eng::CallFunc::create([jet] {
         jet->runAction(eng::RepeatForever::create(eng::Animate::create(
             Frames("TeethView_Main_Tool_Watering_Water_Anim%d.png", 4, 10), 0.1f)));
       })}));
}
bool TeethView::PickWateringCan(eng::Vec2 p) {
  if (!InBox(wateringCan, p) || !InRect(p, 0, 110, -2 * H5(), 400 - 2 * H5()) ||
      !InOpacityPhase(wateringCan, TrayPhase::kReady))
    return false;
  activeTool = kWateringCan;
  wateringCan->stopAllActions();
  arrowIndicationIndex = 2;
  show_MainView_Arrow_Indication();
  dragOffset = static_cast<int>(p.y - wateringCan->getPositionY());
  ShowIcon("TeethView_Square_Hint_Watering.png");
  StartWaterJet(wateringJet);
  if (shower) {
    shower->setPosition(wateringCan->getPosition() + eng::Vec2(30, 650));
    shower->resetSystem();
  }
  TapButtonSound();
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
  if (cleanerTop)
    cleanerTop->runAction(eng::RepeatForever::create(
        eng::Animate::create(Frames("TeethView_Main_Tool_Cleaner_Top_Part%d.png", 1, 8), 0.02f)));
  TapButtonSound();
  toolSoundId = eng::audio().playEffect("teeth clean tool.mp3", true);
  SetTexture(dirtParticles, "TeethView_YellowTeeth_R_Bottom_2.png");
  cleaner->runAction(Shake(1));
  hide_MainView_Tool_Hand_Indication();
  char_Pain_Anim();
  return true;
}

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
  budCap->setPosition(budBottle->getPosition() - eng::Vec2(0, 135));
  budsBottle->setLocalZOrder(budCap->getLocalZOrder());
  budBottle->setLocalZOrder(budCap->getLocalZOrder());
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

// ---- touch moved ---------------------------------------------------------------------------

void TeethView::MainViewTouchMoved(eng::Vec2 p) {
  // A finger near the side edges moves nothing.
  if (p.x < 50 || p.x > 700) return;
  if (InHand(View::kMain)) {
    HidePanel();
    MoveTool(View::kMain, p);
  }
  if (activeTool == kNoTool) ShowPanel();
}

void TeethView::MoveWateringCan(eng::Vec2 p) {
  wateringCan->setPosition(p.x, p.y - static_cast<float>(dragOffset));
  const eng::Vec2 can = wateringCan->getPosition();
  probe->setPosition(can + eng::Vec2(100, 650));
  if (shower) shower->setPosition(can + eng::Vec2(30, 650));
  if (!Touches(probe, waterArea) || !TouchesRect(probe, 260, 480, 305, 385) || !water) return;
  ParkArrow(1);
  if (water->getScaleX() < 1) {
    if (water->getOpacity() <= 249) water->setOpacity(water->getOpacity() + 3);
    water->setScale(water->getScaleX() + 0.005f, water->getScaleY() + 0.005f);
    return;
  }
  if (InOpacityPhase(water, WaterPhase::kFull)) return;
  // The mouth is full.
  if (shower) {
    shower->stopSystem();
    Park(shower);
  }
  water->setScale(1);
  char_Happy_Anim();
  PraiseThenPrompt("SUCK THE WATER WITH THE PIPE .mp3", 1.7f);
  SetOpacityPhase(water, WaterPhase::kFull);
  StartWaterWobble(1);
  wateringJet->stopAllActions();
  wateringJet->setVisible(false);
  SetOpacityPhase(wateringCan, TrayPhase::kDimmed);
  wateringCan->runAction(eng::MoveTo::create(0.2f, TrayHome(wateringCan)));
  PutSound();
  handIndicationIndex = 2;
  show_MainView_Tool_Hand_Indication();
  for (eng::Sprite* s : {suctionPipe, suctionHose}) SetOpacityPhase(s, TrayPhase::kReady);
  HideIcon();
  ToolBurst(water->getPosition(), 0);
  activeTool = kNoTool;
  StopToolSound();
  TouchesOnAfter(1.0f);
}

void TeethView::StopBubbles(eng::Sprite* const (&pair)[2]) {
  for (eng::Sprite* b : pair)
    if (b) {
      b->stopAllActions();
      b->setVisible(false);
    }
}

void TeethView::MoveSuctionPipe(eng::Vec2 p) {
  const eng::Vec2 at{p.x + 250, p.y - static_cast<float>(dragOffset)};
  suctionPipe->setPosition(at);
  suctionHose->setPosition(at);
  probe->setPosition(at + eng::Vec2(-410, 750));
  if (!Touches(probe, waterArea) || !TouchesRect(probe, 220, 430, 365, 425)) {
    StopBubbles(bubbles);
    suctionPipe->stopAllActions();
    suctionHose->stopAllActions();
    water->stopAllActions();
    StartWaterWobble(waterScale);
    suctionHose->setLocalZOrder(100);
    isToolSoundPlaying = 0;
    StopToolSound();
    return;
  }
  // The hose goes behind the teeth and lips.
  suctionHose->setLocalZOrder(1);
  ParkArrow(1);
  water->stopAllActions();
  if (water->getScaleX() > 0.1f) {
    if (!isToolSoundPlaying) {
      if (bubbles[0])
        bubbles[0]->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::DelayTime::create(0.1f), eng::Show::create(), eng::DelayTime::create(0.1f),
             eng::Hide::create(), eng::DelayTime::create(0.2f)})));
      if (bubbles[1])
        bubbles[1]->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::Show::create(), eng::DelayTime::create(0.1f),
                                   eng::Hide::create(), eng::DelayTime::create(0.2f)})));
      for (eng::Sprite* s : {suctionPipe, suctionHose}) s->runAction(Shake(0.3f));
      StartToolSound("water suck.mp3");
    }
    if (water->getOpacity() > 10) water->setOpacity(water->getOpacity() - 3);
    water->setScale(water->getScaleX() - 0.005f, water->getScaleY() - 0.005f);
    waterScale = water->getScaleX();
    return;
  }
  if (water->getScaleX() == 0) return;
  // The mouth is dry.
  StopBubbles(bubbles);
  for (eng::Sprite* s : {suctionPipe, suctionHose}) s->stopAllActions();
  water->setScale(0);
  SetOpacityPhase(water, WaterPhase::kEmpty);
  char_Happy_Anim();
  PraiseThenPrompt("CLEAN THE TEETH.mp3", 1.1f);
  for (eng::Sprite* s : {suctionPipe, suctionHose})
    if (s) {
      SetOpacityPhase(s, TrayPhase::kDimmed);
      s->runAction(eng::MoveTo::create(0.2f, TrayHome(s)));
    }
  PutSound();
  HideIcon();
  ToolBurst(water->getPosition(), 0);
  StopToolSound();
  activeTool = kNoTool;
  TouchesOnAfter(1.0f);
  After(0.8f, [this] { mainView_next_Tool_Come_Effect(); });
}

void TeethView::MoveCleaner(eng::Vec2 p) {
  cleaner->setPosition(p.x + 110, p.y - static_cast<float>(dragOffset));
  probe->setPosition(cleaner->getPosition() + eng::Vec2(-150, 750));
  for (eng::Sprite* tooth : yellowTeeth) {
    if (!tooth || InTagPhase(tooth, TargetTag::kDone) || RubbedOut(tooth)) continue;
    const eng::Vec2 t = tooth->getPosition();
    if (!Touches(probe, tooth) || !TouchesRect(probe, t.x - 25, t.x + 35, t.y - 15, t.y + 20))
      continue;
    for (int n = 1; n <= 3; ++n)
      if (mainArrows[n - 1]->getNumberOfRunningActions() > 0) ParkArrow(n);
    if (InOpacityPhase(tooth, RubPhase::kLastRub)) {
      if (dirtParticles) dirtParticles->stopSystem();
      SetOpacityPhase(tooth, RubPhase::kRubbedOut);
      ToolBurst(t, 0);
      SetTagPhase(tooth, TargetTag::kDone);
      continue;
    }
    if (tooth->getOpacity() % 15 == 0 && dirtParticles && probe) {
      dirtParticles->setPosition(probe->getPosition() + eng::Vec2(-10, 20));
      dirtParticles->resetSystem();
    }
    tooth->setOpacity(tooth->getOpacity() - 5);
  }
  for (eng::Sprite* tooth : yellowTeeth)
    if (tooth && !InTagPhase(tooth, TargetTag::kDone)) return;
  // All six teeth shine.
  char_Happy_Anim();
  appreciation_Vocal();
  handIndicationIndex = 4;
  show_MainView_Tool_Hand_Indication();
  cleaner->stopAllActions();
  for (eng::Sprite* s : {tissueBox, tissueInBox})
    if (s) {
      SetOpacityPhase(s, TrayPhase::kReady);
      s->runAction(Pulse());
    }
  StopToolSound();
  SetOpacityPhase(cleaner, TrayPhase::kDimmed);
  cleaner->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.1f), eng::MoveTo::create(0.2f, TrayHome(cleaner))}));
  cleanerTop->stopAllActions();
  PutSound();
  activeTool = kNoTool;
  SetTagPhase(yellowTeeth[0], TargetTag::kGroupDone);
  HideIcon();
  TouchesOnAfter(1.0f);
}

void TeethView::MoveTissue(eng::Vec2 p) {
  tissueInHand->setPosition(p.x, p.y + 50);
  probe->setPosition(tissueInHand->getPosition());
  if (!Touches(probe, tissueDirt)) {
    StopToolSound();
    return;
  }
  ParkArrow(1);
  StartToolSound("ear bud clean.mp3");
  const uint8_t o = tissueDirt->getOpacity();
  if (!(o < 11 && o != 0)) {
    if (o % 15 == 0 && dirtParticles) {
      dirtParticles->setPosition(probe->getPosition());
      dirtParticles->resetSystem();
    }
    if (o >= 3) tissueDirt->setOpacity(o - 3);
    return;
  }
  // The tongue is clean.
  if (dirtParticles) dirtParticles->stopSystem();
  char_Happy_Anim();
  appreciation_Vocal();
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.0f), SoundAction::create("CLEAN THE TEETH.mp3", 2.24f)}));
  HideIcon();
  tissueDirt->setOpacity(0);
  StopToolSound();
  ToolBurst(tissueDirt->getPosition(), 0);
  for (eng::Sprite* s : {tissueBox, tissueInBox}) SetOpacityPhase(s, TrayPhase::kDimmed);
  tissueInHand->setTexture("TeethView_Main_Tool_TissueCrushed.png");
  tissueInHand->setLocalZOrder(50);
  tissueInHand->runAction(eng::MoveTo::create(0.2f, {tissueInHand->getPositionX(), -500}));
  handIndicationIndex = 5;
  show_MainView_Tool_Hand_Indication();
  for (eng::Sprite* s : {budsBottle, budBottle, budCap})
    if (s) {
      SetOpacityPhase(s, TrayPhase::kReady);
      s->runAction(Pulse());
    }
  activeTool = kNoTool;
  TouchesOnAfter(0.5f);
}

void TeethView::BudCapBack() {
  budCap->setPosition(budBottle->getPosition());
  budCap->setLocalZOrder(budBottle->getLocalZOrder());
}

void TeethView::MoveBud(eng::Vec2 p) {
  budInHand->setPosition(p);
  probe->setPosition(p + eng::Vec2(-60, 120));
  probe2->setPosition(p + eng::Vec2(60, -120));
  budTips[0]->setPosition(p + eng::Vec2(-50, 150));
  budTips[1]->setPosition(p + eng::Vec2(50, -150));
  bool probeOnSpot = false;
  for (eng::Sprite* spot : cleanerDirt) {
    if (!spot || InTagPhase(spot, TargetTag::kDone) || RubbedOut(spot)) continue;
    const bool first = Touches(probe, spot);
    const bool second = Touches(probe2, spot);
    if (!first && !second) continue;
    probeOnSpot = probeOnSpot || first;
    StartToolSound("ear bud clean.mp3");
    for (int n = 1; n <= 5; ++n)
      if (mainArrows[n - 1]->getNumberOfRunningActions() > 0) ParkArrow(n);
    if (InOpacityPhase(spot, RubPhase::kLastRub)) {
      if (dirtParticles) dirtParticles->stopSystem();
      StopToolSound();
      SetOpacityPhase(spot, RubPhase::kRubbedOut);
      ToolBurst(spot->getPosition(), 0);
      SetTagPhase(spot, TargetTag::kDone);
      continue;
    }
    eng::Sprite* end = first ? probe : probe2;
    if (spot->getOpacity() % 15 == 0 && dirtParticles) {
      dirtParticles->setPosition(end->getPosition());
      dirtParticles->resetSystem();
    }
    if (spot->getOpacity() <= 179 && budTips[first ? 0 : 1])
      budTips[first ? 0 : 1]->setVisible(true);
    spot->setOpacity(spot->getOpacity() - 5);
  }
  if (!probeOnSpot) {
    if (dirtParticles) dirtParticles->stopSystem();
    StopToolSound();
  }
  for (eng::Sprite* spot : cleanerDirt)
    if (spot && !InTagPhase(spot, TargetTag::kDone)) return;
  // Every dirt spot is gone.
  if (dirtParticles) dirtParticles->stopSystem();
  for (eng::Sprite* t : budTips)
    if (t) Park(t);
  char_Happy_Anim();
  BudCapBack();
  StopToolSound();
  SetOpacityPhase(budInHand, TrayPhase::kDimmed);
  GlideHomeAndParkAfter(budInHand, TrayHome(budBottle), 0.1f, 0.2f);
  PutSound();
  SetTagPhase(cleanerDirt[0], TargetTag::kGroupDone);
  activeTool = kNoTool;
  HideIcon();
  After(0.5f, [this] { mainView_next_Tool_Come_Effect(); });
  TouchesOnAfter(1.0f);
}

// ---- touch ended -------------------------------------------------------------------------------

void TeethView::MainViewTouchEnded(eng::Vec2 p) { ReleaseTool(View::kMain, p); }

void TeethView::ReleaseWateringCan(eng::Vec2) {
  if (shower) {
    shower->stopSystem();
    Park(shower);
  }
  StopToolSound();
  HideIcon();
  wateringJet->stopAllActions();
  wateringJet->setVisible(false);
  wateringCan->runAction(eng::Sequence::create(
      {eng::MoveTo::create(0.2f, TrayHome(wateringCan)),
       eng::CallFunc::create([this] { show_MainView_Tool_Hand_Indication(); })}));
  PutSound();
  ParkArrow(1);
  activeTool = kNoTool;
}

void TeethView::ReleaseSuctionPipe(eng::Vec2) {
  StopBubbles(bubbles);
  for (eng::Sprite* s : {suctionPipe, suctionHose})
    if (s) {
      s->stopAllActions();
      s->setRotation(0);
    }
  // The water stays as big as the pipe left it.
  water->stopAllActions();
  water->setScale(waterScale);
  StartWaterWobble(waterScale);
  isToolSoundPlaying = 0;
  StopToolSound();
  HideIcon();
  PutSound();
  suctionPipe->runAction(eng::Sequence::create(
      {eng::MoveTo::create(0.2f, TrayHome(suctionPipe)),
       eng::CallFunc::create([this] { show_MainView_Tool_Hand_Indication(); })}));
  suctionHose->runAction(eng::MoveTo::create(0.2f, TrayHome(suctionHose)));
  ParkArrow(1);
  activeTool = kNoTool;
}

void TeethView::ReleaseCleaner(eng::Vec2) {
  StopToolSound();
  cleanerTop->stopAllActions();
  for (int n = 1; n <= 3; ++n) ParkArrow(n);
  cleaner->stopAllActions();
  const bool firstClean = yellowTeeth[0] && RubbedDown(yellowTeeth[0]);
  cleaner->runAction(eng::Sequence::create(
      {eng::MoveTo::create(0.2f, TrayHome(cleaner)), eng::CallFunc::create([this, firstClean] {
         if (!firstClean) show_MainView_Tool_Hand_Indication();
       })}));
  PutSound();
  activeTool = kNoTool;
  HideIcon();
}

void TeethView::ReleaseTissue(eng::Vec2) {
  StopToolSound();
  ParkArrow(1);
  show_MainView_Tool_Hand_Indication();
  GlideHomeAndPark(tissueInHand, tissueBox->getPosition(), 0.2f);
  activeTool = kNoTool;
  HideIcon();
}

void TeethView::ReleaseBud(eng::Vec2) {
  for (eng::Sprite* t : budTips)
    if (t) Park(t);
  for (int n = 1; n <= 5; ++n) ParkArrow(n);
  if (dirtParticles) dirtParticles->stopSystem();
  BudCapBack();
  if (!RubbedDown(cleanerDirt[1])) show_MainView_Tool_Hand_Indication();
  GlideHomeAndPark(budInHand, TrayHome(budBottle), 0.2f);
  PutSound();
  activeTool = kNoTool;
  HideIcon();
}
