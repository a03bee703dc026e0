// The brain surgery's main view (level 3): hair, scalp and skin care on the
// patient's head, before the zoom view opens it.
#pragma once

#include "shell/LevelLayer.h"

class headSurgery2 : public LevelLayer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<headSurgery2> create();
  std::string typeName() const override { return "headSurgery2"; }
  bool init();

  void onTouchesBegan(const eng::TouchList& touches) override;
  void onTouchesMoved(const eng::TouchList& touches) override;
  void onTouchesEnded(const eng::TouchList& touches) override;

  // Creates the story card above the level and lets it freeze the level.
  void create_Story();

 private:
  // The level's own scene, tools and steps.
  void BuildLevelContent();
};
