// What every screen, popup and level layer of the game shares: the factory
// and scene idiom, the host-driven vertical view scale, the back key and
// touch switches, and the conversion of a touch into the layer's own space.
#pragma once

#include <memory>
#include <string>

#include "engine/core/director.h"
#include "engine/core/layer.h"

// Which rule a screen follows when the host changes the view scale.
enum class ViewScaleFamily {
  None,   // takes no part (popups, splash)
  Board,  // main screen and level board: 0.85 - (1 - |S| / 100)
  Level,  // arm, knee and brain main view: always 0.8
  Teeth,  // teeth level: always 0.85
  Zoom,   // brain zoom view: |S| / 100
};

// The vertical scale of a family for the current `ScalePixels`.
float ViewScaleValue(ViewScaleFamily family);
// The value a family writes to the log before scaling ("SCALE :: %f"), or a
// negative number for families that log nothing.
double ViewScaleLogValue(ViewScaleFamily family);

class ScreenLayer : public eng::Layer {
 public:
  std::string typeName() const override { return "ScreenLayer"; }

  // View scaling: `ScaleMyView_Init` applies the scale at once and clears
  // `IsScaleWithAnimation`; `ScaleMyView` (every frame) animates to the new
  // scale when the host raised the flag.
  virtual void ScaleMyView_Init();
  virtual void ScaleMyView();
  virtual void startKeyBack() { setKeypadEnabled(true); }
  virtual void setTouchOn() { setTouchEnabled(true); }
  virtual void setTouchOff() { setTouchEnabled(false); }

  // Last touch position in the layer's own coordinates.
  eng::Vec2 lastTouchPoint;

 protected:
  // Takes any one touch of the set (view pixels -> canvas -> layer space),
  // remembers it as `lastTouchPoint` and returns it.
  eng::Vec2 StoreTouch(const eng::TouchList& touches);
  // Chooses the family, schedules `ScaleMyView` every frame and calls
  // `ScaleMyView_Init`.
  void StartViewScaling(ViewScaleFamily family, float animationSeconds = 0.5f);
  void ScheduleKeyBack(float delay);
  // Adds a screen-view reporter child and sends the screen's name.
  void ReportScreen(const std::string& name);

  ViewScaleFamily viewFamily = ViewScaleFamily::None;
  float viewScaleSeconds = 0.5f;
};

// Factory idiom of every layer class: a fresh object, its set-up step, and
// null when the set-up fails.
template <class T>
std::shared_ptr<T> MakeLayer() {
  std::shared_ptr<T> layer(new T());
  if (!layer->init()) return nullptr;
  return layer;
}

// A scene whose only child is a fresh layer of the class.
template <class T>
std::shared_ptr<eng::Scene> MakeSceneWith() {
  auto scene = eng::Scene::create();
  if (auto layer = T::create()) scene->addChild(layer);
  return scene;
}

// Scene changes used by every screen.
void ReplaceWithFade(const std::shared_ptr<eng::Scene>& scene, float seconds);
void ReplaceAtOnce(const std::shared_ptr<eng::Scene>& scene);
// Stops every action and scheduled callback of a node and of everything
// below it, except the subtree of `keep` (may be null).
void StopSubtree(eng::Node* node, eng::Node* keep = nullptr);
