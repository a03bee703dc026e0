// The brain level's later tools: the syringe for the air bubbles, the
// ointment for the two cuts, the swab for the rashes, the magnifier that
// opens the zoom view (and the wait for it to close), the plaster scissors
// and the spray that grows the hair back and ends the level.
#include "brain/headSurgery.h"
#include "brain/headSurgery2.h"
#include "brain/headSurgery2_Tables.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

namespace {

// Where the syringe rests while it is in bubble i.
const eng::Vec2 kInjectionPoints[6] = {{333, 627}, {395, 733}, {575, 666},
                                       {426, 648}, {343, 687}, {535, 712}};

// Wraps an action so that it starts after a delay in seconds; the action is moved into the
// sequence and the caller's pointer is given up.
eng::FiniteActionPtr After(float delay, eng::FiniteActionPtr then) {
  return eng::Sequence::create({eng::DelayTime::create(delay), std::move(then)});
}

}  // namespace

// ---- the syringe -------------------------------------------------------------------------

void headSurgery2::PickInjection(eng::Vec2) {
  // InjectBubble leaves the syringe on its last picture, so a new pick starts again from the
  // first.
  injection->setTexture("1_injection_Move1.png");
  hintDisplay(kInjection, true);
  mainHint->StopScalingEffect(injectionIcon);
  mainHint->HideHint();
  StartPick(injectionIcon, {injection}, {0, 0});
  ShowArrows(6, 11, true);
}

// The syringe follows the finger until its needle meets a whole bubble. It then snaps to that
// bubble's resting point and stays there until InjectBubble clears injectionInserted.
void headSurgery2::MoveInjection(eng::Vec2 p) {
  if (injectionInserted) return;
  injection->setPosition(p);
  needleProbe->setPosition(p + eng::Vec2(-46, 171));
  const eng::Rect probe = needleProbe->getBoundingBox();
  for (int i = 0; i < 6; ++i) {
    eng::Sprite* bubble = bubbles[i];
    if (!InTagPhase(bubble, BubblePhase::kWhole) || !probe.intersectsRect(bubble->getBoundingBox()))
      continue;
    ShowArrows(6, 11, false);
    SetMood("Pain");
    DropTool();
    SetTagPhase(bubble, BubblePhase::kNeedleIn);
    // While this is set, MoveInjection and ReleaseInjection both return at once, so the finger can
    // neither drag the syringe out nor send it home.
    injectionInserted = true;
    injection->stopAllActions();
    injection->setPosition(kInjectionPoints[i]);
    mainHint->BlinkHint(kInjectionPoints[i] + eng::Vec2(50, 70));
    // One bubble at a time: the needle is in this one. (Two bubbles lie
    // close enough for the needle to touch both; marking both would leave
    // the second waiting for an injection that never comes.)
    break;
  }
}

// Empties the one bubble that holds the needle, then sends the syringe home. The sixth bubble ends
// the step as well.
void headSurgery2::InjectBubble() {
  int i = 0;
  while (i < 6 && !InTagPhase(bubbles[i], BubblePhase::kNeedleIn)) ++i;
  // No bubble holds the needle, so nothing is changed.
  if (i == 6) return;
  eng::Sprite* bubble = bubbles[i];

  // Touches come back after 0.5 seconds, once the four syringe pictures of 0.1 seconds each have
  // played.
  setTouchOff();
  scheduleOnce([this](float) { startTuch(); }, 0.5f, "startTuch");
  // The bubbles' arrows start at index 6, so bubble 0 has arrow 6 and bubble 5 has arrow 11.
  Park(arrows[6 + i]);
  SetMood("Pain2");
  injection->runAction(eng::Sequence::create({ImageChange::create("1_injection_Move2.png", 0.1f),
                                              ImageChange::create("1_injection_Move3.png", 0.1f),
                                              ImageChange::create("1_injection_Move4.png", 0.1f),
                                              ImageChange::create("1_injection_Move5.png", 0.1f)}));
  runAction(SoundAction::create("Injection.mp3", 0.73f));

  ++injectionCount;
  injectionInserted = false;
  // Index 4 is shape 3, so its burst picture is 2_Bubble_3_2.png. The picture changes first, then
  // the bubble shrinks to nothing after a short pause.
  bubble->runAction(
      eng::Sequence::create({ImageChange::create(brain2::BubbleImage(i, 2), 0.2f),
                             eng::DelayTime::create(0.3f), eng::ScaleTo::create(0.2f, 0)}));
  // Tagged at once, without waiting for the burst to play, so the next search for a needle cannot
  // find this bubble again.
  SetTagPhase(bubble, BubblePhase::kBurst);
  mainHint->HideHint();

  eng::Vec2 home = PlaceIn(this, injectionIcon);
  const float sx = DesignScaleX(), sy = DesignScaleY();
  // After the last bubble the syringe leaves for home at 2.0 seconds and its icon returns at 3.0.
  // Earlier bubbles use 1.0 and 2.0, with the icon's pulse starting at 2.1 to call for the next
  // injection.
  if (injectionCount == 6) {
    StartRandomAnimation();
    appreciation_Vocal();
    HideHintCard();
    FinishStep(kInjection, {.lightNext = false});
    // The ointment's icon is ready once the syringe is home.
    ointmentIcon->runAction(After(3.0f, eng::FadeIn::create(0)));
    SetMood("Happy");
    ToolBurst({407, 858}, 0.1f);
    GlideHomeAndParkAfter(injection, home, 2.0f);
    injectionIcon->runAction(After(3.0f, eng::ScaleTo::create(0, sx, sy)));
    OneWayHint(3.2f, {410, 129}, {400, 778});
    PromptAfter(1.0f, "APPLY THE OINTMENT .mp3", 1.59f);
    return;
  }
  Park(needleProbe);
  GlideHomeAndParkAfter(injection, home, 1.0f);
  injectionIcon->runAction(After(2.0f, eng::ScaleTo::create(0, sx, sy)));
  runAction(After(2.1f, eng::CallFunc::create([this] { startScaleEfact(kInjection); })));
  ShowArrows(6, 11, false);
  HideHintCard();
}

void headSurgery2::ReleaseInjection() {
  if (injectionInserted) return;  // the syringe stays in the bubble
  Park(needleProbe);
  ReturnToTray(injection, injectionIcon, true);
  ShowArrows(6, 11, false);
  RetryHint(kInjection);
}

// ---- the ointment ------------------------------------------------------------------------

void headSurgery2::PickOintment(eng::Vec2) {
  ShowArrows(12, 13, true);
  hintDisplay(kOintment, true);
  StartPick(ointmentIcon, {ointment}, {0, 0});
}

// The two arrows are themselves the targets. ApplyOintment parks the arrow of a treated cut, which
// takes that target away. Should the probe meet both, the right one wins.
void headSurgery2::MoveOintment(eng::Vec2 p) {
  ointment->setPosition(p);
  PlaceProbe(p + eng::Vec2(73, 205));
  if (ProbeMeets(arrows[12]))
    ApplyOintment(true);
  else if (ProbeMeets(arrows[13]))
    ApplyOintment(false);
}

void headSurgery2::ApplyOintment(bool right) {
  SetMood("Sad3");
  Park(arrows[right ? 12 : 13]);
  // The other arrow is hidden but not parked: it keeps its place, so MoveOintment can still find
  // that cut on the next pick.
  arrows[right ? 13 : 12]->setVisible(false);
  // Moves the probe far off the screen so that it no longer lies on a target.
  toolProbe->setPosition(8000, 8000);
  DropTool();
  ointment->stopAllActions();
  ointment->setPosition(right ? eng::Vec2(398, 584) : eng::Vec2(173, 598));
  // The tube rests on the cut for a second and then slides along it for a second. The bar fills
  // from 0 to 100 over that same second and the sound starts with it, so the ointment seems to
  // come out of the tube.
  ointment->runAction(
      After(1.0f, eng::MoveTo::create(1.0f, right ? eng::Vec2(308, 689) : eng::Vec2(186, 672))));
  eng::ProgressTimer* bar = right ? ointmentBarRight : ointmentBarLeft;
  bar->runAction(After(1.0f, eng::ProgressFromTo::create(1.0f, 0, 100)));
  runAction(After(1.0f, SoundAction::create("cream.mp3", 1.0f)));
  // The icon calls for attention again at 2.1 seconds, just after the slide has ended at 2.0.
  runAction(After(2.1f, eng::CallFunc::create([this] { startScaleEfact(kOintment); })));
}

void headSurgery2::ReleaseOintment() {
  ReturnToTray(ointment, ointmentIcon, true);
  OneWayHint(1.2f, {410, 129}, {400, 778});
  ShowArrows(12, 13, false);
  HideHintCard();
}

// ---- the swab ----------------------------------------------------------------------------

void headSurgery2::PickSwab(eng::Vec2 p) {
  hintDisplay(kSwab, true);
  StartPick(swabIcon, {swabLower, swabUpper}, {0, 0});
  TwoWayHint(0.2f, {245, 798}, {545, 828});
  // ReleaseSwab sends the ball falling for a second. If the swab is picked again within that time,
  // the fall would pull the ball away from the finger unless it is stopped here.
  cottonBall->stopAllActions();
  cottonBall->setColor({255, 255, 255});
  cottonBall->setPosition(p + eng::Vec2(-54, 150));
}

// The ball is a sprite of its own and is carried along at a fixed offset from the stick. The probe
// sits almost at the same place, so it is the cotton that has to touch a rash.
void headSurgery2::MoveSwab(eng::Vec2 p) {
  swabLower->setPosition(p);
  swabUpper->setPosition(p);
  cottonBall->setPosition(p + eng::Vec2(-54, 150));
  PlaceProbe(p + eng::Vec2(-50, 140));
  for (eng::Sprite* rash : rashes) {
    if (!InTagPhase(rash, Spot::kToDo) || !ProbeMeets(rash)) continue;
    RubSound("ear bud clean.mp3", 0.6f);
    MoodWhenIdle("Weird_Down");
    mainHint->HideHint();
    // Fades like the dirt spots: 15 per move, so a rash starting at 255 needs 17 moves to reach 0
    // and one more to be counted.
    if (rash->getOpacity() > 0) {
      rash->setOpacity(uint8_t((rash->getOpacity() - 15) & 0xFF));
    } else {
      SetTagPhase(rash, Spot::kDone);
      ++rashCount;
      // The ball turns red from the fifth cleaned rash on. PickSwab makes it white again, and it
      // then stays white until another rash is finished.
      if (rashCount >= 5) cottonBall->setColor({255, 0, 0});
    }
  }
  if (rashCount < 9 || !Holds(kSwab)) return;

  appreciation_Vocal();
  FinishStep(kSwab, {.lightNext = false});
  HideHintCard();
  SetMood("Happy");
  StartRandomAnimation();
  ToolBurst({386, 857}, 0.1f);
  Park(toolProbe);
  ReturnToTray(swabLower, swabIcon);
  ReturnToTray(swabUpper, swabIcon);
  // The ball has no icon to return to, so it drops out of view while the two stick sprites go back
  // to the tray.
  cottonBall->runAction(eng::MoveTo::create(1.0f, {0, -1200}));
  SlidePages(2, 3, 2.0f);
  runAction(After(2.5f, eng::CallFunc::create([this] { startScaleEfact(kMagnifier); })));
  PromptAfter(3.0f, "USE THE MAGNIFIEER.mp3", 1.41f);
}

void headSurgery2::ReleaseSwab() {
  StartRandomAnimation();
  ReturnToTray(swabLower, swabIcon);
  ReturnToTray(swabUpper, swabIcon);
  cottonBall->runAction(eng::MoveTo::create(1.0f, {0, -1200}));
  mainHint->HideHint();
  OneWayHint(1.2f, {612, 179}, {400, 778});
  HideHintCard();
}

// ---- the magnifier and the zoom view -----------------------------------------------------

void headSurgery2::PickMagnifier(eng::Vec2) {
  magnifierIcon->stopAllActions();
  hintDisplay(kMagnifier, true);
  StartPick(magnifierIcon, {magnifier}, {0, 0});
  mainHint->RoundHint({384, 672}, 0.2f);
}

// The magnifier's whole box is tested, not the probe. Touching the area of x 220 to 580 and y 733
// to 963 finishes the step and starts the opening of the zoom view.
void headSurgery2::MoveMagnifier(eng::Vec2 p) {
  magnifier->setPosition(p);
  PlaceProbe(p + eng::Vec2(0, 60));
  if (!magnifier->getBoundingBox().intersectsRect(eng::Rect(220, 733, 360, 230))) return;
  mainHint->HideRoundHint();
  FinishStep(kMagnifier, {.dimIcons = false, .lightNext = false});
  Park(toolProbe);
  magnifier->stopAllActions();
  magnifier->runAction(eng::MoveTo::create(1.0f, {384, 780}));
  isOpenZoomView = true;
  // Stays set for the 1.5 seconds between this touch and openZoomView, which clears it.
  zoomViewComing = true;
  const float m = DesignScaleMean();
  // The pulsing lasts 0.5 + 4 x 0.2 = 1.3 seconds and the move to the centre 1.0, so both are over
  // when the zoom view opens at 1.5.
  magnifier->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.5f), eng::ScaleTo::create(0.2f, 1.2f * m),
                             eng::ScaleTo::create(0.2f, m), eng::ScaleTo::create(0.2f, 1.2f * m),
                             eng::ScaleTo::create(0.2f, m)}));
  scheduleOnce([this](float) { openZoomView(); }, 1.5f, "openZoomView");
}

void headSurgery2::ReleaseMagnifier() {
  mainHint->HideRoundHint();
  ReturnToTray(magnifier, magnifierIcon);
  RetryHint(kMagnifier);
}

// Puts the magnifier away, brings in the next tray page and uncovers the plasters behind the zoom
// view as it opens. The random animation and the settings panel stay off until zoomViewClosed
// brings them back.
void headSurgery2::openZoomView() {
  GlideHomeAndPark(magnifier, {384, 950});
  magnifierIcon->runAction(After(1.0f, eng::ScaleTo::create(0, DesignScaleMean())));
  SlidePages(3, 4, 2.0f);
  for (eng::Sprite* plaster : plasters) plaster->runAction(After(2.0f, eng::Show::create()));
  StopRandomAnimation();
  if (auto zoom = headSurgery::create()) {
    // The zoom view takes every touch while it is open and says when it has
    // closed.
    zoom->setModal(true);
    // The follow-up is scheduled with no delay instead of being called directly, so zoomViewClosed
    // does not run inside the closing view's own call.
    zoom->setOnClosed(
        [this] { scheduleOnce([this](float) { zoomViewClosed(); }, 0, "zoomViewClosed"); });
    addChild(zoom, 5000);
    // Starts at nothing and grows to full size in 0.3 seconds, above the rest of the level at
    // order 5000.
    zoom->setScale(0);
    zoom->runAction(eng::ScaleTo::create(0.3f, 1));
  }
  zoomViewComing = false;
  settingPanel->hideSettingPanal();
}

void headSurgery2::zoomViewClosed() {
  PromptAfter(1.0f, "USE HE SCISSOR AND REMOVE THE LAYOR IN THE HEAD .mp3", 2.92f);
  OneWayHint(1.2f, {262, 132}, {465, 805});
  settingPanel->showSettingPanal();
  StartRandomAnimation();
}

// ---- the plasters ------------------------------------------------------------------------

void headSurgery2::PickPlasterScissors(eng::Vec2) {
  ShowArrows(14, 16, true);
  hintDisplay(kPlasterScissors, true);
  mainHint->StopScalingEffect(plasterScissorsIcon);
  // Unlike the band and hair scissors, these blades sit right at the finger, so the offset is zero
  // here and MovePlasterScissors adds none.
  StartPick(plasterScissorsIcon, {backBlade, frontBlade}, {0, 0});
  bladesMirrored = false;
  backBlade->setFlippedX(false);
  frontBlade->setFlippedX(false);
}

// A plaster comes off once its three cut points have been met, in whatever order and over as many
// picks as it takes, because the points keep their tags.
void headSurgery2::MovePlasterScissors(eng::Vec2 p) {
  backBlade->setPosition(p);
  frontBlade->setPosition(p);
  PlaceProbe(p + eng::Vec2(-80, 58));
  scissorsParticle->setPosition(toolProbe->getPosition());
  MoodWhenIdle("Weird_Down");
  for (eng::Sprite* plaster : plasters) {
    if (!ProbeMeets(plaster)) continue;
    // Sparks and snip wait until the back blade is at rest, so they do not restart on every move.
    if (backBlade->getNumberOfRunningActions() == 0) {
      scissorsParticle->resetSystem();
      Snip();
    }
  }
  for (eng::Sprite* point : plasterCutPoints)
    if (InTagPhase(point, Spot::kToDo) && ProbeMeets(point)) SetTagPhase(point, Spot::kDone);
  // Plaster p4 owns points 3 * p4 - 2 to 3 * p4, counted from 1. Plaster 2 has points 4, 5 and 6,
  // which are indices 3, 4 and 5. Holding is tested on each turn because the last plaster finishes
  // the step inside the loop.
  for (int p4 = 1; p4 <= 4 && Holds(kPlasterScissors); ++p4) {
    bool cut = true;
    for (int k = 3 * p4 - 2; k <= 3 * p4; ++k)
      cut = cut && InTagPhase(plasterCutPoints[k - 1], Spot::kDone);
    if (cut && InTagPhase(plasters[p4 - 1], Spot::kToDo)) cuttingAction2(p4);
  }
}

void headSurgery2::cuttingAction2(int plaster) {
  eng::Sprite* piece = plasters[plaster - 1];
  ++plasterCount;
  // The caller takes only plasters still to do. Their cut points stay done, so without this tag
  // the same plaster would be cut again on the next move.
  SetTagPhase(piece, Spot::kDone);
  Park(arrows[13 + plaster]);
  piece->runAction(After(1.0f, eng::MoveBy::create(2.0f, {0, -1500})));
  if (plasterCount != 4) return;

  appreciation_Vocal();
  FinishStep(kPlasterScissors, {});
  SetMood("Happy");
  StartRandomAnimation();
  ToolBurst({374, 876}, 2.5f);
  Park(toolProbe);
  ReturnToTray(backBlade, plasterScissorsIcon);
  ReturnToTray(frontBlade, plasterScissorsIcon);
  OneWayHint(1.2f, {670, 200}, {465, 805});
  // The hair waits, unseen, where it will grow back.
  const brain2::PatientArt& art = brain2::ArtOf(artIndex);
  // Places are matched to pieces by index, so grownBack must hold at least art.pieces entries.
  for (int i = 0; i < art.pieces; ++i) {
    eng::Sprite* hair = hairPieces[i];
    // Ends what may be left of the fall and spin from the haircut, so nothing moves the piece away
    // from its new place.
    hair->stopAllActions();
    hair->setPosition((*art.grownBack)[size_t(i)]);
    hair->setVisible(true);
    // All pieces start from 0 together; MoveSpray relies on this when it judges them all by the
    // first one.
    hair->setOpacity(0);
  }
  PromptAfter(1.0f, "USE THE SPRAY TO GROW THE HAIR AGAIN .mp3", 2.92f);
  HideHintCard();
}

void headSurgery2::ReleasePlasterScissors() {
  ShowArrows(14, 16, false);
  StartRandomAnimation();
  ReturnToTray(backBlade, plasterScissorsIcon);
  ReturnToTray(frontBlade, plasterScissorsIcon);
  RetryHint(kPlasterScissors);
}

// ---- the spray ---------------------------------------------------------------------------

void headSurgery2::PickSpray(eng::Vec2) {
  mainHint->StopScalingEffect(sprayIcon);
  StartPick(sprayIcon, {spray}, {0, 0});
  TwoWayHint(0.2f, {245, 798}, {545, 828});
  hintDisplay(kSpray, true);
}

// Hair grows by moves, not by time: each move with the mist over the head adds 2 to the opacity of
// the pieces. Off the head, or once the head is done, the mist is hidden and nothing grows.
void headSurgery2::MoveSpray(eng::Vec2 p) {
  spray->setPosition(p);
  sprayMist->setPosition(p + eng::Vec2(-125, 253));
  MoodWhenIdle("Idle");
  if (!InTagPhase(headSkin, Spot::kToDo) ||
      !sprayMist->getBoundingBox().intersectsRect(headSkin->getBoundingBox())) {
    sprayMist->setVisible(false);
    return;
  }
  sprayMist->setVisible(true);
  mainHint->HideHint();
  RubSound("Spray.mp3", 0.31f);
  // From 0, 127 moves bring the opacity to 254 and the next one ends the step. The test must come
  // before the addition, because 254 + 2 would wrap round to 0 and the hair would vanish.
  if (hairPieces[0]->getOpacity() > 253) {
    HairGrownBack();
    return;
  }
  for (int i = 0; i < HairPieceCount(); ++i)
    hairPieces[i]->setOpacity(uint8_t((hairPieces[i]->getOpacity() + 2) & 0xFF));
}

void headSurgery2::HairGrownBack() {
  FinishStep(kSpray, {});
  // From here MoveSpray takes its early return, so the ending cannot be started a second time.
  SetTagPhase(headSkin, Spot::kDone);
  Park(sprayMist);
  sprayMist->setVisible(false);
  ReturnToTray(spray, sprayIcon);
  SetMood("Happy");
  StopRandomAnimation();
  scheduleUpdate([this](float) { Random_Animation2(); }, "Random_Animation2");
  ToolBurst({374, 876}, 0.1f);
  HideHintCard();
  appreciation_Vocal();
  // Gives the burst and the praise a second before view_Finish; the closing words follow 0.1
  // seconds later, so the finish view is set up first.
  background->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.0f), eng::CallFunc::create([this] { view_Finish(); }),
       eng::DelayTime::create(0.1f), eng::CallFunc::create([this] { PlayClosingWords(); })}));
}

// The opacity reached so far is kept, so the next pick goes on growing the hair from there.
void headSurgery2::ReleaseSpray() {
  StartRandomAnimation();
  Park(sprayMist);
  sprayMist->setVisible(false);
  ReturnToTray(spray, sprayIcon);
  RetryHint(kSpray);
}
