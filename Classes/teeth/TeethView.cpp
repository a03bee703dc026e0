#include "teeth/TeethView.h"

#include "engine/actions/actions.h"
#include "shell/Globals.h"
#include "shell/Story.h"

std::shared_ptr<eng::Scene> TeethView::scene() { return MakeSceneWith<TeethView>(); }

std::shared_ptr<TeethView> TeethView::create() { return MakeLayer<TeethView>(); }

bool TeethView::init() {
  // The pieces every level shares.
  StartViewScaling(ViewScaleFamily::Teeth, 0.5f);
  ScheduleKeyBack(1.5f);
  ReportScreen("MM_TeethView");
  AddSettingPanel(10000000, 0.8f);
  setTouchOff();
  scheduleOnce([this](float) { setTouchOn(); }, 2.0f, "setTouchOn");

  BuildLevelContent();

  // Tall layout: the level sits 35 units lower.
  if (isIphone5) {
    setPositionY(getPositionY() - 35);
    setScaleY(0.85f);
  }

  // The story card opens over the level.
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { create_Story(); })}));
  return true;
}

void TeethView::BuildLevelContent() {
  // The level's background, patient, tools, hints and bursts are added here.
}

void TeethView::create_Story() { OpenStory(100000); }

void TeethView::onTouchesBegan(const eng::TouchList& touches) { StoreTouch(touches); }

void TeethView::onTouchesMoved(const eng::TouchList& touches) { StoreTouch(touches); }

void TeethView::onTouchesEnded(const eng::TouchList& touches) { StoreTouch(touches); }
