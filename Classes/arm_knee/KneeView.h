// The knee surgery (level 1): the cracked knee under the lamp, the tool tray
// along the bottom edge and the zoom view of the knee.
#pragma once

#include "shell/LevelLayer.h"

class KneeView : public LevelLayer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<KneeView> create();
  std::string typeName() const override { return "KneeView"; }
  bool init();

  void onTouchesBegan(const eng::TouchList& touches) override;
  void onTouchesMoved(const eng::TouchList& touches) override;
  void onTouchesEnded(const eng::TouchList& touches) override;

  // Creates the story card above the level and lets it freeze the level.
  void AddStory();

 private:
  // The level's own scene, tools and steps.
  void BuildLevelContent();
};
