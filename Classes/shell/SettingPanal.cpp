/*
 * Builds the panel's buttons from one table and handles their taps. Each button is kept as a pair:
 * the item, which is scaled and turned by actions, and the menu holding it, which is switched on,
 * off or hidden. `state` decides whether a tap on the gear flips the buttons in or out. The
 * handlers that leave the level work on the parent node: they stop its input and its running work
 * first, keep the panel's own actions alive, and then start a fade to the next scene.
 */
#include "shell/SettingPanal.h"

#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/render_texture.h"
#include "engine/services/services.h"
#include "platform/demoClass.h"
#include "shell/Globals.h"
#include "shell/LevelScreen.h"
#include "toolkit/SceneHelpers.h"

namespace {

// Marks the 0.4 s tap bounce, so that IsBouncing can find it and handlers can ignore a second tap
// while it runs.
constexpr int kBounceTag = 7001;
// Lets StartMenuPulse remove the previous endless pulse before it starts another; two at once
// would fight over the button's scale.
constexpr int kPulseTag = 7002;

// Gives null for a missing item as well as for a parent that is not a menu, so the result has to
// be checked before use.
eng::Menu* MenuOf(eng::MenuItemImage* item) {
  return item ? dynamic_cast<eng::Menu*>(item->getParent()) : nullptr;
}

void EnableMenu(eng::Menu* menu, bool on) {
  if (menu) menu->setEnabled(on);
}

}  // namespace

std::shared_ptr<eng::Scene> SettingPanal::scene() { return MakeSceneWith<SettingPanal>(); }

std::shared_ptr<SettingPanal> SettingPanal::create() { return MakeLayer<SettingPanal>(); }

// The table stores the addresses of the member pointers, so one loop can fill every item and menu
// pair. The two switch images are chosen from the global sound flags, so a new panel shows the
// player's current choice.
bool SettingPanal::init() {
  struct ButtonSetup {
    eng::MenuItemImage** item;
    eng::Menu** menu;
    const char* image;
    void (SettingPanal::*callback)(eng::MenuItem*);
    float scale;
    eng::Vec2 at;
    int z;
    bool touchOn;
  };
  const ButtonSetup setup[] = {
      {&gearItem,
       &gearMenu,
       "Setting_Setting.png",
       &SettingPanal::Setting,
       1,
       {975, 2000},
       499,
       true},
      {&menuItem, &menuMenu, "Setting_Menu.png", &SettingPanal::Menu, 1, {710, 970}, 502, true},
      {&soundItem,
       &soundMenu,
       isPlayBackground ? "Setting_Soundon.png" : "Setting_Soundof.png",
       &SettingPanal::Sound,
       0,
       {710, 770},
       503,
       false},
      {&effectItem,
       &effectMenu,
       isPlaySFX ? "Setting_Micon.png" : "Setting_Micof.png",
       &SettingPanal::Sound_effect,
       0,
       {710, 670},
       503,
       false},
      {&shareItem, &shareMenu, "Setting_Share.png", &SettingPanal::Share, 0, {710, 570}, 504, true},
      {&nextItem, &nextMenu, "Setting_Next.png", &SettingPanal::Next, 1, {600, 970}, 504, true},
      {&prevItem, &prevMenu, "Setting_Prev.png", &SettingPanal::Prev, 1, {190, 970}, 504, true},
      {&doneItem, &doneMenu, "Setting_Done.png", &SettingPanal::Doen, 0, {490, 970}, 504, true},
  };
  for (const auto& b : setup) {
    // The handler is copied out of the table because the lambda outlives this function, while the
    // table does not.
    auto callback = b.callback;
    *b.item = createButton(
        this, b.image, b.image, [this, callback](eng::MenuItem* item) { (this->*callback)(item); },
        b.at.x, b.at.y);
    *b.menu = MenuOf(*b.item);
    // A scale of 0 keeps a button out of sight until FlipIn enlarges it, without touching the
    // menu's visible flag.
    if (*b.item) (*b.item)->setScale(b.scale);
    if (*b.menu) {
      reorderChild(*b.menu, b.z);
      (*b.menu)->setEnabled(b.touchOn);
    }
  }
  state = kClosed;
  setTouchEnabled(true);
  return true;
}

// ---- used by the levels ---------------------------------------------------------

void SettingPanal::hideSettingPanal() {
  // Only visibility changes here; scales and enabled flags stay as they are, so showSettingPanal
  // brings back the same panel. The done menu is not in either list.
  for (auto* menu : {gearMenu, menuMenu, shareMenu, soundMenu, effectMenu, nextMenu, prevMenu})
    if (menu) menu->setVisible(false);
}

void SettingPanal::showSettingPanal() {
  for (auto* menu : {gearMenu, menuMenu, shareMenu, soundMenu, effectMenu, nextMenu, prevMenu})
    if (menu) menu->setVisible(true);
}

void SettingPanal::fun_settingTouchOn() {
  for (auto* menu : {soundMenu, effectMenu, shareMenu, menuMenu, doneMenu, prevMenu, nextMenu})
    EnableMenu(menu, true);
}

void SettingPanal::fun_settingTouchOff() {
  for (auto* menu : {soundMenu, effectMenu, shareMenu, menuMenu, doneMenu, prevMenu})
    EnableMenu(menu, false);
}

// Unlike fun_settingTouchOff this covers the gear too, so no button of the panel reacts until a
// menu is enabled again.
void SettingPanal::touchOff() {
  for (auto* menu :
       {gearMenu, soundMenu, effectMenu, shareMenu, menuMenu, doneMenu, nextMenu, prevMenu})
    EnableMenu(menu, false);
}

// One round takes 1.8 s: 0.8 s of rest, 0.5 s up to 1.3 and 0.5 s down to 1.1. The rest comes
// first, so the flip in OpenSettingPanl, which ends after 0.1 + 0.3 + 0.2 = 0.6 s, is over before
// the pulse touches the scale.
void SettingPanal::StartMenuPulse() {
  if (!menuItem) return;
  menuItem->stopAllActionsByTag(kPulseTag);
  auto pulse = eng::RepeatForever::create(
      eng::Sequence::create({eng::DelayTime::create(0.8f), eng::ScaleTo::create(0.5f, 1.3f),
                             eng::ScaleTo::create(0.5f, 1.1f)}));
  pulse->setTag(kPulseTag);
  menuItem->runAction(pulse);
}

// Two half turns make the flip: the button is squeezed to a thin strip in 0.3 s, then opens to
// `endScale` in 0.2 s with three small hops. It therefore ends `delay` + 0.5 s after the call. The
// last step sets the rotation to 0, so repeated flips do not add up.
void SettingPanal::FlipIn(eng::Node* button, float delay, float endScale) {
  if (!button) return;
  button->runAction(eng::Sequence::create(
      {eng::DelayTime::create(delay),
       eng::Spawn::create(
           {eng::RotateBy::create(0.3f, 180), eng::ScaleTo::create(0.3f, 1.0f, 0.05f)}),
       eng::Spawn::create({eng::EaseBackInOut::create(eng::ScaleTo::create(0.2f, endScale)),
                           eng::JumpBy::create(0.2f, {0, 0}, 10, 3),
                           eng::RotateBy::create(0.2f, 180)}),
       eng::CallFuncN::create([](eng::Node* n) { n->setRotation(0); })}));
}

// The same flip turned the other way. An `endScale` of 0 makes the button vanish; the gear is
// given 1 and stays.
void SettingPanal::FlipOut(eng::Node* button, float delay, float endScale) {
  if (!button) return;
  button->runAction(eng::Sequence::create(
      {eng::DelayTime::create(delay),
       eng::Spawn::create(
           {eng::RotateBy::create(0.3f, -180), eng::ScaleTo::create(0.3f, 1.0f, 0.05f)}),
       eng::Spawn::create({eng::EaseBackInOut::create(eng::ScaleTo::create(0.2f, endScale)),
                           eng::JumpBy::create(0.2f, {0, 0}, 10, 3),
                           eng::RotateBy::create(0.2f, -180)}),
       eng::CallFuncN::create([](eng::Node* n) { n->setRotation(0); })}));
}

void SettingPanal::MarkOpen() {
  state = kOpen;
  // Nothing else of the opening reaches the trace (the level's finish opens
  // it without a sound), so a run's trace says so itself.
  eng::trace::emit("panel_open", {{"layer", typeName()}});
}

void SettingPanal::OpenSettingPanl() {
  // An open panel has already had its flip and its trace line, so only the pulse is started
  // afresh.
  if (state == kOpen) {
    StartMenuPulse();
    return;
  }
  MarkOpen();
  if (menuItem) {
    menuItem->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.1f),
         eng::Spawn::create(
             {eng::RotateBy::create(0.3f, 180), eng::ScaleTo::create(0.3f, 1.0f, 0.05f)}),
         eng::Spawn::create({eng::EaseBackInOut::create(eng::ScaleTo::create(0.2f, 1.1f)),
                             eng::JumpBy::create(0.2f, {0, 0}, 10, 3),
                             eng::RotateBy::create(0.2f, 180)}),
         eng::CallFuncN::create([](eng::Node* n) { n->setRotation(0); })}));
  }
  StartMenuPulse();
  // The buttons come on after the 0.6 s flip has finished.
  scheduleOnce([this](float) { fun_settingTouchOn(); }, 1.0f, "fun_settingTouchOn");
}

// ---- button handlers ---------------------------------------------------------------

void SettingPanal::Bounce(eng::Node* button) {
  if (!button) return;
  // The scale at the moment of the tap is the size to return to, for example 1.0 to 1.1 and back.
  // A bounce begun during another would take the enlarged size as its resting size, hence the
  // IsBouncing checks in the handlers.
  float sx = button->getScaleX(), sy = button->getScaleY();
  auto bounce = eng::Sequence::create(
      {eng::ScaleTo::create(0.2f, sx + 0.1f, sy + 0.1f), eng::ScaleTo::create(0.2f, sx, sy)});
  bounce->setTag(kBounceTag);
  button->runAction(bounce);
}

bool SettingPanal::IsBouncing(eng::Node* button) const {
  return button && button->getActionByTag(kBounceTag) != nullptr;
}

// Leaves for the level board. Effects are stopped before the click is played, since the other
// order would cut the click as well. The panel is a child of the level, so it is passed to
// StopSubtree as the part to keep and its bounce can finish.
void SettingPanal::Menu(eng::MenuItem* item) {
  Bounce(item);
  eng::Node* level = Level();
  if (level) level->stopAllActions();
  eng::audio().stopAllEffects();
  eng::audio().playEffect("Other button.mp3");
  state = kClosed;
  eng::audio().stopMusic();
  if (auto* layer = dynamic_cast<eng::Layer*>(level)) {
    layer->setKeypadEnabled(false);
    layer->setTouchEnabled(false);
  }
  // Nothing of the level may run on during the fade: not its own callbacks
  // and not the actions of its children (a step's sequence would call back
  // into it).
  if (level) StopSubtree(level, this);
  // With the menus off, a second tap during the fade cannot start another scene change.
  touchOff();
  ReplaceWithFade(LevelScreen::scene(), 1.5f);
}

void SettingPanal::Setting(eng::MenuItem* item) {
  if (IsBouncing(item)) return;
  Bounce(item);
  if (menuItem) menuItem->setScale(0);
  if (state == kClosed) {
    MarkOpen();
    eng::audio().playEffect("Other button.mp3");
    FlipIn(gearItem, 0, 1);
    FlipIn(menuItem, 0.1f, 1);
    FlipIn(soundItem, 0.2f, 1);
    FlipIn(effectItem, 0.2f, 1);
    FlipIn(shareItem, 0.3f, 1);
    // The share button is the last to finish, at 0.3 + 0.5 = 0.8 s, so touches come on as the
    // flips end.
    scheduleOnce([this](float) { fun_settingTouchOn(); }, 0.8f, "fun_settingTouchOn");
  } else {
    state = kClosed;
    FlipOut(gearItem, 0, 1);
    FlipOut(menuItem, 0.1f, 0);
    FlipOut(soundItem, 0.2f, 0);
    FlipOut(effectItem, 0.2f, 0);
    FlipOut(shareItem, 0.3f, 0);
    fun_settingTouchOff();
  }
}

namespace {
// A switch button shows the same image pressed and released.
void ShowSwitchImage(eng::MenuItemImage* item, const char* image) {
  if (!item) return;
  item->setNormalImage(image);
  item->setSelectedImage(image);
}
}  // namespace

void SettingPanal::Sound(eng::MenuItem* item) {
  if (IsBouncing(item)) return;
  Bounce(item);
  isPlayBackground = !isPlayBackground;
  const char* image = isPlayBackground ? "Setting_Soundon.png" : "Setting_Soundof.png";
  ShowSwitchImage(soundItem, image);
  // Only the volume changes; the music is not stopped, so switching it on again needs no new
  // start.
  eng::audio().setMusicVolume(isPlayBackground ? 1.0f : 0.0f);
  if (isPlayBackground) eng::audio().playEffect("Other button.mp3");
}

void SettingPanal::Sound_effect(eng::MenuItem* item) {
  if (IsBouncing(item)) return;
  Bounce(item);
  isPlaySFX = !isPlaySFX;
  const char* image = isPlaySFX ? "Setting_Micon.png" : "Setting_Micof.png";
  ShowSwitchImage(effectItem, image);
  // The volume is set before the click, so switching on is heard and switching off stays silent.
  eng::audio().setEffectsVolume(isPlaySFX ? 1.0f : 0.0f);
  if (isPlaySFX) eng::audio().playEffect("Other button.mp3");
}

void SettingPanal::Share(eng::MenuItem* item) {
  if (IsBouncing(item)) return;
  eng::audio().playEffect("Other button.mp3");
  Bounce(item);
  eng::Node* level = Level();
  if (!level) return;

  // The picture shows the level without the panel's hidden controls, at
  // the tall layout's scale.
  eng::Menu* hidden[] = {shareMenu, soundMenu, effectMenu, gearMenu, nextMenu, prevMenu, doneMenu};
  // The earlier visibility is remembered, so a control that was already hidden does not appear
  // after the capture.
  bool wasVisible[7] = {};
  for (int i = 0; i < 7; ++i)
    if (hidden[i]) {
      wasVisible[i] = hidden[i]->isVisible();
      hidden[i]->setVisible(false);
    }
  savedLevelScaleY = level->getScaleY();
  level->setScaleY(0.85f);
  eng::Size win = eng::Director::instance().getWinSize();
  auto capture = eng::RenderTexture::create(int(win.width), int(win.height));
  capture->begin();
  capture->visit(level);
  capture->end();
  level->setScaleY(savedLevelScaleY);
  for (int i = 0; i < 7; ++i)
    if (hidden[i]) hidden[i]->setVisible(wasVisible[i]);
  // Raises the flag on which ScaleMyView animates to the current view scale.
  IsScaleWithAnimation = true;

  if (capture->saveToFile("Image_Save.png")) {
    eng::log("Image Captured Successfully");
    demoClass::Open_Share_Sheet();
  } else {
    // Nothing to share: the host is not asked to share a missing file.
    eng::log("Image Capture Failed");
  }
  // Share and the level's back key rest for 2 s, whether or not the capture succeeded;
  // startShareTouch turns both on again.
  EnableMenu(shareMenu, false);
  if (auto* layer = dynamic_cast<eng::Layer*>(level)) layer->setKeypadEnabled(false);
  scheduleOnce([this](float) { startShareTouch(); }, 2.0f, "startShareTouch");
}

void SettingPanal::startShareTouch() {
  EnableMenu(shareMenu, true);
  if (auto* layer = dynamic_cast<eng::Layer*>(Level())) layer->setKeypadEnabled(true);
}

// Leaves the menu button as the only active one and slides it 250 units to the right. The move is
// relative, so a second run would shift it further; the done menu stays off to prevent that until
// it is enabled again.
void SettingPanal::Doen(eng::MenuItem* item) {
  touchOff();
  eng::audio().playEffect("Other button.mp3");
  Bounce(item);
  EnableMenu(doneMenu, false);
  if (menuMenu) {
    menuMenu->runAction(eng::MoveBy::create(1.0f, {250, 0}));
    menuMenu->setEnabled(true);
  }
}

// The globals are set before the scene is built, because layers such as Story read `Which_Level`
// in their set-up.
void SettingPanal::GoToLevel(int level) {
  Which_Level = level;
  if (level == 3) isOpenZoomView = false;
  ReplaceWithFade(LevelScreen::SceneForLevel(level), 1.5f);
}

void SettingPanal::Prev(eng::MenuItem* item) {
  // Accepts levels 2 to 4, so the target is 1 to 3; at level 1 the tap does nothing.
  if (IsBouncing(item) || Which_Level <= 1 || Which_Level > 4) return;
  eng::Node* level = Level();
  if (auto* layer = dynamic_cast<eng::Layer*>(level)) {
    layer->setKeypadEnabled(false);
    layer->setTouchEnabled(false);
  }
  if (level) StopSubtree(level, this);
  Bounce(item);
  EnableMenu(prevMenu, false);
  eng::audio().stopAllEffects();
  eng::audio().playEffect("Other button.mp3");
  touchOff();
  GoToLevel(Which_Level - 1);
}

void SettingPanal::Next(eng::MenuItem* item) {
  // Accepts levels 1 to 3, so the target is 2 to 4. From there it follows the same order as Prev.
  if (IsBouncing(item) || Which_Level < 1 || Which_Level >= 4) return;
  eng::Node* level = Level();
  if (auto* layer = dynamic_cast<eng::Layer*>(level)) {
    layer->setKeypadEnabled(false);
    layer->setTouchEnabled(false);
  }
  if (level) StopSubtree(level, this);
  Bounce(item);
  EnableMenu(nextMenu, false);
  eng::audio().stopAllEffects();
  eng::audio().playEffect("Other button.mp3");
  touchOff();
  GoToLevel(Which_Level + 1);
}

// Pulses between the button's present scale and 0.1 above it, one second a round.
void SettingPanal::scaleIn_ScaleOut_Menu() {
  fun_settingTouchOn();
  if (!menuItem) return;
  float sx = menuItem->getScaleX(), sy = menuItem->getScaleY();
  menuItem->runAction(eng::RepeatForever::create(eng::Sequence::create(
      {eng::ScaleTo::create(0.5f, sx + 0.1f, sy + 0.1f), eng::ScaleTo::create(0.5f, sx, sy)})));
}

// The targets are fixed, so the pulse runs between 1.2 and 1.0 whatever scale the button had.
void SettingPanal::scaleOutNext() {
  if (!nextItem) return;
  nextItem->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::ScaleTo::create(0.5f, 1.2f), eng::ScaleTo::create(0.5f, 1.0f)})));
}
