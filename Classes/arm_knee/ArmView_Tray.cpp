// The arm level's tool table and tray rules: which tools are on the tray and
// where, what each one is called and says, how it sits in the hand, the hint
// arrows that lead the player, and the touch handlers that hand every touch
// to the shared tray machinery or to the step in progress.
#include "arm_knee/ArmView.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/base/random.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SceneHelpers.h"

namespace {

// Steps can take a sprite away by hiding it or by fading it to zero, so both count as gone.
bool IsShown(const eng::Node* n) { return n->isVisible() && n->getOpacity() != 0; }

// Tray slots as written; the tall layout lowers every one by 70.
eng::Vec2 Slot(float x, float y) { return {x, y - 70}; }

// Both syringes use the same hint start, so one change here moves the two together.
constexpr eng::Vec2 kSyringeHintFrom{-100, 100};

}  // namespace

// The table joins the tools to this class. Each row pairs pictures, slot and target with pointers
// to the methods that handle its pick, drag, tap and release. A new tool needs a row here and a
// place in ToolOrder.
const std::vector<ToolRecord<ArmView>>& ArmView::ToolTable() {
  using A = ArmView;
  using R = ToolRecord<ArmView>;
  // The table is built at the first call and then shared. It holds pointers to member functions
  // and no object, so it fits whichever level instance uses it. The named fields must keep the
  // order in which ToolRecord declares them.
  static const std::vector<R> table = {
      {.tool = kBuds,
       .trayImage = "Armview_Shadow.png",
       .inUseImage = "Armview_Bud_Use.png",
       .slot = Slot(120, 0),
       .target = {439.92f, 228.44f},
       .dragOffset = {0, -70},
       .keepTrayImage = true,
       .onPick = &A::PickBud,
       .onMove = &A::StepBuds,
       .onRelease = &A::ReleaseBud,
       .onHint = &A::HintBuds},
      {.tool = kTweezers,
       .trayImage = "ArmView_TwizPanel.png",
       .inUseImage = "Armview_Open_Twiz.png",
       .prompt = "REMOVE THE THORNS .mp3",
       .slot = Slot(390, 20),
       .target = {353.15f, 277.50f},
       .dragOffset = {-50, 0},
       .onMove = &A::StepTweezers,
       .onRelease = &A::ReleaseTweezers,
       .onHint = &A::HintThorns},
      {.tool = kInjection,
       .trayImage = "Kneeview_Injection_1.png",
       .inUseImage = "Kneeview_Injection_1.png",
       .prompt = "USE THE INJECTION .mp3",
       .slot = Slot(730, -20),
       .target = {398.97f, 274.48f},
       .dragOffset = {50, -50},
       .hintFrom = kSyringeHintFrom,
       .onMove = &A::StepInjection,
       .onTap = &A::TapInjection,
       .onHint = &A::HintInjection},
      {.tool = kIce,
       .trayImage = "Armview_Plate_ICE.png",
       .inUseImage = "ArmView_Ice_Use.png",
       .prompt = "PUT SOME ICE .mp3",
       .slot = Slot(169, 15),
       .target = {593.70f, 271.45f},
       .keepTrayImage = true,
       .homeOffset = {0, 100},
       .onPick = &A::PickIce,
       .onMove = &A::StepIce,
       .onHint = &A::HintIce},
      {.tool = kSpray,
       .trayImage = "Armview_Kept_spray.png",
       .inUseImage = "ArmView_Cream_Use.png",
       .prompt = "CLEAN IT WITH THE SPRAY .mp3",
       .slot = Slot(400, 20),
       .target = {491.79f, 224.55f},
       .dragOffset = {-50, 0},
       .onMove = &A::StepSpray,
       .onHint = &A::HintSpray},
      {.tool = kGel,
       .trayImage = "Armview_KeptPaste.png",
       .inUseImage = "ArmView_Tube_Use.png",
       .prompt = "USE SOME GEL .mp3",
       .slot = Slot(625, 0),
       .target = {321.16f, 260.43f},
       .dragOffset = {-50, -50},
       .onMove = &A::StepGel,
       .onHint = &A::HintGel},
      {.tool = kMagnifier,
       .trayImage = "Armview_Kept_zoom.png",
       .inUseImage = "ArmView_Magnifire_Use.png",
       .slot = Slot(397, 12),
       .target = {564.73f, 241.41f},
       .onMove = &A::StepMagnifier,
       .onHint = &A::HintMagnifier},
      {.tool = kSecondInjection,
       .trayImage = "Kneeview_Injection_1.png",
       .inUseImage = "Kneeview_Injection_1.png",
       .prompt = "USE THE INJECTION .mp3",
       .slot = Slot(265, -30),
       .target = {474.93f, 688.79f},
       .dragOffset = {0, -70},
       .pick = PickRule::ZoomView,
       .hintFrom = kSyringeHintFrom,
       .onPick = &A::PickSecondInjection,
       .onMove = &A::StepSecondInjection,
       .onTap = &A::TapSecondInjection,
       .onHint = &A::HintSecondInjection},
      {.tool = kDisinfectant,
       .trayImage = "Armview_Bottle_Panel.png",
       .inUseImage = "ArmView_Liquid_Use.png",
       .prompt = "USE SOME OINTMENT .mp3",
       .slot = Slot(399, 2),
       .target = {421.01f, 590.89f},
       .pick = PickRule::ZoomView,
       .onMove = &A::StepDisinfectant,
       .onHint = &A::HintDisinfectant},
      {.tool = kRoller,
       .trayImage = "Armview_Cleaner.png",
       .inUseImage = "ArmView_Roller_Use.png",
       .prompt = "SPREAD THE GEL .mp3",
       .slot = Slot(650, 2),
       .target = {421.01f, 590.89f},
       .pick = PickRule::ZoomView,
       .onMove = &A::StepRoller,
       .onHint = &A::HintRoller},
      {.tool = kMarker,
       .trayImage = "Armview_Marker_Panel.png",
       .inUseImage = "ArmView_Marker_Use.png",
       .prompt = "MARK THE AREA .mp3",
       .slot = Slot(150, 2),
       .target = {267.24f, 760.54f},
       .pick = PickRule::ZoomView,
       .onPick = &A::PickMarker,
       .onMove = &A::StepMarker,
       .onRelease = &A::ReleaseMarker,
       .onHint = &A::HintMarker},
      {.tool = kKnife,
       .trayImage = "Armview_Knife_panel.png",
       .inUseImage = "ArmView_Knife_Use.png",
       .prompt = "USE THE KNIFE TO MAKE A CUT .mp3",
       .slot = Slot(405, 10),
       .target = {267.24f, 760.54f},
       .pick = PickRule::ZoomView,
       .onMove = &A::StepKnife,
       .onRelease = &A::ReleaseKnife,
       .onHint = &A::HintKnife},
      {.tool = kSpreader,
       .trayImage = "Armview_big_Pluck1.png",
       .inUseImage = "ArmView_BigPluckerUseDouble.png",
       .prompt = "WIDEN THE SCAR .mp3",
       .slot = Slot(650, 0),
       .target = {377.03f, 628.71f},
       .pick = PickRule::ZoomView,
       .onMove = &A::StepSpreader,
       .onPhaseMove = &A::SwipeOpen,
       .onHint = &A::HintInfectedBone},
      {.tool = kCutter,
       .trayImage = "Armview_Cutter_Panel.png",
       .inUseImage = "ArmView_Cutter_Use.png",
       .prompt = "USE THE CUTTER .mp3",
       .slot = Slot(130, 0),
       .target = {417.01f, 633.89f},
       .pick = PickRule::ZoomView,
       .onPick = &A::PickCutter,
       .onMove = &A::StepCutter,
       .onRelease = &A::ReleaseCutter,
       .onHint = &A::HintCutter},
      {.tool = kPlucker,
       .trayImage = "Armview_Plucker.png",
       .inUseImage = "Kneeview_Plucker-use_Arm.png",
       .prompt = "REMOVE THE INFECTED BONE .mp3",
       .slot = Slot(384, 0),
       .target = {429.01f, 617.90f},
       .dragOffset = {50, 0},
       .pick = PickRule::ZoomView,
       .onMove = &A::StepPlucker,
       .onRetake = &A::RepickPlucker,
       .onRelease = &A::ReleasePlucker,
       .onHint = &A::HintInfectedBone},
      {.tool = kSteelPlate,
       .trayImage = "Armview_Clamp.png",
       .inUseImage = "ArmView_Clamp_Use.png",
       .prompt = "PLACE THE STEEL PLATE.mp3",
       .slot = Slot(613, 36),
       .target = {429.01f, 617.90f},
       .pick = PickRule::ZoomView,
       .onMove = &A::StepSteelPlate,
       .onPhaseMove = &A::CarryBolt,
       .onTap = &A::TakeBolt,
       .onPhaseRelease = &A::DropBolt,
       .onHint = &A::HintInfectedBone},
      {.tool = kDrill,
       .trayImage = "Armview_Drill_panel.png",
       .inUseImage = "ArmView_Drill_Use.png",
       .slot = Slot(613, 0),
       .target = {558.79f, 540.96f},
       .pick = PickRule::ZoomView,
       .onMove = &A::StepDrill,
       .onHint = &A::HintDrill},
      // The needle comes from the plate, not from the tray.
      {.tool = kNeedle,
       .trayImage = "ArmView_Niddle_Use.png",
       .inUseImage = "ArmView_Niddle_Use.png",
       .slot = Slot(130, 0),
       .pick = PickRule::ZoomView,
       .pickHint = false,
       .onPhaseMove = &A::Stitch,
       .onTap = &A::TakeNeedle,
       .onPhaseRelease = &A::LetGoNeedle,
       .onHint = &A::HintStitch},
      // The skin is closed with a swipe, no tool in the hand.
      {.tool = kClosingTool,
       .pick = PickRule::Never,
       .pickHint = false,
       .onPhaseMove = &A::SwipeClose},
  };
  return table;
}

// This list is the order of play. The six entries before kMagnifier treat the whole arm; those
// after it work in the zoom view, ending with the closing swipe. Moving a tool across kMagnifier
// changes what CheckToolComplete waits for.
const std::vector<int>& ArmView::ToolOrder() {
  static const std::vector<int> order = {
      kBuds,       kTweezers,  kInjection,       kIce,          kSpray,
      kGel,        kMagnifier, kSecondInjection, kDisinfectant, kRoller,
      kMarker,     kKnife,     kSpreader,        kCutter,       kPlucker,
      kSteelPlate, kDrill,     kNeedle,          kClosingTool,
  };
  return order;
}

// ---- the tray's rules --------------------------------------------------------------

void ArmView::EnableTool(int tool, float delay) {
  // Once the plaster stage has begun, a request to enable a tool is dropped, so no surgery tool
  // becomes usable beside the plasters. The shared version does the actual work in other stages.
  if (isPlasterStage) return;
  TrayLevel::EnableTool(tool, delay);
}

void ArmView::ShowToolPickHint(int tool) {
  // The same rule holds for hints: during the plaster stage no arrow should lead back to the tray.
  if (isPlasterStage) return;
  TrayLevel::ShowToolPickHint(tool);
}

void ArmView::OnToolPicked(int, eng::Vec2 touch) {
  // The patient looks toward the touch only in the arm view, whichever tool was taken. In the zoom
  // view his current animation is left alone.
  if (!isZoomOpen) PlayToolPickAnimation(touch);
}

void ArmView::CheckToolComplete() {
  // The magnifier waits for the arm view and enters once. Without the second test this method,
  // called each frame, would bring it in again and again.
  if (isZoomOpen || isMagnifierEntered) return;
  if (!AllDoneBefore(kMagnifier)) return;
  // The flag is set before the entry starts, so the next frame's call already finds it.
  isMagnifierEntered = true;
  ToolEntry(kMagnifier, kMagnifier, 1.5f);
}

// ---- touches ---------------------------------------------------------------------------

void ArmView::TouchBegan(eng::Vec2 p) {
  touchPoint = p;
  // The starting point stays fixed for the whole touch while touchPoint follows the finger, so a
  // step can measure how far the finger has travelled.
  touchStart = p;
  budTipState = 0;
  // Two flags give four cases. In the first phase a touch picks a plaster or a tray tool; in the
  // second it chooses a plaster from the thumbnails or taps with the current tool.
  if (!inSecondPhase) {
    if (isPlasterStage)
      PickPlaster(p);
    else
      PickFromTray(p);
    return;
  }
  if (isPlasterStage) {
    ChoosePlaster(p);
    return;
  }
  TapTool(p);
}

void ArmView::TouchMoved(eng::Vec2 p, eng::Vec2 previous) {
  touchPoint = p;
  // Second-phase moves are passed on even when nothing is being dragged, because swipes such as
  // SwipeOpen and SwipeClose work with an empty hand. They also receive the previous point, from
  // which a direction can be taken.
  if (inSecondPhase) {
    PhaseMove(p, previous);
    return;
  }
  // In the first phase a finger that picked nothing up must not move a tool or a plaster.
  if (!isDragging) return;
  if (isPlasterStage) {
    MovePlaster(p);
    return;
  }
  DragTool(p);
}

void ArmView::TouchEnded(eng::Vec2 p) {
  touchPoint = p;
  if (inSecondPhase) {
    // A release matters here only while something is held, such as a bolt or the needle. The end
    // of an empty-handed swipe is ignored.
    if (isDragging) PhaseRelease();
    return;
  }
  if (!isDragging) return;
  if (isPlasterStage)
    ReleasePlaster();
  else
    ReleaseTool();
}

// ---- picks and releases of single tools -------------------------------------------

void ArmView::PickBud(eng::Vec2) {
  budCap->setVisible(false);
  eng::Sprite* bud = tray.inUseImage[kBuds];
  // The picture is set anew at each pick, so a bud that changed its look during the last use
  // starts fresh.
  bud->setTexture("Armview_Bud_Use.png");
}

// Only the cube disappears. Its plate stays on the tray because the ice's row sets keepTrayImage.
void ArmView::PickIce(eng::Vec2) { iceCube->setVisible(false); }

void ArmView::ReleaseBud() {
  eng::Sprite* bud = tray.inUseImage[kBuds];
  budCap->setVisible(true);
  // A bud that is already hidden was thrown a moment ago, so it isn't thrown twice. The throw
  // comes before ReturnTool because it copies the place where the bud was let go.
  if (bud->isVisible()) ThrowBudAway();
  ReturnTool(kBuds, 0.5f);
}

void ArmView::ReleaseTweezers() {
  eng::Sprite* tweezers = tray.inUseImage[kTweezers];
  HidePlate();
  ReturnTool(kTweezers, 0);
  // The tweezers' opacity tells whether a thorn is in their grip. Letting go with one held drops
  // it; with empty tweezers the release just sends them home.
  if (OpacityPhase<TweezersPhase>(tweezers) == TweezersPhase::kHoldingThorn) DropHeldThorn();
}

// A copy flies off while the real bud stays in the level for the next pick. Throwing the tool
// itself would lose the sprite that the tray keeps using.
void ArmView::ThrowBudAway() {
  eng::Sprite* bud = tray.inUseImage[kBuds];
  eng::Sprite* copy =
      createSprite(this, bud->imageFile(), bud->getPosition(), bud->getLocalZOrder());
  // The position refers to the anchor point, so a copy with another anchor would jump sideways at
  // the start of its flight.
  copy->setAnchorPoint(bud->getAnchorPoint());
  // Jump and spin run together for half a second, and then the copy removes itself, so thrown buds
  // don't pile up in the level.
  copy->runAction(
      eng::Sequence::create({eng::Spawn::create({eng::JumpTo::create(0.5f, {384, -500}, 150, 1),
                                                 eng::RotateBy::create(0.5f, 360)}),
                             eng::RemoveSelf::create()}));
  bud->setVisible(false);
  // The real bud reappears after 1.5 seconds, a second after the copy has finished its flight.
  bud->runAction(eng::Sequence::create({eng::DelayTime::create(1.5f), eng::Show::create()}));
}

void ArmView::DropHeldThorn() {
  eng::Sprite* tweezers = tray.inUseImage[kTweezers];
  // The phase returns to open before anything else, so the same thorn can't be dropped a second
  // time.
  SetOpacityPhase(tweezers, TweezersPhase::kOpen);
  tweezers->setTexture("Armview_Open_Twiz.png");
  eng::Rect box = tweezers->getBoundingBox();
  // The fall starts 50 units left of the top right corner of the tweezers' box and ends 150 units
  // further right, below the bottom edge.
  eng::Vec2 from(box.maxX() - 50, box.maxY());
  eng::Vec2 to(from.x + 150, -50);
  // The last value grows with the distance, so a longer fall is given more. From (400, 550) to
  // (550, -50) the distance is about 618, which gives about 1.86.
  ThrowCopy(this, "Kneeview_Thron_2.png", from, 25, to, 150, from.distance(to) * 0.003f);
  // A dropped thorn counts as removed. If one thorn is still visible on the arm the step goes on;
  // otherwise this drop may be what completes it.
  for (auto* t : thorn)
    if (t->isVisible()) return;
  // The done flag keeps the step from being finished twice when it was already completed
  // elsewhere.
  if (!tray.toolDone[kTweezers]) FinishTweezers();
}

void ArmView::FinishTweezers() {
  FinishStep(kTweezers, OnlyNext());
  // The thorns stay on the plate for three seconds and then vanish, which leaves it empty for its
  // later use in the zoom view.
  for (eng::Sprite* t : plateThorn)
    if (t) t->runAction(eng::Sequence::create({eng::DelayTime::create(3.0f), eng::Hide::create()}));
}

// ---- the tools' hint arrows --------------------------------------------------------

namespace {

void TapArrow(HintAnimation* h, eng::Vec2 at, float rotation) {
  // A missing hint layer is skipped here, so callers can pass array entries without testing them.
  if (h) h->ShowTapHintArrow(at, rotation, 0);
}

}  // namespace

void ArmView::HintBuds() {
  // The two targets use layers 1 and 2, leaving layer 0 to the pick hint. The arrow sits 50 units
  // above the injury, and an injury faded to zero gets none.
  for (int k = 0; k < 2; ++k)
    if (budInjury[k]->getOpacity() != 0)
      mainHint[1 + k]->ShowArrowHint(budInjury[k]->getPosition() + eng::Vec2(0, 50), -180, 0, 0);
}

void ArmView::HintThorns() {
  // Each thorn has its own layer, so several arrows can show at once. The random part turns each
  // arrow by between 30 and 60, so they don't all look alike.
  for (int k = 0; k < 4; ++k)
    if (thorn[k]->isVisible())
      TapArrow(spotHint[k], thorn[k]->getBoundingBox().center(), 30 + eng::random().next01() * 30);
}

void ArmView::HintInjection() {
  // An injection spot counts as open while it still has some width, so a treated spot has to
  // shrink to 0 to lose its arrow.
  for (int k = 0; k < 2; ++k)
    if (injectionSpot[k]->getScaleX() > 0)
      TapArrow(mainHint[1 + k], injectionSpot[k]->getPosition(), -180);
}

void ArmView::HintIce() {
  // The two points lie on either side of the ice bruise at (581, 285), so the hint passes across
  // it.
  mainHint[0]->OneWayHintAnimation(0, 543.77f, 229.52f, 606.66f, 336.29f, -2, 1);
}

void ArmView::HintSpray() {
  // Both visibility and opacity are asked for, so a patch that was faded out and one that was
  // hidden are skipped alike.
  for (int k = 0; k < 2; ++k)
    if (IsShown(sprayInjury[k])) TapArrow(mainHint[1 + k], sprayInjury[k]->getPosition(), -180);
}

void ArmView::HintGel() {
  for (int k = 0; k < 2; ++k)
    if (IsShown(gelInjury[k])) TapArrow(mainHint[1 + k], gelInjury[k]->getPosition(), -180);
}

void ArmView::HintMagnifier() { TapArrow(mainHint[0], zoomSpot->getPosition(), -180); }

// The place for this injection has no sprite to ask for its position, so the point is written in
// the level's own coordinates. It must be changed together with the target in the tool's row.
void ArmView::HintSecondInjection() { TapArrow(mainHint[0], {476, 673}, -180); }

// The pool is a child of the zoom layer while the hint layers belong to the level, so its position
// has to be converted first.
void ArmView::HintDisinfectant() { TapArrow(mainHint[0], InLevel(pool), -180); }

void ArmView::HintRoller() { mainHint[0]->TwoWayHintAnimation(0, 342, 476, 537, 654, -2, 2); }

void ArmView::HintMarker() {
  // Counting starts at the marks already made. With markerCount at 2, arrows appear at points 2 to
  // 5, each on the layer of the same index, and at 6 none are left.
  for (int k = markerCount; k < 6; ++k)
    TapArrow(markHint[k], ConvertBetween(zoomLayer, this, markPoints[k]), 0);
}

void ArmView::HintKnife() {
  // The index may run one past the last point when the cut is finished; with 65 points, 65 gives
  // no arrow. The cast keeps the comparison signed.
  if (knifeIndex >= 0 && knifeIndex < static_cast<int>(cutPath.size()))
    TapArrow(mainHint[0], ConvertBetween(zoomLayer, this, cutPath[knifeIndex]), 0);
}

// Spreader, plucker and steel plate share this hint because they all work at the same bone.
void ArmView::HintInfectedBone() { TapArrow(mainHint[0], InLevel(infectedBone), 0); }

void ArmView::HintCutter() {
  // The bone's opacity holds the cutting phase. A whole bone gets the arrow on the infected part,
  // the next two phases get it on the matching small cut, and a later phase gets none.
  CutPhase phase = OpacityPhase<CutPhase>(boneToCut);
  if (phase == CutPhase::kWhole)
    TapArrow(mainHint[0], InLevel(infectedBone), 0);
  else if (phase == CutPhase::kFirstCut)
    TapArrow(mainHint[0], InLevel(smallCut[0]), 180);
  else if (phase == CutPhase::kSecondCut)
    TapArrow(mainHint[0], InLevel(smallCut[1]), 0);
}

void ArmView::HintDrill() {
  // A bolt qualifies only while it sits in its hole. One still on the plate can't be drilled yet,
  // and one past that phase needs no arrow.
  for (int k = 0; k < 4; ++k)
    if (OpacityPhase<BoltPhase>(bolt[k]) == BoltPhase::kInHole)
      TapArrow(spotHint[k], InLevel(bolt[k]), 270);
}

void ArmView::HintStitch() {
  // The count is also the index of the next stitch. At 10 the row is finished, and reading on
  // would go past the end of the array.
  if (stitchCount < 10) TapArrow(mainHint[0], InLevel(stitch[stitchCount]), 90);
}
