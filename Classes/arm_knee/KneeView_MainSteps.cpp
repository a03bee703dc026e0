// The knee level's tool table and tray rules, and the first six treatment
// steps, on the leg in the main view: ice, thorn plucker, ointment,
// injection, bandage and the lamp that opens the zoom view. Each step
// function runs on every move of its tool.
#include "arm_knee/KneeView.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/nodes/progress_timer.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SceneHelpers.h"

namespace {

// Tray slots as written; the tall layout lowers every one by 100.
eng::Vec2 Slot(float x, float y) { return {x, y - 100}; }

// Every knee tool comes into the hand a little above the finger.
constexpr eng::Vec2 kPickOffset{0, 40};

// A hint layer that is null is passed over, so the hint functions below can call this without
// checking first.
void TapArrow(HintAnimation* h, eng::Vec2 at, float rotation, float delay = 0) {
  if (h) h->ShowTapHintArrow(at, rotation, delay);
}

}  // namespace

// The table is built on the first call and shared by every KneeView. It holds pointers to member
// functions, not to objects, so nothing in it belongs to one level. A handler left out of a row
// keeps the record's default.
const std::vector<ToolRecord<KneeView>>& KneeView::ToolTable() {
  using K = KneeView;
  using R = ToolRecord<KneeView>;
  // The eight tools from the x-ray on use this pick rule. The six before them, used on the leg,
  // keep the record's default.
  const PickRule zoom = PickRule::ZoomViewParked;
  static const std::vector<R> table = {
      {.tool = kIce,
       .trayImage = "Kneeview_Ice.png",
       .inUseImage = "Kneeview_Ice_1.png",
       .slot = Slot(170, 20),
       .target = {256, 576},
       .pickOffset = kPickOffset,
       .dragOffset = {0, 40},
       .keepTrayImage = true,
       .homeOffset = {0, 100},
       .onPick = &K::PickIce,
       .onMove = &K::StepIce,
       .onHint = &K::HintIce},
      {.tool = kThornPlucker,
       .trayImage = "Kneeview_Plucker.png",
       .inUseImage = "Kneeview_Plucker-use_1.png",
       .prompt = "KINDLY REMOVE THE THORNS .mp3",
       .slot = Slot(420, 20),
       .target = {306, 448},
       .pickOffset = kPickOffset,
       .dragOffset = {80, 20},
       .onMove = &K::StepThorns,
       .onRelease = &K::ReleaseThornPlucker,
       .onHint = &K::HintThorns},
      {.tool = kOintment,
       .trayImage = "Kneeview_Tube.png",
       .inUseImage = "Kneeview_TubeUse.png",
       .prompt = "OH OINTMENT .mp3",
       .slot = Slot(630, 20),
       .target = {495, 406},
       .pickOffset = kPickOffset,
       .dragOffset = {-60, 0},
       .onMove = &K::StepOintment,
       .onHint = &K::HintOintment},
      {.tool = kInjection,
       .trayImage = "Kneeview_Ibjection.png",
       .inUseImage = "Kneeview_Injection_1.png",
       .prompt = "AWW INJECTION .mp3",
       .slot = Slot(170, 20),
       .target = {373, 592},
       .pickOffset = kPickOffset,
       .dragOffset = {0, -40},
       .onMove = &K::StepInjection,
       .onTap = &K::TapInjection,
       .onHint = &K::HintInjection},
      {.tool = kBandage,
       .trayImage = "Kneeview_Bandage.png",
       .inUseImage = "Kneeview_Bandage_use_1.png",
       .prompt = "AWW BANDAGE .mp3",
       .slot = Slot(600, 25),
       .target = {411, 315},
       .pickOffset = kPickOffset,
       .dragOffset = {0, 40},
       .onMove = &K::StepBandage,
       .onTap = &K::TearBandage,
       .onHint = &K::HintBandage},
      // The lamp hangs from the right: it follows the finger up and down,
      // and sideways only right of x 539.
      {.tool = kLamp,
       .trayImage = "Kneeview_Light_pannle.png",
       .inUseImage = "Kneeview_Light_Use.png",
       .slot = Slot(384, -60),
       .target = {326, 744},
       .pickOffset = kPickOffset,
       .limits = {.minX = 539},
       .onPick = &K::PickLamp,
       .onMove = &K::StepLamp,
       .onHint = &K::HintLamp},
      {.tool = kXray,
       .trayImage = "Kneeview_Xray.png",
       .inUseImage = "Kneeview_Xray_1.png",
       .prompt = "X-RAY TIME .mp3",
       .slot = Slot(150, 20),
       .target = {356, 619},
       .pickOffset = kPickOffset,
       .limits = {.minY = 310},
       .pick = zoom,
       .onPick = &K::PickXray,
       .onMove = &K::StepXray,
       .onRelease = &K::ReleaseXray},
      {.tool = kMarker,
       .trayImage = "Kneeview_Marker.png",
       .inUseImage = "Kneeview_Marker_Use.png",
       .prompt = "MARK THE AREA .mp3",
       .slot = Slot(410, 20),
       .target = {373, 746},
       .pickOffset = kPickOffset,
       .dragOffset = {-50, 0},
       .pick = zoom,
       .onPick = &K::PickMarker,
       .onMove = &K::StepMarker,
       .onHint = &K::HintMarker},
      {.tool = kKnife,
       .trayImage = "Kneeview_Knife.png",
       .inUseImage = "Kneeview_KnifeUse.png",
       .prompt = "MAKE A CUT WITH THE KNIFE .mp3",
       .slot = Slot(630, 20),
       .target = {373, 746},
       .pickOffset = kPickOffset,
       .dragOffset = {-50, 0},
       .pick = zoom,
       .onMove = &K::StepKnife,
       .onRelease = &K::ReleaseKnife,
       .onHint = &K::HintKnife},
      {.tool = kTongs,
       .trayImage = "Kneeview_big_Pluck1panel.png",
       .inUseImage = "Kneeview_big_Pluck1.png",
       .prompt = "WIDEN WITH THE TONGS .mp3",
       .slot = Slot(170, 20),
       .target = {369, 608},
       .pickOffset = kPickOffset,
       .dragOffset = {0, 50},
       .pick = zoom,
       .onMove = &K::StepTongs,
       .onTap = &K::TapTongs,
       .onHint = &K::HintKneeBone},
      // The knee-cap plucker keeps its phase in its opacity and stays where
      // it is let go while it carries a knee cap.
      {.tool = kKneeCapPlucker,
       .trayImage = "Kneeview_Plucker.png",
       .inUseImage = "Kneeview_Plucke_Use_Big.png",
       .prompt = "REPLACE THE KNEE CAP .mp3",
       .slot = Slot(600, 20),
       .target = {369, 608},
       .pickOffset = kPickOffset,
       .limits = {.maxX = 700, .maxY = 720},
       .pick = zoom,
       .onMove = &K::StepKneeCap,
       .onRetake = &K::RetakeKneeCap,
       .onRelease = &K::ReleaseKneeCap,
       .onHint = &K::HintKneeBone},
      {.tool = kNeedle,
       .trayImage = "Kneeview_Niiddle.png",
       .inUseImage = "Kneeview_Niiddle.png",
       .prompt = "TIME FOR THE STITCHES .mp3",
       .slot = Slot(140, 20),
       .target = {375, 407},
       .pickOffset = kPickOffset,
       .dragOffset = {0, 50},
       .pick = zoom,
       .onMove = &K::StepNeedle,
       .onHint = &K::HintStitch},
      {.tool = kFilm,
       .trayImage = "Kneeview_Tube.png",
       .inUseImage = "Kneeview_TubeUse.png",
       .prompt = "APPLY THE OINTMENT .mp3",
       .slot = Slot(395, 20),
       .target = {372, 596},
       .pickOffset = kPickOffset,
       .dragOffset = {0, 50},
       .pick = zoom,
       .onMove = &K::StepFilm,
       .onHint = &K::HintCut},
      {.tool = kCotton,
       .trayImage = "Kneeview_Cotton.png",
       .inUseImage = "Kneeview_Cotton.png",
       .prompt = "USE COTTON .mp3",
       .slot = Slot(620, 20),
       .target = {372, 596},
       .pickOffset = kPickOffset,
       .dragOffset = {0, 50},
       .pick = zoom,
       .onPick = &K::PickCotton,
       .onMove = &K::StepCotton,
       .onHint = &K::HintCut},
  };
  return table;
}

const std::vector<int>& KneeView::ToolOrder() {
  // At present each entry equals its own index, as the list follows the enum. A change to the
  // treatment order has to keep the two in mind together.
  static const std::vector<int> order = {
      kIce,    kThornPlucker, kOintment, kInjection,      kBandage, kLamp, kXray,
      kMarker, kKnife,        kTongs,    kKneeCapPlucker, kNeedle,  kFilm, kCotton,
  };
  return order;
}

// ---- the tray's rules --------------------------------------------------------------

// While the knee-cap plucker carries a knee cap its hints stay.
void KneeView::HideAllHint() {
  eng::Sprite* plucker = tray.inUseImage[kKneeCapPlucker];
  // kEmptied counts as carrying too, so the hints also stay between laying down the broken knee
  // cap and taking the new one. Once the tool is done they can be hidden again.
  if (currentTool == kKneeCapPlucker && !tray.toolDone[kKneeCapPlucker] &&
      OpacityPhase<KneeCapPhase>(plucker) != KneeCapPhase::kEmpty)
    return;
  tray.SwingHintCardUp(true);
  tray.HideHintLayers();
}

void KneeView::ShowToolPickHint(int tool) {
  HideAllHint();
  eng::Sprite* plucker = tray.inUseImage[kKneeCapPlucker];
  // The early return inside HideAllHint doesn't end this function, so the phase is tested again.
  // Otherwise a plucker taken up halfway would get the first pick hint over the one it still
  // needs.
  if (tool == kKneeCapPlucker && OpacityPhase<KneeCapPhase>(plucker) != KneeCapPhase::kEmpty)
    return;
  tray.GlidePickHint(tool, {0, 60});
}

// Tools come onto the tray one after the other.
void KneeView::ToolEntry(int first, int last, float delay) {
  tray.MoveIn(first, last, delay, 0.05f);
}

void KneeView::OnToolPicked(int tool, eng::Vec2) {
  // The tool is drawn just above hintA. A step that needs the hint on top of the tool, such as
  // StepInjection, has to raise it afterwards.
  tray.inUseImage[tool]->setLocalZOrder(hintA->getLocalZOrder() + 1);
}

// Runs on every frame and ends the steps whose two halves may be done in either order or finish
// through an animation, so that neither half has to know about the other.
void KneeView::CheckToolComplete() {
  if (!isZoomOpen) {
    // TapInjection shrinks a spot over 1.5 seconds, so the step ends when both are nearly gone and
    // not at the second tap. toolDone keeps it from ending again on the next frame.
    if (!tray.toolDone[kInjection] && injectionSpot[0]->getScaleX() < 0.1f &&
        injectionSpot[1]->getScaleX() < 0.1f) {
      FinishStep(kInjection, OnlyNext());
    }
    if (!tray.toolDone[kBandage] &&
        OpacityPhase<BandagePhase>(bandage[0]) == BandagePhase::kTornOff &&
        OpacityPhase<BandagePhase>(bandage[1]) == BandagePhase::kTornOff) {
      FinishStep(kBandage, OnlyNext());
      tray.inUseImage[kBandage]->setOpacity(kToolWaiting);
    }
    if (!firstGroupDone) {
      // Checked until it holds once. firstGroupDone then keeps the tray from being sent off again
      // on every later frame.
      if (AllDoneBefore(kLamp)) {
        firstGroupDone = true;
        // The used tools leave to the right at the lamp's height, while the lamp comes to its own
        // slot after the same 2 second delay.
        for (int i = kIce; i <= kBandage; ++i)
          MoveToPositionEffect(tray.trayImage[i], {1000, tray.toolSlot[kLamp].y}, 2);
        MoveToPositionEffect(tray.trayImage[kLamp], tray.toolSlot[kLamp], 2);
      }
    }
  }
  // Outside the zoom check above, because cotton is used in the zoom view. EndingBegun() reads the
  // light switch's opacity, so the switch itself records that the ending has started.
  if (tray.toolDone[kCotton] && !EndingBegun()) StartEnding();
}

// ---- ice ----------------------------------------------------------------------------

void KneeView::PickIce(eng::Vec2) { iceCube->setVisible(false); }

// Rubbing the bruise: it fades by one a move, 240 moves in all.
void KneeView::StepIce() {
  eng::Sprite* ice = tray.inUseImage[kIce];
  // An opacity of 0 means the bruise is gone. It also keeps the rubbing from doing anything after
  // the step has ended.
  if (iceBruise->getOpacity() == 0) return;
  if (!ice->getBoundingBox().intersectsRect(iceBruise->getBoundingBox())) return;
  // The opacity is exactly 255 on the first rub alone, as that same move lowers it to 254, so the
  // line is spoken once.
  if (iceBruise->getOpacity() == 255)
    tray.vocalEffectId = eng::audio().playEffect("OH THIS IS GOING TO HELP ME .mp3");
  HideAllHint();
  eng::Vec2 at = iceBruise->getPosition();
  // The bruise isn't rubbed down to nothing: after 240 moves its opacity is 15, and the next rub
  // clears it and finishes the step.
  if (iceBruise->getOpacity() < 16) {
    iceBruise->setOpacity(0);
    iceCube->setOpacity(kToolWaiting);
    FinishStep(kIce, {.burst = true, .burstAt = at, .burstDelay = 0.1f, .cardUp = true});
    return;
  }
  iceBruise->setOpacity(iceBruise->getOpacity() - 1);
  AddParticle(this, "Ice_particle1.plist", at, false, true, ice->getLocalZOrder() - 1);
  PlaySfxContinous("ice rub.mp3", 1.64f);
}

// ---- thorn plucker ------------------------------------------------------------------

void KneeView::StepThorns() {
  // The plucker alternates between two states. Open, it looks for a thorn to seize. Holding one,
  // it looks for the plate and does nothing else.
  eng::Sprite* plucker = tray.inUseImage[kThornPlucker];
  eng::Rect box = plucker->getBoundingBox();
  // The gripping point lies on the top edge, 50 units in from the right. ReleaseThornPlucker
  // starts the falling thorn from the same point, so the two must change together.
  eng::Vec2 grip(box.maxX() - 50, box.maxY());
  if (OpacityPhase<ThornPluckerPhase>(plucker) == ThornPluckerPhase::kOpen) {
    for (int k = 0; k < 2; ++k) {
      // A scale of 0 marks a thorn as pulled. Both this loop and ReleaseThornPlucker go by it.
      if (thorn[k]->getScaleX() <= 0) continue;
      if (!thorn[k]->getBoundingBox().containsPoint(grip)) continue;
      ShowPlate();
      eng::audio().playEffect("scissor pick.mp3");
      if (HintAnimation* h = k == 0 ? hintB : hintC) h->HideHint();
      // Which thorn is held is kept in the plucker's tag, since the phase tells no more than that
      // one is held.
      SetHeldThorn(k);
      SetOpacityPhase(plucker, ThornPluckerPhase::kHoldingThorn);
      thorn[k]->setScale(0);
      plucker->setTexture("Kneeview_Plucker-use_2.png");
      return;
    }
    return;
  }
  eng::Rect plateBox = plate->getBoundingBox();
  // Not the whole plate counts but a square of 100 by 100 at its lower left corner.
  if (!eng::Rect(plateBox.minX(), plateBox.minY(), 100, 100).containsPoint(grip)) return;
  // Any tag other than 1 is taken as thorn 0, so the index can't leave the two entries of
  // plateThorn.
  int k = HeldThorn() == 1 ? 1 : 0;
  eng::audio().playEffect("put in plate.mp3");
  ToolBurst(plate->getPosition(), 0.1f);
  SetOpacityPhase(plucker, ThornPluckerPhase::kOpen);
  plucker->setTexture("Kneeview_Plucker-use_1.png");
  // A flying copy covers the way to the plate in 0.5 seconds. The real thorn on the plate appears
  // after the same delay, so the one seems to turn into the other.
  ThrowCopy(this, plateThorn[k]->imageFile(), grip, 5, InLevel(plateThorn[k]), 50, 0.5f);
  plateThorn[k]->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.5f), eng::Show::create()}));
  SetOpacityPhase(plateThorn[k], PlateThornPhase::kOnPlate);
  tray.SwingHintCardUp();
  // This path ends the step when both thorns have reached the plate. If one was dropped on the way
  // its phase is never set, and ReleaseThornPlucker ends the step instead.
  if (tray.toolDone[kThornPlucker] ||
      OpacityPhase<PlateThornPhase>(plateThorn[0]) != PlateThornPhase::kOnPlate ||
      OpacityPhase<PlateThornPhase>(plateThorn[1]) != PlateThornPhase::kOnPlate)
    return;
  FinishStep(kThornPlucker, {.returnDelay = 0.2f});
  scheduleOnce([this](float) { HidePlate(); }, 1.0f, "HidePlate");
}

// A thorn let go off the plate falls away; the last thorn gone ends the step
// however it went.
void KneeView::ReleaseThornPlucker() {
  eng::Sprite* plucker = tray.inUseImage[kThornPlucker];
  if (OpacityPhase<ThornPluckerPhase>(plucker) == ThornPluckerPhase::kHoldingThorn) {
    SetOpacityPhase(plucker, ThornPluckerPhase::kOpen);
    plucker->setTexture("Kneeview_Plucker-use_1.png");
    eng::Rect box = plucker->getBoundingBox();
    eng::Vec2 from(box.maxX() - 50, box.maxY());
    eng::Vec2 to(from.x + 150, -50);
    // The fall takes 0.003 seconds per unit, so its speed is the same from any height. From (300,
    // 400) to (450, -50) is about 474 units, or 1.4 seconds.
    ThrowCopy(this, plateThorn[0]->imageFile(), from, 5, to, 150, from.distance(to) * 0.003f);
  }
  // The exact comparison with 0 works because StepThorns sets the scale to 0 directly and doesn't
  // animate it.
  if (!tray.toolDone[kThornPlucker] && thorn[0]->getScaleX() == 0 && thorn[1]->getScaleX() == 0) {
    FinishStep(kThornPlucker, OnlyNext());
  }
  HidePlate();
  ReturnTool(kThornPlucker, 0);
}

// ---- ointment -----------------------------------------------------------------------

void KneeView::StepOintment() {
  eng::Sprite* tube = tray.inUseImage[kOintment];
  if (tray.toolDone[kOintment]) return;
  eng::Rect box = tube->getBoundingBox();
  // The nozzle is taken as the left edge of the tube, 25 units above its middle.
  eng::Vec2 nozzle(box.minX(), box.midY() + 25);
  for (int k = 0; k < 2; ++k) {
    eng::Sprite* spot = ointmentSpot[k];
    if (OpacityPhase<OintmentSpotPhase>(spot) != OintmentSpotPhase::kBare ||
        !spot->getBoundingBox().containsPoint(nozzle))
      continue;
    if (HintAnimation* h = k == 0 ? hintB : hintC) h->HideHint();
    // Set before the fade starts. The opacity goes from 254 down to 0 and doesn't come back to
    // 255, so the spot is not taken for a bare one again.
    SetOpacityPhase(spot, OintmentSpotPhase::kCreamed);
    spot->runAction(
        eng::Sequence::create({eng::DelayTime::create(2.0f), eng::FadeOut::create(1.0f)}));
    eng::Sprite* cream =
        createSprite(this, "Kneeview_Cream_1.png", spot->getPosition(), spot->getLocalZOrder() + 1);
    cream->setScale(0);
    // The cream is full size after 1 second and starts to shrink at 3. The spot beneath fades
    // between 2 and 3 seconds, so it disappears while still covered.
    cream->runAction(
        eng::Sequence::create({eng::ScaleTo::create(1.0f, UniformScale()),
                               eng::DelayTime::create(2.0f), eng::ScaleTo::create(1.0f, 0)}));
    AddParticle(tube, "TubeParticle.plist", {23, 90}, false, true, 0);
    ToolBurst(spot->getPosition(), 0.1f);
    tray.SwingHintCardUp();
  }
  // A spot still bare means there is more to do. The lines below are reached on the move that
  // creams the second one, and toolDone bars the way after that.
  for (auto* spot : ointmentSpot)
    if (OpacityPhase<OintmentSpotPhase>(spot) == OintmentSpotPhase::kBare) return;
  // The new tools set off 0.15 seconds after the old ones, because they take over the same part of
  // the tray: ice and injection even share a slot.
  tray.MoveIn(kInjection, kBandage, 1.65f, 0.05f);
  tray.MoveOut(kIce, kOintment, 1.5f, 0.05f);
  eng::audio().playEffect("THANK YOU.mp3");
  FinishStep(kOintment, {.showPanel = false});
}

// ---- injection ----------------------------------------------------------------------

namespace {

// The needle is a quarter of the way across the top edge of the box. With edges at 100 and 300 the
// middle is 200, so the point is at x 150. StepInjection and TapInjection must agree on it.
eng::Vec2 NeedlePoint(const eng::Sprite* syringe) {
  eng::Rect box = syringe->getBoundingBox();
  return {(box.midX() + box.minX()) / 2, box.maxY()};
}

}  // namespace

// The needle on a spot: the syringe settles beside it and waits for a tap.
void KneeView::StepInjection() {
  eng::Sprite* syringe = tray.inUseImage[kInjection];
  eng::Vec2 needle = NeedlePoint(syringe);
  for (int k = 0; k < 2; ++k) {
    eng::Sprite* spot = injectionSpot[k];
    // A spot that already had the syringe is no longer kToInject, so it can't be chosen a second
    // time.
    if (OpacityPhase<InjectionSpotPhase>(spot) != InjectionSpotPhase::kToInject ||
        !spot->getBoundingBox().containsPoint(needle))
      continue;
    hintB->HideHint();
    hintC->HideHint();
    // The hand has to be drawn over the syringe, which OnToolPicked had placed above this hint
    // layer.
    hintA->setLocalZOrder(syringe->getLocalZOrder() + 1);
    hintA->ShowTapHintHand(k == 0 ? eng::Vec2(593, 691) : eng::Vec2(388, 484), 0, 0.1f);
    SetOpacityPhase(spot, InjectionSpotPhase::kSyringeAt);
    MoveToPositionEffect(syringe, syringeRest[k], 0);
    // With the drag off and the second phase on, moves no longer reach the syringe and the next
    // touch goes to TapInjection.
    isDragging = false;
    inSecondPhase = true;
    tray.ShowPanel();
    return;
  }
}

void KneeView::TapInjection(eng::Vec2 p) {
  eng::Sprite* syringe = tray.inUseImage[kInjection];
  // A tap is ignored while the syringe is still gliding to its rest or playing its pictures. The
  // needle point below is therefore read with the syringe at rest.
  if (syringe->getNumberOfRunningActions() > 0 || !syringe->getBoundingBox().containsPoint(p))
    return;
  HideAllHint();
  tray.ShowPanel();
  syringe->runAction(eng::Animate::create(
      {"Kneeview_Injection_1.png", "Kneeview_Injection_2.png", "Kneeview_Injection_3.png",
       "Kneeview_Injection_4.png", "Kneeview_Injection_5.png"},
      0.2f));
  ReturnTool(kInjection, 1.5f);
  eng::audio().playEffect("injection suck.mp3");
  eng::Vec2 needle = NeedlePoint(syringe);
  // The spot isn't remembered from StepInjection but found again from the needle's place. Whatever
  // isn't over spot 0 is taken to be spot 1, so the rest positions set in init must keep the
  // needle over the right one.
  eng::Sprite* spot = injectionSpot[0]->getBoundingBox().containsPoint(needle) ? injectionSpot[0]
                                                                               : injectionSpot[1];
  // The shrinking is more than a picture: CheckToolComplete watches these scales to decide when
  // the injection is over.
  spot->runAction(
      eng::Spawn::create({eng::ScaleTo::create(1.5f, 0), eng::MoveTo::create(2.0f, needle)}));
  ToolBurst(spot->getPosition(), 2);
  AddParticle(this, "InjectionParticle.plist", spot->getPosition(), false, true,
              syringe->getLocalZOrder());
  tray.SwingHintCardUp();
  syringe->runAction(ImageChange::create("Kneeview_Injection_1.png", 2.5f));
  // Touches go to the tray again, so the syringe can be picked up for the other spot.
  inSecondPhase = false;
}

// ---- bandage ------------------------------------------------------------------------

void KneeView::StepBandage() {
  eng::Sprite* held = tray.inUseImage[kBandage];
  for (int k = 0; k < 2; ++k) {
    eng::Sprite* spot = bandageSpot[k];
    eng::Sprite* b = bandage[k];
    // A bandage that has left its parking place is already in use, and a spot of scale 0 is
    // already treated. Together the tests give each spot one bandage.
    if (spot->getScaleX() <= 0 || b->getPositionX() != kParked.x) continue;
    if (!held->getBoundingBox().intersectsRect(spot->getBoundingBox())) continue;
    HideAllHint();
    isDragging = false;
    // The bandage in the hand changes places with the one that stays on the leg. It takes over the
    // exact position, so the exchange can't be seen, and the held one is parked for the next pick.
    b->setPosition(held->getPosition());
    held->setPosition(kParked);
    MoveToPositionEffect(b, spot->getPosition(), 0);
    b->runAction(ImageChange::create("Kneeview_Bandage_2.png", 3));
    ScaleInOutEffect(b, 3);
    spot->runAction(
        eng::Sequence::create({eng::DelayTime::create(1.0f), eng::ScaleTo::create(1.0f, 0)}));
    if (k == 1) b->runAction(eng::RotateTo::create(0.5f, 90));
    // The tray picture is shrunk away while the bandage is on, and TearBandage brings it back.
    tray.trayImage[kBandage]->runAction(
        eng::Sequence::create({eng::DelayTime::create(1.0f), eng::ScaleTo::create(0, 0)}));
    inSecondPhase = true;
    // The clock counts the wait down.
    MoveToPositionEffect(clock, {120, 446}, 0);
    // The clock leaves after 3 seconds, when its dial has waited one second and turned for two,
    // and the same moment stops the ticking.
    MoveToPositionEffect(clock, {-120, 446}, 3);
    // The sound loops, so its id has to be kept: StopClockSound is what ends it.
    clockSoundId = eng::audio().playEffect("clock.mp3", true);
    clockDial->runAction(
        eng::Sequence::create({eng::DelayTime::create(1.0f), eng::RotateBy::create(2.0f, 380),
                               eng::CallFunc::create([this] { StopClockSound(); })}));
    tray.ShowPanel();
    return;
  }
}

// A bandage comes off once only its pulse is left: its glide and its
// picture change are over.
void KneeView::TearBandage(eng::Vec2 p) {
  for (int k = 0; k < 2; ++k) {
    eng::Sprite* b = bandage[k];
    if (OpacityPhase<BandagePhase>(b) != BandagePhase::kOn || b->getNumberOfRunningActions() != 1 ||
        !b->getBoundingBox().containsPoint(p))
      continue;
    TapButtonSound();
    bandageSpot[k]->setScale(0);
    // The pulse repeats without end and would otherwise go on scaling the bandage during its
    // flight.
    b->stopAllActions();
    // CheckToolComplete ends the step once it finds both bandages in this phase, in whichever
    // order they were torn off.
    SetOpacityPhase(b, BandagePhase::kTornOff);
    // It flies off below the tray (and is hidden there, where the tall
    // layout would still show its end).
    b->runAction(eng::Sequence::create(
        {eng::JumpTo::create(1.0f, {b->getPositionX(), -250}, 300, 1), eng::Hide::create()}));
    inSecondPhase = false;
    ToolBurst(b->getPosition(), 0.1f);
    tray.SwingHintCardUp();
    eng::Sprite* t = tray.trayImage[kBandage];
    // Undoes the shrinking done in StepBandage, so the tray offers a bandage for the second spot.
    t->setVisible(true);
    t->runAction(eng::EaseElasticOut::create(eng::ScaleTo::create(1.0f, UniformScale())));
    return;
  }
}

// ---- lamp ---------------------------------------------------------------------------

void KneeView::PickLamp(eng::Vec2) {
  eng::Sprite* lamp = tray.inUseImage[kLamp];
  // The lamp starts just right of the limit of 539 set for it in the table.
  lamp->setPositionX(550);
}

// The light point on the lamp spot opens the zoom view.
void KneeView::StepLamp() {
  const float W = My_ScreenSize.width;
  eng::Sprite* lamp = tray.inUseImage[kLamp];
  if (tray.toolDone[kLamp]) return;
  eng::Rect box = lamp->getBoundingBox();
  // The light point is on the bottom edge of the lamp's box, 73 units from its left side.
  if (!lampSpot[0]->getBoundingBox().containsPoint({box.minX() + 73, box.minY()})) return;
  HideAllHint();
  isDragging = false;
  FinishStep(kLamp, OnlyNext());
  // From here CheckToolComplete leaves the steps on the leg alone, and TouchBegan no longer looks
  // at the light switch.
  isZoomOpen = true;
  tray.FadeTray(kXray, kToolReady, 1.0f);
  tray.FadeTray(kLamp, kToolUsed, 0.5f);
  tray.MoveIn(kXray, kKnife, 0.8f, 0.05f);
  int behindZoom = zoomLayer->getLocalZOrder() - 1;
  // The lamp first glides aside for half a second and then drops behind the zoom layer. That layer
  // starts to grow at 1.5 seconds, so the lamp is already beneath it.
  lamp->runAction(eng::Sequence::create(
      {eng::MoveTo::create(0.5f, {700, 750}),
       eng::CallFunc::create([lamp, behindZoom] { lamp->setLocalZOrder(behindZoom); })}));
  zoomLayer->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.5f), eng::EaseBackOut::create(eng::ScaleTo::create(1.5f, 1))}));
  ToolBurst({W / 2, lamp->getPositionY()}, 0.4f);
  tray.SwingHintCardUp();
}

// ---- the main view's hints -------------------------------------------------------------

void KneeView::HintIce() { TapArrow(hintA, iceBruise->getPosition(), 180); }

// Thorn 0 has hintB and thorn 1 has hintC, the same pairing StepThorns uses to hide them. A pulled
// thorn has scale 0 and gets no arrow.
void KneeView::HintThorns() {
  if (thorn[0]->getScaleX() > 0.1f) {
    eng::Rect b = thorn[0]->getBoundingBox();
    TapArrow(hintB, {b.maxX(), b.maxY()}, 180);
  }
  if (thorn[1]->getScaleX() > 0.1f) {
    eng::Rect b = thorn[1]->getBoundingBox();
    TapArrow(hintC, {b.minX(), b.maxY()}, 180);
  }
}

// The pairing of spots and hint layers must match StepOintment, which hides the arrow of the spot
// it has just creamed.
void KneeView::HintOintment() {
  for (int k = 0; k < 2; ++k)
    if (ointmentSpot[k]->getOpacity() != 0)
      TapArrow(k == 0 ? hintB : hintC, ointmentSpot[k]->getPosition(), 180);
}

void KneeView::HintInjection() {
  for (int k = 0; k < 2; ++k)
    if (injectionSpot[k]->getScaleX() > 0.1f)
      TapArrow(k == 0 ? hintB : hintC, injectionSpot[k]->getPosition(), 180);
}

void KneeView::HintBandage() {
  // The arrow goes by the bandage's phase and not by the spot, so a bandage already torn off gets
  // none.
  if (OpacityPhase<BandagePhase>(bandage[0]) == BandagePhase::kOn)
    TapArrow(hintB, bandageSpot[0]->getPosition(), 150, 0.1f);
  if (OpacityPhase<BandagePhase>(bandage[1]) == BandagePhase::kOn)
    TapArrow(hintC, bandageSpot[1]->getPosition(), 220, 0.1f);
}

void KneeView::HintLamp() { hintA->ShowArrowHint({333, 744}, 180, 0, 0); }
