// Wobble, bounce and rock effects: each operation starts one short chain of
// absolute scale steps (and, for Jumping_Circle, hops and rotations) on the
// node beside whatever it already runs. Finite effects always end at scale
// 1.0 times the design-scale factors.
#pragma once

#include "engine/core/node.h"

class JellyEffects {
 public:
  // t: step length, d: delay before the chain. Target: a menu button.
  static void BouncingJelly_Square_Menu(eng::Node* button, float t, float d);
  // t: step length, d: delay before the chain.
  static void BouncingJelly_Square(eng::Node* target, float t, float d);
  static void BouncingJelly_Circle(eng::Node* target, float t, float d);
  // t: recovery length, d: squash length (they run squash first).
  static void SmartJelly_Square(eng::Node* target, float t, float d);
  static void SmartJelly_Circle(eng::Node* target, float t, float d);
  // t: step length; d unused.
  static void SimpleJelly(eng::Node* target, float t, float d);
  static void ShakingJelly_Square(eng::Node* target, float t, float d);
  static void ShakingJelly_Circle(eng::Node* target, float t, float d);
  // Endless: t step length, d pause before every cycle.
  static void Jumping_Circle(eng::Node* target, float t, float d);
};
