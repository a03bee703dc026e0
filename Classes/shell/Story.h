// The story card that drops over a level when it opens: a picture of the
// accident, one sentence and its spoken version. While it shows, the level
// below is frozen; it closes on its close button, the back key, or by
// itself after 5 s, and the level carries on.
#pragma once

#include "shell/ScreenLayer.h"

namespace eng {
class MenuItem;
class MenuItemImage;
class Label;
}  // namespace eng

class Story : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<Story> create();
  std::string typeName() const override { return "Story"; }
  bool init();

  // Tag the card carries once it is up.
  static constexpr int kStoryTag = 56566;

  // Freezes the actions and scheduled callbacks of `node`, its children and
  // their children, then lets the card itself run on.
  void pauseParent(eng::Node* node);
  // Undoes pauseParent on the same two levels.
  void resumeParent(eng::Node* node);
  // Callback of the three buttons; only the close button acts.
  void bg(eng::MenuItem* item);
  // Closes as the close button does, but silently.
  void CloseStory();
  void playStartingVocal();
  void onKeyBack() override;

  // The sentence key and the file names for a level and patient.
  static std::string StoryKey(int level, int character);
  static std::string PictureFile(int level, int character);
  static std::string VoiceFile(int level, int character);

 private:
  void CloseSteps();

  eng::MenuItemImage* cardButton = nullptr;
  eng::MenuItemImage* pictureButton = nullptr;
  eng::MenuItemImage* closeButton = nullptr;
  eng::Label* text = nullptr;
  eng::Node* pausedParent = nullptr;
  unsigned soundId = 0;
};
