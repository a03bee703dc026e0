// The brain level's first tools: the band scissors, the hair scissors, the
// trimmer and the tissue.
#include <cmath>

#include "brain/headSurgery2.h"
#include "brain/headSurgery2_Tables.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/JellyEffects.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

// ---- the band ----------------------------------------------------------------------------

void headSurgery2::PickBandScissors(eng::Vec2) {
  StartPick(bandScissorsIcon, {backBlade, frontBlade}, {0, 80});
  // The band, hair and plaster scissors share these two blades. Cutting the left knot leaves them
  // flipped, so picking up a pair of scissors turns them back first.
  bladesMirrored = false;
  backBlade->setFlippedX(false);
  frontBlade->setFlippedX(false);
  hintDisplay(kBandScissors, true);
  // A knot that is already cut gets no ring, so after the first cut a new pick points at the
  // remaining knot alone.
  if (!leftKnotCut) roundHintA->RoundHint({209, 414}, 0.2f);
  if (!rightKnotCut) roundHintB->RoundHint({533, 372}, 0.2f);
}

// The blades ride 80 above the finger and the probe is placed a further (-80, 58) from them, which
// is p + (-80, 138) in all. With the finger at (281, 275) the probe is placed at (201, 413),
// within the left knot's area of x 173 to 229 and y 372 to 454.
void headSurgery2::MoveBandScissors(eng::Vec2 p) {
  backBlade->setPosition(p + eng::Vec2(0, 80));
  frontBlade->setPosition(p + eng::Vec2(0, 80));
  PlaceProbe(backBlade->getPosition() + eng::Vec2(-80, 58));
  const eng::Rect probe = toolProbe->getBoundingBox();
  // One move cuts at most one knot. The flags keep a knot that is already cut from being cut
  // again.
  if (!leftKnotCut && probe.intersectsRect(eng::Rect(173, 372, 56, 82)))
    CutKnot(true);
  else if (!rightKnotCut && probe.intersectsRect(eng::Rect(495, 336, 56, 82)))
    CutKnot(false);
}

// Sets the knot's flag and the band's phase at once, then leaves the visible cut to timed actions.
// The knots may be cut in either order; the second one also ends the step and brings in the next
// tray page.
void headSurgery2::CutKnot(bool left) {
  (left ? leftKnotCut : rightKnotCut) = true;
  HintAnimation* cut = left ? roundHintA : roundHintB;
  HintAnimation* other = left ? roundHintB : roundHintA;
  Park(cut);
  other->HideRoundHint();
  if (left) {
    // cuttingAction3 reads this flag later to put the sparks on the correct side of the flipped
    // blades.
    bladesMirrored = true;
    backBlade->setFlippedX(true);
    frontBlade->setFlippedX(true);
  }
  HideHintCard();

  // This has to be read before SetTagPhase below moves the band on. A first cut on the left gives
  // Pato5.png and on the right Pato2.png, while the second cut gives Pato3.png whichever side it
  // is on.
  const bool whole = InTagPhase(band, BandPhase::kWhole);
  const char* picture = whole ? (left ? "Pato5.png" : "Pato2.png") : "Pato3.png";
  band->runAction(
      eng::Sequence::create({eng::DelayTime::create(1.2f), ImageChange::create(picture, 0.1f)}));
  // The phase changes now although the picture changes 1.2 seconds later, because the test for
  // both knots further down depends on it.
  SetTagPhase(band, whole ? BandPhase::kOneKnotCut : BandPhase::kBothKnotsCut);

  DropTool();
  eng::Vec2 at = left ? eng::Vec2(83, 343) : eng::Vec2(629, 281);
  eng::Vec2 away = left ? eng::Vec2(120, 364) : eng::Vec2(588, 329);
  eng::Vec2 home = bandScissorsIcon->getPosition();
  // The blades wait 0.2 seconds, cross the knot in 1.0 and travel to the icon in 0.5, so they are
  // parked at 1.7 seconds. The icon gets its size back after the same 1.7 seconds, which makes the
  // blades seem to turn into it.
  for (eng::Sprite* blade : {backBlade, frontBlade}) {
    blade->stopAllActions();
    blade->setPosition(at);
    blade->runAction(
        eng::Sequence::create({eng::DelayTime::create(0.2f), eng::MoveTo::create(1.0f, away),
                               eng::MoveTo::create(0.5f, home), eng::Place::create(kParked)}));
  }
  // The 0.4 matches one full swing in cuttingAction3, 0.2 seconds out and 0.2 back. The sparks are
  // stopped at 1.2 seconds, when the blades finish crossing the knot.
  schedule([this](float) { cuttingAction3(); }, "cuttingAction3", 0.4f, 2, 0.2f);
  scheduleOnce([this](float) { stopParticle(); }, 1.2f, "stopParticle");
  bandScissorsIcon->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.7f), eng::ScaleTo::create(0, DesignScaleMean())}));
  OneWayHint(1.7f, {392, 83}, {400, 778});

  // True on the second cut alone, since the phase was set above in this same call.
  if (InTagPhase(band, BandPhase::kBothKnotsCut)) {
    FinishStep(kBandScissors, {.dimIcons = false, .lightNext = false});
    PromptAfter(2.0f, "USE THE SCISSOR TO CUT THE HAIR .mp3", 1.9f, this);
    ToolBurst({375, 575}, 1.7f);
    // The band goes at 1.9 seconds, after its last picture change (1.2 + 0.1) and after the blades
    // have parked at 1.7.
    band->runAction(eng::Sequence::create({eng::DelayTime::create(1.9f), eng::Hide::create()}));
    trayPages[0]->runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.8f), eng::MoveTo::create(0.2f, {0, -800})}));
    trayPages[1]->runAction(
        eng::Sequence::create({eng::DelayTime::create(1.8f), eng::MoveTo::create(0.2f, {0, 0})}));
    OneWayHint(1.9f, {136, 83}, {400, 778});
    // The page number changes at once, while the slide itself runs from 1.8 to 2.0 seconds.
    shownPage = 1;
  }
}

// Reads the blades' position afresh on every call, so the sparks follow them as they cross the
// knot. The two offsets are for the flipped and the unflipped blades.
void headSurgery2::cuttingAction3() {
  eng::Vec2 at =
      backBlade->getPosition() + (bladesMirrored ? eng::Vec2(148, 58) : eng::Vec2(-80, 58));
  bandCutParticle->setPosition(at);
  bandCutParticle->resetSystem();
  runAction(eng::Sequence::create({SoundAction::create("scissor pick.mp3", 0.24f),
                                   SoundAction::create("scissor pick.mp3", 0.24f)}));
  // The blades turn 10 degrees in opposite directions and back again. The turns add up to zero, so
  // repeated snips leave the blades at their starting angle.
  backBlade->runAction(
      eng::Sequence::create({eng::RotateBy::create(0.2f, 10), eng::RotateBy::create(0.2f, -10)}));
  frontBlade->runAction(
      eng::Sequence::create({eng::RotateBy::create(0.2f, -10), eng::RotateBy::create(0.2f, 10)}));
}

void headSurgery2::stopParticle() { bandCutParticle->stopSystem(); }

// The flags and the band's phase are left alone, so a knot that was cut stays cut and the next
// pick carries on with the other one.
void headSurgery2::ReleaseBandScissors() {
  ReturnToTray(backBlade, bandScissorsIcon);
  ReturnToTray(frontBlade, bandScissorsIcon);
  OneWayHint(1.2f, {392, 83}, {400, 778});
  roundHintA->HideRoundHint();
  roundHintB->HideRoundHint();
  HideHintCard();
}

// ---- the hair ----------------------------------------------------------------------------

void headSurgery2::PickHairScissors(eng::Vec2) {
  StartPick(hairScissorsIcon, {backBlade, frontBlade}, {0, 80});
  bladesMirrored = false;
  backBlade->setFlippedX(false);
  frontBlade->setFlippedX(false);
  hintDisplay(kHairScissors, true);
  TwoWayHint(0.5f, {168, 667}, {608, 881});
  PointHairArrows();
  ShowArrows(0, 5, true);
}

// Works in two passes. The first gives particles and snipping for whatever piece the probe meets,
// even one already cut; the second cuts the pieces that are still to do.
void headSurgery2::MoveHairScissors(eng::Vec2 p) {
  backBlade->setPosition(p + eng::Vec2(0, 80));
  frontBlade->setPosition(p + eng::Vec2(0, 80));
  PlaceProbe(backBlade->getPosition() + eng::Vec2(-80, 58));
  const int n = HairPieceCount();
  for (int i = 0; i < n; ++i) {
    if (!ProbeMeets(hairPieces[i])) continue;
    ParticleGenerator(toolProbe->getPosition());
    // Moves arrive faster than a snip plays, so a new one waits until the back blade has no action
    // running.
    if (backBlade->getNumberOfRunningActions() == 0) {
      mainHint->HideHint();
      MoodWhenIdle("Weird_Down");
      Snip();
    }
  }
  // Holding is tested again before each piece, because cutting the last one finishes the step
  // inside this loop. Pieces are numbered from 1 in cuttingAction, hence i + 1.
  for (int i = 0; i < n && Holds(kHairScissors); ++i)
    if (InTagPhase(hairPieces[i], Spot::kToDo) && ProbeMeets(hairPieces[i])) cuttingAction(i + 1);
}

void headSurgery2::cuttingAction(int piece) {
  eng::Sprite* hair = hairPieces[piece - 1];
  ++hairCutCount;
  // The move loop takes only pieces still to do, so this tag keeps a falling piece from being
  // counted twice.
  SetTagPhase(hair, Spot::kDone);
  hair->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.5f), eng::MoveBy::create(2.0f, {0, -1000})}));
  // A second action beside the fall, so the two run together: after 0.5 seconds the piece spins
  // for 1 second while it drops for 2.
  hair->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.5f), eng::RotateBy::create(1.0f, 360)}));
  PointHairArrows();
  if (hairCutCount != HairPieceCount()) return;

  Park(scissorsParticle);
  SetMood("Happy");
  StartRandomAnimation();
  ToolBurst({384, 512}, 1.5f);
  Park(toolProbe);
  FinishStep(kHairScissors, {});
  ReturnToTray(backBlade, hairScissorsIcon);
  ReturnToTray(frontBlade, hairScissorsIcon);
  ShowArrows(0, 5, false);
  OneWayHint(0.2f, {410, 129}, {400, 778});
  // The short hair now lives in the mask, where the trimmer can take it off.
  hairMask->drawNode(headHair);
  // The mask shows the short hair from here on. If the sprite stayed visible, it would still show
  // wherever the trimmer clears the mask.
  headHair->setVisible(false);
  HideHintCard();
  appreciation_Vocal();
  PromptAfter(1.1f, "USE THE TRIMMER .mp3", 1.3f);
}

// Tags and hairCutCount are kept, so the next pick continues with the pieces that are left.
void headSurgery2::ReleaseHairScissors() {
  StartRandomAnimation();
  Park(scissorsParticle);
  Park(toolProbe);
  ReturnToTray(backBlade, hairScissorsIcon);
  ReturnToTray(frontBlade, hairScissorsIcon);
  ShowArrows(0, 5, false);
  RetryHint(kHairScissors);
}

// ---- the trimmer -------------------------------------------------------------------------

void headSurgery2::PickTrimmer(eng::Vec2) {
  StartPick(trimmerIcon, {trimmer}, {0, 0});
  // The sound's id is kept because both ways of ending, finishing in MoveTrimmer and letting go in
  // ReleaseTrimmer, need it to stop the sound.
  trimmerSoundId = eng::audio().playEffect("hair trimmer.mp3", true);
  trimmer->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::RotateTo::create(0.05f, 1), eng::RotateTo::create(0.05f, -1)})));
  hintDisplay(kTrimmer, true);
  TwoWayHint(0.2f, {245, 798}, {545, 828});
}

// Rubs the mask along the stroke since the last touch, then measures progress by the trim points
// the probe meets, not by how much hair is left.
void headSurgery2::MoveTrimmer(eng::Vec2 p) {
  const eng::Vec2 head(51, 186);
  trimmer->setPosition(p);
  PlaceProbe(p + head);
  // The short hair goes wherever the trimmer's head passes, every unit of
  // the stroke.
  eng::Vec2 back = previousTouchPoint - p;
  float d = std::sqrt(back.x * back.x + back.y * back.y);
  // A stroke from (300, 400) to (303, 404) gives back = (-3, -4) and d = 5, so the eraser is
  // stamped five times, one unit apart, from the new position towards the old. A stroke of one
  // unit or less stamps nothing, which also keeps d = 0 out of the division.
  if (d > 1) {
    for (int j = 0; j < int(std::floor(d)); ++j) {
      eraser->setPosition(p + head + back * (float(j) / d));
      hairMask->drawNode(eraser);
    }
  }
  if (ProbeMeets(headSkin)) ParticleGenerator(eraser->getPosition());
  for (eng::Sprite* point : trimPoints) {
    if (!InTagPhase(point, Spot::kToDo) || !ProbeMeets(point)) continue;
    mainHint->HideHint();
    MoodWhenIdle("Weird_Left_Cross_Down");
    StopRandomAnimation();
    SetTagPhase(point, Spot::kDone);
    ++trimCount;
  }
  // The 37 matches the number of points TrimPoints gives.
  if (trimCount < 37 || !Holds(kTrimmer)) return;

  SetMood("Happy");
  StartRandomAnimation();
  ToolBurst({386, 857}, 0.1f);
  // All points can be passed while wisps remain between them, so the rest of the mask is wiped
  // here.
  hairMask->clear(0, 0, 0, 0);
  FinishStep(kTrimmer, {});
  Park(toolProbe);
  trimmer->stopAllActions();
  ReturnToTray(trimmer, trimmerIcon);
  OneWayHint(0.2f, {679, 179}, {400, 778});
  eng::audio().stopEffect(trimmerSoundId);
  HideHintCard();
  appreciation_Vocal();
  PromptAfter(1.1f, "WIPE IT PROPERLY .mp3", 1.28f);
}

// Neither the wobble nor the step ends by itself here: the wobble is stopped, and the passed
// points and the rubbed mask remain for the next pick.
void headSurgery2::ReleaseTrimmer() {
  mainHint->HideHint();
  StartRandomAnimation();
  eng::audio().stopEffect(trimmerSoundId);
  trimmer->stopAllActions();
  Park(toolProbe);
  ReturnToTray(trimmer, trimmerIcon);
  RetryHint(kTrimmer);
}

// ---- the tissue --------------------------------------------------------------------------

void headSurgery2::PickTissue(eng::Vec2) {
  SetTagPhase(tissueBox, TissueBoxPhase::kTissueOut);
  tissue->setTexture("2_Tissue_in_Use.png");
  // No icon is passed, as the tissue comes out of the box, whose tag was changed above.
  StartPick(nullptr, {tissue}, {0, 0});
  hintDisplay(kTissue, true);
  TwoWayHint(0.2f, {245, 798}, {545, 828});
}

void headSurgery2::MoveTissue(eng::Vec2 p) {
  tissue->setPosition(p);
  dirtParticle->setPosition(p + eng::Vec2(0, 100));
  const eng::Rect box = tissue->getBoundingBox();
  for (eng::Sprite* spot : dirtSpots) {
    if (!InTagPhase(spot, Spot::kToDo) || !box.intersectsRect(spot->getBoundingBox())) continue;
    SetMood("Sad");
    StopRandomAnimation();
    dirtParticle->resetSystem();
    RubSound("tissue rub.mp3", 0.55f);
    mainHint->HideHint();
    // Each move over a spot takes 15 off its opacity. From 255 that reaches 0 after 17 moves, and
    // the 18th marks the spot done. The starting opacity must be a multiple of 15: a remainder of
    // 10 would wrap round to 251.
    if (spot->getOpacity() > 0) {
      spot->setOpacity(uint8_t((spot->getOpacity() - 15) & 0xFF));
    } else {
      SetTagPhase(spot, Spot::kDone);
      ++dirtCount;
    }
  }
  if (dirtCount < 7 || !Holds(kTissue)) return;

  FinishStep(kTissue, {.lightNext = false});
  HideHintCard();
  SetMood("Happy");
  StartRandomAnimation();
  ToolBurst({386, 857}, 0.1f);
  tissue->setTexture("2_Tissue_Crushed.png");
  tissue->runAction(eng::MoveBy::create(2.0f, {0, -1500}));
  Park(dirtParticle);
  SlidePages(1, 2, 1.0f);
  OneWayHint(1.8f, {209, 144}, {400, 778});
  appreciation_Vocal();
  PromptAfter(1.1f, "USE THE INJECTOION .mp3", 1.33f);
}

void headSurgery2::ReleaseTissue() {
  StartRandomAnimation();
  Park(dirtParticle);
  mainHint->HideHint();
  tissue->setTexture("2_Tissue_Crushed.png");
  tissue->runAction(eng::MoveBy::create(1.0f, {0, -1500}));
  // The box becomes ready again at 1.1 seconds, just after the thrown tissue has finished its 1.0
  // second drop.
  tissueBox->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.1f), TagChange::create(int(TissueBoxPhase::kReady))}));
  RetryHint(kTissue);
}
