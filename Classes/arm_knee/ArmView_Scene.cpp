// The arm level's scene: the hospital room, the patient and his moods, the
// injuries on the arm, the plate for removed parts, the zoom view of the
// wound on its tablet frame, the plaster chooser, and the opening and the
// end of the level.
#include <cstdio>

#include "arm_knee/ArmView.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/base/random.h"
#include "engine/nodes/progress_timer.h"
#include "engine/services/services.h"
#include "engine/skeleton/skeleton.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

namespace {

// The cut the knife follows: 65 points along these corners, 3 to 8 units
// apart (26, 17, 11 and 10 steps on the four stretches).
const eng::Vec2 kCutCorners[5] = {{255.352f, 773.511f},
                                  {353.148f, 652.697f},
                                  {414.960f, 568.841f},
                                  {455.916f, 515.890f},
                                  {493.845f, 470.072f}};
const int kCutSteps[4] = {26, 17, 11, 10};

// Which_Character minus one picks the entry, so the order carries meaning: character 2 gets the
// tinted arm and the darker body back, and character 4 gets a second skeleton behind the body.
const char* const kPatientSkeletons[4] = {"Boy_1", "Boy_2", "girl_1", "girl_2"};

eng::Sprite* Hidden(eng::Sprite* s) {
  s->setVisible(false);
  return s;
}

// The change rate {0, 1} lets the picture grow along its height and not its width, and the
// midpoint's y sets the end it grows from. It starts at 0 percent, so nothing shows until a step
// raises the value. The caller must add the bar to a parent, because the members keep plain
// pointers to it.
std::shared_ptr<eng::ProgressTimer> MakeBar(const std::string& image, eng::Vec2 midpoint) {
  auto bar = eng::ProgressTimer::create(eng::Sprite::create(image));
  bar->setMidpoint(midpoint);
  bar->setBarChangeRate({0, 1});
  bar->setPercentage(0);
  return bar;
}

}  // namespace

// The order of the build calls matters. The plate's bolt needs the plate from BuildTray, the point
// lists hang sprites on the layer from BuildZoomView, and the pick hint at the end needs the
// layers from BuildHintLayers.
void ArmView::BuildLevelContent() {
  markerCount = 0;
  knifeIndex = 0;
  currentTool = -1;
  keptPoints = {{355, 490}, {600, 530}, {400, 330}, {405, 260}, {345, 500}};
  tray.settingPanel = settingPanel;
  tray.hintCardPattern = "Armview_Hint_%d.png";

  BuildMainView();
  BuildTray();
  BuildZoomView();
  FillPointLists();

  // Bolts, the plate's bolt, the bursts, the plaster.
  for (int k = 0; k < 4; ++k) {
    // Each bolt carries its phase in its own opacity, which other methods read back with
    // OpacityPhase. Fading a bolt for looks alone would therefore change its state.
    bolt[k] = createSprite(this, "Armview_screw1.png", kParked, 22);
    SetOpacityPhase(bolt[k], BoltPhase::kOnPlate);
  }
  // As a child of the plate this bolt slides in and out with it, and (70, 50) is measured from the
  // plate's own corner.
  plateBolt = Hidden(createSprite(plate, "Armview_screw1.png", 70, 50));
  auto layer = ParticleSetup::create();
  particles = layer.get();
  addChild(layer, 20);
  plasterTool = createSprite(this, "Armview_KeptPlaster.png", 1000, 50, 22);
  plasterOnArm = Hidden(createSprite(this, "Armview_Plaster_On_Hand_1.png", 377.03f, 283.34f, 22));

  // Tall layout: the background is stretched to the taller canvas (the
  // layer itself is lowered and scaled by the level's set-up).
  if (isIphone5) background->setScaleY(1.3f);

  scheduleOnce([this](float) { playStartingVocal(); }, 1.5f, "playStartingVocal");
  // This check runs each frame and costs little: it returns early until the tools before the
  // magnifier are done, and again once the magnifier has been brought in.
  scheduleUpdate([this](float) { CheckToolComplete(); }, "CheckToolComplete");

  BuildPlasterChooser();
  BuildHintLayers();

  ToolEntry(kBuds, kInjection, 1.5f);
  // PlayAnimations draws from these lists with equal chances, so "Happy" comes up in one of seven
  // draws from the happy list and the idle variants in the other six.
  happyMoods = {"Idle_Eb", "Idle", "Idle_Down", "Idle_Left", "Idle_Right", "Idle_Up", "Happy"};
  sadMoods = {"Sad",
              "Sad_Down",
              "Sad_Left",
              "Sad_Left_Cross_Down",
              "Sad_Left_Cross_Up",
              "Sad_Right",
              "Sad_Right_Cross_Down",
              "Sad_Right_Cross_Up",
              "Sad_Up"};
  scheduleUpdate([this](float) { PlayAnimations(); }, "PlayAnimations");
  ShowToolPickHint(kBuds);

  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.1f), SoundAction::create("LET'S PERFORM A SURGERY.mp3", 1.77f)}));
}

void ArmView::BuildMainView() {
  const float W = My_ScreenSize.width;
  AddRoom("ArmView_I-Pad.png", "Armview_Hint_1.png", 25);

  // A character number outside 1 to 4 falls back to the first boy, which keeps the index into the
  // name table in range.
  int who = (Which_Character >= 1 && Which_Character <= 4) ? Which_Character : 1;
  std::string name = kPatientSkeletons[who - 1];
  // The seat is tied to the screen's width, not its height. A width of 768 gives (384, -162), so
  // the skeleton's origin lies below the bottom edge.
  eng::Vec2 seat(W / 2, 30 - W / 4);
  patient = createSkeletonAnimation(this, name + ".json", name + ".atlas", 0.75f, seat, 1);
  patient->setAnimation(0, "Sad", false);
  // Slots whose names contain these words are hidden because separate body and arm sprites are
  // drawn in their place.
  for (const char* part : {"Shirt", "Hand", "Neck", "Pent", "Body"}) HideSlotSubStr(patient, part);
  if (who == 4) {
    // A still copy of the girl that shows only her lower half behind the body.
    patientBack = createSkeletonAnimation(this, name + ".json", name + ".atlas", 0.75f, seat, 0);
    for (auto& slot : patientBack->slots())
      if (slot.name() != "down") patientBack->setAttachment(slot.name(), "");
    // The front skeleton gives up the slot that the copy shows. Otherwise the lower half would be
    // drawn twice, once in front of the body's back.
    HideSlot(patient, "down");
  }

  // Depth sets the picture together: body back at 0, patient at 1, chair panel at 18, arm at 19,
  // body front and injuries at 20. A new injury must sit above 19 or the arm covers it.
  bodyBack = createSprite(this, who == 2 ? "Armview_Body_Back black.png" : "Armview_Body_Back.png",
                          360, 405, 0);
  bodyFront = createSprite(this, "Armview_Body_Front.png", 359, 405, 20);
  arm = createSprite(this, "Armview_Arm.png", 380, 286, 19);
  chairPanel = createSprite(this, "Armview_Panel_Sittingview.png", W / 2, 0, 18);
  // With the anchor at 0.4 and the position at y 0, four tenths of the panel's height lie below
  // the layer's bottom edge. The vertical stretch works from that same point.
  chairPanel->setAnchorPoint({0.5f, 0.4f});
  chairPanel->setScaleY(1.1f);

  // The injury sprites double as the record of progress. The hint methods look at opacity for the
  // buds, at scale for the injection spots and at visibility for the thorns, so a step must change
  // the property its hint reads.
  iceBruise = createSprite(this, "Armview_Injury_Ice.png", 581, 285, 20);
  budInjury[0] = createSprite(this, "Armview_Injury_Bud_1.png", 432, 231, 20);
  budInjury[1] = createSprite(this, "Armview_Injury_Bud_2.png", 288, 257, 20);
  gelInjury[0] = createSprite(this, "Armview_Injury_tube_2.png", 321, 246, 20);
  gelInjury[1] = createSprite(this, "Armview_Injury_tube_1.png", 430, 271, 20);
  injectionSpot[0] = createSprite(this, "Armview_Injury_Injection_1.png", 394, 276, 20);
  injectionSpot[1] = createSprite(this, "Armview_Injury_Injection_1.png", 511, 257, 20);
  // Flipping both ways equals a half turn, so one image serves for two spots that look different.
  injectionSpot[1]->setFlippedX(true);
  injectionSpot[1]->setFlippedY(true);
  injectionSpot[1]->setScale(1.25f);
  const eng::Vec2 thornAt[4] = {{219, 230}, {353, 273}, {496, 251}, {550, 271}};
  for (int k = 0; k < 4; ++k) {
    char file[64];
    std::snprintf(file, sizeof file, "Armview_Thrones_%d.png", k + 1);
    thorn[k] = createSprite(this, file, thornAt[k], 20);
    // The listed position is the bottom left corner of the first thorn and the bottom right corner
    // of the other three. HintThorns therefore aims at the middle of the bounding box instead of
    // the position.
    thorn[k]->setAnchorPoint(k == 0 ? eng::Vec2(0, 0) : eng::Vec2(1, 0));
  }
  zoomSpot = createSprite(this, "Armview_Zoom_Injury.png", 559, 241, 20);
  sprayInjury[0] = createSprite(this, "Armview_Spary_Injury_1.png", 488, 223, 20);
  sprayInjury[1] = createSprite(this, "Armview_Spary_Injury_2.png", 361, 249, 20);
}

void ArmView::BuildTray() {
  plate = createSprite(this, "Kneeview_Plate.png", -300, 475, 22);
  plate->setAnchorPoint({0, 0.5f});
  plate->setFlippedX(true);
  const eng::Vec2 onPlate[4] = {{150, 45}, {180, 50}, {165, 50}, {165, 65}};
  for (int k = 0; k < 4; ++k) {
    plateThorn[k] = Hidden(createSprite(plate, "Kneeview_Thron_2.png", onPlate[k]));
    plateThorn[k]->setRotation(70);
  }

  // This call fills the tray and in-use images from the table, and the rest of the method adjusts
  // those sprites, so it has to come first.
  LoadTools(ToolTable(), ToolOrder(), 21, 22);
  // The last tools wait off the tray at the cutter's height; the needle
  // hangs from its middle.
  for (int i = kCutter; i <= kNeedle; ++i)
    tray.trayImage[i]->setPositionY(tray.toolSlot[kCutter].y);
  tray.trayImage[kNeedle]->setAnchorPoint({0.5f, 0.5f});
  // Tray image and in-use image get the same tilt, so the syringe doesn't appear to turn when it
  // is picked up.
  for (int i : {kInjection, kSecondInjection}) {
    tray.trayImage[i]->setRotation(-40);
    tray.inUseImage[i]->setRotation(-40);
  }

  // The bud box: box, single bud, bundle of buds and the cap on the shadow.
  eng::Sprite* shadow = tray.trayImage[kBuds];
  eng::Vec2 mid(shadow->getContentSize().width / 2, shadow->getContentSize().height / 2);
  const char* parts[4] = {"Armview_Box.png", "Armview_Bud.png", "Armview_Buds.png",
                          "Armview_Cap.png"};
  // The four parts share one depth, so the order of creation decides what covers what. The cap
  // must stay last, both to lie on top and because budCap takes index 3.
  for (int k = 0; k < 4; ++k) budBoxParts[k] = createSprite(shadow, parts[k], mid, 6);
  budCap = budBoxParts[3];
  tray.trayParts[kBuds].assign(budBoxParts, budBoxParts + 4);
  // The ice cube on its plate.
  eng::Sprite* icePlate = tray.trayImage[kIce];
  iceCube = createSprite(icePlate, "Kneeview_Ice_1.png",
                         eng::Vec2(icePlate->getContentSize().width / 2, 135), 6);
  // The ice goes home to its cube, which dims once the spray comes.
  tray.home[kIce] = iceCube;
  tray.trayParts[kIce] = {iceCube};
  // The cutter's blade turns behind its handle.
  cutterBlade =
      createSprite(tray.inUseImage[kCutter], "Armview_Cutter.png", eng::Vec2(87, 107), -1);

  // The clock of the knee level sits off the left edge.
  clock = createSprite(this, "Knewview_CLOCK_CLOCK.png", -120, 446, 0);
  eng::Size c = clock->getContentSize();
  eng::Sprite* dial =
      createSprite(clock, "Knewview_CLOCK_BIG-DIAL.png", c.width / 2 - 9, c.height / 2 - 3);
  dial->setAnchorPoint({0.39f, 0.47f});
  stitchesDone = Hidden(createSprite(this, "Armview stichesComplete.png", 533.72f, 238.39f, 19));
  smallCut[0] = Hidden(createSprite(this, "Armview_CutSmall.png", 391, 696, 50));
  smallCut[1] = Hidden(createSprite(this, "Armview_CutSmall.png", 485, 508, 50));
  // The second mark is the first one turned by half, facing it from the other end of the bone.
  // HintCutter turns its arrows by the same half turn.
  smallCut[1]->setFlippedX(true);
  smallCut[1]->setFlippedY(true);
}

void ArmView::BuildZoomView() {
  auto layer = eng::Layer::create();
  zoomLayer = layer.get();
  addChild(layer, 20);
  // A horizontal scale of 0 keeps the whole view out of sight, with its children, although
  // everything in it is already built.
  zoomLayer->setScaleX(0);

  zoomBackground = createBackground(zoomLayer, "Armview_I-Pad_zoom.png");
  zoomBackground->setPosition(384.05f, 592.12f);
  zoomArm = createSprite(zoomLayer, "Armview_Leg.png", 384, 592.12f, 2);
  underside = createSprite(zoomLayer, "Armview_Back-Side-Part.png", 444, 599, 0);
  infectedBone = createSprite(zoomLayer, "Armview_Born_1.png", 429, 609, 0);
  boneToCut = createSprite(zoomLayer, "Armview_Cut-Born.png", 430, 638, 0);
  // The faint guide and the bar below it share one image and one position. The player's line
  // therefore fills in exactly over the guide, which shows at 155 of 255.
  guideLine = Hidden(createSprite(zoomLayer, "Armview_Line.png", 374, 626, 6));
  guideLine->setOpacity(155);

  auto line = MakeBar("Armview_Line.png", {0.5f, 1});
  line->setPosition(374, 626);
  drawnLine = line.get();
  zoomLayer->addChild(line, 6);
  auto cut = MakeBar("Armview_Cut.png", {0.5f, 1});
  cut->setPosition(374, 626);
  cutNode = cut.get();
  zoomLayer->addChild(cut, 7);

  const float lift = 2.5f * I5_Height;
  skinFlap[0] = createSprite(zoomLayer, "Armview_Big_1.png", 616, 803 + lift, 20);
  skinFlap[1] = createSprite(zoomLayer, "Armview_Big_2.png", 557, 812 + lift, 20);
  // The flaps are visible nodes at zero opacity, so a later step has to raise the opacity to make
  // them appear.
  for (auto* flap : skinFlap) flap->setOpacity(0);
  // The one arm of the pack is light skin; the brown-skinned boy's is tinted to his skin.
  for (eng::Sprite* s : {arm, zoomArm, skinFlap[0], skinFlap[1]})
    if (Which_Character == 2) s->setColor({190, 141, 101});
}

void ArmView::FillPointLists() {
  markPoints = {{280, 743}, {318, 696}, {358, 648}, {395, 602}, {431, 555}, {472, 507}};
  // Clearing first keeps a repeated call from appending a second path behind the first.
  cutPath.clear();
  cutPath.push_back(kCutCorners[0]);
  for (int s = 0; s < 4; ++s)
    for (int k = 1; k <= kCutSteps[s]; ++k) {
      // Starting at k = 1 and ending at f = 1 puts each corner in the path once. On the first
      // stretch k = 13 gives f = 0.5 and the point (304.25, 713.10). One start point plus 64 steps
      // makes the 65 points.
      float f = static_cast<float>(k) / kCutSteps[s];
      cutPath.push_back(kCutCorners[s] + (kCutCorners[s + 1] - kCutCorners[s]) * f);
    }

  spreaderHalf[0] = Hidden(createSprite(zoomLayer, "ArmView_BigPluckerUse.png", 285, 534, 10));
  spreaderHalf[1] = Hidden(createSprite(zoomLayer, "ArmView_BigPluckerUse.png", 480, 710, 10));
  spreaderHalf[0]->setRotation(-3);
  spreaderHalf[1]->setRotation(-190);

  boltPoints = {{536, 542}, {508, 590}, {480, 645}, {452, 692}};
  drillPoints = {{652, 422}, {626, 471}, {596, 526}, {570, 574}};

  for (int k = 0; k < 10; ++k) {
    // The index is also the sewing order. The row climbs from (580, 430) at k = 0 to (328, 709) at
    // k = 9, and HintStitch points at the entry numbered stitchCount.
    stitch[k] = createSprite(zoomLayer, "Armview_Stich.png", 580.0f - 28 * k, 430.0f + 31 * k, 10);
    SetOpacityPhase(stitch[k], StitchPhase::kToSew);
  }
  pool = createSprite(zoomLayer, "Armview_liquid_4.png", 420, 580, 5);
  // A scale of 0 hides the pool but leaves its position usable, which HintDisinfectant needs
  // before any liquid is there.
  pool->setScale(0);
  auto gel = MakeBar("ArmView_Tube_1.png", {0.5f, 0});
  gel->setPosition(369, 595);
  gel->setScale(0.5f, 1);
  gelSpread = gel.get();
  zoomLayer->addChild(gel, 6);
}

void ArmView::BuildPlasterChooser() {
  const float W = My_ScreenSize.width, H = My_ScreenSize.height;
  auto layer = eng::Layer::create();
  plasterChooser = layer.get();
  addChild(layer, 25);
  // Scaling works from the top edge, so the chooser unrolls downward from there when its vertical
  // scale grows from 0.
  plasterChooser->setAnchorPoint({0.5f, 1});
  plasterChooser->setScaleY(0);
  createBackground(plasterChooser, "Armview_Bg_IpadBlack.png")->setScaleY(1.2f);
  createSprite(plasterChooser, "Armview_Frame.png", W / 2, H / 2);
  // The places run row by row and match the image numbers less one: n = 3 is the first of the
  // lower row and shows thumbnail 4.
  const eng::Vec2 at[6] = {{180, 600}, {360, 600}, {540, 600}, {180, 420}, {360, 420}, {540, 420}};
  for (int n = 0; n < 6; ++n) {
    char file[64];
    std::snprintf(file, sizeof file, "Armview_Plaster_Thumbs_%d.png", n + 1);
    thumbnail[n] = createSprite(plasterChooser, file, at[n]);
  }
}

void ArmView::BuildHintLayers() {
  tray.hintLayers.clear();
  auto add = [this]() -> HintAnimation* {
    auto layer = HintAnimation::create();
    addChild(layer, 21);
    tray.hintLayers.push_back(layer.get());
    return layer.get();
  };
  // Taking each pointer by reference stores the new layer in the member array itself, while add
  // also records it in the shared tray's list.
  for (auto*& h : mainHint) h = add();
  for (auto*& h : spotHint) h = add();
  for (auto*& h : markHint) h = add();
  // The first main layer serves both the pick hint and the single-target tool hints, so the two
  // can't be shown independently.
  tray.pickHint = mainHint[0];
}

// ---- the plate ------------------------------------------------------------------

void ArmView::ShowPlate() {
  if (!isZoomOpen) {
    MoveToPositionEffect(plate, {0, 475}, 0);
    return;
  }
  // In the zoom view the plate comes from the right. Its anchor moves to the right edge and it is
  // placed at x 900 before the slide, or it would start from the spot it held on the left.
  plate->setFlippedX(false);
  plate->setLocalZOrder(21);
  plate->setAnchorPoint({1, 0.5f});
  plate->setPosition(900, 475);
  MoveToPositionEffect(plate, {770, 400}, 0);
}

void ArmView::HidePlate() {
  // The way out depends on the view that is open now. ShowPlate's anchor and side must belong to
  // that same view, or the plate would leave across the screen.
  MoveToPositionEffect(plate, isZoomOpen ? eng::Vec2(1010, 475) : eng::Vec2(-300, 475), 0);
}

// ---- the patient's moods ----------------------------------------------------------

void ArmView::PlayAnimations() {
  // One animation playing and one waiting is enough. Adding only when the queue runs short keeps
  // the patient moving without gaps and stops the queue from growing each frame.
  if (patient->getCurrent(0) && patient->getNext(0)) return;
  uint32_t r = eng::random().next() % 10;
  // Values 0 to 5 give the plain mood in six of ten cases; the other four draw from the list. In
  // happy mode a third of the plain cases add a second animation after the idle one.
  if (r <= 5) {
    if (!isHappyMode) {
      patient->addAnimation(0, "Sad", false);
    } else if (eng::random().next() % 3 == 1) {
      patient->addAnimation(0, "Idle", false);
      patient->addAnimation(0, "Idle_EB", false);
    } else {
      patient->addAnimation(0, "Idle", false);
    }
    return;
  }
  const auto& moods = isHappyMode ? happyMoods : sadMoods;
  // An empty list would make the remainder below divide by zero.
  if (moods.empty()) return;
  patient->addAnimation(0, moods[eng::random().next() % moods.size()], false);
}

void ArmView::PlayAnimationContinous(const std::string& name) {
  // The zoom background serves as a timer: the delay started below lasts as long as the animation,
  // and calls made meanwhile are dropped. Another action on that sprite would block calls in the
  // same way.
  if (zoomBackground->getNumberOfRunningActions() > 0) return;
  // Moods queued by PlayAnimations are dropped so that the requested animation begins at once.
  patient->clearTracks();
  patient->setAnimation(0, name, false);
  PlayAnimationSound(name);
  zoomBackground->runAction(eng::DelayTime::create(GetAnimationDuration(patient, name)));
}

void ArmView::PlayAnimationSound(const std::string& name) {
  static const char* const kMoods[] = {"Happy", "Pain", "Sad", "Tired", "Weird", "Wonder"};
  for (const char* mood : kMoods) {
    // The first mood word found within the name decides the sound, so "Sad_Left" played for a boy
    // gives "Boy_Sad.mp3". A name without such a word, like "Idle", stays silent.
    if (name.find(mood) == std::string::npos) continue;
    std::string who = (Which_Character == 1 || Which_Character == 2) ? "Boy_" : "Girl_";
    eng::audio().playEffect(who + mood + ".mp3");
    return;
  }
}

void ArmView::PlayToolPickAnimation(eng::Vec2 point) {
  patient->clearTracks();
  // The touch is sorted into left, middle and right. Both limits belong to the middle: x = 256 and
  // x = 512 give "Sad_Down", and 513 gives the right-hand look.
  const char* name = point.x < 256    ? "Sad_Left_Cross_Down"
                     : point.x <= 512 ? "Sad_Down"
                                      : "Sad_Right_Cross_Down";
  patient->setAnimation(0, name, false);
}

void ArmView::ToolBurst(eng::Vec2 at, float delay) { particles->ResetParticle(false, at, delay); }

// ---- opening and end --------------------------------------------------------------

void ArmView::playStartingVocal() {
  eng::audio().playEffect("HIS ARM NEEDS A SURGERY CAN YOU HELP HIM.mp3");
}

void ArmView::playEndingVocal() {
  scheduleOnce(
      [this](float) {
        // The panel pointer is tested when the three seconds are over, so a level without a panel
        // just ends without opening one.
        if (settingPanel) settingPanel->OpenSettingPanl();
      },
      3.0f, "OpenSettingPanl");
  patient->setAnimation(0, "Happy", false);
  // The first call replaces what is playing and this one queues a second round behind it.
  patient->addAnimation(0, "Happy", false);
  PlayAnimationSound("Happy");
  particles->ResetParticle(true, {0, 0}, 3.0f);
  eng::audio().playEffect("YOU DID A GREAT JOB THANK YOU FOR HELPING ME .mp3");
}
