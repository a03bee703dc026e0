// The arm level's first seven treatment steps, on the arm in the main view:
// cotton buds, tweezers, injection, ice, spray, gel and the magnifier that
// opens the zoom view. Each step function runs on every move of the tool.
#include <cmath>
#include <cstdio>

#include "arm_knee/ArmView.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/base/random.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SceneHelpers.h"

namespace {

// One of two mood names, even chance.
const char* EitherOf(const char* a, const char* b) { return eng::random().next() % 2 == 0 ? a : b; }

}  // namespace

// The two tip squares of the bud rub the dirt off; the middle of
// the bud does nothing.
void ArmView::StepBuds() {
  eng::Sprite* bud = tray.inUseImage[kBuds];
  eng::Rect box = bud->getBoundingBox();
  // The tips are 30 by 30 squares at the lower left and upper right corners of the bud's box, and
  // an injury counts as touched when its position lies in one of them.
  eng::Rect lowerTip(box.minX(), box.minY(), 30, 30);
  eng::Rect upperTip(box.maxX() - 30, box.maxY() - 30, 30, 30);
  for (int k = 0; k < 2; ++k) {
    eng::Sprite* injury = budInjury[k];
    if (injury->getOpacity() == 0) continue;
    eng::Vec2 at = injury->getPosition();
    bool low = lowerTip.containsPoint(at), high = upperTip.containsPoint(at);
    if (low) {
      // budTipState follows the picture: 0 is a clean bud, 1 the lower tip used, 2 the upper tip,
      // 3 both. The lower tip leads from 0 to 1 or from 2 to 3; the upper tip changes the picture
      // on a clean bud.
      if (budTipState == 0) {
        bud->setTexture("ArnViewBud_Down.png");
        budTipState = 1;
      } else if (budTipState == 2) {
        bud->setTexture("ArnViewBud_DownAndUp.png");
        budTipState = 3;
      }
    } else if (high && budTipState == 0) {
      bud->setTexture("ArnViewBud_Up.png");
      budTipState = 2;
    }
    if (!low && !high) continue;
    mainHint[1 + k]->HideHint();
    if (injury->getOpacity() > 10) {
      PlaySfxContinous("ear bud clean.mp3", 0.6f);
      PlayAnimationContinous(EitherOf("Tired", "Tired_Down"));
      // Each move over the dirt takes 10 off. From a full 255 it is 5 after 25 moves, which is
      // below 11, so it snaps to 0 and this bud is thrown away.
      injury->setOpacity(injury->getOpacity() - 10);
      if (injury->getOpacity() < 11) {
        budCap->setVisible(true);
        injury->setOpacity(0);
        ToolBurst(at, 0);
        ThrowBudAway();
        ReturnTool(kBuds, 0.5f);
      }
    }
  }
  // A cleaned injury is at exactly 0, so the step finishes in the same call that cleans the second
  // one.
  if (!tray.toolDone[kBuds] && budInjury[0]->getOpacity() <= 4 && budInjury[1]->getOpacity() <= 4) {
    budCap->setVisible(true);
    ThrowBudAway();
    FinishStep(kBuds, {.returnDelay = 0.5f});
  }
}

// The tweezers take one thorn at a time and carry it to the plate.
void ArmView::StepTweezers() {
  eng::Sprite* tweezers = tray.inUseImage[kTweezers];
  eng::Rect box = tweezers->getBoundingBox();
  if (OpacityPhase<TweezersPhase>(tweezers) == TweezersPhase::kOpen) {
    // The open tweezers grip at 50 in from the left and 20 below the top of their box.
    eng::Vec2 grip(box.minX() + 50, box.maxY() - 20);
    for (int k = 0; k < 4; ++k) {
      if (!thorn[k]->isVisible() || !thorn[k]->getBoundingBox().containsPoint(grip)) continue;
      PlayAnimationContinous(EitherOf("Pain", "Pain_Down"));
      ShowPlate();
      PlaySfxContinous("Thorns pick.mp3", 0.6f);
      spotHint[k]->HideHint();
      // Hiding the thorn both takes it off the arm and records it as pulled; the finish test below
      // looks at nothing else.
      thorn[k]->setVisible(false);
      tweezers->setTexture("Armview_Pressed_Twiz.png");
      SetOpacityPhase(tweezers, TweezersPhase::kHoldingThorn);
      // The tag remembers which thorn is held until the drop, and the return keeps overlapping
      // thorns from being taken together.
      SetHeldThorn(k);
      return;
    }
    return;
  }
  eng::Vec2 drop(box.minX() + 20, box.maxY());
  if (!plate->getBoundingBox().containsPoint(drop)) return;
  int k = HeldThorn();
  // A tag outside 0 to 3 falls back to the first thorn, which keeps the index into plateThorn in
  // range.
  if (k < 0 || k > 3) k = 0;
  PlaySfxContinous("put in plate.mp3", 1);
  ToolBurst(plate->getPosition(), 0.5f);
  if (plateThorn[k]) {
    eng::Vec2 to = ConvertBetween(plate, this, plateThorn[k]->getPosition());
    // A copy is thrown from the tweezers to the spot of this thorn's twin on the plate, and the
    // twin itself appears after one second.
    ThrowCopy(this, "Kneeview_Thron_2.png", drop, 22, to, 100, 1.0f);
    plateThorn[k]->runAction(
        eng::Sequence::create({eng::DelayTime::create(1.0f), eng::Show::create()}));
  }
  SetOpacityPhase(tweezers, TweezersPhase::kOpen);
  tweezers->setTexture("Armview_Open_Twiz.png");
  if (tray.toolDone[kTweezers]) return;
  // This test must stay behind the drop. The last thorn is hidden as soon as it is gripped, so
  // testing earlier would end the step with it still in the tweezers.
  for (auto* t : thorn)
    if (t->isVisible()) return;
  isDragging = false;
  tray.ShowPanel();
  FinishTweezers();
  // The plate stays for one more second, the time the last thorn needs to show on it.
  scheduleOnce([this](float) { HidePlate(); }, 1.0f, "HidePlate");
  ReturnTool(kTweezers, 0.1f);
}

// The injection, first half: the needle reaches a spot and the syringe waits there
// for its tap.
void ArmView::StepInjection() {
  eng::Sprite* syringe = tray.inUseImage[kInjection];
  // The needle point is 13 in from the left and 10 down from the top of the
  // turned syringe's box; the picture draws its tip as near to it as it
  // can (the knee's upright syringe is the same picture).
  eng::Rect box = syringe->getBoundingBox();
  eng::Vec2 needle{box.minX() + 13, box.maxY() - 10};
  for (int k = 0; k < 2; ++k) {
    // Once one spot has caught the needle the syringe is no longer in the hand, so further moves
    // do nothing until TapInjection resets it.
    if (OpacityPhase<SyringePhase>(syringe) != SyringePhase::kInHand) continue;
    if (!injectionSpot[k]->getBoundingBox().containsPoint(needle)) continue;
    isDragging = false;
    tray.ShowPanel();
    inSecondPhase = true;
    for (auto* h : mainHint) h->HideHint();
    eng::Vec2 spot = injectionSpot[k]->getPosition();
    // The hint hand is lifted above the syringe it points at; TapInjection lowers it again.
    mainHint[0]->setLocalZOrder(syringe->getLocalZOrder() + 1);
    mainHint[0]->ShowTapHintHand(spot + eng::Vec2(50, -50), 0, 0);
    SetOpacityPhase(syringe, SyringePhase::kWaitingForTap);
    // The tap handler gets just the touch point, so the spot's number has to travel in the
    // syringe's tag.
    SetSyringeSpot(k);
    syringe->runAction(
        eng::MoveTo::create(0.5f, k == 1 ? eng::Vec2(685, 85) : eng::Vec2(580, 105)));
    return;
  }
}

// The injection, second half: a tap on the waiting syringe injects the spot.
void ArmView::TapInjection(eng::Vec2 p) {
  eng::Sprite* syringe = tray.inUseImage[kInjection];
  if (OpacityPhase<SyringePhase>(syringe) != SyringePhase::kWaitingForTap ||
      !syringe->getBoundingBox().containsPoint(p))
    return;
  int k = SyringeSpot() == 1 ? 1 : 0;
  PlayAnimationContinous(EitherOf("Pain_Down", "Pain"));
  eng::audio().playEffect("AW THAT IS PAINFUL .mp3");
  eng::audio().playEffect("injection suck.mp3");
  // The phase is reset before the animation plays, so a second tap during it is ignored and the
  // syringe is ready for the other spot.
  SetOpacityPhase(syringe, SyringePhase::kInHand);
  syringe->runAction(eng::Sequence::create(
      {eng::Animate::create({"Kneeview_Injection_2.png", "Kneeview_Injection_3.png",
                             "Kneeview_Injection_4.png", "Kneeview_Injection_5.png"},
                            0.1f),
       eng::DelayTime::create(1.0f), ImageChange::create("Kneeview_Injection_1.png")}));
  ReturnTool(kInjection, 0.5f);
  eng::Sprite* spot = injectionSpot[k];
  SetOpacityPhase(spot, InjectionSpotPhase::kInjected);
  // The spot is scaled to zero as well as hidden, because StepInjection tests its box and not its
  // phase or visibility.
  spot->runAction(eng::Sequence::create(
      {eng::Animate::create({"Armview_Injury_Injection_1.png", "Armview_Injury_Injection_1.png",
                             "Armview_Injury_Injection_2.png", "Armview_Injury_Injection_3.png"},
                            0.1f),
       eng::Hide::create(), eng::ScaleTo::create(0, 0)}));
  ToolBurst(spot->getPosition(), 1);
  inSecondPhase = false;
  mainHint[0]->setLocalZOrder(syringe->getLocalZOrder() - 1);
  mainHint[0]->HideHint();
  // Either spot may come first; the step ends with the tap that marks the second one as injected.
  if (!tray.toolDone[kInjection] &&
      OpacityPhase<InjectionSpotPhase>(injectionSpot[0]) == InjectionSpotPhase::kInjected &&
      OpacityPhase<InjectionSpotPhase>(injectionSpot[1]) == InjectionSpotPhase::kInjected) {
    ToolEntry(kIce, kGel, 2);
    FinishStep(kInjection, OnlyNext());
  }
}

// Rubbing the bruise with the ice, 3 opacity a move.
void ArmView::StepIce() {
  eng::Sprite* ice = tray.inUseImage[kIce];
  eng::Vec2 at = iceBruise->getPosition();
  // From a full 255, 82 moves bring the bruise to 9. That is under 11, so the same call clears it
  // and finishes the step.
  if (iceBruise->getOpacity() > 10 && ice->getBoundingBox().containsPoint(at)) {
    mainHint[0]->HideHint();
    iceBruise->setOpacity(iceBruise->getOpacity() - 3);
    PlaySfxContinous("ice rub.mp3", 1.64f);
    AddParticle(this, "Ice_particle1.plist", at, false, true, 21);
  }
  if (!tray.toolDone[kIce] && iceBruise->getOpacity() < 11) {
    PlayAnimationContinous(EitherOf("Wonder", "Wonder_Down"));
    iceBruise->setOpacity(0);
    FinishStep(kIce, {.burst = true, .burstAt = at, .burstDelay = 1});
  }
}

// Two sprays per injury; a 0.31 s wait on the injury keeps one
// spray from counting twice.
void ArmView::StepSpray() {
  eng::Sprite* spray = tray.inUseImage[kSpray];
  eng::Rect box = spray->getBoundingBox();
  // The nozzle point lies outside the can's box, 20 to its left and 30 below its top, where the
  // spray lands.
  eng::Vec2 nozzle(box.minX() - 20, box.maxY() - 30);
  for (int k = 0; k < 2; ++k) {
    eng::Sprite* injury = sprayInjury[k];
    if (!injury->getBoundingBox().containsPoint(nozzle)) continue;
    if (injury->getNumberOfRunningActions() > 0 || injury->getOpacity() <= 10) continue;
    // This empty wait has no visible effect. The test above sees it as a running action and skips
    // the injury until it ends.
    injury->runAction(eng::DelayTime::create(0.31f));
    mainHint[1 + k]->HideHint();
    // From 255 the first spray leaves 132 and the second leaves 9, the fraction being cut off each
    // time. Below 15 the injury is cleared to exactly 0, which the finish test needs.
    injury->setOpacity(static_cast<uint8_t>(static_cast<int>(injury->getOpacity() - 122.5f)));
    PlaySfxContinous("Spray.mp3", 0.31f);
    AddParticle(spray, "SprayParticle.plist", {10, spray->getContentSize().height - 52}, false,
                false, -1);
    if (injury->getOpacity() < 15) {
      PlayAnimationContinous(EitherOf("Happy", "Happy_Down"));
      injury->setOpacity(0);
      ToolBurst(injury->getPosition(), 1);
    }
  }
  if (!tray.toolDone[kSpray] && sprayInjury[0]->getOpacity() == 0 &&
      sprayInjury[1]->getOpacity() == 0) {
    FinishStep(kSpray, {});
  }
}

// The gel's nozzle touches each scratch once.
void ArmView::StepGel() {
  eng::Sprite* tube = tray.inUseImage[kGel];
  eng::Rect box = tube->getBoundingBox();
  eng::Vec2 nozzle(box.minX(), box.maxY());
  // k counts from 1 because it also picks the paste picture and the hint, while gelInjury counts
  // from 0.
  for (int k = 1; k <= 2; ++k) {
    eng::Sprite* injury = gelInjury[k - 1];
    if (OpacityPhase<GelPhase>(injury) != GelPhase::kBare ||
        !injury->getBoundingBox().containsPoint(nozzle))
      continue;
    PlayAnimationContinous(EitherOf("Happy", "Happy_Down"));
    PlaySfxContinous("cream.mp3", 0.51f);
    mainHint[k]->HideHint();
    SetOpacityPhase(injury, GelPhase::kGelled);
    // By the time the second scratch is gelled the first may have faded to 0, so its opacity no
    // longer says kGelled. The finish test reads this tag instead.
    SetTagPhase(injury, GelMark::kGelled);
    char file[64];
    std::snprintf(file, sizeof file, "Armview_Paste_%d.png", k);
    eng::Sprite* paste =
        createSprite(this, file, injury->getPosition(), injury->getLocalZOrder() + 1);
    paste->setScale(0);
    // The paste takes half a second to grow, holds for another half and fades over one. The
    // scratch beneath fades from 0.5 to 1.5 seconds, so it is gone while the paste still half
    // covers it.
    paste->runAction(
        eng::Sequence::create({eng::ScaleTo::create(0.5f, UniformScale()),
                               eng::DelayTime::create(0.5f), eng::FadeTo::create(1.0f, 0)}));
    injury->runAction(
        eng::Sequence::create({eng::DelayTime::create(0.5f), eng::FadeTo::create(1.0f, 0)}));
    ToolBurst(injury->getPosition(), 1);
  }
  if (!tray.toolDone[kGel] && TagPhase<GelMark>(gelInjury[0]) == GelMark::kGelled &&
      TagPhase<GelMark>(gelInjury[1]) == GelMark::kGelled) {
    FinishStep(kGel, {});
  }
}

// The lens over the zoom spot opens the zoom view at once.
void ArmView::StepMagnifier() {
  eng::Sprite* lens = tray.inUseImage[kMagnifier];
  if (tray.toolDone[kMagnifier]) return;
  eng::Rect box = lens->getBoundingBox();
  // The lens is aimed by a fixed point in its picture, 74 from the left and 218 up from the bottom
  // of its box.
  eng::Vec2 point(box.minX() + 74, box.minY() + 218);
  if (!zoomSpot->getBoundingBox().containsPoint(point)) return;
  mainHint[0]->HideHint();
  isZoomOpen = true;
  // The magnifier is not returned to the tray; FinishSurgery hides it when the zoom view closes.
  FinishStep(kMagnifier, {.returnTool = false, .burst = true, .burstAt = lens->getPosition()});
  // The anchor is the point the view grows out of, so it is set before the layer starts from zero
  // scale.
  zoomLayer->setAnchorPoint({0.69f, 0.24f});
  zoomLayer->setScale(0);
  zoomLayer->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1)));
  chairPanel->setLocalZOrder(zoomLayer->getLocalZOrder());
  // The lens goes just below the zoom layer, so the opening view covers it.
  lens->setLocalZOrder(zoomLayer->getLocalZOrder() - 1);
  ToolEntry(kSecondInjection, kRoller, 1.5f);
}
