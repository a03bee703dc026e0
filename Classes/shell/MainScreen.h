// The title screen: sky and drifting clouds, the spinning title, two
// sparkling trees, the boy, the doctor and the squirrel, the music and
// effects switches and the play button that leads to the level board.
#pragma once

#include "shell/ScreenLayer.h"

namespace eng {
class Menu;
class MenuItem;
class MenuItemImage;
class ParticleSystem;
class SkeletonAnimation;
class Sprite;
}  // namespace eng
class ParticleSetup;

class MainScreen : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<MainScreen> create();
  std::string typeName() const override { return "MainScreen"; }
  bool init();

  void startKeyBack() override;
  void setTouchOn() override;
  void setTouchOff() override;
  void onKeyBack() override;
  void onTouchesBegan(const eng::TouchList& touches) override;
  void onTouchesMoved(const eng::TouchList& touches) override;
  void onTouchesEnded(const eng::TouchList& touches) override;

  // Callback of all four buttons.
  void button_Clicked(eng::MenuItem* item);
  // Acts on the last pressed button's tag (5: the level board).
  void redirect_To_Level();
  void move_Cloud();
  void char_Random_Anim();
  void start_BG_Sound();

  // Button tags.
  static constexpr int kLanguageTag = 1;
  static constexpr int kEffectsTag = 3;
  static constexpr int kMusicTag = 4;
  static constexpr int kPlayTag = 5;

 private:
  // The three characters, each a front and a back copy plus a busy timer.
  enum Character { kBoy = 0, kDoctor = 1, kSquirrel = 2, kCharacterCount = 3 };

  void BuildCharacters();
  void BuildTitle();
  void BuildButtons();
  void StartTitleSpin();
  void PulseButton(eng::MenuItemImage* button);
  bool TryTapCharacter(int which, eng::Vec2 point);
  void QueueOnBoth(int which, const char* animation);

  eng::Sprite* background = nullptr;
  eng::Sprite* title = nullptr;
  eng::Sprite* tree1 = nullptr;
  eng::Sprite* tree2 = nullptr;
  eng::ParticleSystem* treeParticle = nullptr;
  eng::ParticleSystem* skyParticle = nullptr;
  eng::Sprite* clouds[4] = {};
  eng::MenuItemImage* buttons[4] = {};  // language, effects, music, play
  eng::Menu* menus[4] = {};
  eng::SkeletonAnimation* frontCopy[kCharacterCount] = {};
  eng::SkeletonAnimation* backCopy[kCharacterCount] = {};
  eng::Sprite* busyTimer[kCharacterCount] = {};
  ParticleSetup* particles = nullptr;
  int lastPressedTag = 0;
};
