// The first scene: the splash picture for 1.5 s, then the main screen.
#pragma once

#include "shell/ScreenLayer.h"

class SplashScreen : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<SplashScreen> create();
  std::string typeName() const override { return "SplashScreen"; }
  bool init();

  // Replaces the running scene with the main screen, without a transition.
  void RunMyScene();
};
