#include "brain/headSurgery2.h"

#include "engine/actions/actions.h"
#include "shell/Globals.h"
#include "shell/Story.h"

std::shared_ptr<eng::Scene> headSurgery2::scene() { return MakeSceneWith<headSurgery2>(); }

std::shared_ptr<headSurgery2> headSurgery2::create() { return MakeLayer<headSurgery2>(); }

bool headSurgery2::init() {
  // The pieces every level shares.
  StartViewScaling(ViewScaleFamily::Level, 0.5f);
  ScheduleKeyBack(1.5f);
  ReportScreen("MM_headSurgery2");
  AddSettingPanel(1000, 0.8f);
  setTouchOn();

  BuildLevelContent();

  // Tall layout: the level sits 35 units lower.
  if (isIphone5) {
    setPositionY(getPositionY() - 35);
    setScaleY(0.8f);
  }

  // The story card opens over the level.
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.1f), eng::CallFunc::create([this] { create_Story(); })}));
  return true;
}

void headSurgery2::BuildLevelContent() {
  // The level's background, patient, tools, hints and bursts are added here.
}

void headSurgery2::create_Story() { OpenStory(100000); }

void headSurgery2::onTouchesBegan(const eng::TouchList& touches) { StoreTouch(touches); }

void headSurgery2::onTouchesMoved(const eng::TouchList& touches) { StoreTouch(touches); }

void headSurgery2::onTouchesEnded(const eng::TouchList& touches) { StoreTouch(touches); }
