// The teeth level's tools by name: one record for each tool of each view
// (how a touch takes it, what a move does with it in hand, what letting go
// does), in the order the tools come, and the one dispatch every view's
// touches go through.
#include "teeth/TeethView.h"

std::span<const TeethView::ToolRecord> TeethView::ToolTable() {
  using T = TeethView;
  static const ToolRecord kTable[] = {
      // The main view. The lamp is switched before any of these is tried.
      {View::kMain, kWateringCan, &T::PickWateringCan, &T::MoveWateringCan, &T::ReleaseWateringCan},
      {View::kMain, kSuctionPipe, &T::PickSuctionPipe, &T::MoveSuctionPipe, &T::ReleaseSuctionPipe},
      {View::kMain, kCleaner, &T::PickCleaner, &T::MoveCleaner, &T::ReleaseCleaner},
      {View::kMain, kTissue, &T::PickTissue, &T::MoveTissue, &T::ReleaseTissue},
      {View::kMain, kBud, &T::PickBud, &T::MoveBud, &T::ReleaseBud},
      {View::kMain, kPlier, &T::PickPlier, &T::PlacePlier, &T::ReleasePlier},
      {View::kMain, kPlierOnJaw, &T::TakeHoldOfJaw, &T::PullJaw, &T::ReleaseJaw},
      {View::kMain, kMagnifier, &T::PickMagnifier, &T::MoveMagnifier, &T::ReleaseMagnifier},
      {View::kMain, kNoTool, &T::TapCrack, nullptr, nullptr},
      // The infection close-up: a touch in the light that takes no tool
      // carries the light.
      {View::kCloseUp, kLaser, &T::PickLaser, &T::MoveLaser, &T::ReleaseLaser},
      {View::kCloseUp, kTonsilMachine, &T::PickTonsilMachine, &T::MoveTonsilMachine,
       &T::ReleaseTonsilMachine},
      {View::kCloseUp, kPasteTube, &T::PickPasteTube, &T::MoveTube, &T::ReleasePasteTube},
      {View::kCloseUp, kZoomSuction, &T::PickZoomSuction, &T::MoveZoomSuction,
       &T::ReleaseZoomSuction},
      {View::kCloseUp, kLight, &T::CarryLight, &T::MoveLight, nullptr},
      // The surgery popup: a tool placed on its target is taken again for
      // its next phase.
      {View::kPopup, kLip, &T::GrabLip, &T::DragLip, &T::ReleaseMidWork},
      {View::kPopup, kPopupBud, &T::PickPopupBud, &T::RubBudSpot, &T::ReleasePopupBud},
      {View::kPopup, kInjection, &T::PickInjection, &T::PlaceInjection, &T::ReleaseInjection},
      {View::kPopup, kNoTool, &T::Inject, nullptr, nullptr},
      {View::kPopup, kPuller, &T::PickPuller, &T::PlacePuller, &T::ReleasePuller},
      {View::kPopup, kPullerFirstPull, &T::GrabPuller, &T::PullWithPuller, &T::ReleaseMidWork},
      {View::kPopup, kPullerLastPull, nullptr, &T::PullWithPuller, &T::ReleaseMidWork},
      {View::kPopup, kPopupPlier, &T::PickPopupPlier, &T::PlacePopupPlier, &T::ReleasePopupPlier},
      {View::kPopup, kPlierLoosening, &T::GrabPopupPlier, &T::PullWithPlier, &T::ReleaseMidWork},
      {View::kPopup, kPlierLifting, nullptr, &T::LiftTooth, &T::ReleaseLiftedTooth},
      {View::kPopup, kBloodPipe, &T::PickBloodPipe, &T::SuckBlood, &T::ReleasePopupSuction},
      {View::kPopup, kPopupCan, &T::PickPopupCan, &T::Rinse, &T::ReleasePopupCan},
      {View::kPopup, kWaterPipe, &T::PickWaterPipe, &T::SuckWater, &T::ReleasePopupSuction},
      {View::kPopup, kCutter, &T::PickCutter, &T::PlaceCutter, &T::ReleaseCutter},
      {View::kPopup, kCutting, &T::GrabCutter, &T::Cut, &T::ReleaseMidWork},
      {View::kPopup, kDrill, &T::PickDrill, &T::PlaceDrill, &T::ReleasePlacedDriver},
      {View::kPopup, kDrilling, &T::GrabDrill, &T::Drill, &T::ReleaseMidWork},
      {View::kPopup, kScrewDriver, &T::PickScrewDriver, &T::PlaceScrewDriver,
       &T::ReleasePlacedDriver},
      {View::kPopup, kScrewing, &T::GrabScrewDriver, &T::Screw, &T::ReleaseMidWork},
      {View::kPopup, kNewTooth, &T::PickNewTooth, &T::MoveNewTooth, &T::ReleaseNewTooth},
      {View::kPopup, kNeedle, &T::PickNeedle, &T::MoveNeedle, &T::ReleaseNeedle},
  };
  return kTable;
}

void TeethView::PickTool(View view, eng::Vec2 p) {
  for (const ToolRecord& r : ToolTable())
    if (r.view == view && r.pick && (this->*r.pick)(p)) return;
}

const TeethView::ToolRecord* TeethView::InHand(View view) const {
  if (activeTool == kNoTool) return nullptr;
  for (const ToolRecord& r : ToolTable())
    if (r.view == view && r.tool == activeTool) return &r;
  return nullptr;
}

void TeethView::MoveTool(View view, eng::Vec2 p) {
  if (const ToolRecord* r = InHand(view); r && r->move) (this->*r->move)(p);
}

void TeethView::ReleaseTool(View view, eng::Vec2 p) {
  if (const ToolRecord* r = InHand(view); r && r->release) (this->*r->release)(p);
}
