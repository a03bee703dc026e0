// Cleaning and closing the head: the tweezers take out nine thorns, the
// injection pops seven air bubbles, the cotton bud lifts five bits of dirt;
// the bone layer goes back and four screws hold it; the scalp goes back,
// thirteen stitches close it and the bandage goes on, after which the view
// closes.
#include <cstdio>

#include "brain/headSurgery.h"
#include "brain/headSurgery_Points.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/base/log.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/JellyEffects.h"

using namespace zoompoints;

namespace {

// Where the work point of each tool sits from the finger.
const eng::Vec2 kThornHeld{-140, 91};
// Added to the finger's position: with the finger at {400, 300} the needle's point is tested at
// {355, 473}.
const eng::Vec2 kInjectionNeedle{-45, 173};
const eng::Vec2 kBudTip{-115, 302};
const eng::Vec2 kScrewHeld{0, 70};
const eng::Vec2 kScrewdriverTip{-50, 160};
// Added to the screw's position, not the finger's. Together with the tip offset {-50, 160} it puts
// the tip at {9, 0} from the screw, so the tool stands on it.
const eng::Vec2 kScrewdriverOnScrew{59, -160};
const eng::Vec2 kNeedleTip{-63, 117};
// Where the bandage goes on.
const eng::Rect kBandageArea(320, 490, 125, 125);
// These bound the loops and decide when a step is complete. The bubble count also ties to arrows
// 13 to 19, one for each bubble, so it can't change alone.
constexpr int kBubbles = 7, kDirt = 5, kStitches = 13;

eng::FiniteActionPtr Wait(float s) { return eng::DelayTime::create(s); }

}  // namespace

// ---- the tools at work ------------------------------------------------------------------

void headSurgery::MoveTweezers(eng::Vec2 p) {
  tweezers->setPosition(p);
  tweezersTip->setPosition(p);
  // The probe is the small hit box at the tips. Both tests below use it and not the finger, which
  // lies well away from the tips.
  burnProbe->setPosition(p + kTweezersTip);
  heldThorn->setPosition(p + kThornHeld);
  const eng::Rect tip = BoxInView(burnProbe);
  // Testing holdingThorn in the loop condition stops the search after one grip, so a single move
  // can't take two thorns that lie close together.
  for (int j = 0; j < kThorns && !holdingThorn; ++j) {
    eng::Sprite* thorn = thorns[j];
    if (!InTagPhase(thorn, ThornPhase::kInHead) ||
        !SquareAround(thorn->getPosition(), 20).intersectsRect(tip))
      continue;
    eng::audio().playEffect("Thorns pick.mp3");
    ShowArrow(2, {51, 472}, 0.5f);
    // Arrow 4 + j belongs to thorn j: thorn 2 is marked by arrows[6]. Parking it keeps it off the
    // head when the arrows are shown again.
    Park(arrows[4 + j]);
    holdingThorn = true;
    // The tag is how the plate branch below and ReleaseTweezers find out which thorn is in the
    // tweezers.
    SetTagPhase(thorn, ThornPhase::kHeld);
    thorn->setVisible(false);
    plateItem->runAction(eng::JumpBy::create(0.2f, {0, 0}, 10, 1));
    plateItem->setVisible(false);
    char file[32];
    // Pictures are numbered from 1 and thorns from 0, so thorn 2 loads 1_Thrones_3.png. The thorn
    // in the head is hidden and this copy travels with the tweezers.
    std::snprintf(file, sizeof file, "1_Thrones_%d.png", j + 1);
    // ReleaseTweezers lets a thorn fall with a spin. If that is still going on, the actions and
    // the angle must be cleared before the sprite shows the next thorn.
    heldThorn->stopAllActions();
    heldThorn->setRotation(0);
    heldThorn->setTexture(file);
    heldThorn->setVisible(true);
    tweezers->setTexture("1_Twizzers_use_2.png");
    tweezersTip->setVisible(true);
    PlateIn(0.5f);
  }
  // Ends the move unless a thorn is held over the plate, so the hand-over at the bottom can only
  // follow a thorn put down in this same call.
  if (!holdingThorn || !tip.intersectsRect(PlateDropSquare())) return;
  // The thorn is put on the plate.
  for (eng::Sprite* thorn : thorns) {
    if (!InTagPhase(thorn, ThornPhase::kHeld)) continue;
    eng::audio().playEffect("put in plate.mp3");
    HideArrow(2);
    holdingThorn = false;
    SetTagPhase(thorn, ThornPhase::kOut);
    thorn->setLocalZOrder(23);
    thorn->setPosition(burnProbe->getPosition());
    // The plate's own sprite takes over the thorn's picture; the thorn itself stays hidden.
    plateItem->setTexture(thorn->getTexture());
    plateItem->setVisible(true);
    tweezers->setTexture("1_Twizzers_use_1.png");
    tweezersTip->setVisible(false);
    heldThorn->setVisible(false);
    PlateOut(0.5f);
    ThornCounted();
    break;
  }
  // Returns the tool and lights the injection after the ninth thorn. Praise and voice were already
  // started by ThornCounted; ReleaseTweezers has its own hand-over for a ninth thorn that is let
  // fall.
  if (thornCount != kThorns) return;
  tweezers->setTexture("1_Twizzers_use_1.png");
  tweezersTip->setVisible(false);
  ReturnTool(tweezers, tweezersIcon);
  SetOpacityPhase(tweezersIcon, IconPhase::kWaiting);
  SetOpacityPhase(injectionIcon, IconPhase::kReady);
  OneWayHint(1.2f, {378, 118}, {392, 562});
  DropTool();
}

// One more thorn out; the ninth hands over to the injection.
void headSurgery::ThornCounted() {
  // Called for a thorn on the plate and for one dropped on release. The count goes up by one each
  // time, so the equality test lets the praise run just once.
  ++thornCount;
  eng::log("thronCounter2%d", thornCount);
  if (thornCount != kThorns) return;
  appreciation_Vocal();
  SayAfter(1.0f, "USE THE INJECTOION .mp3", 1.33f);
  ToolBurst({384, 512}, 0.1f);
}

void headSurgery::MoveInjection(eng::Vec2 p) {
  injection->setPosition(p);
  burnProbe->setPosition(p + kInjectionNeedle);
  const eng::Rect needlePoint = BoxInView(burnProbe);
  for (int i = 0; i < kBubbles; ++i) {
    eng::Sprite* bubble = bubbles[i];
    if (!InTagPhase(bubble, BubblePhase::kWhole) || !BoxInView(bubble).intersectsRect(needlePoint))
      continue;
    ShowArrows(13, 19, false);
    // Empties the hand while the needle stays in the bubble, so further moves no longer drag the
    // injection. From here BeganBeforePick waits for the press, and NoNeedleIn refuses a new pick
    // while bubbleInserted is set.
    DropTool();
    SetTagPhase(bubble, BubblePhase::kNeedleIn);
    bubbleInserted = true;
    // Snaps to a fixed place for this bubble; InjectionPoints has to keep the same order as
    // `bubbles`.
    injection->setPosition(InjectionPoints()[i]);
    mainHint->BlinkHint(InjectionPoints()[i] + eng::Vec2(50, 70));
    return;
  }
}

// The needle sits in a bubble: a press on the injection empties it.
void headSurgery::InjectBubble() {
  // The tag, not the touch position, tells which bubble is meant. With no needle in a bubble
  // nothing happens.
  int i = 0;
  while (i < kBubbles && !InTagPhase(bubbles[i], BubblePhase::kNeedleIn)) ++i;
  if (i == kBubbles || !injection) return;
  eng::audio().playEffect("Injection.mp3");
  // Touches stay off for 0.5 s, which covers the four plunger pictures of 0.1 s each.
  setTouchOff();
  After(0.5f, [this] { startTuch(); });
  Park(arrows[13 + i]);
  mainHint->HideHint();
  ++bubbleCount;
  bubbleInserted = false;
  const bool last = bubbleCount == kBubbles;
  const eng::Vec2 home = ConvertBetweenView(injectionIcon);
  injection->stopAllActions();
  // This glide and the picture sequence below run side by side. The pictures are done after 0.4 s,
  // before the glide starts at 1 s, or at 2 s for the last bubble.
  injection->runAction(eng::Sequence::create({Wait(last ? 2.0f : 1.0f),
                                              eng::MoveTo::create(last ? 1.0f : 0.5f, home),
                                              eng::Place::create(kParked)}));
  injection->runAction(eng::Sequence::create({ImageChange::create("1_injection_Move2.png", 0.1f),
                                              ImageChange::create("1_injection_Move3.png", 0.1f),
                                              ImageChange::create("1_injection_Move4.png", 0.1f),
                                              ImageChange::create("1_injection_Move5.png", 0.1f)}));
  const float m = DesignScaleMean();
  eng::Sprite* icon = injectionIcon;
  // Timed to the end of the glide: 1.0 + 0.5 = 1.5 s normally, 2.0 + 1.0 = 3.0 s for the last
  // bubble, so the icon appears as the injection arrives.
  icon->runAction(eng::Sequence::create(
      {Wait(last ? 3.0f : 1.5f), eng::CallFunc::create([icon, m] { icon->setScale(m); })}));
  // The first three bubbles burst with one picture and the rest with another, so their order in
  // the array decides how they look.
  bubbles[i]->runAction(eng::Sequence::create(
      {ImageChange::create(i < 3 ? "1_Bubble_1_2.png" : "1_Bubble_2_2.png", 0.2f),
       eng::ScaleTo::create(0.2f, 0)}));
  // Set at once, while the bubble is still shrinking, so MoveInjection can't put the needle into
  // it again.
  SetTagPhase(bubbles[i], BubblePhase::kBurst);
  if (!last) return;
  DropTool();
  appreciation_Vocal();
  SayAfter(1.0f, "WIPE IT PROPERLY .mp3", 1.29f);
  hintDisplay(kCardInjection, false);
  ToolBurst({384, 512}, 0.1f);
  SetOpacityPhase(injectionIcon, IconPhase::kWaiting);
  OneWayHint(3.2f, {646, 174}, {400, 778});
  // Box, bottle and cap together form one icon, so their phases change as a group although the
  // desk tests only budBox.
  for (eng::Sprite* s : {budBox, budBottle, budCap}) SetOpacityPhase(s, IconPhase::kReady);
}

void headSurgery::MoveBud(eng::Vec2 p) {
  bud->setPosition(p);
  // The eraser sprite serves here as the hit box for the cotton tip.
  eraser->setPosition(p + kBudTip);
  const eng::Rect tip = BoxInView(eraser);
  for (eng::Sprite* dirt : dirtBits) {
    // One bit at a time: while dirt is on the bud, the rest stay where they are until it has been
    // put down.
    if (carryingDirt) break;
    if (!InTagPhase(dirt, DirtPhase::kOnHead) || !BoxInView(dirt).intersectsRect(tip)) continue;
    ShowArrow(2, {51, 472}, 0.5f);
    plateItem->setVisible(false);
    carryingDirt = true;
    GatedSound("ear bud clean.mp3", 0.6f);
    SetTagPhase(dirt, DirtPhase::kOnBud);
    dirt->runAction(eng::FadeOut::create(0.1f));
    bud->runAction(ImageChange::create("1_Bud_Use2.png", 0.1f));
    PlateIn(0.5f);
  }
  if (carryingDirt && tip.intersectsRect(PlateDropSquare())) DirtOnPlate();
}

// The carried dirt goes on the plate (also when the finger lets go of it).
void headSurgery::DirtOnPlate() {
  eng::Sprite* dirt = nullptr;
  // Both callers come here only with carryingDirt set, and MoveBud marks one bit at a time, so
  // exactly one carries this tag. Calling it with nothing on the bud would leave `dirt` null for
  // the lines below.
  for (eng::Sprite* d : dirtBits)
    if (InTagPhase(d, DirtPhase::kOnBud)) dirt = d;
  carryingDirt = false;
  eng::audio().playEffect("put in plate.mp3");
  HideArrow(2);
  SetTagPhase(dirt, DirtPhase::kOnPlate);
  plateItem->setTexture("1_hade_Dirt_1.png");
  plateItem->setVisible(true);
  bud->stopAllActions();
  bud->setTexture("1_Bud_Use.png");
  PlateOut(0.5f);
  ++dirtCount;
  if (dirtCount != kDirt) return;
  appreciation_Vocal();
  hintDisplay(kCardBud, false);
  DropTool();
  ToolBurst({384, 512}, 0.1f);
  Park(eraser);
  bud->runAction(eng::Sequence::create(
      {eng::MoveTo::create(1.0f, ConvertBetweenView(budBox)), eng::Place::create(kParked)}));
  budCap->runAction(eng::Sequence::create({Wait(1.0f), eng::RotateTo::create(0.1f, 0)}));
  for (eng::Sprite* s : {budBox, budBottle, budCap}) SetOpacityPhase(s, IconPhase::kWaiting);
  // The bud is home after 1.0 s and the cap shut after 1.1 s, so the next group starts when both
  // have come to rest.
  After(1.2f, [this] { compliteLayer4(kDirtCleared); });
}

// The bone layer (group 5) or the scalp (group 6) carried from the plate
// back onto the head.
void headSurgery::MoveLayerBack(eng::Vec2 p, eng::Sprite* skin) {
  skin->setPosition(p);
  // The arrow doubles as the drop target: the layer counts as back when its box touches the
  // arrow's box, wherever the finger is.
  if (!BoxInView(skin).intersectsRect(BoxInView(arrows[2]))) return;
  const bool bone = skin == layerSkin;
  eng::audio().playEffect("put sound.mp3");
  HideArrow(2);
  // This tag ends the dragging in TouchMoved and keeps TakeSkinOffPlate from taking the layer
  // again.
  SetTagPhase(skin, SkinPhase::kBackOn);
  // While carried the layer is at z 25, above the scene. Back on, the bone takes 9 and the scalp
  // 13, so the scalp covers the bone.
  skin->setLocalZOrder(bone ? 9 : 13);
  skin->setPosition(385, 528);
  skin->runAction(eng::EaseSineInOut::create(
      eng::ScaleTo::create(0.1f, (bone ? 1.1f : 1.0f) * DesignScaleMean())));
  PlateOut(0.5f);
  ToolBurst({384, 512}, 0.1f);
  if (bone) {
    for (eng::Sprite* icon : screwIcons) SetOpacityPhase(icon, IconPhase::kReady);
    // The stitches appear one after another: the first starts at 0.1 s, the twentieth at 2.0 s and
    // is fully visible at 2.2 s.
    for (int n = 0; n < 20; ++n)
      metalStitches[n]->runAction(eng::Sequence::create(
          {Wait(0.1f * static_cast<float>(n + 1)), eng::FadeIn::create(0.2f)}));
    After(1.0f, [this] { compliteLayer4(kBoneLayerOn); });
  } else {
    // The metal stitches and the screws belong to the bone layer, which the scalp now covers.
    for (eng::Sprite* s : metalStitches) s->setVisible(false);
    for (eng::Sprite* s : headScrews) s->setVisible(false);
    After(1.0f, [this] { compliteLayer4(kScalpOn); });
  }
}

void headSurgery::MoveScrew(eng::Vec2 p) {
  // Only meaningful while a screw is held. `k` names the screw and `h` the hole, and the two are
  // independent: whichever screw is in hand may go into whichever hole is free.
  const int k = currentTool - kFirstScrew;
  eng::Sprite* icon = screwIcons[k];
  icon->setPosition(InParentOf(icon, p + kScrewHeld));
  for (int h = 0; h < 4; ++h) {
    eng::Sprite* a = arrows[20 + h];
    const eng::Vec2 at = a->getPosition();
    // The hole is a square of 20 beside the arrow, not at it. For an arrow at {311, 788} it
    // reaches from {379, 716} to {399, 736}.
    if (!eng::Rect(at.x + 68, at.y - 72, 20, 20).intersectsRect(BoxInView(icon))) continue;
    eng::audio().playEffect("put sound.mp3");
    // There is no separate record of a filled hole: with its arrow parked away, the hole's square
    // is no longer where a screw is brought.
    Park(a);
    const eng::Vec2 place = ScrewPlaces()[h] + eng::Vec2(0, 35);
    // The icon is moved into the hole although it is hidden at once, because MoveScrewdriver uses
    // its box to find the screw.
    icon->setPosition(InParentOf(icon, place));
    icon->setVisible(false);
    if (eng::Sprite* screw = headScrews[k]) {
      const float m = DesignScaleMean();
      screw->setPosition(place);
      screw->runAction(eng::Sequence::create(
          {eng::ScaleTo::create(0.2f, 1.6f * m), eng::ScaleTo::create(0.2f, 1.5f * m)}));
    }
    SetTagPhase(icon, ScrewPhase::kInHole);
    OneWayHint(1.2f, {226, 87}, {383, 494});
    DropTool();
    // One count runs through both steps: 4 means all screws are placed, 8 means all are tightened.
    ++screwCount;
    if (screwCount == 4) {
      hintDisplay(kCardScrew, false);
      // Clears the hint for another screw, started just above, before the screwdriver's own hint
      // begins.
      mainHint->HideHint();
      SayAfter(1.0f, "SCREW IT PROPERLY .mp3", 1.54f);
      SetOpacityPhase(screwdriver, IconPhase::kReady);
      OneWayHint(1.2f, {553, 105}, {383, 494});
      // The hole arrows come back for the screwdriver (shown when it is taken).
      static const eng::Vec2 kHoles[4] = {{311, 788}, {478, 607}, {311, 419}, {143, 603}};
      // Placing the screws parked these arrows, so each needs its position again. The order is
      // top, right, bottom, left, which MoveScrewdriver counts on when it picks the arrow to
      // remove.
      for (int n = 0; n < 4; ++n) {
        arrows[20 + n]->setPosition(kHoles[n]);
        arrows[20 + n]->setVisible(false);
      }
    }
    return;
  }
}

void headSurgery::MoveScrewdriver(eng::Vec2 p) {
  // The screwdriver lies on a tray page and needs the position in its parent's coordinates; the
  // eraser used as its tip takes the view's position directly.
  screwdriver->setPosition(InParentOf(screwdriver, p));
  eraser->setPosition(p + kScrewdriverTip);
  const eng::Rect tip = BoxInView(eraser);
  for (int k = 0; k < 4; ++k) {
    eng::Sprite* icon = screwIcons[k];
    if (!InTagPhase(icon, ScrewPhase::kInHole) || !BoxInView(icon).intersectsRect(tip)) continue;
    SetTagPhase(icon, ScrewPhase::kTightened);
    // The finger lets go while the screwdriver works by itself; the tightened tag set before keeps
    // this screw from being counted twice.
    DropTool();
    const eng::Vec2 screw = ConvertBetweenView(icon);
    screwdriver->setPosition(InParentOf(screwdriver, screw + kScrewdriverOnScrew));
    // Three sequences overlap: the wobble runs from 1.0 to 1.8 s, the way home from 2.0 to 3.0 s,
    // and at 3.0 s the tag returns to kOnTray. Until then ScrewdriverOnTray refuses a new pick.
    screwdriver->runAction(
        eng::Sequence::create({Wait(3.0f), TagChange::create(int(TrayPhase::kOnTray))}));
    screwdriver->runAction(
        eng::Sequence::create({Wait(2.0f), eng::MoveTo::create(1.0f, kScrewdriverHome)}));
    screwdriver->runAction(eng::Sequence::create(
        {Wait(1.0f), eng::RotateBy::create(0.2f, -5), eng::RotateBy::create(0.2f, 5),
         eng::RotateBy::create(0.2f, -5), eng::RotateBy::create(0.2f, 5)}));
    ++screwCount;
    int arrow = 20;
    // The screw may sit in any hole, so its place chooses the arrow, height first. A screw at
    // {480, 520} is neither above 584 nor below 458, and its x over 460 gives arrow 21.
    if (screw.y > 584)
      arrow = 20;
    else if (screw.y < 458)
      arrow = 22;
    else if (screw.x > 460)
      arrow = 21;
    else if (screw.x < 300)
      arrow = 23;
    Park(arrows[arrow]);
    headScrews[k]->runAction(eng::Sequence::create({Wait(1.0f), eng::RotateBy::create(1.0f, 360)}));
    SayAfter(1.1f, "screw tight.mp3", 0.44f);
    if (screwCount == 8) {
      hintDisplay(kCardScrewdriver, false);
      // The last screw finishes its turn after 1.0 + 1.0 = 2.0 s, and then the scalp is called
      // for.
      After(2.0f, [this] { compliteLayer4(kScrewsTight); });
    } else {
      // Just after the screwdriver is back on the tray at 3.0 s, so the hint points at a tool that
      // can be taken.
      After(3.1f, [this] { startScaleEfact(kRetryScrewdriver); });
    }
    return;
  }
}

void headSurgery::MoveNeedle(eng::Vec2 p) {
  needle->setPosition(p);
  eraser->setPosition(p + kNeedleTip);
  const eng::Rect tip = BoxInView(eraser);
  for (int i = 0; i < kStitches; ++i) {
    eng::Sprite* stitch = stitches[i];
    // Opacity 0 means not sewn yet. The needle must also be idle, so the four pictures space the
    // stitches at least 0.4 s apart and one call can't sew two neighbours.
    if (needle->getNumberOfRunningActions() > 0 || stitch->getOpacity() != 0 ||
        !BoxInView(stitch).intersectsRect(tip))
      continue;
    GatedSound("stitches.mp3", 0.44f);
    if (stitchHints[i]) stitchHints[i]->HideRoundHint();
    stitch->runAction(eng::FadeIn::create(0.4f));
    needle->runAction(eng::Sequence::create({ImageChange::create("Needel_2Use.png", 0.1f),
                                             ImageChange::create("Needel_3Use.png", 0.1f),
                                             ImageChange::create("Needel_4Use.png", 0.1f),
                                             ImageChange::create("Needel_1Use.png", 0.1f)}));
    ++stitchCount;
  }
  if (stitchCount != kStitches) return;
  appreciation_Vocal();
  DropTool();
  Park(eraser);
  needle->runAction(
      eng::Sequence::create({eng::MoveTo::create(1.0f, {269, 62}), eng::Place::create(kParked)}));
  // Puts the icon back but leaves its tag at kInHand, unlike ReleaseNeedle. NeedleOnTray therefore
  // stays false and the needle can't be taken again, which matters as the desk ignores its
  // opacity.
  needleIcon->runAction(eng::Sequence::create(
      {Wait(1.0f), eng::Place::create(kNeedleHome),
       eng::CallFunc::create([this] { SetOpacityPhase(needleIcon, IconPhase::kWaiting); })}));
  // The bandage needs full opacity to be taken, so it becomes available when this fade ends, 1.4 s
  // from now.
  bandageIcon->runAction(eng::Sequence::create({Wait(1.1f), eng::FadeTo::create(0.3f, 255)}));
  ToolBurst({384, 512}, 0.1f);
  SayAfter(1.1f, "PUT THE BANDAGE .mp3", 1.2f);
  OneWayHint(1.2f, {620, 93}, {364, 556});
}

void headSurgery::MoveBandage(eng::Vec2 p) {
  if (bandageOn) return;
  bandage->setPosition(p);
  eraser->setPosition(p);
  if (!BoxInView(eraser).intersectsRect(kBandageArea)) return;
  // Stops later moves at the top of this method and makes BandageNotOn false, so the bandage can't
  // be taken again in the 2 s before the view is removed.
  bandageOn = true;
  eng::audio().playEffect("bandage.mp3");
  appreciation_Vocal();
  hintDisplay(kCardBandage, false);
  ToolBurst({384, 512}, 0.1f);
  bandageOnHead->setVisible(true);
  Park(eraser);
  Park(bandage);
  DropTool();
  // The view closes whatever else still runs.
  scheduleOnce([this](float) { removeView(); }, 2.0f, "removeView");
}

// ---- hand-overs between the groups ---------------------------------------------------------

void headSurgery::compliteLayer4(int k) {
  // Each case is started through After, once the animation of the step before has had its time:
  // DirtOnPlate, MoveLayerBack and MoveScrewdriver are the callers.
  switch (k) {
    case kDirtCleared:  // the bone layer waits on the plate
      // Also loads the screws into the desk. They can't be taken yet, as their icons light only
      // when MoveLayerBack has the bone in place.
      EnterStage(kBoneLayerBack);
      trayPages[4]->runAction(eng::Sequence::create(
          {Wait(3.0f), eng::EaseBackInOut::create(eng::MoveTo::create(1.0f, {0, -800}))}));
      plateItem->setVisible(false);
      plateSkin->setTexture("1_Hade_LayerSkinPlate.png");
      plateSkin->setVisible(true);
      PlateIn(1.0f, 3.0f);
      // The plate starts after 3 s and takes 1 s, so the arrow at 4 s meets it in place.
      ShowArrow(2, {51, 582}, 4.0f);
      SayAfter(1.0f, "NOW PUT THE LAYER BACK .mp3", 1.67f);
      return;
    case kBoneLayerOn:  // the screws come up
      trayPages[5]->runAction(eng::Sequence::create(
          {Wait(2.0f), eng::EaseBackInOut::create(eng::MoveTo::create(1.0f, {0, 0}))}));
      SayAfter(1.0f, "PUT THE SCREW ON TOP .mp3", 1.3f);
      OneWayHint(3.2f, {226, 87}, {383, 494});
      return;
    case kScrewsTight:  // the scalp waits on the plate
      // Must change here, because TakeSkinOffPlate reads the stage to decide which layer the plate
      // is offering.
      EnterStage(kScalpBack);
      trayPages[5]->runAction(eng::Sequence::create(
          {Wait(2.0f), eng::EaseBackInOut::create(eng::MoveTo::create(1.0f, {0, -800}))}));
      // The small item and the carried layer use the same plate, so one is hidden before the other
      // is shown.
      plateItem->setVisible(false);
      plateSkin->setTexture(ArtImage("1_Head_Skin_PillPlate.png", "1_Head_Skin_PillPlate2.png"));
      plateSkin->setVisible(true);
      PlateIn(1.0f, 3.0f);
      ShowArrow(2, {51, 582}, 4.0f);
      SayAfter(1.1f, "NOW PUT THE LAYER BACK .mp3", 1.67f);
      return;
    case kScalpOn:  // stitching
      // A ring is shown only where a stitch is still missing; a stitch without a hint object is
      // skipped.
      for (int i = 0; i < kStitches; ++i)
        if (stitches[i]->getOpacity() == 0 && stitchHints[i])
          stitchHints[i]->RoundHint(StitchPoints()[i], 0);
      SayAfter(1.1f, "STITCHING TIME .mp3", 1.36f);
      appreciation_Vocal();
      hintDisplay(kCardNeedle, false);
      trayPages[6]->runAction(eng::EaseBackInOut::create(eng::MoveTo::create(1.0f, {0, 0})));
      OneWayHint(1.2f, {287, 107}, {383, 494});
      return;
    default:
      return;
  }
}
