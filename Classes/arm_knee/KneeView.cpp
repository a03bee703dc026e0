#include "arm_knee/KneeView.h"

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "shell/Globals.h"
#include "shell/Story.h"
#include "toolkit/SceneHelpers.h"

std::shared_ptr<eng::Scene> KneeView::scene() { return MakeSceneWith<KneeView>(); }

std::shared_ptr<KneeView> KneeView::create() { return MakeLayer<KneeView>(); }

bool KneeView::init() {
  markerCount = 0;
  tongsStep = 1;
  knifeIndex = 0;
  tongsTarget = {320, 310};
  // The pieces every level shares; the knee re-scales at once when the host
  // changes the view scale.
  StartViewScaling(ViewScaleFamily::Level, 0.0f);
  ScheduleKeyBack(1.5f);
  ReportScreen("MM_KneeView");
  currentTool = -1;
  AddSettingPanel(10000000, 0.1f);
  syringeRest[0] = {580, 530};
  syringeRest[1] = {400, 330};
  keptPoints[0] = {405, 260};
  keptPoints[1] = {345, 500};
  setTouchOff();

  BuildLevelContent();

  // Tall layout: the level sits 35 units lower.
  if (isIphone5) {
    setPositionY(getPositionY() - 35);
    setScaleY(0.8f);
  }
  scheduleOnce([this](float) { setTouchOn(); }, 2.5f, "setTouchOn");
  scheduleOnce([this](float) { playStartingVocal(); }, 3.5f, "playStartingVocal");
  scheduleUpdate([this](float) { CheckToolComplete(); }, "CheckToolComplete");

  BuildHintLayers();

  for (const ToolRecord<KneeView>& r : ToolTable()) tray.toolTarget[r.tool] = r.target;
  // The story card opens over the level.
  scheduleOnce([this](float) { AddStory(); }, 0.001f, "AddStory");
  return true;
}

// The dark start: the switch is the only thing to touch until the light is
// on (no tool is on the tray before that). Then the tray's tools, the step
// in its second phase, or the knee brace at the end.
void KneeView::TouchBegan(eng::Vec2 p) {
  touchPoint = p;
  if (!isZoomOpen && OpacityPhase<SwitchPhase>(lightSwitch) == SwitchPhase::kOff &&
      lightSwitch->getBoundingBox().containsPoint(p)) {
    SwitchOnLight();
    return;
  }
  if (!isBraceFitted && currentTool == -1 && !isDragging &&
      kneeBrace->getBoundingBox().containsPoint(p) && EndingBegun()) {
    // Taken up, it stops gliding in.
    kneeBrace->stopAllActions();
    isDragging = true;
    TapButtonSound();
    tray.HidePanel();
    return;
  }
  if (inSecondPhase)
    TapTool(p);
  else
    PickFromTray(p);
}

void KneeView::TouchMoved(eng::Vec2 p, eng::Vec2) {
  touchPoint = p;
  if (!isDragging) return;
  if (currentTool == -1) {
    MoveBrace(p);
    return;
  }
  if (!inSecondPhase) DragTool(p);
}

void KneeView::TouchEnded(eng::Vec2 p) {
  touchPoint = p;
  eng::log("%f %f", p.x, p.y);
  if (!isDragging) return;
  if (currentTool == -1) {
    ReleaseBrace();
    return;
  }
  if (!inSecondPhase) ReleaseTool();
}

// ---- the tag of the thorn plucker --------------------------------------------------

int KneeView::HeldThorn() const { return tray.inUseImage[kThornPlucker]->getTag(); }
void KneeView::SetHeldThorn(int thorn) { tray.inUseImage[kThornPlucker]->setTag(thorn); }
