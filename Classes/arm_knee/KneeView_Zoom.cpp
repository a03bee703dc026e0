// The knee level's surgery proper, inside the zoom view: the x-ray that
// finds the broken knee cap, the marker, the knife, the tongs that widen the
// cut, the knee-cap plucker that swaps the broken knee cap for a new one,
// the stitches, the ointment film and the cotton that wipes it.
#include <cstdio>
#include <string>

#include "arm_knee/KneeView.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/base/log.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/render_texture.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SceneHelpers.h"

namespace {

// Boxes here have y growing upwards, so the top-left corner is minX with maxY. The marker, knife,
// needle, tube and cotton steps take this corner of the in-use image as the tool's working tip.
eng::Vec2 TopLeft(const eng::Rect& b) { return {b.minX(), b.maxY()}; }

eng::FiniteActionPtr After(float wait, eng::FiniteActionPtr a) {
  return eng::Sequence::create({eng::DelayTime::create(wait), std::move(a)});
}

}  // namespace

// Ends a zoom-view step the way they end: the next tool is enabled and its
// tray image fades in while this one dims, the tool goes home (unless it
// stays where it works), a burst, the hint card up.
void KneeView::HandOver(int tool, eng::Vec2 burstAt, float burstDelay, bool returnTool) {
  // No enableDelay is given, so the next tool is enabled at once, whatever burstDelay is. The
  // tongs pass returnTool as false, because they go on holding the cut open after their step.
  FinishStep(tool, {.returnTool = returnTool,
                    .burst = true,
                    .burstAt = burstAt,
                    .burstDelay = burstDelay,
                    .cardUp = true,
                    .handOver = true});
}

// ---- x-ray -------------------------------------------------------------------- -----

void KneeView::PickXray(eng::Vec2 touch) {
  eng::Sprite* xray = tray.inUseImage[kXray];
  // Only x follows the finger on the pick; the height starts at a fixed 310.
  xray->setPosition(touch.x, 310);
  // The hole is where the eraser stands, so the eraser is moved before the sheet is redrawn.
  // Redrawing first would leave the hole at the eraser's former place.
  xrayEraser->setPosition(xray->getPosition());
  clear_texture();
  draw_taxture();
  for (eng::Node* n : {static_cast<eng::Node*>(xrayNewBone), static_cast<eng::Node*>(xraySheet),
                       static_cast<eng::Node*>(xrayBrokenBone)})
    n->setVisible(true);
}

// The sheet covers the zoom view but for the eraser's hole, so the bones show
// only under the x-ray; the anchor point over the broken bone finds it.
void KneeView::StepXray() {
  eng::Sprite* xray = tray.inUseImage[kXray];
  if (tray.toolDone[kXray]) return;
  xrayEraser->setPosition(xray->getPosition());
  clear_texture();
  draw_taxture();
  if (!xrayBrokenBone->getBoundingBox().containsPoint(xray->getPosition())) return;
  eng::audio().playEffect("x-ray finding.mp3");
  isDragging = false;
  // OnlyNext marks the step done and enables the next tool but touches neither the drag nor the
  // tool. That is why the drag is stopped by hand above and the glide home is started separately
  // below, with its own delay.
  FinishStep(kXray, OnlyNext());
  // The x-ray and the eraser still move under their actions once the drag has stopped, so the
  // sheet is redrawn from a scheduled callback to keep the hole under the picture.
  schedule(
      [this](float) {
        clear_texture();
        draw_taxture();
      },
      "clear_texture");
  // Picture and eraser get the same motion so that they stay together. The move takes 0.5 s and
  // three pulses of 0.4 s take 1.2 s, which makes 1.7 s in all and ends before DisablexRay and the
  // glide home start at 2 s. Longer motion here needs longer delays there.
  const float s = UniformScale();
  for (eng::Node* n : {static_cast<eng::Node*>(xray), static_cast<eng::Node*>(xrayEraser)}) {
    auto pulse = eng::Sequence::create(
        {eng::ScaleTo::create(0.2f, 1.05f * s), eng::ScaleTo::create(0.2f, s)});
    n->runAction(eng::Sequence::create(
        {eng::MoveTo::create(0.5f, {352, 461}), eng::Repeat::create(pulse, 3)}));
  }
  runAction(After(2.0f, eng::CallFunc::create([this] { DisablexRay(); })));
  ReturnTool(kXray, 2);
  ToolBackToPositionEffect(xrayEraser, tray.trayImage[kXray], tray.toolSlot[kXray], 2);
  ToolBurst(InLevel(kneeBone), 1);
  tray.FadeTray(kMarker, kToolReady, 1.0f);
  tray.FadeTray(kXray, kToolUsed, 0.5f);
  tray.SwingHintCardUp();
}

void KneeView::ReleaseXray() {
  for (eng::Node* n : {static_cast<eng::Node*>(xrayNewBone), static_cast<eng::Node*>(xraySheet),
                       static_cast<eng::Node*>(xrayBrokenBone)})
    n->setVisible(false);
  ReturnTool(kXray, 0);
  // ReturnTool moves only the in-use image of the x-ray, so the eraser needs its own glide to the
  // same slot.
  ToolBackToPositionEffect(xrayEraser, tray.trayImage[kXray], tray.toolSlot[kXray], 0);
}

// ---- marker -------------------------------------------------------------------------

void KneeView::PickMarker(eng::Vec2) {
  // The line is gone once StepMarker has made the last mark, hence the test.
  if (guideLine) guideLine->setVisible(true);
}

// Six marks along the knee, in order; each waits for the drawn line.
void KneeView::StepMarker() {
  eng::Sprite* marker = tray.inUseImage[kMarker];
  if (tray.toolDone[kMarker]) return;
  if (markerCount < 0 || markerCount > 5) return;
  // The mark points are kept in the zoom layer's space, while the marker's box is in the level's,
  // so each point is converted before the two are compared.
  eng::Vec2 mark = ConvertBetween(zoomLayer, this, markPoints[markerCount]);
  // A mark counts when the marker's tip is near it and the line has stopped growing. The 0.2 s
  // growth after each mark thus keeps one quick stroke from counting the next mark before the line
  // has caught up.
  if (!SquareAround(mark, 30).containsPoint(TopLeft(marker->getBoundingBox())) ||
      drawnLine->getNumberOfRunningActions() > 0)
    return;
  eng::log("markerCounter %d  ", markerCount);
  AddParticle(this, "MarkerParticle.plist", mark, false, true, marker->getLocalZOrder());
  eng::audio().playEffect("Marker pen.mp3");
  // markerCount stops at 5, the index of the last mark. After that the done flag set through
  // HandOver turns further moves away, not the count.
  if (markerCount < 5) {
    hintA->HideHint();
    markHint[markerCount]->HideHint();
    ++markerCount;
  } else {
    if (guideLine) {
      guideLine->removeFromParent();
      guideLine = nullptr;
    }
    HandOver(kMarker, InLevel(drawnLine), 1);
  }
  // Six marks share the full line: starting from 0 it reaches 16.7, 33.4, 50.1, 66.8 and 83.5. The
  // limit of 84 lets the sixth mark through at 83.5 to fill the rest, and nothing after it.
  if (drawnLine->getPercentage() < 84)
    drawnLine->runAction(eng::ProgressTo::create(0.2f, drawnLine->getPercentage() + 16.7f));
}

// ---- knife --------------------------------------------------------------------------

// Nine points down the line, in order; each counts only while the cut is
// still.
void KneeView::StepKnife() {
  eng::Sprite* knife = tray.inUseImage[kKnife];
  if (knifeIndex < 0 || knifeIndex > 8) return;
  eng::Vec2 tip = TopLeft(knife->getBoundingBox());
  eng::Vec2 next = ConvertBetween(zoomLayer, this, knifePoints[knifeIndex]);
  // The phase changes to kInCut the first time the tip enters the cut, so the gliding hand from
  // the next point to the last one is started once and not on every move. ReleaseKnife sets the
  // phase back, so the next pick shows it again.
  if (BoxIn(this, cutNode).containsPoint(tip) &&
      OpacityPhase<KnifePhase>(knife) == KnifePhase::kOutside) {
    SetOpacityPhase(knife, KnifePhase::kInCut);
    hintA->HideHint();
    eng::Vec2 last = ConvertBetween(zoomLayer, this, knifePoints.back());
    hintA->OneWayHintAnimation(0, next.x, next.y, last.x, last.y, -2, 2);
  }
  // The target area lies left of and below the point, not around it: for a point at (300, 400) it
  // spans x 275 to 300 and y 375 to 400.
  eng::Rect square(next.x - 25, next.y - 25, 25, 25);
  if (!square.containsPoint(tip) || cutNode->getNumberOfRunningActions() > 0) return;
  HideAllHint();
  AddParticle(this, "KnifeParticle.plist", next, false, true, knife->getLocalZOrder());
  eng::audio().playEffect("blade.mp3");
  if (knifeIndex < 8) {
    ++knifeIndex;
  } else if (!tray.toolDone[kKnife]) {
    // knifeIndex stays at 8 after the last point, so a later move can reach this branch again; the
    // done flag keeps the ending from running twice.
    SetOpacityPhase(knife, KnifePhase::kOutside);
    // The next tools start to come in at 1.95 s and the used ones start to leave at 1.8 s, each
    // tool 0.05 s after the one before. Both calls take a range of tool numbers, so they rely on
    // the order of the enum.
    tray.MoveIn(kTongs, kKneeCapPlucker, 1.95f, 0.05f);
    tray.MoveOut(kXray, kKnife, 1.8f, 0.05f);
    cutNode->runAction(eng::ProgressTo::create(0.2f, 100));
    drawnLine->runAction(eng::FadeOut::create(1.0f));
    HandOver(kKnife, InLevel(cutNode), 1);
  }
  // From 0, seven points bring the cut to 87.5 in steps of 12.5. The eighth is then above 84 and
  // adds nothing, and the ninth runs to 100 in the branch above, so this line starts no second
  // progress action against it.
  if (cutNode->getPercentage() < 84)
    cutNode->runAction(eng::ProgressTo::create(0.2f, cutNode->getPercentage() + 12.5f));
}

void KneeView::ReleaseKnife() {
  eng::Sprite* knife = tray.inUseImage[kKnife];
  // Back to kOutside, or the guiding hand in StepKnife would not show on the next pick.
  SetOpacityPhase(knife, KnifePhase::kOutside);
  ReturnTool(kKnife, 0);
}

// ---- tongs --------------------------------------------------------------------------

// The tongs lock onto the cut, then three taps widen it.
void KneeView::StepTongs() {
  eng::Sprite* tongs = tray.inUseImage[kTongs];
  if (tray.toolDone[kTongs] || !tongs->getBoundingBox().containsPoint(tongsTarget)) return;
  // From here on touches are taps for TapTongs and the tongs no longer follow the finger, so the
  // drag is stopped together with the change of phase.
  inSecondPhase = true;
  isDragging = false;
  HideAllHint();
  hintA->ShowTapHintArrow({128, 422}, 60, 0.5f);
  tongs->setLocalZOrder(tongs->getLocalZOrder() - 2);
  tongs->runAction(
      eng::EaseBackOut::create(eng::MoveTo::create(1.0f, tongsTarget + eng::Vec2(0, 50))));
  tray.ShowPanel();
}

void KneeView::TapTongs(eng::Vec2 p) {
  eng::Sprite* tongs = tray.inUseImage[kTongs];
  if (tray.toolDone[kTongs] || !tongs->getBoundingBox().containsPoint(p)) return;
  ++tongsStep;
  // The three taps take tongsStep through 2, 3 and 4. The first of them swaps the flat cut for the
  // lifted leg and shows what lies inside; the later ones only change pictures.
  if (tongsStep == 2) {
    liftedLeg->setVisible(true);
    cutNode->setVisible(false);
    // The bone seen under the x-ray serves again inside the open knee: it moves under the zoom
    // layer with its z order kept, 25 further right. PutInNewKneeCap hides it again.
    Reparent(xrayNewBone, zoomLayer, xrayNewBone->getLocalZOrder());
    xrayNewBone->setPositionX(xrayNewBone->getPositionX() + 25);
    xrayNewBone->setVisible(true);
    legUnderside->setVisible(true);
    kneeBone->setVisible(true);
  }
  char file[64];
  // The step number picks the picture: step 3 gives Kneeview_Leg_Up_3.png, or
  // Kneeview_Leg_Up_3Boy_Black.png for character 2.
  std::snprintf(file, sizeof file,
                Which_Character == 2 ? "Kneeview_Leg_Up_%dBoy_Black.png" : "Kneeview_Leg_Up_%d.png",
                tongsStep);
  liftedLeg->setTexture(file);
  std::snprintf(file, sizeof file, "Kneeview_big_Pluck%d.png", tongsStep);
  tongs->setTexture(file);
  eng::audio().playEffect("Tap Button.mp3");
  if (tongsStep < 4) return;
  inSecondPhase = false;
  HideAllHint();
  // The tongs stay in the knee, so they are not sent home; PutInNewKneeCap slides them off the
  // screen when the leg closes.
  HandOver(kTongs, InLevel(cutNode), 0.1f, false);
}

// ---- knee-cap plucker ------------------------------------------------------------ ----

// The broken knee cap to the plate from the left; the plate goes and comes
// back from the right with the new one; the new one into the knee.
void KneeView::StepKneeCap() {
  eng::Sprite* plucker = tray.inUseImage[kKneeCapPlucker];
  if (tray.toolDone[kKneeCapPlucker]) return;
  eng::Vec2 point = plucker->getBoundingBox().center();
  bool onBone = BoxIn(this, kneeBone).containsPoint(point);
  // A plate that is still moving does not count, so nothing can be dropped on it or taken from it
  // during its glide.
  bool onPlate = zoomPlate->getNumberOfRunningActions() == 0 &&
                 zoomPlate->getBoundingBox().containsPoint(point);
  // The plucker's phase goes from kEmpty to kHoldingBroken, kEmptied and kHoldingNew, and each
  // move can advance it by one at most. The phase lives in the sprite, so it survives letting go
  // and taking up the plucker again.
  switch (OpacityPhase<KneeCapPhase>(plucker)) {
    case KneeCapPhase::kEmpty:
      if (!onBone) return;
      eng::audio().playEffect("knee pick.mp3");
      HideAllHint();
      hintA->setLocalZOrder(25);
      hintA->ShowTapHintArrow({132, 477}, 180, 0.5f);
      plucker->setTexture("PluckerWIthBrokenBone.png");
      SetOpacityPhase(plucker, KneeCapPhase::kHoldingBroken);
      kneeBone->setVisible(false);
      ShowPlateZoomView(1, 0);
      // The plate goes one above the plucker and the plucker then three above the plate. With the
      // plucker at 20 the plate gets 21 and the plucker 24, so the plucker stays in front.
      zoomPlate->setLocalZOrder(plucker->getLocalZOrder() + 1);
      plucker->setLocalZOrder(zoomPlate->getLocalZOrder() + 3);
      return;
    case KneeCapPhase::kHoldingBroken:
      if (!onPlate) return;
      eng::audio().playEffect("put in plate.mp3");
      plucker->setTexture("Kneeview_Plucke_Use_Big.png");
      zoomPlateBone->setVisible(true);
      zoomPlateBone->runAction(ImageChange::create("Kneeview_New-BoneNEW.png", 2));
      HidePlateZoomView(1, 1);
      // The phase changes at once although the plate has yet to leave and return; the test for a
      // still plate in onPlate holds back the next pick-up while it moves.
      SetOpacityPhase(plucker, KneeCapPhase::kEmptied);
      plucker->runAction(After(2.0f, eng::FlipX::create(false)));
      ShowPlateZoomView(0, 2.05f);
      HideAllHint();
      hintA->ShowTapHintArrow({695, 464}, 180, 2.5f);
      return;
    case KneeCapPhase::kEmptied:
      if (!onPlate) return;
      plucker->setTexture("PluckerWIthNewBone.png");
      SetOpacityPhase(plucker, KneeCapPhase::kHoldingNew);
      HidePlateZoomView(0, 1);
      zoomPlateBone->setVisible(false);
      eng::audio().playEffect("knee pick.mp3");
      HideAllHint();
      hintA->ShowTapHintArrow(InLevel(kneeBone), 180, 0);
      return;
    case KneeCapPhase::kHoldingNew:
      if (onBone) PutInNewKneeCap(plucker);
      return;
    default:
      return;
  }
}

// The new knee cap is in: the leg closes over it.
void KneeView::PutInNewKneeCap(eng::Sprite* plucker) {
  hintA->HideHint();
  eng::audio().playEffect("knee new put.mp3");
  plucker->setTexture("Kneeview_Plucke_Use_Big.png");
  kneeBone->setTexture("Kneeview_New-BoneNEW.png");
  kneeBone->setVisible(true);
  tray.trayImage[kKneeCapPlucker]->setOpacity(kToolWaiting);
  eng::Sprite* tongs = tray.inUseImage[kTongs];
  // The closing pictures, five at 0.1 s, and the slide off to the left both take 0.5 s and run
  // side by side.
  tongs->runAction(eng::Animate::create(
      {"Kneeview_big_Pluck5.png", "Kneeview_big_Pluck4.png", "Kneeview_big_Pluck3.png",
       "Kneeview_big_Pluck2.png", "Kneeview_big_Pluck1.png"},
      0.1f));
  tongs->runAction(eng::MoveTo::create(0.5f, {-600, tongs->getPositionY()}));
  std::vector<std::string> frames;
  for (int k = 4; k >= 1; --k) {
    char file[64];
    std::snprintf(
        file, sizeof file,
        Which_Character == 2 ? "Kneeview_Leg_Up_%dBoy_Black.png" : "Kneeview_Leg_Up_%d.png", k);
    frames.push_back(file);
  }
  // This replays the lifting pictures backwards. The wait of 1.5 s plus four pictures of 0.1 s
  // ends at 1.9 s, just when the flat cut shows again; the bones go at 1.85 s, during the last
  // picture. Change these times together, or the knee shows a gap or bones outside it.
  liftedLeg->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.5f), eng::Animate::create(frames, 0.1f), eng::Hide::create()}));
  cutNode->runAction(After(1.9f, eng::Show::create()));
  for (eng::Node* n : {static_cast<eng::Node*>(legUnderside), static_cast<eng::Node*>(kneeBone),
                       static_cast<eng::Node*>(xrayNewBone)})
    n->runAction(After(1.85f, eng::Hide::create()));
  // The needle is enabled only after 3.5 s, when the leg has closed. The hand-over fades are not
  // asked for here, so the two FadeTray calls below do them.
  FinishStep(kKneeCapPlucker, {.enableDelay = 3.5f,
                               .returnDelay = 0.2f,
                               .burst = true,
                               .burstAt = InLevel(kneeBone),
                               .burstDelay = 2,
                               .showPanel = false});
  tray.MoveIn(kNeedle, kCotton, 2, 0);
  tray.MoveOut(kTongs, kKneeCapPlucker, 2, 0);
  tray.FadeTray(kNeedle, kToolReady, 1.0f);
  tray.FadeTray(kTongs, kToolUsed, 0.5f);
}

// The plucker left lying with a knee cap is taken up where it lies.
void KneeView::RetakeKneeCap(eng::Vec2 p) {
  eng::Sprite* plucker = tray.inUseImage[kKneeCapPlucker];
  // An empty plucker is left out because ReleaseKneeCap sends it home. Taking it up here skips the
  // normal pick, so its picture and phase stay as they were.
  if (tray.toolDone[kKneeCapPlucker] || isDragging ||
      OpacityPhase<KneeCapPhase>(plucker) == KneeCapPhase::kEmpty ||
      !plucker->getBoundingBox().containsPoint(p))
    return;
  isDragging = true;
  TapButtonSound();
  tray.HidePanel();
}

void KneeView::ReleaseKneeCap() {
  eng::Sprite* plucker = tray.inUseImage[kKneeCapPlucker];
  // With a knee cap in it, or on its way to fetch the new one, the plucker stays where it was let
  // go, and RetakeKneeCap takes it up from there.
  if (OpacityPhase<KneeCapPhase>(plucker) == KneeCapPhase::kEmpty) ReturnTool(kKneeCapPlucker, 0);
}

// ---- needle -------------------------------------------------------------------------

void KneeView::StepNeedle() {
  eng::Sprite* needle = tray.inUseImage[kNeedle];
  if (tray.toolDone[kNeedle] || stitchCount < 0 || stitchCount > 10) return;
  // The needle turns by the side of the cut on which the finger is.
  needle->setFlippedX(touchPoint.x < InLevel(cutNode).x);
  eng::Sprite* s = stitch[stitchCount];
  eng::Rect tip = SquareAround(TopLeft(needle->getBoundingBox()), 20);
  if (!tip.intersectsRect(BoxIn(this, s))) return;
  SetOpacityPhase(s, StitchPhase::kSewn);
  eng::audio().playEffect("stitches.mp3");
  // The eleven stitches are sewn strictly in order, since only stitch[stitchCount] is tested. The
  // count stops at 10, and the done flag ends the step after the last one.
  if (stitchCount < 10) {
    ++stitchCount;
    if (stitchCount != 10) {
      hintA->HideHint();
      hintA->ShowTapHintArrow(InLevel(stitch[stitchCount]), 180, 0);
    }
    eng::log("Stiches if %d", stitchCount);
    return;
  }
  HideAllHint();
  eng::log("Stiches else ");
  HandOver(kNeedle, InLevel(kneeBone), 0.5f);
}

// ---- ointment film ------------------------------------------------------------------

void KneeView::StepFilm() {
  eng::Sprite* tube = tray.inUseImage[kFilm];
  if (tray.toolDone[kFilm]) return;
  eng::Rect tip = SquareAround(TopLeft(tube->getBoundingBox()), 20);
  if (!tip.intersectsRect(BoxIn(this, cutNode))) return;
  HideAllHint();
  // Each move adds 3, but only below 250, so the highest result is 249 + 3 = 252 and the 8-bit
  // opacity cannot wrap. From 0 that takes 84 moves; the next one sets 255 and ends the step.
  if (ointmentFilm->getOpacity() < 250) {
    if (ointmentFilm->getNumberOfRunningActions() > 0) return;
    ointmentFilm->setOpacity(ointmentFilm->getOpacity() + 3);
    AddParticle(tube, "TubeParticle.plist", {23, 90}, false, true, 0);
    PlaySfxContinous("cream.mp3", 0.51f);
    return;
  }
  ointmentFilm->setOpacity(255);
  HandOver(kFilm, InLevel(kneeBone), 0.5f);
}

// ---- cotton -------------------------------------------------------------------------

void KneeView::PickCotton(eng::Vec2) {
  eng::Sprite* cotton = tray.inUseImage[kCotton];
  cotton->setTexture("Kneeview_Cotton.png");
}

// Wiping the film off: its width grows by 0.01 a wipe; the move after it
// passes 0.9 ends the treatment.
void KneeView::StepCotton() {
  eng::Sprite* cotton = tray.inUseImage[kCotton];
  if (tray.toolDone[kCotton]) return;
  // Tested before the tip is, so the closing move need not touch the film. If a wipe takes the
  // width from 0.895 to 0.905, the next move puts it back to 0.9 and starts the fade.
  if (ointmentFilm->getScaleX() > 0.9f) {
    isDragging = false;
    cotton->setTexture("Cotton_Red_Armview.png");
    ointmentFilm->setScaleX(0.9f);
    ointmentFilm->runAction(eng::FadeOut::create(2.0f));
    FinishStep(kCotton,
               {.burst = true, .burstAt = InLevel(kneeBone), .burstDelay = 0.5f, .cardUp = true});
    tray.FadeTray(kCotton, kToolUsed, 0.5f);
    return;
  }
  if (!BoxIn(this, ointmentFilm).containsPoint(TopLeft(cotton->getBoundingBox()))) return;
  HideAllHint();
  PlaySfxContinous("cotton rub.mp3", 0.55f);
  float wider = ointmentFilm->getScaleX() + 0.01f;
  ointmentFilm->setScaleX(wider);
}

// ---- the zoom view's hints ----------------------------------------------------------------

void KneeView::HintMarker() {
  // Arrows show on all marks still to be made, while StepMarker hides them one by one.
  for (int k = markerCount; k < 6; ++k)
    markHint[k]->ShowTapHintArrow(ConvertBetween(zoomLayer, this, markPoints[k]), -30, 0);
}

void KneeView::HintKnife() {
  // The bound is the size of the list here but a fixed 8 in StepKnife, so the two must agree if
  // points are added.
  if (knifeIndex >= 0 && knifeIndex < static_cast<int>(knifePoints.size()))
    hintA->ShowTapHintArrow(ConvertBetween(zoomLayer, this, knifePoints[knifeIndex]), 180, 0);
}

void KneeView::HintKneeBone() { hintA->ShowArrowHint(InLevel(kneeBone), 180, 0, 0); }

void KneeView::HintStitch() {
  if (stitchCount >= 0 && stitchCount <= 10)
    hintA->ShowTapHintArrow(InLevel(stitch[stitchCount]), 180, 0);
}

void KneeView::HintCut() { hintA->ShowArrowHint(InLevel(cutNode), 180, 0, 0); }
