/*
 * Gives the screens their shared vertical scaling, touch conversion, delayed input start and scene
 * changes. A screen calls StartViewScaling once with its family; the scale is applied at once, and
 * a per-frame callback then waits for IsScaleWithAnimation to ask for an animated rescale. The
 * global ScalePixels drives both parts of the scaling: its size gives the factor, its sign the
 * edge that stays fixed.
 */
#include "shell/ScreenLayer.h"

#include <cmath>

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "platform/GoogleAnalytics.h"
#include "shell/Globals.h"

// ScalePixels is read as a percentage without its sign. At -90, s is 0.9 and Board gives 0.85 -
// 0.1 = 0.75, while Level and Teeth are constants that ignore it.
float ViewScaleValue(ViewScaleFamily family) {
  double s = std::abs(static_cast<double>(ScalePixels)) / 100.0;
  switch (family) {
    case ViewScaleFamily::Board:
      return static_cast<float>(0.85 - (1.0 - s));
    case ViewScaleFamily::Level:
      return 0.8f;
    case ViewScaleFamily::Teeth:
      return 0.85f;
    case ViewScaleFamily::Zoom:
      return static_cast<float>(s);
    case ViewScaleFamily::None:
      break;
  }
  return 1.0f;
}

double ViewScaleLogValue(ViewScaleFamily family) {
  double s = std::abs(static_cast<double>(ScalePixels)) / 100.0;
  switch (family) {
    case ViewScaleFamily::Board:
    case ViewScaleFamily::Teeth:
      return 0.85 - (1.0 - s);
    case ViewScaleFamily::Level:
      return 0.8 - (1.0 - s);
    default:
      return -1;
  }
}

namespace {

// Scaling towards the bottom edge for a negative report, the top otherwise.
eng::Vec2 ViewAnchor() { return ScalePixels < 0 ? eng::Vec2(0.5f, 0.0f) : eng::Vec2(0.5f, 1.0f); }

void LogViewScale(ViewScaleFamily family) {
  if (family == ViewScaleFamily::Board || family == ViewScaleFamily::Level ||
      family == ViewScaleFamily::Teeth)
    eng::log("SCALE :: %f", ViewScaleLogValue(family));
}

}  // namespace

void ScreenLayer::ScaleMyView_Init() {
  if (viewFamily == ViewScaleFamily::None) return;
  setAnchorPoint(ViewAnchor());
  LogViewScale(viewFamily);
  setScaleY(ViewScaleValue(viewFamily));
  IsScaleWithAnimation = false;
}

// Polled every frame, so the flag is cleared as soon as the action starts; left set, it would
// start a new action on each frame.
void ScreenLayer::ScaleMyView() {
  if (viewFamily == ViewScaleFamily::None || !IsScaleWithAnimation) return;
  setAnchorPoint(ViewAnchor());
  LogViewScale(viewFamily);
  runAction(eng::ScaleTo::create(viewScaleSeconds, 1.0f, ViewScaleValue(viewFamily)));
  IsScaleWithAnimation = false;
}

// Converts the first touch from view to canvas to this layer's own space, so the result can be
// compared with the boxes of its children even though the layer is moved and scaled. An empty list
// or null touch returns the previous point unchanged.
eng::Vec2 ScreenLayer::StoreTouch(const eng::TouchList& touches) {
  if (touches.empty() || !touches.front()) return lastTouchPoint;
  eng::Vec2 canvas = eng::Director::instance().convertToGL(touches.front()->getLocationInView());
  lastTouchPoint = convertToNodeSpace(canvas);
  return lastTouchPoint;
}

void ScreenLayer::StartViewScaling(ViewScaleFamily family, float animationSeconds) {
  // Stored first, because ScaleMyView_Init reads the family and does nothing while it is None.
  viewFamily = family;
  viewScaleSeconds = animationSeconds;
  scheduleUpdate([this](float) { ScaleMyView(); }, "ScaleMyView");
  ScaleMyView_Init();
}

void ScreenLayer::ScheduleKeyBack(float delay) {
  scheduleOnce([this](float) { startKeyBack(); }, delay, "startKeyBack");
}

void ScreenLayer::ReportScreen(const std::string& name) {
  auto reporter = GoogleAnalytics::create();
  if (!reporter) return;
  addChild(reporter);
  reporter->call_google_analytics(name);
}

void ReplaceWithFade(const std::shared_ptr<eng::Scene>& scene, float seconds) {
  eng::Director::instance().replaceSceneWithFade(scene, seconds);
}

void ReplaceAtOnce(const std::shared_ptr<eng::Scene>& scene) {
  eng::Director::instance().replaceScene(scene);
}

// Works from the node downwards. Reaching `keep` ends that branch, so its descendants go on
// running too; with a null `keep` the whole tree is stopped.
void StopSubtree(eng::Node* node, eng::Node* keep) {
  if (!node || node == keep) return;
  node->stopAllActions();
  node->unscheduleAllCallbacks();
  // Handlers below may not add children, but copy anyway: stopping an
  // action can run its stop hook.
  std::vector<eng::NodePtr> children = node->getChildren();
  for (auto& c : children) StopSubtree(c.get(), keep);
}
