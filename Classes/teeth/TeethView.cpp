// The teeth level's set-up order, the touch routing between the main view and
// the three overlays, the end of the level (the popup closes, the curtains
// close and open again on the patient, now happy, and the settings panel
// opens), and the small pieces every step shares (timed
// hand-overs, the put sound, praise and prompt, bursts, the tool sound, the
// tool icon, probes against targets).
#include "teeth/TeethView.h"

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/nodes/sprite.h"
#include "engine/particles/particle_system.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "shell/Story.h"
#include "toolkit/CustomActions.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/ParticleSetup.h"

std::shared_ptr<eng::Scene> TeethView::scene() { return MakeSceneWith<TeethView>(); }

std::shared_ptr<TeethView> TeethView::create() { return MakeLayer<TeethView>(); }

bool TeethView::init() {
  waterScale = 1.0f;
  // The pieces every level shares.
  StartViewScaling(ViewScaleFamily::Teeth, 0.5f);
  ReportScreen("MM_TeethView");
  ScheduleKeyBack(1.5f);
  setTouchOn();
  if (auto layer = ParticleSetup::create()) {
    particles = layer.get();
    addChild(layer, 10000000);
  }
  AddSettingPanel(10000000, 0.8f);

  BuildLevelContent();

  // Tall layout: the level sits 35 units lower, squeezed to the taller
  // canvas; the pictures behind it are stretched.
  if (isIphone5) {
    setPositionY(getPositionY() - 35);
    toolTable->setScaleY(1.2f);
    setScaleY(0.85f);
    background->setScaleY(1.3f);
    for (int i = 0; i < 2; ++i) curtain[i]->setScaleY(1.3f);
  }
  return true;
}

void TeethView::BuildLevelContent() {
  BuildRoomAndPatient();
  // The patient looks around now and then.
  schedule([this](float) { char_Random_Anim(); }, "char_Random_Anim", 3.5f, kRepeatForever, 2.0f);
  BuildLampAndMouth();
  BuildMainTools();
  BuildJawTools();
  BuildHints();

  // The opening: the story card, then the patient asks for help. The lamp's
  // hint and the first touches come 2 s in (of running time: the card
  // holds the level while it shows).
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { create_Story(); }),
       eng::DelayTime::create(0.5f),
       SoundAction::create("OH I AM IN TROUBLE CAN YOU HELP ME.mp3", 2.9f)}));
  setTouchOff();
  arrowIndicationIndex = 1;
  scheduleOnce([this](float) { show_MainView_Arrow_Indication(); }, 2.0f,
               "show_MainView_Arrow_Indication");
  scheduleOnce([this](float) { setTouchOn(); }, 2.0f, "setTouchOn");

  // The main view's dirt, the overlays, the tool icon and the probes.
  dirtParticles = nullptr;
  if (auto dirt = eng::ParticleSystem::create("TeethView_Dirt_Particle.plist")) {
    dirtParticles = dirt.get();
    dirt->setScale(DesignScaleMean());
    dirt->stopSystem();
    addChild(dirt, 80);
  }
  BuildToothSelection();
  BuildInjuryZoomView();
  BuildSurgeryPopup();
  BuildToolIcon();
  BuildProbes();
}

void TeethView::create_Story() { OpenStory(100000); }

// ---- touch routing ------------------------------------------------------------------

std::array<TeethOverlay*, 3> TeethView::Overlays() const {
  return {toothSelectionLayer, injuryZoomLayer, surgeryPopupLayer};
}

void TeethView::onTouchesBegan(const eng::TouchList& touches) {
  eng::Vec2 p = StoreTouch(touches);
  previousTouch = p;
  for (TeethOverlay* overlay : Overlays())
    if (overlay->TakeBegan(p)) return;
  MainViewTouchBegan(p);
}

namespace {

// Whether every overlay that follows moves is closed, so the main view
// hears the finger's moves and its end.
bool MainViewFollows(const std::array<TeethOverlay*, 3>& overlays) {
  for (const TeethOverlay* overlay : overlays)
    if (overlay->FollowsMoves() && !overlay->IsClosed()) return false;
  return true;
}

}  // namespace

void TeethView::onTouchesMoved(const eng::TouchList& touches) {
  eng::Vec2 p = StoreTouch(touches);
  MoveEyesWithFinger(p);
  bool taken = false;
  for (TeethOverlay* overlay : Overlays())
    if ((taken = overlay->TakeMoved(p))) break;
  if (!taken && MainViewFollows(Overlays())) MainViewTouchMoved(p);
  previousTouch = p;
}

void TeethView::onTouchesEnded(const eng::TouchList& touches) {
  eng::Vec2 p = StoreTouch(touches);
  EyesBackHome();
  ShowPanel();
  for (eng::Sprite* s : {probe, probe2}) Park(s);
  eng::log("%f %f", p.x, p.y);
  for (TeethOverlay* overlay : Overlays())
    if (overlay->TakeEnded(p)) return;
  if (MainViewFollows(Overlays())) MainViewTouchEnded(p);
}

// ---- shared step pieces ----------------------------------------------------------------

void TeethView::TouchesOnAfter(float delay) {
  setTouchOff();
  unschedule("setTouchOn");
  scheduleOnce([this](float) { setTouchOn(); }, delay, "setTouchOn");
}

void TeethView::After(float delay, std::function<void()> fn) {
  runAction(eng::Sequence::create({eng::DelayTime::create(delay), eng::CallFunc::create(fn)}));
}

void TeethView::PutSound() {
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.1f), SoundAction::create("put sound.mp3", 0.4f)}));
}

void TeethView::PraiseThenPrompt(const std::string& prompt, float seconds) {
  runAction(
      eng::Sequence::create({eng::CallFunc::create([this] { appreciation_Vocal(); }),
                             eng::DelayTime::create(1.0f), SoundAction::create(prompt, seconds)}));
}

void TeethView::ToolBurst(eng::Vec2 at, float delay) {
  if (particles) particles->ResetParticle(false, at, delay);
}

void TeethView::StartToolSound(const std::string& file) {
  if (isToolSoundPlaying) return;
  toolSoundId = eng::audio().playEffect(file, true);
  isToolSoundPlaying = 1;
}

void TeethView::StopToolSound() { eng::audio().stopEffect(toolSoundId); }

void TeethView::ShowIcon(const std::string& image) {
  squareHint->setTexture(image);
  squareHint->setVisible(true);
}

void TeethView::HideIcon() { squareHint->setVisible(false); }

void TeethView::ParkArrow(int n) {
  if (n < 1 || n > 5 || !mainArrows[n - 1]) return;
  mainArrows[n - 1]->stopAllActions();
  Park(mainArrows[n - 1]);
}

bool TeethView::Touches(const eng::Node* a, const eng::Node* b) const {
  return a && b && a->getBoundingBox().intersectsRect(b->getBoundingBox());
}

bool TeethView::InBox(const eng::Node* n, eng::Vec2 p) const {
  return n && n->getBoundingBox().containsPoint(p);
}

void TeethView::ShowPanel() {
  if (settingPanel) settingPanel->showSettingPanal();
}

void TeethView::HidePanel() {
  if (settingPanel) settingPanel->hideSettingPanal();
}

// ---- the end of the level -------------------------------------------------------------------

void TeethView::EndOfTheLevel() {
  // The main view's trays leave.
  for (eng::Sprite* s : {toolTable, plierTray, magnifierTray}) Park(s);
  // The fanfare stops every effect as it starts; it starts now, so the
  // closing words that follow it are heard whole.
  if (particles) {
    particles->ResetParticle(true, {384, 512}, 0);
    particles->FirePending();
  }
  eng::audio().playEffect("THAT WAS AWESOME THE SURGERY IS DONE .mp3");
  // It tells the level a second after it has shrunk (see BuildSurgeryPopup).
  surgeryPopupLayer->Close({eng::DelayTime::create(2.5f),
                            eng::Spawn::create({eng::ScaleTo::create(0.3f, 0),
                                                SoundAction::create("pop up close.mp3", 0.5f)}),
                            eng::DelayTime::create(1.0f)});
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(2.7f),
       SoundAction::create("MY MOUTH LOOKS CLEAN THANKS FOR YOUR HELP .mp3", 2.9f)}));
}

void TeethView::hide_MainView_Mouth() {
  curtain[2]->runAction(eng::Sequence::create(
      {eng::Show::create(), eng::DelayTime::create(2.5f), eng::Hide::create()}));
  for (int i = 0; i < 2; ++i) {
    const float dx = i == 0 ? 384.0f : -384.0f;
    curtain[i]->runAction(
        eng::Sequence::create({eng::MoveBy::create(1.0f, {dx, 0}), eng::DelayTime::create(0.5f),
                               eng::MoveBy::create(1.0f, {-dx, 0})}));
  }
  // Behind the closed curtains the sprite patient gives way to the skeletal
  // one, who has been looking around and feeling all along.
  After(1.0f, [this] {
    blink->stopAllActions();
    for (eng::Sprite* s :
         {mouthBack, teeth,   mouthFront, throat,    tongue,     newLowerTeeth, newUpperTeeth,
          hairBack,  body,    face,       whiteLeft, whiteRight, eyeballLeft,   eyeballRight,
          facePart,  eyebrow, blink,      tear,      drops[0],   hairFront})
      if (s) s->setVisible(false);
    if (patientSkeleton) patientSkeleton->setVisible(true);
  });
  After(3.0f, [this] {
    char_Happy_Anim();
    setTouchOn();
  });
  After(2.0f, [this] {
    if (settingPanel) settingPanel->OpenSettingPanl();
  });
}
