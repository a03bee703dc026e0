// The arm level's surgery from the new bone on, inside the zoom view: the
// steel plate and its bolts, the drill, closing of the skin, the stitches,
// and finally the choice of a plaster design that ends the level.
#include <cstdio>

#include "arm_knee/ArmView.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SceneHelpers.h"

namespace {

// StepSteelPlate and DropBolt both use this point, so after a dropped bolt the arrow comes back
// where the player first saw it.
const eng::Vec2 kBoltHint{620.60f, 381.63f};

}  // namespace

// ---- steel plate and bolts ----------------------------------------------------------

void ArmView::StepSteelPlate() {
  // The plate is set once its box covers the infected bone's position, taken in level coordinates
  // because the bone belongs to the zoom view and the tool does not yet.
  eng::Sprite* steel = tray.inUseImage[kSteelPlate];
  if (tray.toolDone[kSteelPlate]) return;
  eng::Vec2 bone = InLevel(infectedBone);
  if (!steel->getBoundingBox().containsPoint(bone)) return;
  steel->setOpacity(kToolWaiting);
  isDragging = false;
  ShowPlate();
  mainHint[0]->HideHint();
  inSecondPhase = true;
  if (plateBolt) plateBolt->setVisible(true);
  // The count doubles as the index of the next bolt to take, so it has to start at zero before
  // TakeBolt reads it.
  SetBoltsPlaced(0);
  // From here the steel plate belongs to the zoom layer and shrinks away with it in FinishSurgery.
  // The move comes after the reparenting because its target is in the new parent's coordinates.
  Reparent(steel, zoomLayer, steel->getLocalZOrder());
  steel->runAction(eng::MoveTo::create(1.0f, {462, 475}));
  eng::audio().playEffect("PUT BOLTS ON IT .mp3");
  mainHint[0]->ShowTapHintArrow(kBoltHint, 180, 1);
}

void ArmView::TakeBolt(eng::Vec2 p) {
  // Taking a bolt turns the plate to kTakenFrom, which blocks another pick until CarryBolt or
  // DropBolt sets it back to kAtRest.
  if (OpacityPhase<PlatePhase>(plate) != PlatePhase::kAtRest ||
      !plate->getBoundingBox().containsPoint(p))
    return;
  // With two bolts already placed, n is 2 and bolt[2] is the one to carry. After the fourth, n is
  // 4 and the range test ends the picking.
  int n = BoltsPlaced();
  if (n < 0 || n > 3) return;
  TapButtonSound();
  TapButtonSound();
  isDragging = true;
  // The bolt drawn on the plate vanishes while the real one is in the hand. Its actions stop
  // first, since the one-second growth started by CarryBolt may still be running and would
  // overwrite the zero scale.
  if (plateBolt) {
    plateBolt->stopAllActions();
    plateBolt->setScale(0);
  }
  SetOpacityPhase(plate, PlatePhase::kTakenFrom);
  bolt[n]->setPosition(ConvertBetween(this, bolt[n]->getParent(), p + eng::Vec2(0, 50)));
  tray.HidePanel();
  HideAllHint();
  // A bolt may go into whichever hole is free, so every open hole gets an arrow. boltPoints are in
  // zoom layer coordinates and are converted for the hints.
  for (int k = 3; k >= 0; --k)
    if (!boltPlaced[k])
      spotHint[k]->ShowTapHintArrow(ConvertBetween(zoomLayer, this, boltPoints[k]), 50, 0);
}

void ArmView::CarryBolt(eng::Vec2 p, eng::Vec2) {
  if (!isDragging) return;
  eng::Sprite* steel = tray.inUseImage[kSteelPlate];
  int n = BoltsPlaced();
  if (n < 0 || n > 3) return;
  eng::Sprite* b = bolt[n];
  // The bolt rides 50 units above the finger, so the finger doesn't cover it.
  b->setPosition(ConvertBetween(this, b->getParent(), p + eng::Vec2(0, 50)));
  eng::Rect box = BoxIn(this, b);
  // Bolt number and hole number are independent: the third bolt (n is 2) may land in hole 0.
  // boltPlaced therefore marks holes, while the steel plate's tag counts bolts.
  for (int k = 0; k < 4; ++k) {
    if (boltPlaced[k] || !box.containsPoint(ConvertBetween(zoomLayer, this, boltPoints[k])))
      continue;
    isDragging = false;
    tray.ShowPanel();
    boltPlaced[k] = true;
    SetOpacityPhase(plate, PlatePhase::kAtRest);
    spotHint[k]->HideHint();
    SetOpacityPhase(b, BoltPhase::kInHole);
    if (plateBolt) plateBolt->runAction(eng::ScaleTo::create(1.0f, 1));
    // The bolt joins the zoom layer before it moves, as boltPoints are in that layer's
    // coordinates. One step above the steel plate keeps it drawn on top of the plate.
    Reparent(b, zoomLayer, steel->getLocalZOrder() + 1);
    b->runAction(eng::EaseBackIn::create(eng::MoveTo::create(0.5f, boltPoints[k])));
    SetBoltsPlaced(n + 1);
    if (n + 1 < 4) return;
    // Once the last bolt has finished its half-second drop, the bolts are sorted so that bolt j
    // sits in hole j; a bolt 0 dropped into hole 3 jumps to hole 0. StepDrill depends on this,
    // because it uses one index for the bolt, its drill point and its hint.
    for (int j = 0; j < 4; ++j)
      bolt[j]->runAction(eng::Sequence::create(
          {eng::DelayTime::create(0.5f),
           eng::Place::create(ConvertBetween(zoomLayer, bolt[j]->getParent(), boltPoints[j]))}));
    eng::audio().playEffect("SCREW THE PLATE .mp3");
    inSecondPhase = false;
    HidePlate();
    MoveToPositionEffect(tray.trayImage[kDrill], tray.toolSlot[kDrill], 0.5f);
    tray.inUseImage[kDrill]->setLocalZOrder(bolt[0]->getLocalZOrder() + 1);
    tray.ShowPanel();
    EnableTool(kDrill, 0);
    return;
  }
}

// A bolt let go away from every hole goes back onto the plate.
void ArmView::DropBolt() {
  isDragging = false;
  tray.ShowPanel();
  SetOpacityPhase(plate, PlatePhase::kAtRest);
  HideAllHint();
  // The count is unchanged by a failed drop, so the next touch on the plate takes this same bolt
  // again.
  int n = BoltsPlaced();
  if (n >= 0 && n < 4) {
    eng::Rect box = plate->getBoundingBox();
    MoveToPositionEffect(
        bolt[n], ConvertBetween(this, bolt[n]->getParent(), {box.minX() + 70, box.midY() - 10}), 0);
  }
  mainHint[0]->ShowTapHintArrow(kBoltHint, 180, 1);
}

// ---- drill --------------------------------------------------------------------------

void ArmView::StepDrill() {
  eng::Sprite* drill = tray.inUseImage[kDrill];
  eng::Rect box = drill->getBoundingBox();
  // The bit is taken to be at the left edge of the drill's box, 30 above its middle.
  eng::Vec2 point(box.minX(), box.midY() + 30);
  for (int k = 0; k < 4; ++k) {
    eng::Sprite* b = bolt[k];
    if (OpacityPhase<BoltPhase>(b) != BoltPhase::kInHole || !BoxIn(this, b).containsPoint(point))
      continue;
    tray.ShowPanel();
    eng::audio().playEffect("drill.mp3");
    isDragging = false;
    HideAllHint();
    // kScrewed has the same value as kOnPlate, 254. The two are told apart by timing: the drill is
    // enabled after the fourth bolt is in its hole, so by then every bolt has been through
    // kInHole.
    SetOpacityPhase(b, BoltPhase::kScrewed);
    // Two actions run on the drill at once. It travels for 0.3 seconds and then sinks for 0.9,
    // while the second action waits out the travel and shakes it for 15 times 0.04, or 0.6
    // seconds.
    drill->runAction(eng::Sequence::create(
        {eng::MoveTo::create(0.3f, drillPoints[k]), eng::MoveBy::create(0.9f, {-30, -15})}));
    drill->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.3f),
         eng::Repeat::create(eng::Sequence::create({eng::RotateBy::create(0.02f, -3),
                                                    eng::RotateBy::create(0.02f, 3)}),
                             15)}));
    // The bolt waits the same 0.3 seconds as the drill's travel, then sinks for 0.9 seconds
    // alongside it.
    b->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.3f),
         eng::Spawn::create(
             {eng::Animate::create(
                  {"Armview_screw1.png", "Armview_screw2.png", "Armview_screw3.png"}, 0.3f),
              eng::MoveBy::create(0.9f, {-10, -13})})}));
    ReturnTool(kDrill, 1.5f);
    spotHint[k]->HideHint();
    ToolBurst(InLevel(b), 1);
    break;
  }
  // This runs on every move, and a single bolt not yet screwed in ends it. toolDone then keeps the
  // finish from happening twice.
  for (auto* b : bolt)
    if (OpacityPhase<BoltPhase>(b) != BoltPhase::kScrewed) return;
  if (tray.toolDone[kDrill]) return;
  FinishStep(kDrill, {.enableNext = false, .returnTool = false, .showPanel = false});
  // The bolts survive this because CarryBolt moved them to the zoom layer, and SwipeClose still
  // needs them. The handles to the plate's own sprites are cleared along with the children, so
  // later tests of them read as empty.
  plate->removeAllChildren();
  plateBolt = nullptr;
  newBone = nullptr;
  for (auto& t : plateThorn) t = nullptr;
  tray.trayImage[kDrill]->setOpacity(kToolUsed);
  inSecondPhase = true;
  float y = 760 + 2.5f * I5_Height;
  mainHint[0]->OneWayHintAnimation(2.5f, 707, y, 571, y, -2, 2);
  scheduleOnce([this](float) { EnableGear(); }, 2.0f, "EnableGear");
}

// ---- closing the skin ---------------------------------------------------------------

void ArmView::EnableGear() {
  // The closing swipe has no tool image to enable, so the current tool is set directly.
  currentTool = kClosingTool;
  eng::audio().playEffect("NOW CLOSE THE SCAR .mp3");
}

// The swipe to the left on the skin closes the wound.
void ArmView::SwipeClose(eng::Vec2 p, eng::Vec2 previous) {
  if (!BoxIn(this, skinFlap[0]).containsPoint(p)) return;
  // The finger must be more than 50 from where it went down, in whatever direction, and its latest
  // step must go left. From (400, 600), a point at (340, 600) reached from x 345 counts, but the
  // same point reached from x 335 does not.
  if (p.distance(touchStart) <= 50 || p.x >= previous.x) return;
  eng::audio().playEffect("Skin pull back.mp3");
  isDragging = false;
  HideAllHint();
  tray.ShowPanel();
  skinFlap[1]->runAction(eng::MoveBy::create(0.5f, {-130, 0}));
  for (auto* flap : skinFlap) MoveToPositionEffect(flap, {flap->getPositionX(), 1200}, 0.6f);
  spreaderHalf[0]->setVisible(true);
  spreaderHalf[0]->runAction(
      eng::Sequence::create({eng::MoveTo::create(0.25f, {292, 534}), eng::DelayTime::create(0.15f),
                             eng::MoveTo::create(0.5f, {-600, 495})}));
  spreaderHalf[1]->setVisible(true);
  spreaderHalf[1]->runAction(eng::Sequence::create(
      {eng::MoveTo::create(0.4f, {516, 704}), eng::MoveTo::create(0.5f, {-600, 495})}));
  auto hideSoon = [](eng::Node* n) {
    n->runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::Hide::create()}));
  };
  // Bolts and steel plate stay for 0.2 seconds while the skin starts to move, then hide beneath
  // the closing wound.
  for (auto* b : bolt) hideSoon(b);
  hideSoon(tray.inUseImage[kSteelPlate]);
  std::vector<std::string> frames;
  // The frames run from 7 down to 1, so the arm's picture ends on frame 1.
  for (int k = 7; k >= 1; --k)
    frames.push_back("Armview_Hand_Animation_" + std::to_string(k) + ".png");
  zoomArm->runAction(eng::Animate::create(frames, 0.05f));
  ReturnTool(kSpreader, 1);

  currentTool = kNeedle;
  mainHint[0]->setLocalZOrder(plate->getLocalZOrder() + 1);
  mainHint[0]->BlinkHint({630, 380}, 2.5f);
  scheduleOnce([this](float) { ShowPlate(); }, 2.0f, "ShowPlate");
  eng::Sprite* needle = tray.inUseImage[kNeedle];
  // The needle starts to the right and comes to rest at (626, 300), the same place LetGoNeedle
  // returns it to.
  needle->setPosition(1000, 300);
  MoveToPositionEffect(needle, {626, 300}, 2);
}

// ---- stitches -----------------------------------------------------------------------

void ArmView::TakeNeedle(eng::Vec2 p) {
  // The plate's phase guards the needle as it did the bolts: no second pick until LetGoNeedle puts
  // the plate back at rest.
  if (OpacityPhase<PlatePhase>(plate) != PlatePhase::kAtRest ||
      !plate->getBoundingBox().containsPoint(p))
    return;
  HideAllHint();
  TapButtonSound();
  isDragging = true;
  tray.HidePanel();
  SetOpacityPhase(plate, PlatePhase::kTakenFrom);
  tray.inUseImage[kNeedle]->setPosition(p);
  ShowToolHint(kNeedle);
}

// Sews the ten stitches strictly in order, since the needle is tested against stitch[stitchCount]
// alone. Letting go keeps the count, so sewing resumes at the next stitch.
void ArmView::Stitch(eng::Vec2 p, eng::Vec2) {
  if (!isDragging) return;
  eng::Sprite* needle = tray.inUseImage[kNeedle];
  if (tray.toolDone[kNeedle]) return;
  needle->setPosition(p);
  if (stitchCount < 0 || stitchCount > 9) return;
  eng::Rect box = needle->getBoundingBox();
  // The needle's point is a small square around the top left corner of its box.
  eng::Rect tip = SquareAround({box.minX(), box.maxY()}, 10);
  if (!tip.intersectsRect(BoxIn(this, stitch[stitchCount]))) return;
  // The phase is the stitch's opacity, so marking it sewn (255) is also what makes it appear.
  SetOpacityPhase(stitch[stitchCount], StitchPhase::kSewn);
  eng::audio().playEffect("stitches.mp3");
  ++stitchCount;
  if (stitchCount < 10) {
    mainHint[0]->ShowArrowHint(InLevel(stitch[stitchCount]), 0, 0, 1);
    return;
  }
  FinishSurgery();
}

void ArmView::LetGoNeedle() {
  tray.ShowPanel();
  SetOpacityPhase(plate, PlatePhase::kAtRest);
  isDragging = false;
  HideAllHint();
  MoveToPositionEffect(tray.inUseImage[kNeedle], {626, 300}, 0);
}

// After the tenth stitch the zoom view closes for good and the plaster comes.
void ArmView::FinishSurgery() {
  const float W = My_ScreenSize.width;
  stitchesDone->setVisible(true);
  isPlasterStage = true;
  inSecondPhase = false;
  tray.inUseImage[kMagnifier]->setVisible(false);
  FinishStep(kNeedle, {.enableNext = false, .returnTool = false});
  // StepMagnifier raised the chair panel to the zoom layer's order; this puts it back behind the
  // arm.
  chairPanel->setLocalZOrder(arm->getLocalZOrder() - 1);
  tray.inUseImage[kNeedle]->runAction(eng::MoveBy::create(0.5f, {768, 0}));
  plasterTool->runAction(eng::Sequence::create(
      {eng::DelayTime::create(2.5f), eng::MoveTo::create(0.5f, {W / 2, 70})}));
  HideAllHint();
  HidePlate();
  // The bone's place is worked out before the zoom layer's anchor and scale change, as both would
  // shift the result.
  ToolBurst(InLevel(infectedBone), 0.5f);
  // With the anchor at the bottom middle, the zoom view shrinks toward that point. It is gone
  // after one second, well before the plaster slides in at 2.5.
  zoomLayer->setAnchorPoint({0.5f, 0});
  zoomLayer->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.5f), eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 0))}));
  zoomSpot->setVisible(false);
  for (int i : {kCutter, kPlucker, kDrill}) MoveToPositionEffect(tray.trayImage[i], {1000, 100}, 0);
  currentTool = -1;
}

// ---- plaster --------------------------------------------------------------------------

void ArmView::PickPlaster(eng::Vec2 p) {
  if (plasterTool->getBoundingBox().containsPoint(p)) {
    isDragging = true;
    TapButtonSound();
    plasterTool->setTexture("Armview_KeptPlasterUse.png");
    tray.HidePanel();
  }
}

void ArmView::MovePlaster(eng::Vec2 p) {
  plasterTool->setPosition(p);
  const float W = My_ScreenSize.width;
  // The chooser opens as soon as the plaster's box covers a fixed point on the middle line,
  // without waiting for the finger to lift.
  if (!plasterTool->getBoundingBox().containsPoint({W / 2, 250})) return;
  isDragging = false;
  inSecondPhase = true;
  plasterTool->stopAllActions();
  plasterTool->setPosition(kParked);
  plasterChooser->runAction(eng::EaseBounceOut::create(eng::ScaleTo::create(0.5f, 1)));
  tray.ShowPanel();
}

void ArmView::ReleasePlaster() {
  isDragging = false;
  tray.ShowPanel();
  HideAllHint();
  MoveToPositionEffect(plasterTool, {My_ScreenSize.width / 2, 80}, 0);
}

void ArmView::ChoosePlaster(eng::Vec2 p) {
  const float W = My_ScreenSize.width, H = My_ScreenSize.height;
  // n counts from 1 to match the picture names, while the array counts from 0: thumbnail[2] gives
  // Armview_Plaster_On_Hand_3.png.
  for (int n = 1; n <= 6; ++n) {
    if (!BoxIn(this, thumbnail[n - 1]).containsPoint(p)) continue;
    TapButtonSound();
    isHappyMode = true;
    inSecondPhase = false;
    HideAllHint();
    char file[64];
    std::snprintf(file, sizeof file, "Armview_Plaster_On_Hand_%d.png", n);
    eng::Sprite* flying = createSprite(this, file, W / 2, H / 2, 25);
    flying->setVisible(false);
    eng::Vec2 to = plasterOnArm->getPosition();
    // The flying copy stays hidden for the half second the chooser takes to close, then flies for
    // another half. It removes itself at 1.0 second, just as plasterOnArm shows the same picture
    // in its place.
    flying->runAction(
        eng::Sequence::create({eng::DelayTime::create(0.5f), eng::Show::create(),
                               eng::MoveTo::create(0.5f, to), eng::RemoveSelf::create()}));
    plasterChooser->runAction(eng::EaseBounceIn::create(eng::ScaleTo::create(0.5f, 1, 0)));
    plasterOnArm->setTexture(file);
    plasterOnArm->runAction(
        eng::Sequence::create({eng::DelayTime::create(1.0f), eng::Show::create()}));
    ToolBurst(plasterOnArm->getPosition(), 0.5f);
    scheduleOnce([this](float) { playEndingVocal(); }, 2.0f, "playEndingVocal");
    return;
  }
}
