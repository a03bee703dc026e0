/*
 * Shows the picture and schedules one callback that swaps the scene.
 */
#include "shell/SplashScreen.h"

#include "platform/demoClass.h"
#include "shell/MainScreen.h"
#include "toolkit/SceneHelpers.h"

std::shared_ptr<eng::Scene> SplashScreen::scene() { return MakeSceneWith<SplashScreen>(); }

std::shared_ptr<SplashScreen> SplashScreen::create() { return MakeLayer<SplashScreen>(); }

bool SplashScreen::init() {
  demoClass::VESKPromotion_HideMoreButton();
  setTouchOn();
  auto* splash = createSprite(this, "Splash_ipad_landscape@Normal.png", 384, 512);
  if (splash) splash->setScale(1.0f);
  // The change has to wait for a callback: init runs while the splash scene is still being put
  // together, before the layer is added to it.
  scheduleOnce([this](float) { RunMyScene(); }, 1.5f, "RunMyScene");
  return true;
}

void SplashScreen::RunMyScene() { ReplaceAtOnce(MainScreen::scene()); }
