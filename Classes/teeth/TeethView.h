// The teeth surgery (level 4): the open mouth of the patient in the dentist's
// chair, the cleaning tools and the tooth repair.
#pragma once

#include "shell/LevelLayer.h"

class TeethView : public LevelLayer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<TeethView> create();
  std::string typeName() const override { return "TeethView"; }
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
