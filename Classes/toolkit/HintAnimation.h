// The pointers that tell the player what to do next: a hand gliding from a
// tool to its target, a tapping hand or arrow, a bobbing arrow, a pulsing
// ring, a blinking hand. A transparent layer that owns one sprite of each
// kind and reuses it, so a new hint of a kind replaces the previous one on
// the same layer. Sprites not in use are parked far off the canvas.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/layer.h"
#include "engine/nodes/sprite.h"

class HintAnimation : public eng::Layer {
 public:
  static std::shared_ptr<HintAnimation> create();
  static std::shared_ptr<eng::Scene> scene();
  std::string typeName() const override { return "HintAnimation"; }

  // Hand glides from (fromX + 50 sx, fromY) to (toX + 50 sx, toY) `times`
  // times (-1 / -2: practically for ever), `seconds` per glide, first after
  // `delay`.
  void OneWayHintAnimation(float delay, float fromX, float fromY, float toX, float toY, int times,
                           int seconds);
  // Hand glides back and forth between (x1, y1) and (x2, y2).
  void TwoWayHintAnimation(float delay, float x1, float y1, float x2, float y2, int times,
                           int seconds);
  // Tap hand (anchored at its top-left corner) pulses on the point.
  void ShowTapHintHand(eng::Vec2 point, float rotation, float delay);
  // Arrow (anchored at the middle of its top edge) pulses on the point.
  void ShowTapHintArrow(eng::Vec2 point, float rotation, float delay);
  // Arrow bobs from the point towards direction 0..7 (down, up, right,
  // left, down-left, up-right, down-right, up-left); any other rests.
  void ShowArrowHint(eng::Vec2 point, float rotation, float delay, int direction);
  // Hand blinks on the point (with a delay: too small to see until then).
  void BlinkHint(eng::Vec2 point);
  void BlinkHint(eng::Vec2 point, float delay);
  // Ring pulses on the point (full / half size).
  void RoundHint(eng::Vec2 point, float delay);
  void RoundHint_small(eng::Vec2 point, float delay);
  // Stops and parks all four sprites.
  void HideHint();
  void HideRoundHint();
  void HideArrowHint();
  // A plain pulse between s and 1.1 s on any node, and its stop.
  void setScalingEffect(eng::Node* node);
  void StopScalingEffect(eng::Node* node);

  void onTouchesBegan(const eng::TouchList& touches) override;
  void onTouchesMoved(const eng::TouchList& touches) override;
  void onTouchesEnded(const eng::TouchList& touches) override;

  eng::Vec2 lastTouchPoint;
  eng::Sprite* handSprite = nullptr;
  eng::Sprite* ringSprite = nullptr;
  eng::Sprite* tapHandSprite = nullptr;
  eng::Sprite* arrowSprite = nullptr;
  int32_t handRotation = 0;

 protected:
  virtual bool init();

 private:
  void storeTouch(const eng::TouchList& touches);
};
