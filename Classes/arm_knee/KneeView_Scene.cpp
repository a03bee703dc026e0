// The knee level's scene: the dark room with its light switch, the leg and
// its injuries, the tray, the clock, the two plates, the zoom view of the
// opened knee, the x-ray sheet drawn through an eraser, and the end of the
// level with the knee brace.
#include <cstdio>

#include "arm_knee/KneeView.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/render_texture.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

namespace {

eng::Sprite* Hidden(eng::Sprite* s) {
  s->setVisible(false);
  return s;
}

// A bar that reveals its picture from the top (midpoint y 1) or the bottom.
std::shared_ptr<eng::ProgressTimer> MakeBar(const std::string& image, eng::Vec2 midpoint,
                                            float percent) {
  auto bar = eng::ProgressTimer::create(eng::Sprite::create(image));
  bar->setMidpoint(midpoint);
  // With a change rate of 0 across and 1 up, the bar keeps its full width and only its shown
  // height follows the percentage.
  bar->setBarChangeRate({0, 1});
  bar->setPercentage(percent);
  return bar;
}

const char* LegPicture(int who) {
  if (who == 2) return "KneeView_Leg_Black.png";
  if (who == 3 || who == 4) return "KneeView_Leg_Girl.png";
  return "Kneeview_Leg.png";
}

}  // namespace

void KneeView::BuildLevelContent() {
  tray.settingPanel = settingPanel;
  tray.hintCardPattern = "KneeView_Hint_%d.png";
  dimmedOpacity = kToolUsed;
  cardUpOnRelease = true;

  BuildMainView();
  BuildTray();
  BuildZoomView();
  BuildXray();

  zoomPlate = createSprite(this, "Kneeview_Plate.png", -400, 0, 6);
  zoomPlate->setFlippedX(true);
  zoomPlateBone = Hidden(createSprite(zoomPlate, "Kneeview_Breack-Bone.png", 160, 40, 6));
  zoomPlateBone->setScale(0.3f);
  zoomPlateBone->setRotation(35);
  for (int k = 0; k < 11; ++k) {
    stitch[k] = createSprite(zoomLayer, "Kneeview_Stick.png", 374 - 0.5f * k, 413 + 35.0f * k, 10);
    SetOpacityPhase(stitch[k], StitchPhase::kToSew);
  }
  auto film = MakeBar("Kneeview_Tube_1.png", {0.5f, 0}, 100);
  film->setPosition(360, 595);
  film->setScale(0.5f, 1);
  film->setOpacity(0);
  ointmentFilm = film.get();
  zoomLayer->addChild(film, 6);
  stitchesDone = Hidden(createSprite(this, "Knee_stich.png", 325, 673, 10));
  kneeBrace = createSprite(this, "Knee_belt.png", 1000, 100, 11);
  kneeBrace->setScale(0.3f);
  auto layer = ParticleSetup::create();
  particles = layer.get();
  addChild(layer, 20);

  // Tall layout: the pictures behind the level are stretched to the taller
  // canvas (the layer itself is lowered and scaled by the set-up).
  if (isIphone5) {
    background->setScaleY(1.3f);
    zoomBackground->setScaleY(1.3f);
    openedLeg->setScaleY(1.3f);
  }

  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.1f), SoundAction::create("STARTING VOCAL.mp3", 3.54f)}));
}

void KneeView::BuildMainView() {
  const float W = My_ScreenSize.width;
  AddRoom("Kneeview_I-Pad.png", "KneeView_Hint_1.png", 20);

  panel = createSprite(this, "Kneeview_Panel.png", W / 2, -355, 5);
  panel->setAnchorPoint({0.5f, 0});
  panel->setScaleY(1.6f);

  lightSwitch = createSprite(this, "Kneeview_Switch-Off.png", -300, 864, 0);
  lightSwitch->setAnchorPoint({0.7f, 0.2f});
  lightSwitch->setRotation(-30);
  lightSwitch->runAction(
      eng::Sequence::create({eng::DelayTime::create(1.5f),
                             eng::EaseBackOut::create(eng::MoveTo::create(0.5f, {235, 864}))}));
  lightBeam = Hidden(createSprite(lightSwitch, "Kneeview_Light.png", 240, -195, -1));
  lightBeam->setRotation(20);

  int who = (Which_Character >= 1 && Which_Character <= 4) ? Which_Character : 1;
  leg = createSprite(this, LegPicture(who), 494, 580, 0);
  iceBruise = createSprite(this, "Kneeview_Injury.png", 278, 582, 0);
  bandageSpot[0] = createSprite(this, "Kneeview_Injury_2.png", 407, 317, 0);
  bandageSpot[1] = createSprite(this, "Kneeview_Injury_1.png", 404, 509, 0);
  ointmentSpot[0] = createSprite(this, "Kneeview_Injury 2.png", 500, 403, 0);
  ointmentSpot[1] = createSprite(this, "Kneeview_Injury 2.png", 292, 335, 0);
  ointmentSpot[1]->setFlippedX(true);
  injectionSpot[0] = createSprite(this, "Kneeview_Injury 3.png", 547, 799, 0);
  injectionSpot[1] = createSprite(this, "Kneeview_Injury 3.png", 367, 591, 0);
  thorn[0] = createSprite(this, "Kneeview_Injury 5.png", 539, 673, 0);
  thorn[0]->setAnchorPoint({0, 0});
  thorn[1] = createSprite(this, "Kneeview_Injury 5.png", 313, 438, 0);
  thorn[1]->setAnchorPoint({1, 0});
  thorn[1]->setFlippedX(true);
  lampSpot[0] = createSprite(this, "Kneeview_Injury 4.png", 340, 765, 0);
  lampSpot[1] = createSprite(this, "Kneeview_Injury 4.png", 298, 718, 0);
}

void KneeView::BuildTray() {
  LoadTools(ToolTable(), ToolOrder(), 6, 6);
  tray.inUseImage[kXray]->setLocalZOrder(10);
  tray.inUseImage[kTongs]->setLocalZOrder(20);
  for (eng::Sprite* s : {tray.trayImage[kKneeCapPlucker], tray.inUseImage[kKneeCapPlucker]})
    s->setFlippedX(true);
  // The ice cube sits on its tray; the ice goes home to it.
  eng::Sprite* ice = tray.trayImage[kIce];
  iceCube =
      createSprite(ice, "Kneeview_Ice_1.png", eng::Vec2(ice->getContentSize().width / 2, 135), 6);
  tray.home[kIce] = iceCube;
  tray.trayParts[kIce] = {iceCube};

  const char* bandagePicture = ToolTable()[kBandage].inUseImage;
  for (auto*& b : bandage) b = createSprite(this, bandagePicture, kParked, 5);

  clock = createSprite(this, "Knewview_CLOCK_CLOCK.png", -120, 446, 0);
  eng::Size c = clock->getContentSize();
  clockDial = createSprite(clock, "Knewview_CLOCK_BIG-DIAL.png", c.width / 2 - 9, c.height / 2 - 3);
  clockDial->setAnchorPoint({0.39f, 0.47f});

  plate = createSprite(this, "Kneeview_Plate.png", 1100, 475, 5);
  plate->setAnchorPoint({1, 0.5f});
  const eng::Vec2 onPlate[2] = {{50, 45}, {80, 50}};
  for (int k = 0; k < 2; ++k) {
    plateThorn[k] = Hidden(createSprite(plate, "Kneeview_Thron_2.png", onPlate[k]));
    plateThorn[k]->setRotation(70);
  }
}

void KneeView::BuildZoomView() {
  auto layer = eng::Layer::create();
  zoomLayer = layer.get();
  addChild(layer, 3);
  zoomLayer->setScaleX(0);

  int who = Which_Character;
  zoomBackground = createBackground(zoomLayer, "Kneeview_I-Pad-].png");
  openedLeg = createSprite(zoomLayer,
                           who == 2 ? "Kneeview_Leg_Surgery-Black.png" : "Kneeview_Leg_Surgery.png",
                           381, 512, 0);
  legUnderside = Hidden(createSprite(zoomLayer, "Kneeview_Leg-Back-Side.png", 355, 615, 0));
  kneeBone = Hidden(createSprite(zoomLayer, "Kneeview_Breack-Bone.png", 357, 614, 1));
  spareNewBone = createSprite(zoomLayer, "Kneeview_New-BoneNEW.png", kParked, 0);
  liftedLeg = Hidden(
      createSprite(zoomLayer, who == 2 ? "Kneeview_Leg_Up_1Boy_Black.png" : "Kneeview_Leg_Up_1.png",
                   393, 584, 1));
  guideLine = Hidden(createSprite(zoomLayer, "Kneeview_Line.png", 369, 595, 5));
  guideLine->setOpacity(150);
  auto line = MakeBar("Kneeview_Line.png", {0.5f, 1}, 0);
  line->setPosition(369, 595);
  drawnLine = line.get();
  zoomLayer->addChild(line, 6);
  auto cut = MakeBar("Kneeview_Cut.png", {0.5f, 1}, 0);
  cut->setPosition(369, 595);
  cutNode = cut.get();
  zoomLayer->addChild(cut, 7);

  markPoints = {{369, 748}, {371, 685}, {370, 624}, {370, 565}, {372, 504}, {370, 441}};
  knifePoints = {{369, 750}, {371, 710}, {370, 670}, {370, 640}, {372, 600},
                 {370, 560}, {370, 520}, {370, 480}, {370, 440}};
}

void KneeView::BuildXray() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  xrayEraser = createSprite(this, "Kneeview_X-Ray_2.png", kParked, 7);
  xrayEraser->setScale(sx, sy);
  xrayEraser->setBlendFunc(eng::BlendFunc::erase());
  xrayEraser->setAnchorPoint({0.5f, 0});
  xrayNewBone = Hidden(createSprite(this, "Kneeview_New-Born.png", 343, 549, 8));
  xrayNewBone->setScale(sx, sy);
  xrayBrokenBone = Hidden(createSprite(this, "Kneeview_Breack-Bone.png", 332, 614, 8));

  auto sheet = eng::RenderTexture::create(768, 1324);
  xraySheet = sheet.get();
  addChild(sheet, 9);
  // The sheet's picture is centred on the node.
  xraySheet->setPosition(384, 662);
  if (eng::Sprite* s = xraySheet->getSprite())
    s->setBlendFunc(eng::BlendFunc::alphaPremultiplied());
  // The sheet is drawn in the level's own space, so that it lines up with
  // the level's nodes however the level is moved or scaled.
  xraySheet->setDrawSpace(this);
  clear_texture();
  draw_taxture();
  xraySheet->setVisible(false);
}

void KneeView::BuildHintLayers() {
  tray.hintLayers.clear();
  auto add = [this](int z) -> HintAnimation* {
    auto layer = HintAnimation::create();
    addChild(layer, z);
    tray.hintLayers.push_back(layer.get());
    return layer.get();
  };
  hintA = add(10);
  // After 4 s an arrow bobs upward over the light switch.
  hintA->ShowArrowHint({110, 950}, 180, 4, 1);
  hintB = add(10);
  hintC = add(10);
  for (auto*& h : markHint) h = add(10);
  tray.pickHint = hintA;
}

// ---- the light --------------------------------------------------------------------------

void KneeView::SwitchOnLight() {
  TapButtonSound();
  eng::audio().stopAllEffects();
  eng::audio().playEffect("Light on.mp3");
  SetOpacityPhase(lightSwitch, SwitchPhase::kOn);
  lightSwitch->setTexture("Kneeview_Switch-On.png");
  lightBeam->setVisible(true);
  hintA->HideHint();
  ShowToolPickHint(kIce);
  tray.MoveIn(kIce, kOintment, 0.5f, 0.05f);
}

// ---- the plates ------------------------------------------------------------------------

void KneeView::ShowPlate() { MoveToPositionEffect(plate, {790, 475}, 0); }

void KneeView::HidePlate() { MoveToPositionEffect(plate, {1100, 475}, 0); }

void KneeView::ShowPlateZoomView(int side, float delay) {
  const bool fromLeft = side == 1;
  // Placed at its edge first, then the glide of MoveToPositionEffect.
  zoomPlate->runAction(eng::Sequence::create(
      {eng::DelayTime::create(delay), eng::CallFunc::create([this, fromLeft] {
         zoomPlateBone->setPosition(fromLeft ? eng::Vec2(160, 40) : eng::Vec2(60, 40));
         zoomPlate->setPosition(fromLeft ? eng::Vec2(-200, 485) : eng::Vec2(1000, 475));
         zoomPlate->setFlippedX(fromLeft);
       }),
       eng::EaseBackOut::create(
           eng::MoveTo::create(1.0f, fromLeft ? eng::Vec2(105, 485) : eng::Vec2(720, 475)))}));
}

void KneeView::HidePlateZoomView(int side, float delay) {
  // The side has to be the one the plate was shown on, or it would cross the whole view on its way
  // out.
  MoveToPositionEffect(zoomPlate, side == 1 ? eng::Vec2(-300, 485) : eng::Vec2(1000, 475), delay);
}

// ---- the x-ray sheet ------------------------------------------------------------------

namespace {

// Everything that decides how a node is drawn: place, visibility, opacity,
// picture.
void AddDrawState(std::vector<double>& state, const eng::Node* n) {
  // A missing node still leaves a mark in the list, so its coming or going counts as a change.
  if (!n) {
    state.push_back(-1);
    return;
  }
  // The world transform takes in the parents too, so opening the zoom layer or moving the level is
  // noticed without looking at them separately.
  eng::Affine m = n->nodeToWorldTransform();
  state.insert(state.end(), {m.a, m.b, m.c, m.d, m.tx, m.ty, double(n->isVisible()),
                             double(n->getDisplayedOpacity())});
  // The texture's address catches a swapped picture, and its revision catches a change within the
  // same texture.
  if (auto* s = dynamic_cast<const eng::Sprite*>(n); s && s->getTexture())
    state.insert(state.end(), {double(reinterpret_cast<uintptr_t>(s->getTexture().get())),
                               double(s->getTexture()->revision())});
}

}  // namespace

// The room behind the zoom view, the opened leg and the panel hardly ever
// change while the x-ray is at work: they are drawn once and restored from
// then on, and only the two tray pictures above them are drawn again.
void KneeView::clear_texture() {
  std::vector<double> state;
  for (const eng::Node* n : {static_cast<eng::Node*>(zoomBackground),
                             static_cast<eng::Node*>(openedLeg), static_cast<eng::Node*>(panel)})
    AddDrawState(state, n);
  AddDrawState(state, this);
  if (state != sheetDrawnFrom || !xraySheet->hasKeptPixels()) {
    xraySheet->clear(0, 0, 0, 0);
    xraySheet->begin();
    for (eng::Node* n : {static_cast<eng::Node*>(zoomBackground),
                         static_cast<eng::Node*>(openedLeg), static_cast<eng::Node*>(panel)})
      xraySheet->visit(n);
    xraySheet->end();
    xraySheet->keepPixels();
    sheetDrawnFrom = std::move(state);
  } else {
    xraySheet->restoreKeptPixels();
  }
  xraySheet->begin();
  for (eng::Node* n : {tray.trayImage[kMarker], tray.trayImage[kKnife]}) xraySheet->visit(n);
  xraySheet->end();
}

void KneeView::draw_taxture() { xraySheet->drawNode(xrayEraser); }

void KneeView::DisablexRay() {
  unschedule("clear_texture");
  for (eng::Node* n : {static_cast<eng::Node*>(xrayNewBone), static_cast<eng::Node*>(xraySheet),
                       static_cast<eng::Node*>(xrayBrokenBone)})
    n->setVisible(false);
}

void KneeView::StopClockSound() {
  // An id of zero means that there is no clock sound to stop.
  if (clockSoundId) eng::audio().stopEffect(clockSoundId);
}

void KneeView::ToolBurst(eng::Vec2 at, float delay) { particles->ResetParticle(false, at, delay); }

// ---- opening and end ------------------------------------------------------------------

void KneeView::playStartingVocal() { eng::audio().playEffect("SWITCH ON THE LIGHT .mp3"); }

void KneeView::playEndingVocal() {
  // The treatment-complete burst asked for in the same frame stops every
  // effect before its fanfare: let it fire first, so the closing words are
  // heard whole whichever of the two the frame runs first.
  particles->FirePending();
  eng::audio().playEffect("YOU DID A GREAT JOB THANK YOU FOR HELPING ME .mp3");
}

// Once the cotton is done: the zoom view leaves, the stitched knee shows and
// the knee brace comes in.
void KneeView::StartEnding() {
  const float W = My_ScreenSize.width;
  isDragging = false;
  currentTool = -1;
  tray.inUseImage[kLamp]->setVisible(false);
  // The switch goes, so the sequence runs once (opacity 0: the ending has
  // begun). Only its own picture: its beam, a child, keeps the room lit.
  SetOpacityPhase(lightSwitch, SwitchPhase::kEndingBegun);
  zoomLayer->runAction(
      eng::Sequence::create({eng::DelayTime::create(2.0f), eng::MoveTo::create(1.0f, {W, 0})}));
  stitchesDone->runAction(
      eng::Sequence::create({eng::DelayTime::create(2.5f), eng::Show::create()}));
  for (auto* s : lampSpot) s->setVisible(false);
  kneeBrace->setPosition(1000, 96);
  MoveToPositionEffect(kneeBrace, {374, 129}, 2);
  tray.MoveOut(kNeedle, kCotton, 1, 0);
}

void KneeView::MoveBrace(eng::Vec2 p) {
  if (isBraceFitted) return;
  kneeBrace->setPosition(p);
  if (!kneeBrace->getBoundingBox().containsPoint(stitchesDone->getPosition())) return;
  isDragging = false;
  isBraceFitted = true;
  tray.ShowPanel();
  eng::Vec2 on = Which_Character <= 2 ? eng::Vec2(414, 609) : eng::Vec2(414, 605);
  kneeBrace->stopAllActions();
  kneeBrace->runAction(eng::Spawn::create(
      {eng::MoveTo::create(0.5f, on), eng::ScaleTo::create(0.5f, UniformScale())}));
  particles->ResetParticle(true, {0, 0}, 1);
  scheduleOnce([this](float) { playEndingVocal(); }, 1.0f, "playEndingVocal");
  scheduleOnce(
      [this](float) {
        if (settingPanel) settingPanel->OpenSettingPanl();
      },
      3.0f, "OpenSettingPanl");
}

void KneeView::ReleaseBrace() {
  isDragging = false;
  tray.ShowPanel();
  if (!isBraceFitted) kneeBrace->runAction(eng::MoveTo::create(0.5f, {370, 98}));
}
