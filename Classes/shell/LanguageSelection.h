// The language popup: eleven flags and a close button over a dimmed card.
// A flag stores the player's language and restarts the main screen. The
// buttons that open it are kept off the canvas in this layout.
#pragma once

#include "shell/ScreenLayer.h"

namespace eng {
class Menu;
class MenuItem;
class MenuItemImage;
}  // namespace eng

class LanguageSelection : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<LanguageSelection> create();
  std::string typeName() const override { return "LanguageSelection"; }
  bool init();

  // Tag of the popup on the screen that opened it.
  static constexpr int kPopupTag = 9191;
  static constexpr int kCloseTag = 1001;
  static constexpr int kFlagCount = 11;

  // Language index chosen by a flag tag (0..10); -1 for any other tag.
  static int LanguageForFlag(int tag);
  // Closes the popup shown on `screen`, if there is one.
  static void CloseOn(eng::Node* screen);

  void ClosePopup();
  void button_Clicked(eng::MenuItem* item);
  void GoToMainScreen();

 private:
  void FlagChosen(int tag);

  eng::MenuItemImage* closeButton = nullptr;
  eng::MenuItemImage* flags[kFlagCount] = {};
  eng::Menu* flagMenus[kFlagCount] = {};
};
