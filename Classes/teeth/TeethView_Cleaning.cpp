// The main view's five cleaning tools at work: what a move does with the
// watering can, the suction pipe, the cleaner, the tissue and the cotton
// buds in hand (the probe at the tool's tip against its targets), how each
// step ends, and what letting go of each does.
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

// ---- touch moved ---------------------------------------------------------------------------

void TeethView::MainViewTouchMoved(eng::Vec2 p) {
  // A finger near the side edges moves nothing.
  if (p.x < 50 || p.x > 700) return;
  if (InHand(View::kMain)) {
    HidePanel();
    MoveTool(View::kMain, p);
  }
  // Checked after the move because an ending clears activeTool: the panel hidden above then comes
  // back within the same event.
  if (activeTool == kNoTool) ShowPanel();
}

// The can hangs dragOffset below the finger, and the probe and shower are placed from the can, not
// from the finger. Water rises only on moves that find the probe both on waterArea and in the
// fixed rectangle, so holding the can still adds nothing. Progress lives in the water's own scale
// and opacity, which lets a later pick carry on from there.
void TeethView::MoveWateringCan(eng::Vec2 p) {
  wateringCan->setPosition(p.x, p.y - static_cast<float>(dragOffset));
  const eng::Vec2 can = wateringCan->getPosition();
  probe->setPosition(can + eng::Vec2(100, 650));
  if (shower) shower->setPosition(can + eng::Vec2(30, 650));
  if (!Touches(probe, waterArea) || !TouchesRect(probe, 260, 480, 305, 385) || !water) return;
  ParkArrow(1);
  if (water->getScaleX() < 1) {
    // The guard keeps the 8-bit opacity from wrapping. The last step is from 249 to 252 at most,
    // so growing never reaches kFull (255); only the ending below sets it.
    if (water->getOpacity() <= 249) water->setOpacity(water->getOpacity() + 3);
    water->setScale(water->getScaleX() + 0.005f, water->getScaleY() + 0.005f);
    return;
  }
  // The ending sets kFull, so a later move over a full mouth stops here and cannot run the ending
  // twice.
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
  // This ending calls up no new group. It only makes the pipe and its hose ready; the pipe's own
  // ending brings the next tools.
  for (eng::Sprite* s : {suctionPipe, suctionHose}) SetOpacityPhase(s, TrayPhase::kReady);
  HideIcon();
  ToolBurst(water->getPosition(), 0);
  // Cleared while the finger may still be down, so lifting it does not send the can through its
  // release as well.
  activeTool = kNoTool;
  StopToolSound();
  TouchesOnAfter(1.0f);
}

// Takes a reference to an array of exactly two, so either view's pair fits. The actions must stop
// before hiding, or the endless show and hide loop would bring a bubble back.
void TeethView::StopBubbles(eng::Sprite* const (&pair)[2]) {
  for (eng::Sprite* b : pair)
    if (b) {
      b->stopAllActions();
      b->setVisible(false);
    }
}

// Pipe and hose are two sprites kept at one position, so every move must set both. On the water a
// move shrinks it by one step; off the water everything that runs during sucking is stopped and
// reset, ready for the next contact.
void TeethView::MoveSuctionPipe(eng::Vec2 p) {
  const eng::Vec2 at{p.x + 250, p.y - static_cast<float>(dragOffset)};
  suctionPipe->setPosition(at);
  suctionHose->setPosition(at);
  probe->setPosition(at + eng::Vec2(-410, 750));
  if (!Touches(probe, waterArea) || !TouchesRect(probe, 220, 430, 365, 425)) {
    StopBubbles(bubbles);
    suctionPipe->stopAllActions();
    suctionHose->stopAllActions();
    // This branch runs on every move off the water, so the old wobble is stopped first or wobbles
    // would pile up. The new one starts from waterScale, the size the last sucking move left.
    water->stopAllActions();
    StartWaterWobble(waterScale);
    suctionHose->setLocalZOrder(100);
    // Back to zero so that the next contact starts the bubbles, the shaking and the sound again.
    isToolSoundPlaying = 0;
    StopToolSound();
    return;
  }
  // The hose goes behind the teeth and lips.
  suctionHose->setLocalZOrder(1);
  ParkArrow(1);
  // No running action may change the water while its scale is read and stepped below.
  water->stopAllActions();
  if (water->getScaleX() > 0.1f) {
    if (!isToolSoundPlaying) {
      // The loops last 0.4 s and 0.3 s, so the bubbles drift in and out of step: the first shows
      // at 0.1, 0.5 and 0.9 s, the second at 0, 0.3, 0.6 and 0.9 s.
      bubbles[0]->runAction(eng::RepeatForever::create(eng::Sequence::create(
          {eng::DelayTime::create(0.1f), eng::Show::create(), eng::DelayTime::create(0.1f),
           eng::Hide::create(), eng::DelayTime::create(0.2f)})));
      bubbles[1]->runAction(eng::RepeatForever::create(
          eng::Sequence::create({eng::Show::create(), eng::DelayTime::create(0.1f),
                                 eng::Hide::create(), eng::DelayTime::create(0.2f)})));
      for (eng::Sprite* s : {suctionPipe, suctionHose}) s->runAction(Shake(0.3f));
      StartToolSound("water suck.mp3");
    }
    // Opacity stops falling at 10 or just below, which avoids wrapping under zero. From 255 it
    // gets to 9 after 82 moves, while the scale needs about 180 moves from 1 to 0.1, so the scale
    // decides when the mouth is dry.
    if (water->getOpacity() > 10) water->setOpacity(water->getOpacity() - 3);
    water->setScale(water->getScaleX() - 0.005f, water->getScaleY() - 0.005f);
    waterScale = water->getScaleX();
    return;
  }
  if (water->getScaleX() == 0) return;
  // The mouth is dry.
  StopBubbles(bubbles);
  for (eng::Sprite* s : {suctionPipe, suctionHose}) s->stopAllActions();
  // The jump from about 0.1 to exactly 0 is also what the check above looks for, so the ending
  // runs once.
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
  // The next group starts up 0.2 s before touches come back on.
  After(0.8f, [this] { mainView_next_Tool_Come_Effect(); });
}

// Each move rubs every unfinished tooth under the probe by 5, then checks whether all are tagged
// done. A null tooth counts as finished.
void TeethView::MoveCleaner(eng::Vec2 p) {
  cleaner->setPosition(p.x + 110, p.y - static_cast<float>(dragOffset));
  probe->setPosition(cleaner->getPosition() + eng::Vec2(-150, 750));
  for (eng::Sprite* tooth : yellowTeeth) {
    if (!tooth || InTagPhase(tooth, TargetTag::kDone) || RubbedOut(tooth)) continue;
    const eng::Vec2 t = tooth->getPosition();
    // Overlapping the sprite is not enough: the probe must also meet a small box around the
    // tooth's position, from 25 left to 35 right and from 15 below to 20 above.
    if (!Touches(probe, tooth) || !TouchesRect(probe, t.x - 25, t.x + 35, t.y - 15, t.y + 20))
      continue;
    for (int n = 1; n <= 3; ++n)
      if (mainArrows[n - 1]->getNumberOfRunningActions() > 0) ParkArrow(n);
    // This is an exact match on 10, so a tooth's opacity has to be a multiple of 5. From 255 it
    // takes 49 moves to reach 10 and the 50th finishes the tooth. A value that stepped from 12 to
    // 7 would be skipped as rubbed out without being tagged done.
    if (InOpacityPhase(tooth, RubPhase::kLastRub)) {
      if (dirtParticles) dirtParticles->stopSystem();
      SetOpacityPhase(tooth, RubPhase::kRubbedOut);
      ToolBurst(t, 0);
      SetTagPhase(tooth, TargetTag::kDone);
      continue;
    }
    // With steps of 5 this restarts the dirt burst on every third rub: at 255, 240, 225 and so on.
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
  // Replaces the first tooth's kDone, so the check for all teeth no longer passes and the ending
  // is not repeated. The tooth is still skipped above because its opacity of 5 counts as rubbed
  // out.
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
  // Only 1 to 10 ends the step. From 255 in steps of 3 the dirt reaches 9 after 82 moves and the
  // next one finishes it. Zero is what the ending leaves behind, so it goes into this branch,
  // where the guard on 3 keeps it from wrapping.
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
  // A used tissue is crumpled and drops straight down to y -500, unlike one let go early, which
  // glides back to its box.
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

// The bud has two working ends, with a probe and a dirty tip at each, placed opposite each other
// around the finger. Either end can rub a spot, but a spot loses only 5 a move even when both
// touch it.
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
    // When both ends touch, the first one gets the dirt burst and the stained tip.
    eng::Sprite* end = first ? probe : probe2;
    if (spot->getOpacity() % 15 == 0 && dirtParticles) {
      dirtParticles->setPosition(end->getPosition());
      dirtParticles->resetSystem();
    }
    // The tip looks dirty only after some rubbing: a spot starting at 255 is at 175 after 16
    // moves, so the 17th shows it.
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
  // As with the teeth, this replaces the first spot's kDone and keeps the ending from running
  // again.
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
  // The hint hand waits until the can is home, while activeTool is cleared at once.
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
      // A shake stopped halfway can leave the part tilted, so the rotation is set straight by
      // hand.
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
  // Read at the moment of release and captured by value. The hint returns only while the first
  // tooth is above 10: at 15 it shows, at 10 or 5 it does not, whatever the other five look like.
  const bool firstClean = yellowTeeth[0] && RubbedDown(yellowTeeth[0]);
  cleaner->runAction(eng::Sequence::create(
      {eng::MoveTo::create(0.2f, TrayHome(cleaner)), eng::CallFunc::create([this, firstClean] {
         if (!firstClean) show_MainView_Tool_Hand_Indication();
       })}));
  PutSound();
  activeTool = kNoTool;
  HideIcon();
}

// The dirt keeps its opacity, so the next tissue goes on where this one stopped.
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
  // The second spot alone decides here: the hint returns while its opacity is above 10.
  if (!RubbedDown(cleanerDirt[1])) show_MainView_Tool_Hand_Indication();
  GlideHomeAndPark(budInHand, TrayHome(budBottle), 0.2f);
  PutSound();
  activeTool = kNoTool;
  HideIcon();
}
