// The level board: four patient pictures with their signs, swaying trees
// and a back button. A tap on a picture or its sign chooses the surgery and
// opens it; every visit draws a new patient.
#pragma once

#include "shell/ScreenLayer.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
class MenuItemImage;
class ParticleSystem;
class Sprite;
}  // namespace eng
class ParticleSetup;

class LevelScreen : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<LevelScreen> create();
  std::string typeName() const override { return "LevelScreen"; }
  bool init();

  void startKeyBack() override;
  void onKeyBack() override;
  void onTouchesBegan(const eng::TouchList& touches) override;
  void onTouchesMoved(const eng::TouchList& touches) override;
  void onTouchesEnded(const eng::TouchList& touches) override;

  // Opens the level of `Which_Level` through a 1.5 s round fade.
  void redirect_To_View();
  // The scene of a level (1 knee, 2 arm, 3 brain, 4 teeth); null otherwise.
  static std::shared_ptr<eng::Scene> SceneForLevel(int level);
  void back_Clicked(eng::MenuItem* item);
  void redirect_To_Main();
  void multi_Lang_Clicked(eng::MenuItem* item);

 private:
  void BuildLevels();
  void BuildTrees();
  void BuildButtons();
  void SwayForever(eng::Node* node);
  void PulseForever(eng::Node* node, float wait, float big, float small);
  void DisableInput();

  eng::Sprite* background = nullptr;
  ParticleSetup* particles = nullptr;
  eng::Sprite* pictures[5] = {};  // 1..4 by level
  eng::Sprite* signs[5] = {};
  eng::Label* signLabels[5] = {};
  eng::Sprite* tree3 = nullptr;
  eng::Sprite* trees1[3] = {};
  eng::Sprite* trees2[9] = {};
  eng::ParticleSystem* treeParticle = nullptr;
  eng::MenuItemImage* languageButton = nullptr;
  eng::Menu* languageMenu = nullptr;
  eng::MenuItemImage* backButton = nullptr;
  eng::Menu* backMenu = nullptr;
};
