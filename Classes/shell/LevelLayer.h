// What the four surgery levels share: the settings panel on top, the story
// card when the level opens, and the level's back key (close the card if it
// shows, otherwise back to the level board).
#pragma once

#include "shell/ScreenLayer.h"

class SettingPanal;
class Story;

class LevelLayer : public ScreenLayer {
 public:
  // A level follows one finger: a tool in hand moves only with the finger
  // that took it, and a second hand on the screen changes nothing.
  LevelLayer() { setSingleTouch(true); }
  std::string typeName() const override { return "LevelLayer"; }

  // Story showing: close only the card. Otherwise stop every effect, take
  // input away, stop everything of the level and return to the level board
  // through a 1 s round fade.
  void onKeyBack() override;
  // The card counts as showing while its vertical scale is at least 1.
  bool IsStoryShowing() const;

  SettingPanal* settingPanel = nullptr;
  Story* story = nullptr;

 protected:
  // The panel at z, its level buttons parked off the canvas, raised by
  // `I5_Height`, hidden and shown again after `showDelay` seconds.
  void AddSettingPanel(int z, float showDelay);
  // The story card at z; it freezes this level until it closes.
  void OpenStory(int z);
};
