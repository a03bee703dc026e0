/*
 * Lays out the language popup as a layer of buttons and turns presses into a close or a change of
 * language. button_Clicked sorts them by tag, sending the close tag to ClosePopup and other tags
 * to FlagChosen. Both paths clear isMultiLanguagePopupOpen, which the screens test before they
 * handle the back key or open the popup again. ClosePopup takes the layer off its screen, while
 * FlagChosen stores the language and replaces the scene 0.2 s later.
 */
#include "shell/LanguageSelection.h"

#include <cstdio>

#include "engine/nodes/menu.h"
#include "engine/services/services.h"
#include "platform/demoClass.h"
#include "shell/Globals.h"
#include "shell/MainScreen.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SceneHelpers.h"

namespace {

// Language index of each flag, by tag.
constexpr int kFlagLanguage[LanguageSelection::kFlagCount] = {54, 19, 10, 15, 41, 29,
                                                              26, 34, 2,  21, 13};

// Four flags a row on the box, the last row centred.
eng::Vec2 FlagPosition(int tag) {
  // Tags 0-3 sit at y 660 and 4-7 at 540. Tags 8-10 start at x 264 instead of 204, so the short
  // row is centred on x 384 as well; tag 9 is row 2, column 1, at (384, 420).
  int row = tag / 4, column = tag % 4;
  float left = row < 2 ? 204.0f : 264.0f;
  return {left + 120.0f * column, 660.0f - 120.0f * row};
}

}  // namespace

int LanguageSelection::LanguageForFlag(int tag) {
  // Keeps foreign tags such as kCloseTag (1001) from indexing past the table; FlagChosen drops the
  // -1.
  if (tag < 0 || tag >= kFlagCount) return -1;
  return kFlagLanguage[tag];
}

std::shared_ptr<eng::Scene> LanguageSelection::scene() {
  return MakeSceneWith<LanguageSelection>();
}

std::shared_ptr<LanguageSelection> LanguageSelection::create() {
  return MakeLayer<LanguageSelection>();
}

bool LanguageSelection::init() {
  auto onButton = [this](eng::MenuItem* item) { button_Clicked(item); };
  // The dimmed card is a button that does nothing, so the screen below
  // takes no presses while the popup shows.
  if (auto* card = createButton(
          this, "Complete_PopupBg.png", "Complete_PopupBg.png", [](eng::MenuItem*) {}, 384, 512))
    card->setScaleY(1.3f);
  createSprite(this, "PopUp_Box.png", 384, 512, 1);
  closeButton = createButton(this, "PopUp_Close.png", "PopUp_Close.png", onButton, 620, 780);
  if (closeButton) {
    closeButton->setTag(kCloseTag);
    if (auto* menu = closeButton->getParent()) reorderChild(menu, 2);
  }
  for (int tag = 0; tag < kFlagCount; ++tag) {
    char file[32];
    std::snprintf(file, sizeof file, "Language_%d.png", tag);
    eng::Vec2 at = FlagPosition(tag);
    flags[tag] = createButton(this, file, file, onButton, at.x, at.y);
    if (!flags[tag]) continue;
    flags[tag]->setTag(tag);
    flagMenus[tag] = dynamic_cast<eng::Menu*>(flags[tag]->getParent());
    if (flagMenus[tag]) reorderChild(flagMenus[tag], 2);
  }
  setTouchEnabled(true);
  return true;
}

void LanguageSelection::CloseOn(eng::Node* screen) {
  auto* popup =
      screen ? dynamic_cast<LanguageSelection*>(screen->getChildByTag(kPopupTag)) : nullptr;
  // The flag is cleared even without a popup, because a stale true would keep the screen's buttons
  // blocked.
  if (popup)
    popup->ClosePopup();
  else
    isMultiLanguagePopupOpen = false;
}

void LanguageSelection::button_Clicked(eng::MenuItem* item) {
  if (!item) return;
  if (item->getTag() == kCloseTag)
    ClosePopup();
  else
    FlagChosen(item->getTag());
}

void LanguageSelection::ClosePopup() {
  demoClass::VESKPromotion_ShowMoreButton();
  isMultiLanguagePopupOpen = false;
  eng::audio().playEffect("Other button.mp3");
  // MainScreen::init sets isMainScreen and LevelScreen::init clears it, so closing over the level
  // board does not bring up the home promotion.
  if (isMainScreen) demoClass::VESKPromotion_ShowHomeScreenPopup(true);
  // Stay alive until this handler has returned.
  eng::NodePtr keep = sharedFromThis();
  removeFromParent();
}

void LanguageSelection::FlagChosen(int tag) {
  int language = LanguageForFlag(tag);
  if (language < 0) return;
  isMultiLanguagePopupOpen = false;
  eng::audio().playEffect("Other button.mp3");
  LanguageID = language;
  eng::store().setBool("IsLocalAppLanguage", true);
  eng::store().flush();
  eng::store().setInt("MyMultiLanguageID", LanguageID);
  eng::store().flush();
  Park(this);
  demoClass::My_LanguageCodeIs(LanguageID);
  // A second flag press during the 0.2 s wait would store another language.
  for (auto* menu : flagMenus)
    if (menu) menu->setEnabled(false);
  scheduleOnce([this](float) { GoToMainScreen(); }, 0.2f, "GoToMainScreen");
}

void LanguageSelection::GoToMainScreen() { ReplaceAtOnce(MainScreen::scene()); }
