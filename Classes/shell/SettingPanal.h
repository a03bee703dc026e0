// The overlay every level puts on top of itself. Its one visible control is
// the menu button at the top right, which leaves for the level board at any
// time and flips and pulses when the level is finished. The gear, the two
// sound switches, share, done and the level buttons are built too, but
// this layout keeps them hidden or off the canvas.
#pragma once

#include "shell/ScreenLayer.h"

namespace eng {
class Menu;
class MenuItem;
class MenuItemImage;
}  // namespace eng

class SettingPanal : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<SettingPanal> create();
  std::string typeName() const override { return "SettingPanal"; }
  bool init();

  static constexpr int kClosed = 1;
  static constexpr int kOpen = 2;

  // Used by the levels.
  void hideSettingPanal();
  void showSettingPanal();
  void OpenSettingPanl();
  void fun_settingTouchOn();
  void fun_settingTouchOff();
  void touchOff();

  // Button callbacks.
  void Menu(eng::MenuItem* item);
  void Setting(eng::MenuItem* item);
  void Sound(eng::MenuItem* item);
  void Sound_effect(eng::MenuItem* item);
  void Share(eng::MenuItem* item);
  void Doen(eng::MenuItem* item);
  void Prev(eng::MenuItem* item);
  void Next(eng::MenuItem* item);
  void startShareTouch();
  void scaleIn_ScaleOut_Menu();
  void scaleOutNext();

  int panelState() const { return state; }
  eng::Menu* menuOfMenuButton() const { return menuMenu; }
  eng::Menu* menuOfNext() const { return nextMenu; }
  eng::Menu* menuOfPrev() const { return prevMenu; }
  eng::MenuItemImage* menuButton() const { return menuItem; }

 private:
  void Bounce(eng::Node* button);
  bool IsBouncing(eng::Node* button) const;
  void StartMenuPulse();
  void FlipIn(eng::Node* button, float delay, float endScale);
  void FlipOut(eng::Node* button, float delay, float endScale);
  void GoToLevel(int level);
  // Sets the open state and puts a "panel_open" line in the trace.
  void MarkOpen();
  eng::Node* Level() const { return getParent(); }

  eng::MenuItemImage* gearItem = nullptr;
  eng::MenuItemImage* menuItem = nullptr;
  eng::MenuItemImage* soundItem = nullptr;
  eng::MenuItemImage* effectItem = nullptr;
  eng::MenuItemImage* shareItem = nullptr;
  eng::MenuItemImage* nextItem = nullptr;
  eng::MenuItemImage* prevItem = nullptr;
  eng::MenuItemImage* doneItem = nullptr;
  eng::Menu* gearMenu = nullptr;
  eng::Menu* menuMenu = nullptr;
  eng::Menu* soundMenu = nullptr;
  eng::Menu* effectMenu = nullptr;
  eng::Menu* shareMenu = nullptr;
  eng::Menu* nextMenu = nullptr;
  eng::Menu* prevMenu = nullptr;
  eng::Menu* doneMenu = nullptr;
  int state = kClosed;
  float savedLevelScaleY = 0;
};
