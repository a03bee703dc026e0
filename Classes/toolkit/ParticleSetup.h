// The two reward bursts: a small one with a chime where a tool has finished
// its job, and a large one with a fanfare across the top of the screen when
// a whole treatment is complete. A transparent layer; the screen asks for a
// burst with ResetParticle, usually after a short delay.
#pragma once

#include <memory>

#include "engine/core/layer.h"

class ParticleSetup : public eng::Layer {
 public:
  static std::shared_ptr<ParticleSetup> create();
  static std::shared_ptr<eng::Scene> scene();
  std::string typeName() const override { return "ParticleSetup"; }

  // Stores the kind and position and fires the burst once after `delay`
  // seconds (0: next frame). While a request is pending a new one only
  // overwrites kind and position; the pending timer runs on unchanged. The
  // position is ignored for the treatment-complete burst.
  void ResetParticle(bool phaseComplete, eng::Vec2 position, float delay);
  // Fires the pending burst (scheduled by ResetParticle).
  void ResetTimer();
  // Fires a burst still waiting for its delay at once; nothing when none
  // waits.
  void FirePending();

  void onTouchesBegan(const eng::TouchList& touches) override;
  void onTouchesMoved(const eng::TouchList& touches) override;
  void onTouchesEnded(const eng::TouchList& touches) override;

  eng::Vec2 lastTouchPoint;
  bool isPhaseComplete = false;
  eng::Vec2 burstPosition;

 protected:
  virtual bool init();

 private:
  void storeTouch(const eng::TouchList& touches);
};
