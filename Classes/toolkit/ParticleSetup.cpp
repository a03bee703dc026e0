/*
 * Plays a reward burst with its sound once a delay has run out. ResetParticle stores the request
 * in fields and arms a one-shot timer; ResetTimer reads those fields only when it runs, and
 * FirePending brings that moment forward. The touch handlers are independent of this and just
 * record a point in layer coordinates.
 */
#include "toolkit/ParticleSetup.h"

#include "engine/core/director.h"
#include "engine/particles/particle_system.h"
#include "engine/services/services.h"
#include "shell/Globals.h"

namespace {
constexpr const char* kTimerKey = "ResetTimer";
}

std::shared_ptr<ParticleSetup> ParticleSetup::create() {
  auto layer = std::shared_ptr<ParticleSetup>(new ParticleSetup());
  if (!layer->init()) return nullptr;
  return layer;
}

std::shared_ptr<eng::Scene> ParticleSetup::scene() {
  auto scene = eng::Scene::create();
  // If the layer cannot be created, the caller still gets a scene, but an empty one.
  if (auto layer = create()) scene->addChild(layer);
  return scene;
}

bool ParticleSetup::init() {
  setTouchEnabled(true);
  return true;
}

void ParticleSetup::ResetParticle(bool phaseComplete, eng::Vec2 position, float delay) {
  // Requests at 0 s with delay 1.0 and at 0.4 s with delay 2.0 give one burst at 1.0 s, showing
  // the second request.
  isPhaseComplete = phaseComplete;
  burstPosition = position;
  // A request already pending keeps its timer: the one burst then fires when
  // that first delay runs out, with the latest kind and position.
  scheduleOnce([this](float) { ResetTimer(); }, delay, kTimerKey);
}

void ParticleSetup::FirePending() {
  if (!isScheduled(kTimerKey)) return;
  // The timer is cancelled first, or the same request would fire again when its delay ran out.
  unschedule(kTimerKey);
  ResetTimer();
}

// Leaves the timer alone, so a direct call during a pending request does not replace the later
// burst.
void ParticleSetup::ResetTimer() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  std::shared_ptr<eng::ParticleSystem> burst;
  if (!isPhaseComplete) {
    eng::audio().playEffect("particle 1.mp3", false);
    burst = eng::ParticleSystem::create("ToolCompleteParticle.plist");
    burst->setScale(sx, sy);
    burst->setPosition(burstPosition);
    addChild(burst, 10000);
  } else {
    // The fanfare cuts off every effect still playing, spoken prompts too.
    eng::audio().stopAllEffects();
    // Must follow the stop call, which would otherwise silence the fanfare itself.
    eng::audio().playEffect("particle.mp3", false);
    burst = eng::ParticleSystem::create("PhaseCompleteParticle.plist");
    burst->setScale(sx, sy);
    float h = My_ScreenSize.height;
    if (h <= 0) h = eng::Director::instance().getWinSize().height;
    burst->setPosition(h / 2, h - float(I5_Height));
    addChild(burst, 9990);
  }
  // Finished bursts leave the layer instead of piling up.
  burst->setAutoRemoveOnFinish(true);
  burst->resetSystem();
}

void ParticleSetup::storeTouch(const eng::TouchList& touches) {
  // Only the first touch counts; an empty list or null touch keeps the previous point.
  if (touches.empty() || !touches.front()) return;
  lastTouchPoint = convertToNodeSpace(touches.front()->getLocation());
}

void ParticleSetup::onTouchesBegan(const eng::TouchList& touches) { storeTouch(touches); }
void ParticleSetup::onTouchesMoved(const eng::TouchList& touches) { storeTouch(touches); }
void ParticleSetup::onTouchesEnded(const eng::TouchList& touches) { storeTouch(touches); }
