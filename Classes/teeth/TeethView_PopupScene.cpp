// The surgery popup's scene: the close-up of the mouth, its tool panel and
// every tool it brings, with the places the trays stand once their group is
// up; its opening and the tool groups coming up one after another.
#include <cstdio>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/layer.h"
#include "engine/nodes/progress_timer.h"
#include "engine/particles/particle_system.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "teeth/TeethSteps.h"
#include "teeth/TeethView.h"
#include "toolkit/CustomActions.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SceneHelpers.h"

using namespace teeth;

namespace {

// The popup's tray sprites (their homes are `I5_Height` lower in the tall
// layout).
const TraySpot<SurgeryPopup> kPopupTrays[] = {
    {&SurgeryPopup::popupBudsBottle, "TeethView_Main_Tool_Bottle_Buds.png", 116, -392, 108, 100},
    {&SurgeryPopup::popupBudBottle, "TeethView_Main_Tool_Bud_Bottle.png", 116, -392, 108, 100},
    {&SurgeryPopup::popupBudCap, "TeethView_Main_Tool_Bud_Bottle_Cap.png", 116, -392, 108, 100},
    {&SurgeryPopup::injectionTray, "Teeth_SurgeryView_Tool_Injection_kept.png", 406, -466, 34, 100},
    {&SurgeryPopup::pullerTray, "Teeth_SurgeryView_Tool_Teeth_Puller_Kept.png", 619, -452, 48, 100},
    {&SurgeryPopup::popupPlierTray, "Teeth_SurgeryView_Tool_Piler_Kept.png", 384, -487, 13, 100},
    {&SurgeryPopup::popupSuction, "TeethView_Main_Tool_Suction_Use.png", 950, -1040, -540, 100},
    {&SurgeryPopup::popupCan, "TeethView_Main_Tool_Watering_Use.png", 138, -930, -430, 100},
    {&SurgeryPopup::cutterTray, "Teeth_SurgeryView_Tool_Cutter_Kept.png", 202, -459, 41, 100},
    {&SurgeryPopup::drillTray, "Teeth_SurgeryView_Tool_drill.png", 570, -670, -170, 100},
    {&SurgeryPopup::screwTray, "Teeth_SurgeryView_Tool_Drill2_Kept.png", 410, -495, 5, 100},
    {&SurgeryPopup::needleTray, "Teeth_SurgeryView_Tool_Niddle_Kept.png", 403, -490, 10, 100},
};

// One full breath lasts twice `seconds`, because growing to `scale` and shrinking back to 1.0 each
// take that long. The throat's 1.0 gives a cycle of 2 seconds and the tongue's 1.5 one of 3, so
// the two drift in and out of step.
eng::ActionPtr Breathe(float scale, float seconds) {
  return eng::RepeatForever::create(eng::Sequence::create(
      {eng::ScaleTo::create(seconds, scale), eng::ScaleTo::create(seconds, 1.0f)}));
}

}  // namespace

// The one source for where a tray belongs. The opening glides, the jump away and the returns in
// the repair steps all ask here, so a tray moved in `kPopupTrays` moves everywhere at once. In the
// table the starting y is 500 below the home y, as in -392 and 108, and `away` below uses the same
// distance.
eng::Vec2 TeethView::PopupHome(const eng::Node* tool) const {
  return HomeIn(kPopupTrays, *surgeryPopupLayer, tool, H5());
}

// Builds the whole scene once, with everything the later steps need already in place but hidden,
// transparent or parked. Those steps only show, fade and move these sprites, so the starting
// states set here are what their conditions and counts begin from.
void TeethView::BuildSurgeryPopup() {
  auto layer =
      TeethOverlay::create<SurgeryPopup>({.began = [this](eng::Vec2 p) { PopupTouchBegan(p); },
                                          .moved = [this](eng::Vec2 p) { PopupTouchMoved(p); },
                                          .ended = [this](eng::Vec2 p) { PopupTouchEnded(p); }});
  // Set before the tool builders run, since `BuildPopupTools` and `BuildRepairTools` take the
  // popup from this member and not from a parameter. It is a plain pointer: adding the layer to
  // the scene below is what keeps the popup there after the local handle is gone.
  surgeryPopupLayer = layer.get();
  // Once the popup has closed at the end of the level, the curtains close.
  layer->setOnClosed([this] { hide_MainView_Mouth(); });
  addChild(layer, 10000);
  SurgeryPopup* popup = layer.get();
  // Values outside 1 to 4 fall back to 1, so 0 or 5 gives the common mouth picture. Only 2 selects
  // a different one here.
  const int who = (Which_Character >= 1 && Which_Character <= 4) ? Which_Character : 1;

  if (auto debris = eng::ParticleSystem::create("TeethView_Dirt_Particle.plist")) {
    popup->popupDebris = debris.get();
    debris->setScale(DesignScaleMean());
    // The system stays silent until `Burst` places and restarts it for the cut or the drilling. If
    // the particle file does not load, `popupDebris` is not set here, and `Burst` skips a null
    // system.
    debris->stopSystem();
    popup->addChild(debris, 90);
  }
  createSprite(popup, "ZoomView_iPad_Bg.png", 384, 512, 0);
  createSprite(
      popup,
      who == 2 ? "Teeth_SurgeryView_Popup_Back_Boy2.png" : "Teeth_SurgeryView_Popup_Back.png", 384,
      545, 0);
  if (auto* throat = createSprite(popup, "Teeth_SurgeryView_Popup_Throat.png", 130, 1009, 0)) {
    // The anchor is the top edge, so breathing stretches the throat downwards while its upper end
    // stays fixed. The tongue below does the reverse and is anchored at its bottom edge.
    throat->setAnchorPoint({0.5f, 1});
    throat->runAction(Breathe(1.03f, 1.0f));
  }
  if (auto* tongue = createSprite(popup, "Teeth_SurgeryView_Popup_Tongue.png", 222, 472, 0)) {
    tongue->setAnchorPoint({0.5f, 0});
    tongue->runAction(Breathe(1.02f, 1.5f));
  }
  createSprite(popup, "Teeth_SurgeryView_Popup_Teeth_Cover2.png", 384, 630, 0);
  if (auto* back = createSprite(popup, "Teeth_SurgeryView_Popup_Back_Left_Teeth.png", 71, 474, 0))
    back->setAnchorPoint({0.5f, 0});
  createSprite(popup, "Teeth_SurgeryView_Popup_Frame.png", 384, 545, 15);
  createSprite(popup, "Teeth_SurgeryView_Upper_Dummy.png", 384, 512, 15);
  createSprite(popup, "Teeth_SurgeryView_Popup_Teeth_Cover.png", 384, 630, 5);
  popup->popupLip = createSprite(popup, "Teeth_SurgeryView_Popup_Lip.png", 403, 621, 10);
  popup->badTooth = createSprite(popup, "Teeth_SurgeryView_Teeth_Taking_Out.png", 330, 542, 2);
  popup->badToothDirt = createSprite(popup, "Teeth_SurgeryView_Teeth_Dirt.png", 330, 542, 2);
  createSprite(popup, "Teeth_SurgeryView_Popup_Left_Teeth.png", 192, 565, 3);
  popup->budSpot = createSprite(popup, "Teeth_SurgeryView_Bud_Spot.png", 368, 520, 8);
  popup->budSpot->setOpacity(0);
  popup->socketBlood = createSprite(popup, "Teeth_SurgeryView_Before_Cut.png", 325, 580, 1);
  // Lies exactly over the blood at (325, 580) and starts transparent. `SuckBlood` raises this
  // opacity while it shrinks the blood, and reads the opacity as its measure of progress.
  popup->cleanSocket = createSprite(popup, "Teeth_SurgeryView_After_Cut.png", 325, 580, 1);
  popup->cleanSocket->setOpacity(0);
  popup->gumCut = createSprite(popup, "Teeth_SurgeryView_Cut.png", 310, 560, 1);
  // Made transparent rather than hidden because `Cut` brings it in with a fade. A fade changes the
  // opacity only, so an invisible sprite would not appear.
  popup->gumCut->setOpacity(0);
  popup->toothStump =
      Hidden(createSprite(popup, "Teeth_SurgeryView_Teeth_Anim1.png", 360, 555, 10));
  popup->drillHole = Hidden(createSprite(popup, "Teeth_SurgeryView_Dreel_Hole.png", 330, 570, 10));
  // The front pieces sit at 110 while the tools are at 100, so the drill is drawn between the
  // stump at 10 and the tooth's front and seems to go into the tooth. Keep the tools between those
  // two orders.
  popup->toothFront =
      Hidden(createSprite(popup, "Teeth_SurgeryView_Teeth_Front.png", 360, 555, 110));
  popup->drillHoleFront =
      Hidden(createSprite(popup, "Teeth_SurgeryView_Dreel_Hole_Front.png", 329, 573, 110));
  popup->filler = Hidden(createSprite(popup, "Teeth_SurgeryView_Filler.png", 330, 570, 10));
  popup->popupWater = createSprite(popup, "Teeth_SurgeryView_Water.png", 285, 390, 6);
  // Anchored at the bottom so that the water level rises and falls from the floor of the socket.
  // The scale of 0.2 is also the lower limit at which `SuckWater` stops shrinking it.
  popup->popupWater->setAnchorPoint({0.5f, 0});
  popup->popupWater->setScale(0.2f);
  SetOpacityPhase(popup->popupWater, WaterPhase::kEmpty);
  popup->wound = Hidden(createSprite(popup, "Teeth_SurgeryView_Back_Blood.png", 367, 521, 10));
  popup->stitchLeft = Hidden(createSprite(popup, "Teeth_SurgeryView_Stiches_L.png", 317, 498, 10));
  popup->stitchRight = Hidden(createSprite(popup, "Teeth_SurgeryView_Stiches_R.png", 433, 537, 10));
  // Starts 500 below its place at y 90 and is raised by the first tool group. In the tall layout
  // the target is lower by `H5()`.
  popup->toolPanel = createSprite(popup, "Teeth_SurgeryView_Tool_Panel.png", 384, -410, 100);
  if (isIphone5) popup->toolPanel->setScaleY(1.15f);

  // Comes after the mouth sprites and relies on `surgeryPopupLayer` being set above.
  BuildPopupTools();

  popup->popupArrow = createSprite(popup, "ArrowIndication.png", 274, 450, 100);
  popup->popupArrow->setVisible(false);
}

void TeethView::BuildPopupTools() {
  SurgeryPopup* popup = surgeryPopupLayer;
  // Creates the tray sprites and fills the popup's members from the table. It has to run before
  // `BuildRepairTools`, which hangs the bubbles on the suction pipe and the jet on the watering
  // can. The sprites used in the hand are separate from the trays and wait at `kParked`.
  MakeTrays(kPopupTrays, *popup, popup);

  // The cotton bud and its two dirty tips.
  popup->popupBud = createSprite(popup, "Teeth_SurgeryView_Tool_Bud_Use2.png", kParked, 100);
  popup->popupBud->setScale(0.8f);
  for (int i = 0; i < 2; ++i) {
    popup->popupBudTips[i] = createSprite(popup, "Teeth_SurgeryView_Tool_Bud_Dirt.png", 1, 1, 100);
    popup->popupBudTips[i]->setScale(0.8f);
    popup->popupBudTips[i]->setOpacity(150);
  }
  // The second tip is turned half round, so the same dirt picture serves both ends of the bud.
  popup->popupBudTips[1]->setRotation(180);

  // The syringe: its body, the needle end and the plunger that empties.
  popup->injectionBody =
      createSprite(popup, "Teeth_SurgeryView_Tool_Injection_Use_Part2.png", kParked, 100);
  popup->injectionNeedle =
      createSprite(popup, "Teeth_SurgeryView_Tool_Injection_Use_Part1.png", kParked, 100);
  for (eng::Sprite* s : {popup->injectionBody, popup->injectionNeedle}) s->setScale(0.8f);
  if (auto picture = eng::Sprite::create("Teeth_SurgeryView_Tool_Injection_Use_Part3.png")) {
    auto bar = eng::ProgressTimer::create(picture);
    // The bar keeps its bottom edge and changes only in height, so lowering the percentage from
    // 100 takes the liquid away from the top. The anchor is at the bottom as well, which makes
    // position and rotation refer to that end.
    bar->setMidpoint({0.5f, 0});
    bar->setBarChangeRate({0, 1});
    bar->setAnchorPoint({0.5f, 0});
    bar->setScale(0.8f);
    bar->setRotation(25);
    bar->setOpacity(100);
    bar->setPercentage(100);
    Park(bar.get());
    popup->injectionPlunger = bar.get();
    popup->addChild(bar, 100);
  }

  popup->popupPuller =
      createSprite(popup, "Teeth_SurgeryView_Tool_Teeth_Puller_Use.png", kParked, 100);
  popup->popupPuller->setScale(0.7f);
  popup->popupPuller->setRotation(-135);
  popup->popupPlierPart2 =
      createSprite(popup, "Teeth_SurgeryView_Tool_Piler_Use_Part2.png", kParked, 100);
  // Ten above the other half, so part 1 is drawn over part 2 and over the tools at 100.
  popup->popupPlierPart1 =
      createSprite(popup, "Teeth_SurgeryView_Tool_Piler_Use_Part1.png", kParked, 110);
  for (eng::Sprite* s : {popup->popupPlierPart2, popup->popupPlierPart1}) s->setScale(0.7f);
  // Plate and tooth wait 400 to the right of where `Screw` brings them, at x 579 and 519. Both
  // travel the same distance, so the tooth keeps its offset of (-60, -65) from the plate and
  // appears to lie on it.
  popup->popupPlate = createSprite(popup, "Teeth_SurgeryView_Plate.png", 979, 335, 100);
  popup->popupPlateTarget = createSprite(popup, "Teeth_SurgeryView_Teeth_Use.png", 919, 270, 100);

  BuildRepairTools();
}

// The tools of the popup's second half: the suction pipe's bubbles, the
// watering can's jet and shower, the cutter, the drill, the screw driver and
// the needle.
void TeethView::BuildRepairTools() {
  SurgeryPopup* popup = surgeryPopupLayer;
  // The bubbles are children of the pipe, so they follow it without being moved. Their coordinates
  // are in the pipe's own space, which is why y can be 1180.
  popup->popupBubbles[0] =
      createSprite(popup->popupSuction, "TeethView_suction_tool_hose_bubble.png", 300, 1180, 0);
  popup->popupBubbles[0]->setRotation(-20);
  popup->popupBubbles[1] =
      createSprite(popup->popupSuction, "TeethView_suction_tool_hose_bubble.png", 170, 1245, 0);
  for (eng::Sprite* b : popup->popupBubbles) Hidden(b);
  if (popup->popupCan) {
    // The jet is placed from the can's size, 40 above its top edge and 135 right of its middle. At
    // order -1 it is drawn behind the can, and as a child it moves along with it.
    const eng::Size c = popup->popupCan->getContentSize();
    popup->popupJet =
        Hidden(createSprite(popup->popupCan, "TeethView_Main_Tool_Watering_Water_Anim4.png",
                            135 + c.width / 2, c.height + 40, -1));
    popup->popupJet->setScale(1.5f);
  }
  // Unlike the jet, the shower is a child of the popup. `Rinse` therefore has to move it with the
  // can on each move, and both the end of the rinsing and `ReleasePopupCan` stop and park it.
  if (auto ps = eng::ParticleSystem::create("Shower_Particle.plist")) {
    popup->popupShower = ps.get();
    ps->setScale(DesignScaleMean());
    Park(ps.get());
    ps->stopSystem();
    popup->addChild(ps, 100);
  }
  popup->cutterInHand = createSprite(popup, "Teeth_SurgeryView_Tool_Cutter_Use.png", kParked, 100);
  popup->cutterInHand->setScale(0.5f);
  popup->cutterInHand->setRotation(-20);
  popup->drillInHand = createSprite(popup, "Teeth_SurgeryView_Tool_Drill_Use.png", kParked, 100);
  if (popup->drillInHand) {
    popup->drillInHand->setScale(0.6f);
    const eng::Size d = popup->drillInHand->getContentSize();
    // The drill picture only gives this child something to start with, since the animation
    // replaces it with the four machine frames. One turn takes 0.4 seconds and runs from the
    // start, also while the drill is parked, so no later step has to switch it on.
    if (auto* bit = createSprite(popup->drillInHand, "Teeth_SurgeryView_Tool_Drill_Use.png",
                                 d.width / 2 - 100, 75, 0)) {
      bit->setRotation(185);
      bit->setScale(2);
      std::vector<std::string> frames;
      for (int i = 1; i <= 4; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "ZoomView_TonsilMachine_Top_Part%d.png", i);
        frames.push_back(name);
      }
      bit->runAction(eng::RepeatForever::create(eng::Animate::create(frames, 0.1f)));
    }
  }
  popup->screwPart2 =
      createSprite(popup, "Teeth_SurgeryView_Tool_Drill2_Use_Part2.png", kParked, 100);
  popup->screwPart1 =
      createSprite(popup, "Teeth_SurgeryView_Tool_Drill2_Use_Part1.png", kParked, 100);
  for (eng::Sprite* s : {popup->screwPart2, popup->screwPart1}) s->setScale(0.6f);
  popup->needleInHand =
      createSprite(popup, "Teeth_SurgeryView_Tool_Niddle_Use_Anim1.png", kParked, 100);
}

// ---- opening and tool groups ------------------------------------------------------------

void TeethView::show_surgery_ZoomView() {
  hide_MainView_Tool_Hand_Indication();
  // The popup was added at 10000, so the hand needs a far higher order to be drawn above it.
  hintHand->setLocalZOrder(1000000);
  setTouchOff();
  eng::audio().playEffect("pop up open.mp3");
  surgeryPopupLayer->Open(0.5f, 0.2f);
  eng::audio().playEffect("O GOD - THERE IS A CAVITY IN THE TOOTH.mp3");
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(2.5f), SoundAction::create("WIDEN THE LIP .mp3", 1.25f)}));
  // Raised before the delayed arrow is due, so that the hint shown at 2.0 seconds belongs to the
  // new index. Touches come back at the same moment, half a second before the second voice line
  // starts.
  ++zoomViewHintIndex;
  After(2.0f, [this] { surgery_ZoomView_Arrow_Hint_Show(); });
  TouchesOnAfter(2.0f);
}

// Moves the treatment to its next tool group. `zoomViewToolCount` alone picks the group, so each
// call must stand for exactly one finished stage: a double call would skip tools the patient still
// needs. Touches are off while the trays travel.
void TeethView::next_Tool_Come_Effect() {
  SurgeryPopup* const popup = surgeryPopupLayer;
  ++zoomViewToolCount;
  setTouchOff();
  // Waits, then glides for half a second to the home place; null sprites are skipped. The times
  // given to `TouchesOnAfter` cover both parts: 0.5 + 0.5 is 1.0 for the first group, and 0.1 +
  // 0.5 is 0.6, under the 0.7 of the others.
  auto come = [this](eng::Sprite* s, float wait) {
    if (s)
      s->runAction(eng::Sequence::create(
          {eng::DelayTime::create(wait), eng::MoveTo::create(0.5f, PopupHome(s))}));
  };
  // A jump and not a glide: the old trays are gone at once, before the new ones start to move.
  auto away = [this](eng::Sprite* s) {
    if (s) s->setPosition(PopupHome(s) - eng::Vec2(0, 500));
  };
  // A dimmed tray refuses to be picked, because the pick methods ask for another phase. This is
  // what forces the order of tools inside a group.
  auto dim = [](eng::Sprite* s) {
    if (s) SetOpacityPhase(s, TrayPhase::kDimmed);
  };
  // The index changes at once but the hand appears half a second later, when the trays are on
  // their way.
  auto handAfter = [this](int index) {
    handIndicationIndex = index;
    After(0.5f, [this] { show_MainView_Tool_Hand_Indication(); });
  };
  switch (zoomViewToolCount) {
    case 1:  // the bud, the injection and the tooth puller
      popup->toolPanel->runAction(eng::MoveTo::create(0.5f, {384, 90 - H5()}));
      for (eng::Sprite* s : {popup->popupBudsBottle, popup->popupBudBottle, popup->popupBudCap,
                             popup->injectionTray, popup->pullerTray})
        come(s, 0.5f);
      dim(popup->injectionTray);
      dim(popup->pullerTray);
      handAfter(1);
      TouchesOnAfter(1.0f);
      break;
    case 2:  // the watering can, the plier and the suction pipe
      for (eng::Sprite* s : {popup->popupBudsBottle, popup->popupBudBottle, popup->popupBudCap,
                             popup->injectionTray, popup->pullerTray})
        away(s);
      for (eng::Sprite* s : {popup->popupCan, popup->popupPlierTray, popup->popupSuction})
        come(s, 0.1f);
      dim(popup->popupCan);
      // The pipe and the can both start locked. `SuckBlood` later readies the can, and `Rinse`
      // hands the turn back to the pipe.
      dim(popup->popupSuction);
      handAfter(4);
      TouchesOnAfter(0.7f);
      break;
    case 3:  // the cutter and the drill
      for (eng::Sprite* s : {popup->popupCan, popup->popupPlierTray, popup->popupSuction}) away(s);
      come(popup->cutterTray, 0.1f);
      come(popup->drillTray, 0.1f);
      // Locked until `Cut` readies it.
      dim(popup->drillTray);
      handAfter(8);
      TouchesOnAfter(0.7f);
      break;
    case 4:  // the screw driver
      away(popup->cutterTray);
      away(popup->drillTray);
      come(popup->screwTray, 0.1f);
      handAfter(10);
      TouchesOnAfter(0.7f);
      break;
    case 5:  // the needle
      away(popup->screwTray);
      come(popup->needleTray, 0.1f);
      handAfter(12);
      TouchesOnAfter(0.7f);
      break;
    default:
      break;
  }
}

// Acts on two values of `surgeryStep` only and ignores the rest, so the step must be set before
// the call. The phase check at step 3 keeps a repeated call from bringing the hand up again.
// `Stitch` calls this at step 11 to end the level.
void TeethView::surgery_ZoomView_Tool_Visible() {
  if (surgeryStep == 3) {
    // The gum is numb: the tooth puller's turn.
    if (!InOpacityPhase(surgeryPopupLayer->pullerTray, TrayPhase::kReady)) {
      handIndicationIndex = 3;
      show_MainView_Tool_Hand_Indication();
      SetOpacityPhase(surgeryPopupLayer->pullerTray, TrayPhase::kReady);
    }
  } else if (surgeryStep == 11) {
    EndOfTheLevel();
  }
}
