/*
 * Builds squash-and-stretch chains from absolute scale steps and starts them on a node. The finite
 * effects hand their steps to run, which joins them into one sequence; Jumping_Circle assembles
 * its own endless cycle. No effect stops what the node already runs, so a caller that wants a
 * single chain must stop the earlier one first.
 */
#include "toolkit/JellyEffects.h"

#include <vector>

#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "shell/Globals.h"
#include "toolkit/DeskHelpers.h"

namespace {

// Absolute scale step to (x, y) times the design-scale factors.
eng::FiniteActionPtr scaleXY(float t, float x, float y) {
  // With design factors 2 and 1.5, a step to (1.2, 0.9) ends at scale (2.4, 1.35).
  return eng::ScaleTo::create(t, x * DesignScaleX(), y * DesignScaleY());
}
// Uniform absolute scale step times the mean factor.
eng::FiniteActionPtr scaleUniform(float t, float v) {
  // The same factor on both axes keeps a round image round even where the x and y factors differ.
  return eng::ScaleTo::create(t, v * DesignScaleMean());
}

void run(eng::Node* target, std::vector<eng::FiniteActionPtr> steps) {
  // A null target is accepted and simply drops the steps.
  if (!target) return;
  target->runAction(eng::Sequence::create(std::move(steps)));
}

}  // namespace

void JellyEffects::BouncingJelly_Square_Menu(eng::Node* button, float t, float d) {
  // Takes d + 3t in all: t 0.1 and d 0.5 give 0.8 s.
  run(button, {eng::DelayTime::create(d), scaleXY(t, 1.2f, 0.9f), scaleXY(t, 0.85f, 1.0f),
               scaleXY(t, 1.0f, 1.0f)});
}

void JellyEffects::BouncingJelly_Square(eng::Node* target, float t, float d) {
  run(target, {eng::DelayTime::create(d), scaleXY(t, 1.2f, 0.9f), scaleXY(t, 0.85f, 1.0f),
               scaleXY(t, 1.0f, 1.0f)});
}

void JellyEffects::BouncingJelly_Circle(eng::Node* target, float t, float d) {
  run(target, {eng::DelayTime::create(d), scaleXY(t, 1.2f, 0.9f), scaleXY(t, 0.85f, 1.0f),
               scaleUniform(t, 1.0f)});
}

void JellyEffects::SmartJelly_Square(eng::Node* target, float t, float d) {
  // EaseBackOut wraps an interval action, while scaleXY returns the more general finite type; the
  // cast holds because the object is a ScaleTo. The easing overshoots full size before settling.
  auto recover = std::static_pointer_cast<eng::IntervalAction>(scaleXY(t, 1.0f, 1.0f));
  run(target, {scaleXY(d, 1.0f, 0.4f), eng::EaseBackOut::create(recover)});
}

void JellyEffects::SmartJelly_Circle(eng::Node* target, float t, float d) {
  auto recover = std::static_pointer_cast<eng::IntervalAction>(scaleUniform(t, 1.0f));
  run(target, {scaleXY(d, 1.0f, 0.4f), eng::EaseBackOut::create(recover)});
}

void JellyEffects::SimpleJelly(eng::Node* target, float t, float) {
  // Five steps of t each, so t 0.1 gives 0.5 s; the middle ones swap the stretch between height
  // and width.
  run(target, {eng::ScaleTo::create(t, 1.2f), scaleXY(t, 1.0f, 1.2f), scaleXY(t, 1.2f, 1.0f),
               scaleXY(t, 1.0f, 1.2f), scaleXY(t, 1.0f, 1.0f)});
}

void JellyEffects::ShakingJelly_Square(eng::Node* target, float t, float) {
  run(target, {scaleUniform(t, 1.2f), scaleXY(t, 1.0f, 1.2f), scaleXY(t, 1.2f, 1.0f),
               scaleXY(t, 1.0f, 1.2f), scaleXY(t, 1.0f, 1.0f)});
}

void JellyEffects::ShakingJelly_Circle(eng::Node* target, float t, float) {
  run(target, {scaleUniform(t, 1.2f), scaleXY(t, 1.0f, 1.2f), scaleXY(t, 1.2f, 1.0f),
               scaleXY(t, 1.0f, 1.2f), scaleUniform(t, 1.0f)});
}

void JellyEffects::Jumping_Circle(eng::Node* target, float t, float d) {
  if (!target) return;
  const float hop = 10 * DesignScaleY();
  // One cycle lasts d + 2t: d 1 and t 0.3 give 1.6 s. The jumps have no displacement, so the node
  // lands where it took off, while the tilt swings between -5 and 5 degrees.
  auto cycle = eng::Sequence::create({
      eng::DelayTime::create(d),
      eng::Spawn::create({eng::JumpBy::create(t, {0, 0}, hop, 1), eng::RotateTo::create(t, -5),
                          scaleXY(t, 1.0f, 1.1f)}),
      eng::DelayTime::create(0),
      eng::Spawn::create({eng::JumpBy::create(t, {0, 0}, hop, 1), eng::RotateTo::create(t, 5),
                          scaleXY(t, 1.1f, 1.0f)}),
  });
  target->runAction(eng::RepeatForever::create(cycle));
}
