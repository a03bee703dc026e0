#include "arm_knee/KneeView.h"

#include "engine/actions/actions.h"
#include "shell/Globals.h"
#include "shell/Story.h"

std::shared_ptr<eng::Scene> KneeView::scene() { return MakeSceneWith<KneeView>(); }

std::shared_ptr<KneeView> KneeView::create() { return MakeLayer<KneeView>(); }

bool KneeView::init() {
  // The pieces every level shares.
  StartViewScaling(ViewScaleFamily::Level, 0.0f);
  ScheduleKeyBack(1.5f);
  ReportScreen("MM_KneeView");
  AddSettingPanel(10000000, 0.1f);
  setTouchOff();
  scheduleOnce([this](float) { setTouchOn(); }, 2.5f, "setTouchOn");

  BuildLevelContent();

  // Tall layout: the level sits 35 units lower.
  if (isIphone5) {
    setPositionY(getPositionY() - 35);
    setScaleY(0.8f);
  }

  // The story card opens over the level.
  scheduleOnce([this](float) { AddStory(); }, 0.001f, "AddStory");
  return true;
}

void KneeView::BuildLevelContent() {
  // The level's background, patient, tools, hints and bursts are added here.
}

void KneeView::AddStory() { OpenStory(4646); }

void KneeView::onTouchesBegan(const eng::TouchList& touches) { StoreTouch(touches); }

void KneeView::onTouchesMoved(const eng::TouchList& touches) { StoreTouch(touches); }

void KneeView::onTouchesEnded(const eng::TouchList& touches) { StoreTouch(touches); }
