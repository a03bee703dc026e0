// The arm level's surgery proper, inside the zoom view, up to the new bone:
// second injection, disinfectant, roller, marker, knife, skin spreader, bone
// cutter and bone plucker. The steel plate and what follows it are in
// ArmView_Closing.cpp.
#include "arm_knee/ArmView.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/nodes/progress_timer.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SceneHelpers.h"

namespace {

// Given in zoomLayer coordinates. The tools' boxes are read in the level's own coordinates, so
// each use converts this point first. The second injection and the disinfectant both aim at it.
const eng::Vec2 kInjectionPoint{464, 700};
const eng::Vec2 kPlateHint{614.66f, 393.13f};
const eng::Vec2 kNewBoneHint{425.01f, 614.79f};
// The tag lets the blade's endless turn be stopped by itself, without stopping other actions on
// the sprite.
const int kBladeTurnTag = 7713;

}  // namespace

// ---- picking and release in the zoom view ---------------------------------------------

void ArmView::PickSecondInjection(eng::Vec2) {
  // The tap animation counts down from picture 5 to picture 1, so the syringe has to come into the
  // hand showing picture 5.
  tray.inUseImage[kSecondInjection]->setTexture("Kneeview_Injection_5.png");
}

// The guide line shows while the marker is in the hand: ReleaseMarker and the last mark in
// StepMarker hide it again.
void ArmView::PickMarker(eng::Vec2) { guideLine->setVisible(true); }

void ArmView::PickCutter(eng::Vec2) {
  // A repeating action never ends by itself. Without this stop a second pick would add another
  // turn on top of the first and the blade would spin twice as fast.
  cutterBlade->stopActionByTag(kBladeTurnTag);
  // A quarter turn every 0.1 seconds makes 900 degrees, or two and a half turns, a second.
  auto turn = eng::RepeatForever::create(eng::RotateBy::create(0.1f, 90));
  turn->setTag(kBladeTurnTag);
  cutterBlade->runAction(turn);
}

// Takes up a plucker that ReleasePlucker left lying beside the wound, and shows again the arrow
// that fits the bone's phase, so the child can go on where the drag was broken off.
void ArmView::RepickPlucker(eng::Vec2 p) {
  eng::Sprite* plucker = tray.inUseImage[kPlucker];
  // The progress of the bone exchange is stored as the opacity of infectedBone. A fade on that
  // sprite would change the phase, so its look is altered through its texture instead.
  BonePhase phase = OpacityPhase<BonePhase>(infectedBone);
  // This compares the numeric values of the phases, so it depends on how BonePhase is numbered: a
  // value below kNewInPlucker means there is nothing left to carry.
  if (phase < BonePhase::kNewInPlucker) return;
  if (!plucker->getBoundingBox().containsPoint(p)) return;
  if (phase == BonePhase::kInPlucker || phase == BonePhase::kOnPlate)
    mainHint[0]->ShowTapHintArrow(kPlateHint, 180, 0.1f);
  if (phase == BonePhase::kNewInPlucker) mainHint[0]->ShowTapHintArrow(kNewBoneHint, 180, 0.5f);
  isDragging = true;
  TapButtonSound();
  tray.HidePanel();
}

// markerCount and the drawn part of the line are left alone, so the next pick carries on from the
// mark that is due.
void ArmView::ReleaseMarker() {
  guideLine->setVisible(false);
  ReturnTool(kMarker, 0);
}

void ArmView::ReleaseKnife() {
  eng::Sprite* knife = tray.inUseImage[kKnife];
  // Back to kOutside, so that the next time the blade enters the cut StepKnife shows its direction
  // hint again. knifeIndex is kept and the cut resumes at the same point.
  SetOpacityPhase(knife, KnifePhase::kOutside);
  ReturnTool(kKnife, 0);
}

void ArmView::ReleaseCutter() {
  cutterBlade->stopActionByTag(kBladeTurnTag);
  ReturnTool(kCutter, 0);
}

// The plucker holding a bone is laid down beside the wound, not sent home.
void ArmView::ReleasePlucker() {
  // Any phase after kInArm keeps the plucker in the level, where RepickPlucker can find it by its
  // box. Sending it home here would take the bone along with it.
  if (OpacityPhase<BonePhase>(infectedBone) != BonePhase::kInArm) {
    HideAllHint();
    MoveToPositionEffect(tray.inUseImage[kPlucker], {280, 600}, 0);
    return;
  }
  ReturnTool(kPlucker, 0);
}

// ---- second injection ---------------------------------------------------------------

void ArmView::StepSecondInjection() {
  // The first half of the injection: dragging the syringe to the point parks it at a fixed place
  // and hands over to TapSecondInjection, which finishes the step.
  eng::Sprite* syringe = tray.inUseImage[kSecondInjection];
  if (tray.toolDone[kSecondInjection]) return;
  eng::Rect box = syringe->getBoundingBox();
  // The upper left corner of the box serves as the needle's tip, since y grows upwards.
  eng::Vec2 corner(box.minX(), box.maxY());
  if (!SquareAround(corner, 60).containsPoint(ConvertBetween(zoomLayer, this, kInjectionPoint)))
    return;
  // Ending the drag and entering the second phase go together: the syringe must stop following the
  // finger while it glides to its place, and the next touch has to count as a tap.
  inSecondPhase = true;
  isDragging = false;
  syringe->runAction(eng::MoveTo::create(1.0f, {650, 500}));
  mainHint[0]->HideHint();
  // The hand has to lie above the syringe it points at. TapSecondInjection puts the hint layer
  // back below it.
  mainHint[0]->setLocalZOrder(syringe->getLocalZOrder() + 1);
  mainHint[0]->ShowTapHintHand({520, 625}, 0, 0);
}

void ArmView::TapSecondInjection(eng::Vec2 p) {
  eng::Sprite* syringe = tray.inUseImage[kSecondInjection];
  // Once the step is done further taps are ignored, so the sound and the animation can't start
  // twice while the syringe is on its way home.
  if (tray.toolDone[kSecondInjection] || !syringe->getBoundingBox().containsPoint(p)) return;
  eng::audio().playEffect("Injection.mp3");
  mainHint[0]->HideHint();
  mainHint[0]->setLocalZOrder(syringe->getLocalZOrder() - 1);
  FinishStep(kSecondInjection, OnlyNext());
  SetOpacityPhase(syringe, SyringePhase::kInHand);
  // Picture 1 stays up for 1.1 seconds before picture 5 is put back.
  syringe->runAction(eng::Sequence::create(
      {eng::Animate::create(
           {"Kneeview_Injection_5.png", "Kneeview_Injection_4.png", "Kneeview_Injection_3.png",
            "Kneeview_Injection_2.png", "Kneeview_Injection_1.png"},
           0.1f),
       eng::DelayTime::create(1.1f), ImageChange::create("Kneeview_Injection_5.png")}));
  ReturnTool(kSecondInjection, 1);
  inSecondPhase = false;
  ToolBurst(InLevel(drawnLine), 1);
}

// ---- disinfectant -------------------------------------------------------------------

void ArmView::StepDisinfectant() {
  eng::Sprite* bottle = tray.inUseImage[kDisinfectant];
  if (tray.toolDone[kDisinfectant]) return;
  // The whole box of the bottle counts here, not one corner as with the syringe, so the aim is
  // much more forgiving.
  if (!bottle->getBoundingBox().containsPoint(ConvertBetween(zoomLayer, this, kInjectionPoint)))
    return;
  PlaySfxContinous("liquid Drop.mp3", 0.39f);
  mainHint[0]->HideHint();
  // The pouring below moves the bottle by itself, and a drag still going on would pull against it.
  isDragging = false;
  // Half a second to tip, one second held and half a second to turn back make 2 seconds, which is
  // the delay given to ReturnTool below.
  bottle->runAction(
      eng::Sequence::create({eng::Spawn::create({eng::MoveTo::create(0.5f, {520, 800}),
                                                 eng::RotateTo::create(0.5f, -120)}),
                             eng::DelayTime::create(1.0f),
                             eng::Spawn::create({eng::MoveTo::create(0.5f, {520, 600}),
                                                 eng::RotateTo::create(0.5f, 0)})}));
  eng::Sprite* drop = createSprite(this, "Armview_liquid_1.png", 388, 716, 25);
  drop->setAnchorPoint({1, 1});
  drop->setScale(0);
  drop->setRotation(-40);
  // The drop starts growing at 1.0 seconds, when the bottle has been tipped for half a second, and
  // is gone at 1.8. It removes itself, so no pointer to it is kept.
  drop->runAction(eng::Sequence::create({eng::DelayTime::create(1.0f),
                                         eng::ScaleTo::create(0.8f, UniformScale()),
                                         eng::RemoveSelf::create()}));
  // The pool starts to spread at 1.5 seconds, while the drop is still growing, and stops at three
  // tenths of full size. The roller does the rest.
  pool->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.5f), eng::ScaleTo::create(1.0f, 0.3f * UniformScale())}));
  ReturnTool(kDisinfectant, 2);
  tray.trayImage[kRoller]->runAction(eng::FadeTo::create(2.0f, kToolReady));
  tray.trayImage[kDisinfectant]->runAction(eng::FadeTo::create(2.0f, kToolWaiting));
  FinishStep(kDisinfectant, OnlyDone());
  ToolBurst(InLevel(pool), 1);
  tray.ShowPanel();
}

// ---- roller -------------------------------------------------------------------------

void ArmView::StepRoller() {
  eng::Sprite* roller = tray.inUseImage[kRoller];
  if (tray.toolDone[kRoller]) return;
  eng::Rect box = roller->getBoundingBox();
  // The middle of the roller's left edge is what touches the skin. It is converted to zoomLayer
  // coordinates because the area below is given in them.
  eng::Vec2 point = ConvertBetween(this, zoomLayer, {box.minX(), box.midY()});
  // The area runs from x 400 to 840 and from y 560 to 1160, as the last two numbers are width and
  // height.
  if (eng::Rect(400, 560, 440, 600).containsPoint(point) && pool->getScale() < 1) {
    PlaySfxContinous("Cleaner Use.mp3", 1);
    mainHint[0]->HideHint();
    // Progress is kept in the pool's scale and grows with each move inside the area, not with
    // time. From 0.3 to 1 takes about 140 moves when UniformScale() is 1.
    float grown = pool->getScale() + 0.005f;
    pool->setScale(grown);
  }
  // Tested after the growth above, so the move that brings the pool to full size also ends the
  // step. The toolDone check at the top then keeps later moves out.
  if (pool->getScale() >= 1) {
    FinishStep(kRoller,
               {.burst = true, .burstAt = InLevel(pool), .burstDelay = 1, .showPanel = false});
    pool->runAction(eng::FadeOut::create(1.0f));
    // The next tools wait 1.5 seconds, by which time the pool's fade of one second is over.
    ToolEntry(kMarker, kSpreader, 1.5f);
  }
}

// ---- marker -------------------------------------------------------------------------

void ArmView::StepMarker() {
  eng::Sprite* marker = tray.inUseImage[kMarker];
  if (tray.toolDone[kMarker]) return;
  // markerCount is the index of the mark that is due, 0 to 5. The check keeps the reads of
  // markPoints within the six marks.
  if (markerCount < 0 || markerCount > 5) return;
  eng::Rect box = marker->getBoundingBox();
  eng::Vec2 tip(box.minX(), box.maxY());
  eng::Vec2 mark = ConvertBetween(zoomLayer, this, markPoints[markerCount]);
  // A mark is refused while the line is still growing towards the previous one, so the drawn line
  // keeps pace with the count.
  if (!SquareAround(mark, 50).containsPoint(tip) || drawnLine->getNumberOfRunningActions() > 0)
    return;
  AddParticle(this, "MarkerParticle.plist", mark, false, true, marker->getLocalZOrder());
  eng::audio().playEffect("Marker pen.mp3");
  // The count stops at 5 and isn't raised by the sixth mark. From then on toolDone is what keeps
  // the step from running again.
  if (markerCount < 5) {
    markHint[markerCount]->HideHint();
    ++markerCount;
  } else {
    guideLine->setVisible(false);
    HideAllHint();
    FinishStep(kMarker, {.burst = true,
                         .burstAt = InLevel(drawnLine),
                         .burstDelay = 1,
                         .cardUp = true,
                         .showPanel = false,
                         .handOver = true});
  }
  // Six marks share the line. Starting from 0 it goes to 16.7, 33.4, 50.1, 66.8 and 83.5, which is
  // still under 84, so the sixth mark fills it to the end.
  if (drawnLine->getPercentage() < 84)
    drawnLine->runAction(eng::ProgressTo::create(0.2f, drawnLine->getPercentage() + 16.7f));
}

// ---- knife --------------------------------------------------------------------------

void ArmView::StepKnife() {
  // The tip has to pass the points of cutPath in order. Each hit advances knifeIndex and opens the
  // cut a little, and the last one completes it whatever its length by then.
  eng::Sprite* knife = tray.inUseImage[kKnife];
  eng::Rect box = knife->getBoundingBox();
  eng::Vec2 tip(box.minX(), box.maxY());
  int last = static_cast<int>(cutPath.size()) - 1;
  // With an empty cutPath last is -1, so even index 0 is turned away here before the vector is
  // read.
  if (knifeIndex < 0 || knifeIndex > last) return;
  eng::Vec2 next = ConvertBetween(zoomLayer, this, cutPath[knifeIndex]);
  // The phase change makes the direction hint appear once per entry into the cut instead of
  // restarting on every move.
  if (BoxIn(this, cutNode).containsPoint(tip) &&
      OpacityPhase<KnifePhase>(knife) == KnifePhase::kOutside) {
    SetOpacityPhase(knife, KnifePhase::kInCut);
    mainHint[0]->HideHint();
    mainHint[0]->OneWayHintAnimation(0, next.x, next.y, 490, 490, -2, 2);
  }
  // No hit counts while the cut is running its closing animation, which would otherwise be
  // disturbed by the added percentage below.
  if (!SquareAround(next, 40).containsPoint(tip) || cutNode->getNumberOfRunningActions() > 0)
    return;
  mainHint[0]->HideHint();
  PlaySfxContinous("blade.mp3", 1.3f);
  AddParticle(this, "KnifeParticle.plist", next, false, true, knife->getLocalZOrder());
  if (knifeIndex < last) {
    ++knifeIndex;
  } else if (!tray.toolDone[kKnife]) {
    SetOpacityPhase(knife, KnifePhase::kOutside);
    HideAllHint();
    FinishStep(kKnife, {.returnTool = false, .showPanel = false});
    // The small steps needn't add up to the full length, so the last point fills whatever remains.
    cutNode->runAction(eng::ProgressTo::create(0.2f, 100));
    drawnLine->runAction(eng::FadeOut::create(1.0f));
    ReturnTool(kKnife, 0);
    ToolBurst(InLevel(cutNode), 1);
    tray.trayImage[kKnife]->runAction(eng::FadeTo::create(0.5f, kToolUsed));
    tray.SwingHintCardUp();
  }
  // Every point hit adds 1.5 percent. The bound stops this near the end: 94.5 still becomes 96,
  // after which the cut grows no further here.
  if (cutNode->getPercentage() < 95) cutNode->setPercentage(cutNode->getPercentage() + 1.5f);
}

// ---- skin spreader ------------------------------------------------------------------

void ArmView::StepSpreader() {
  eng::Sprite* spreader = tray.inUseImage[kSpreader];
  if (tray.toolDone[kSpreader]) return;
  eng::Vec2 line = InLevel(drawnLine);
  if (!SquareAround(line, 100).containsPoint(spreader->getBoundingBox().center())) return;
  eng::audio().playEffect("Claw Use.mp3");
  HideAllHint();
  // From here the spreader is no longer dragged. The second phase waits for the swipe that
  // SwipeOpen handles.
  isDragging = false;
  inSecondPhase = true;
  SetOpacityPhase(spreader, SpreaderPhase::kSet);
  FinishStep(kSpreader, OnlyNext());
  // The tool reaches the wound after 0.5 seconds and hides at the moment the two halves appear, so
  // the single picture seems to become two movable parts.
  spreader->runAction(
      eng::Sequence::create({eng::MoveTo::create(0.5f, {375, 407}), eng::Hide::create()}));
  for (auto* half : spreaderHalf)
    half->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.5f), eng::Show::create(), eng::DelayTime::create(0.5f)}));
  ToolBurst(line, 1);
  for (auto* flap : skinFlap) flap->runAction(eng::FadeTo::create(0.1f, 255));
  mainHint[0]->HideHint();
  float y = 760 + 2.5f * I5_Height;
  mainHint[0]->OneWayHintAnimation(0, 571, y, 707, y, -2, 1);
}

// The swipe to the right on the skin opens the wound.
void ArmView::SwipeOpen(eng::Vec2 p, eng::Vec2 previous) {
  if (!BoxIn(this, skinFlap[0]).containsPoint(p)) return;
  // The finger must be more than 50 units from where it went down and be moving right at this
  // moment. Starting at x 500 on a level line, 550 is not enough and 551 is, provided the previous
  // x was smaller.
  if (p.distance(touchStart) <= 50 || p.x <= previous.x) return;
  eng::audio().playEffect("Skin pull.mp3");
  inSecondPhase = false;
  HideAllHint();
  skinFlap[1]->runAction(eng::MoveBy::create(0.5f, {130, 0}));
  // Visibility is set directly because a quick swipe can come before the half-second exchange
  // begun in StepSpreader is over.
  tray.inUseImage[kSpreader]->setVisible(false);
  spreaderHalf[0]->setVisible(true);
  spreaderHalf[0]->runAction(eng::MoveTo::create(0.25f, {276, 495}));
  spreaderHalf[1]->setVisible(true);
  spreaderHalf[1]->runAction(eng::MoveTo::create(0.4f, {615, 751}));
  cutNode->setVisible(false);
  std::vector<std::string> frames;
  for (int k = 1; k <= 7; ++k)
    frames.push_back("Armview_Hand_Animation_" + std::to_string(k) + ".png");
  zoomArm->runAction(eng::Animate::create(frames, 0.05f));
  ToolEntry(kCutter, kSteelPlate, 1.5f);
}

// ---- bone cutter --------------------------------------------------------------------

void ArmView::StepCutter() {
  eng::Sprite* cutter = tray.inUseImage[kCutter];
  eng::Rect box = cutter->getBoundingBox();
  // Three cuts are made in a fixed order, with the progress kept in the opacity of boneToCut. The
  // phase is read once, so changing it further down doesn't affect which branch runs.
  CutPhase phase = OpacityPhase<CutPhase>(boneToCut);
  eng::Vec2 at;
  // The cutter is turned after each cut, so a different point of its box stands for the blade each
  // time: upper right, then lower right and finally the top near the middle.
  if (phase == CutPhase::kWhole && BoxIn(this, boneToCut).containsPoint({box.maxX(), box.maxY()})) {
    at = boneToCut->getPosition();
  } else if (phase == CutPhase::kFirstCut &&
             BoxIn(this, smallCut[0]).containsPoint({box.maxX() - 50, box.minY()})) {
    // The sparks are added to zoomLayer, so the position has to be in that layer's coordinates.
    at = ConvertBetween(this, zoomLayer, smallCut[0]->getPosition());
  } else if (phase == CutPhase::kSecondCut &&
             BoxIn(this, smallCut[1]).containsPoint({box.midX() - 50, box.maxY()})) {
    at = ConvertBetween(this, zoomLayer, smallCut[1]->getPosition());
  } else {
    return;
  }
  // Each cut ends the drag. The cutter has to be picked up again, so a single sweep can't run
  // through all three cuts.
  isDragging = false;
  tray.ShowPanel();
  PlaySfxContinous("Cutter 2.mp3", 1.56f);
  mainHint[0]->HideHint();
  AddParticle(zoomLayer, "CutterParticle.plist", at, false, true, 10);
  ReturnTool(kCutter, 1.5f);
  auto after = [](float wait, eng::FiniteActionPtr a) {
    return eng::Sequence::create({eng::DelayTime::create(wait), std::move(a)});
  };
  if (phase == CutPhase::kWhole) {
    cutter->runAction(eng::Sequence::create(
        {eng::MoveTo::create(0.5f, {350, 515}), eng::MoveTo::create(0.5f, {370, 460})}));
    SetOpacityPhase(boneToCut, CutPhase::kFirstCut);
    // Raised so that the cut-off piece passes in front of its neighbours as it jumps away.
    boneToCut->setLocalZOrder(15);
    boneToCut->runAction(
        after(1.0f, eng::Spawn::create({eng::JumpTo::create(0.5f, {800, 500}, 100, 1),
                                        eng::RotateBy::create(0.5f, 360)})));
    // The turn for the next cut waits until 2.5 seconds, a second after the cutter's way home has
    // begun, so it isn't seen turning at the bone.
    cutter->runAction(after(2.5f, eng::RotateBy::create(0.1f, 90)));
  } else if (phase == CutPhase::kFirstCut) {
    SetOpacityPhase(boneToCut, CutPhase::kSecondCut);
    cutter->runAction(eng::MoveTo::create(0.5f, {245, 770}));
    smallCut[0]->runAction(after(0.5f, eng::Show::create()));
    cutter->runAction(after(1.5f, eng::RotateBy::create(0.1f, 180)));
  } else {
    FinishStep(kCutter, OnlyNext(1.5f));
    cutter->runAction(eng::MoveTo::create(0.5f, {626, 432}));
    smallCut[1]->runAction(after(0.5f, eng::Show::create()));
    // An absolute angle, unlike the two relative turns before it: 90 and then 180 degrees have
    // added up to 270, and this sets the cutter upright again.
    cutter->runAction(after(2.0f, eng::RotateTo::create(0.1f, 0)));
  }
}

// ---- bone plucker -------------------------------------------------------------------

void ArmView::StepPlucker() {
  // The exchange is a chain of phases: old bone in the arm, in the plucker, on the plate, new bone
  // in the plucker, new bone in the arm. At most one link is taken per move, when the plucker's
  // centre is over the right target.
  eng::Sprite* plucker = tray.inUseImage[kPlucker];
  eng::Vec2 point = plucker->getBoundingBox().center();
  BonePhase phase = OpacityPhase<BonePhase>(infectedBone);
  bool onBone = BoxIn(this, infectedBone).containsPoint(point);
  bool onPlate = plate->getBoundingBox().containsPoint(point);
  if (phase == BonePhase::kInArm && onBone) {
    PlaySfxContinous("plucker pick.mp3", 1);
    SetOpacityPhase(infectedBone, BonePhase::kInPlucker);
    HideAllHint();
    ShowPlate();
    for (auto* c : smallCut) c->setVisible(false);
    plucker->setTexture("Plucker_ClosedWIthBrokenbone.png");
    // The sprite gets a blank picture and isn't hidden or removed, because its box is still the
    // target for the new bone and its opacity still holds the phase.
    infectedBone->setTexture("Armview_Born-Blank-Part.png");
    mainHint[0]->setLocalZOrder(plate->getLocalZOrder() + 1);
    mainHint[0]->ShowTapHintArrow(kPlateHint, 180, 1);
  } else if (phase == BonePhase::kInPlucker && onPlate) {
    HideAllHint();
    SetOpacityPhase(infectedBone, BonePhase::kOnPlate);
    PlaySfxContinous("put in plate.mp3", 1);
    mainHint[0]->ShowTapHintArrow(kPlateHint, 180, 3.5f);
    plucker->setTexture("Kneeview_Plucker-use_Arm.png");
    eng::Sprite* old = createSprite(this, "Armview_Born_1.png", point, 25);
    old->setScale(0.35f);
    // The old bone lands after 0.5 seconds, the plate is then sent away, and the bone slides 250
    // units to the right along with it.
    old->runAction(eng::Sequence::create({eng::JumpTo::create(0.5f, {617, 446}, 100, 1),
                                          eng::CallFunc::create([this] { HidePlate(); }),
                                          eng::MoveBy::create(0.5f, {250, 0})}));
    // The new bone is a child of the plate, so it travels with it when the plate comes back at 3
    // seconds.
    eng::Sprite* bone = createSprite(plate, "Armview_Full-Born.png", eng::Vec2(80, 50), 25);
    bone->setScale(0.35f);
    bone->setVisible(false);
    bone->runAction(eng::Sequence::create({eng::DelayTime::create(3.0f), eng::Show::create(),
                                           eng::CallFunc::create([this] { ShowPlate(); }),
                                           SoundAction::create("PLACE THE NEW BONE .mp3", 2)}));
    // Until newBone is set and its actions have run out, the next branch can't be taken. This
    // keeps the plucker from grabbing a bone that hasn't appeared yet.
    newBone = bone;
  } else if (phase == BonePhase::kOnPlate && onPlate && newBone &&
             newBone->getNumberOfRunningActions() == 0) {
    PlaySfxContinous("plucker pick.mp3", 1);
    HidePlate();
    HideAllHint();
    mainHint[0]->ShowTapHintArrow(kNewBoneHint, 180, 0.5f);
    SetOpacityPhase(infectedBone, BonePhase::kNewInPlucker);
    newBone->setVisible(false);
    plucker->setTexture("ArmView_Plucker_Use.png");
  } else if (phase == BonePhase::kNewInPlucker && onBone) {
    // The last link ends the drag before the tool is sent home, so the finger no longer holds the
    // plucker.
    isDragging = false;
    HideAllHint();
    PlaySfxContinous("put in plate.mp3", 1);
    SetOpacityPhase(infectedBone, BonePhase::kNewInArm);
    infectedBone->setTexture("Armview_Full-Born.png");
    plucker->setTexture("Kneeview_Plucker-use_Arm.png");
    ReturnTool(kPlucker, 1);
    tray.trayImage[kPlucker]->setOpacity(kToolWaiting);
    FinishStep(kPlucker, OnlyNext());
  }
}
