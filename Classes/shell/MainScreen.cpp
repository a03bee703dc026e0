/*
 * Runs the title screen: characters that idle and react to taps, a spinning title, drifting clouds
 * and the buttons. init builds it all with input off, and startKeyBack turns input on 1.5 s later.
 * Each character has a busy timer, a parked sprite whose running actions mean that a tap reaction
 * is still playing; both the tap code and the random idle code consult it. The title uses its tag
 * in a similar way, with 1 for tappable and 10 for busy. Buttons meet in button_Clicked, where
 * Play locks input and schedules redirect_To_Level, which moves on to the level board.
 */
#include "shell/MainScreen.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/base/random.h"
#include "engine/nodes/menu.h"
#include "engine/particles/particle_system.h"
#include "engine/services/services.h"
#include "engine/skeleton/skeleton.h"
#include "platform/demoClass.h"
#include "shell/Globals.h"
#include "shell/LanguageSelection.h"
#include "shell/LevelScreen.h"
#include "toolkit/CustomActions.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

namespace {

// Uniform in [lo, hi], drawn from the game's one random source.
float RandomBetween(float lo, float hi) { return lo + eng::random().next01() * (hi - lo); }

// Box of a skeletal character in its parent's space (its visible parts).
eng::Rect CharacterBox(const eng::SkeletonAnimation* character) {
  // Transformed so that it can be compared with a touch point in the same space as the sprites'
  // bounding boxes.
  return character->nodeToParentTransform().applyToRect(character->skeletonBounds());
}

// One row per character. The row index also selects the copies and the busy timer, so the order
// must agree with kBoy, kDoctor and kSquirrel.
struct CharacterSetup {
  const char* json;
  const char* atlas;
  float scale;
  const char* startAnimation;
  // Each character is built twice, a few units apart: the boy's copies start at (140, -980) and
  // (144, -977). Both get the same animations, so they move as one figure.
  eng::Vec2 backStart;
  eng::Vec2 frontStart;
};

// Every character rises from below the canvas to y + 1000 - I5_Height. The
// squirrel comes in the same way, so its tap reaction can be reached.
const CharacterSetup kCharacters[3] = {
    {"MS_Boy_1.json", "MS_Boy_1.atlas", 0.3f, "Idle_Eb", {140, -980}, {144, -977}},
    {"Dr.json", "Dr.atlas", 1.0f, "Idle_EB", {105, -1018}, {110, -1015}},
    {"Squirrel.json", "Squirrel.atlas", 0.3f, "Idle", {505, -988}, {510, -985}},
};

}  // namespace

std::shared_ptr<eng::Scene> MainScreen::scene() { return MakeSceneWith<MainScreen>(); }

std::shared_ptr<MainScreen> MainScreen::create() { return MakeLayer<MainScreen>(); }

bool MainScreen::init() {
  // Shared screen pieces: view scaling, screen report, startKeyBack after 1.5 s.
  StartViewScaling(ViewScaleFamily::Board);
  ReportScreen("MM_MainScreen");
  ScheduleKeyBack(1.5f);
  isMainScreen = true;
  setTouchEnabled(true);

  // Reward bursts.
  if (auto layer = ParticleSetup::create()) {
    particles = layer.get();
    addChild(layer, 10000000);
  }

  // Sky, clouds and the characters' busy timers.
  background = createSprite(this, "MS_bg.png", 384, 512, 0);
  skyParticle = AddParticle(this, "SkyParticle.plist", eng::Vec2(384, 700), false, false, 0);
  if (skyParticle) skyParticle->setScale(1.0f);
  const eng::Vec2 cloudAt[4] = {{680, 700}, {300, 850}, {100, 600}, {-300, 800}};
  for (int i = 0; i < 4; ++i) clouds[i] = createSprite(this, "MS_cloud.png", cloudAt[i], 0);
  // Runs on each update, so the clouds keep drifting while input is off.
  scheduleUpdate([this](float) { move_Cloud(); }, "move_Cloud");
  // These sprites stay parked and exist to carry actions: a count of zero running actions means
  // that the character is free.
  for (auto*& timer : busyTimer) timer = createSprite(this, "MS_cloud.png", kParked, 0);

  // Characters and their idle looks.
  BuildCharacters();
  schedule([this](float) { char_Random_Anim(); }, "char_Random_Anim", 3.0f,
           eng::Node::kRepeatForever, 2.0f);

  // Title, trees and buttons.
  BuildTitle();
  tree1 = createSprite(this, "MS_tree.png", 131, 164 - I5_Height, 0);
  tree2 = createSprite(this, "MS_tree1.png", 747, 204 - I5_Height, 0);
  for (auto* tree : {tree1, tree2})
    if (tree) {
      tree->setAnchorPoint({0.5f, 0.0f});
      tree->setScale(1.0f);
    }
  treeParticle = AddParticle(this, "Tree_Touch.plist", kParked, true, false, 1);
  if (treeParticle) treeParticle->setScale(1.0f);
  BuildButtons();

  // Nothing can be pressed until startKeyBack turns touches back on.
  setTouchOff();

  // Music fades in after 0.8 s when it is switched on.
  eng::audio().playMusic("MAIN SCREEN.mp3", true);
  // The track starts even when music is switched off, so the music button has only to change the
  // volume.
  eng::audio().setMusicVolume(0.0f);
  if (isPlayBackground) scheduleOnce([this](float) { start_BG_Sound(); }, 0.8f, "start_BG_Sound");

  // The title is spoken after 0.8 s.
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.8f), SoundAction::create("MERRY MEND.mp3", 1.65f)}));

  // Tall screens: the layer moves down and stretches to fill the height.
  if (isIphone5) {
    setPositionY(getPositionY() - 40);
    setScaleY(ViewScaleValue(ViewScaleFamily::Board));
    if (background) background->setScaleY(1.3f);
  }
  return true;
}

// Both copies rise by the same amount, which keeps their small offset. With I5_Height at 0 the
// rise is 1000, taking the boy's back copy from y -980 to 20 in 0.5 s.
void MainScreen::BuildCharacters() {
  for (int i = 0; i < kCharacterCount; ++i) {
    const CharacterSetup& c = kCharacters[i];
    backCopy[i] = createSkeletonAnimation(this, c.json, c.atlas, c.scale, c.backStart, 10);
    frontCopy[i] = createSkeletonAnimation(this, c.json, c.atlas, c.scale, c.frontStart, 10);
    if (backCopy[i]) {
      // Track 1 is the one QueueOnBoth appends to, so later idles follow this opening animation
      // instead of playing over it.
      backCopy[i]->setAnimation(1, c.startAnimation, false);
      backCopy[i]->setSlotsToSetupPose();
    }
    if (frontCopy[i]) {
      frontCopy[i]->setAnimation(1, c.startAnimation, false);
      frontCopy[i]->setToSetupPose();
    }
    float rise = 1000.0f - I5_Height;
    if (backCopy[i])
      backCopy[i]->runAction(eng::MoveTo::create(0.5f, c.backStart + eng::Vec2(0, rise)));
    if (frontCopy[i])
      frontCopy[i]->runAction(eng::MoveTo::create(0.5f, c.frontStart + eng::Vec2(0, rise)));
  }
}

void MainScreen::BuildTitle() {
  LanguageID = 13;
  char file[64];
  std::snprintf(file, sizeof file, "Language%d_Title.png", LanguageID);
  title = createSprite(this, file, 380, 860 + I5_Height, 0);
  if (!title) return;
  title->setScale(1.0f);
  // Tag 10 marks the title as busy; onTouchesBegan ignores it until the sequence below sets 1.
  title->setTag(10);
  // Drops in, settles, and becomes tappable (tag 1) after 2.3 s.
  title->runAction(eng::Sequence::create({eng::MoveTo::create(1.0f, {380, 880}),
                                          eng::MoveTo::create(0.3f, {380, 904}),
                                          eng::DelayTime::create(1.0f), TagChange::create(1)}));
  // The first spin waits at least 2.5 s, and the drop-in sequence is over after 2.3 s, so the two
  // do not pull at the title together.
  StartTitleSpin();
}

// The wait is drawn once per call and then repeats, making a round of wait + 1.0 s. The full 360
// turn and the return to 1.0 leave the title upright and at its normal size after every round.
void MainScreen::StartTitleSpin() {
  if (!title) return;
  auto spin = eng::Sequence::create(
      {eng::DelayTime::create(RandomBetween(2.5f, 3.5f)),
       eng::Spawn::create({eng::ScaleTo::create(0.5f, 1.1f), eng::RotateBy::create(0.5f, 360)}),
       eng::ScaleTo::create(0.5f, 1.0f)});
  title->runAction(eng::RepeatForever::create(spin));
}

// Takes the current scale as the resting size, so callers must set the scale first. From 1.0 x
// 1.05 the button grows to 1.1 x 1.15 and back.
void MainScreen::PulseButton(eng::MenuItemImage* button) {
  float sx = button->getScaleX(), sy = button->getScaleY();
  auto pulse = eng::Sequence::create({eng::DelayTime::create(RandomBetween(2.5f, 4.0f)),
                                      eng::ScaleTo::create(0.3f, sx + 0.1f, sy + 0.1f),
                                      eng::ScaleTo::create(0.3f, sx, sy)});
  button->runAction(eng::RepeatForever::create(pulse));
}

void MainScreen::BuildButtons() {
  struct ButtonSetup {
    int tag;
    const char* image;
    eng::Vec2 at;
  };
  // Play has to stay at index 3, because button_Clicked places its burst at menus[3]. The two
  // switch buttons start with the picture that matches their current setting.
  const ButtonSetup setup[4] = {
      {kLanguageTag, "Setting_Multi.png", kParked},
      {kEffectsTag,
       isPlaySFX ? "Setting_Micon.png" : "Setting_Micof.png",
       {710, 970.0f - 2 * I5_Height}},
      {kMusicTag,
       isPlayBackground ? "Setting_Soundon.png" : "Setting_Soundof.png",
       {710, 860.0f - 2 * I5_Height}},
      {kPlayTag, "MS_play.png", {630, 255}},
  };
  for (int i = 0; i < 4; ++i) {
    auto* button = createButton(
        this, setup[i].image, setup[i].image, [this](eng::MenuItem* item) { button_Clicked(item); },
        setup[i].at.x, setup[i].at.y);
    if (!button) continue;
    // Null slots stay behind for buttons that could not be made, hence the checks in setTouchOn
    // and setTouchOff.
    buttons[i] = button;
    menus[i] = dynamic_cast<eng::Menu*>(button->getParent());
    if (menus[i]) reorderChild(menus[i], 100);
    button->setScale(1.0f, 1.05f);
    button->setTag(setup[i].tag);
    PulseButton(button);
  }
}

void MainScreen::startKeyBack() {
  setKeypadEnabled(true);
  demoClass::VESKPromotion_ShowHomeScreenPopup(true);
  demoClass::VESKPromotion_ShowMoreButton();
  setTouchOn();
}

// Menus take presses on their own, so enabling the layer's touches alone would leave the buttons
// dead.
void MainScreen::setTouchOn() {
  setTouchEnabled(true);
  for (auto* menu : menus)
    if (menu) menu->setEnabled(true);
}

void MainScreen::setTouchOff() {
  setTouchEnabled(false);
  for (auto* menu : menus)
    if (menu) menu->setEnabled(false);
}

void MainScreen::onKeyBack() {
  // Stopped before the popup closes, so the click that ClosePopup plays is not cut off.
  eng::audio().stopAllEffects();
  if (isMultiLanguagePopupOpen) {
    LanguageSelection::CloseOn(this);
    return;
  }
  demoClass::getInstance();
}

// Moves one unit per call whatever the frame time. A cloud that passes 1050 restarts at -300, so a
// full lap takes 1351 calls; the cloud starting at x 680 wraps on call 371.
void MainScreen::move_Cloud() {
  for (auto* cloud : clouds) {
    if (!cloud) continue;
    cloud->setPositionX(cloud->getPositionX() + 1);
    if (cloud->getPositionX() > 1050) cloud->setPositionX(-300);
  }
}

// Appends to track 1 of both copies, so each animation starts when the one before it ends and the
// two copies stay in step. Nothing loops; char_Random_Anim and taps keep the queue supplied.
void MainScreen::QueueOnBoth(int which, const char* animation) {
  if (frontCopy[which]) frontCopy[which]->addAnimation(1, animation, false, 0);
  if (backCopy[which]) backCopy[which]->addAnimation(1, animation, false, 0);
}

// Queues idles for the boy and the doctor while they are not reacting to a tap; the squirrel gets
// none here. One draw k serves both characters: with k = 2 and an odd r, the boy looks left and
// then idles, and the doctor gets "Idle".
void MainScreen::char_Random_Anim() {
  int k = eng::random().nextInt(1, 5);
  if (busyTimer[kBoy] && busyTimer[kBoy]->getNumberOfRunningActions() == 0) {
    static const char* const kLooks[5] = {"Idle_Down", "Idle_Left", "Idle_Right", "Idle_Up",
                                          nullptr};
    // At k = 5 the entry is null, so the boy gets the plain idle with no look before it.
    if (kLooks[k - 1]) QueueOnBoth(kBoy, kLooks[k - 1]);
    QueueOnBoth(kBoy, "Idle");
  }
  uint32_t r = eng::random().next();
  if (busyTimer[kDoctor] && busyTimer[kDoctor]->getNumberOfRunningActions() == 0) {
    // An odd r with k other than 2 queues nothing for the doctor in this round.
    if (r % 2 == 0)
      QueueOnBoth(kDoctor, "Idle_EB");
    else if (k == 2)
      QueueOnBoth(kDoctor, "Idle");
  }
}

// Sets full volume in one step. It runs at 0.8 s, before the buttons wake at 1.5 s, so it cannot
// undo a press on the music button.
void MainScreen::start_BG_Sound() { eng::audio().setMusicVolume(1.0f); }

// Returns true only when a reaction starts. A tap on a busy character returns false and goes on to
// the title and the trees.
bool MainScreen::TryTapCharacter(int which, eng::Vec2 point) {
  eng::SkeletonAnimation* front = frontCopy[which];
  eng::Sprite* timer = busyTimer[which];
  if (!front || !timer || !CharacterBox(front).containsPoint(point)) return false;
  if (timer->getNumberOfRunningActions() != 0) return false;

  const char* tap = "Tap";
  const char* sound = which == kBoy ? "Boy_Tap.mp3" : "Dr._Tap.mp3";
  if (which == kSquirrel) {
    bool first = eng::random().nextInt(0, 1) == 0;
    tap = first ? "Tap_1" : "Tap_2";
    sound = first ? "Squirrel_Tap_1.mp3" : "Squirrel_Tap_2.mp3";
  }
  // Idles may already be queued; without clearing them the reaction would wait until they had
  // played.
  front->clearTracks();
  if (backCopy[which]) backCopy[which]->clearTracks();
  timer->stopAllActions();
  // The timer below runs through the same two lengths as this queue: a tap of 1.2 s and an idle of
  // 2.0 s would keep the character busy for 3.2 s.
  QueueOnBoth(which, tap);
  QueueOnBoth(which, "Idle");
  // The timer stays busy for as long as the tap and the idle after it last.
  timer->runAction(
      eng::Sequence::create({eng::ScaleTo::create(GetAnimationDuration(front, tap), 1.0f),
                             eng::ScaleTo::create(GetAnimationDuration(front, "Idle"), 1.0f)}));
  eng::audio().playEffect(sound);
  return true;
}

void MainScreen::onTouchesBegan(const eng::TouchList& touches) {
  eng::Vec2 point = StoreTouch(touches);

  // A character that reacts uses up the tap. The title does not, so one point can set off both the
  // title and a tree.
  for (int which = 0; which < kCharacterCount; ++which)
    if (TryTapCharacter(which, point)) return;

  if (title && title->getBoundingBox().containsPoint(point) && title->getTag() == 1) {
    // The tap may land in the middle of a spin. Scale and rotation are reset because RotateBy is
    // relative: starting from a tilt, the two full turns would end at that same tilt.
    title->stopAllActions();
    title->setScale(1.0f);
    title->setRotation(0);
    title->setTag(10);
    eng::audio().playEffect("MERRY MEND.mp3");
    title->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::RotateBy::create(0.5f, 360), eng::ScaleTo::create(0.5f, 0.5f)}),
         eng::Spawn::create({eng::RotateBy::create(0.5f, 360), eng::ScaleTo::create(0.5f, 1.1f)}),
         eng::ScaleTo::create(0.3f, 1.0f), TagChange::create(1)}));
    // stopAllActions removed the repeating spin as well, so it is started anew. Its wait of at
    // least 2.5 s outlasts the 1.3 s tap reaction.
    StartTitleSpin();
  }

  auto sparkle = [this, point]() {
    eng::audio().playEffect("tree tap.mp3");
    if (treeParticle) {
      treeParticle->setPosition(point);
      treeParticle->resetSystem();
    }
  };
  // The sprite's box alone would accept too much, so the tap must also fall within x 0..260 and y
  // 320..610.
  if (tree1 && tree1->getBoundingBox().containsPoint(point) &&
      eng::Rect(0, 320, 260, 290).containsPoint(point))
    sparkle();
  // The right tree is narrowed in the same way, to x 590..790 and y 410..520.
  if (tree2 && tree2->getBoundingBox().containsPoint(point) &&
      eng::Rect(590, 410, 200, 110).containsPoint(point))
    sparkle();
}

void MainScreen::onTouchesMoved(const eng::TouchList& touches) { StoreTouch(touches); }

void MainScreen::onTouchesEnded(const eng::TouchList& touches) { StoreTouch(touches); }

void MainScreen::button_Clicked(eng::MenuItem* item) {
  if (isMultiLanguagePopupOpen || !item) return;
  auto* button = dynamic_cast<eng::MenuItemImage*>(item);
  // Kept in a member because redirect_To_Level runs 0.3 s later and checks it then.
  lastPressedTag = item->getTag();
  item->stopAllActions();
  // The running pulse may have been stopped halfway. Without this reset PulseButton would take
  // that in-between size as the resting scale, and the button would grow a little with such
  // presses.
  item->setScale(1.0f, 1.05f);
  item->runAction(eng::Sequence::create(
      {eng::ScaleTo::create(0.2f, 1.1f, 1.15f), eng::ScaleTo::create(0.2f, 1.0f, 1.05f)}));
  // Its first pulse comes after at least 2.5 s, well after the 0.4 s press reaction.
  if (button) PulseButton(button);

  switch (lastPressedTag) {
    case kEffectsTag: {
      // The click is played first, so it is heard when switching off.
      eng::audio().playEffect("Other button.mp3");
      isPlaySFX = !isPlaySFX;
      const char* image = isPlaySFX ? "Setting_Micon.png" : "Setting_Micof.png";
      if (button) {
        button->setNormalImage(image);
        button->setSelectedImage(image);
      }
      eng::audio().setEffectsVolume(isPlaySFX ? 1.0f : 0.0f);
      break;
    }
    case kMusicTag: {
      eng::audio().playEffect("Other button.mp3");
      // The track keeps playing at volume 0 when switched off, so switching on resumes it wherever
      // it has got to. Both init methods read this setting when they set their music volume.
      isPlayBackground = !isPlayBackground;
      const char* image = isPlayBackground ? "Setting_Soundon.png" : "Setting_Soundof.png";
      if (button) {
        button->setNormalImage(image);
        button->setSelectedImage(image);
      }
      eng::audio().setMusicVolume(isPlayBackground ? 1.0f : 0.0f);
      break;
    }
    case kPlayTag: {
      if (particles && menus[3]) particles->ResetParticle(false, menus[3]->getPosition(), 0);
      // Input goes off before the 0.3 s wait, so no other press can overwrite lastPressedTag or
      // schedule a second change of scene.
      setTouchOff();
      setKeypadEnabled(false);
      demoClass::VESKPromotion_HideMoreButton();
      scheduleOnce([this](float) { redirect_To_Level(); }, 0.3f, "redirect_To_Level");
      break;
    }
    default:
      break;
  }
}

void MainScreen::redirect_To_Level() {
  // Leaves the screen only if Play was still the last button pressed when the delay ran out.
  if (lastPressedTag == kPlayTag) ReplaceWithFade(LevelScreen::scene(), 1.0f);
}
