// The brain level's main view: set-up in its fixed order, the parts every
// touch goes through (the zoom guard, the eyes, the settings panel), the back
// key and the end of the level.
#include "brain/headSurgery2.h"

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "shell/Story.h"
#include "toolkit/CustomActions.h"
#include "toolkit/ParticleSetup.h"

std::shared_ptr<eng::Scene> headSurgery2::scene() { return MakeSceneWith<headSurgery2>(); }

std::shared_ptr<headSurgery2> headSurgery2::create() { return MakeLayer<headSurgery2>(); }

bool headSurgery2::init() {
  // A fresh visit never starts behind a zoom view: a level left while the
  // zoom view was open (menu button, back key) must not keep ignoring
  // every touch the next time.
  isOpenZoomView = false;
  switch (Which_Character) {
    case 1:
      artIndex = 3;
      break;
    case 2:
      artIndex = 4;
      break;
    case 4:
      artIndex = 2;
      break;
    default:
      artIndex = 1;
      break;
  }

  // The pieces every level shares.
  AddSettingPanel(1000, 0.8f);
  StartViewScaling(ViewScaleFamily::Level, 0.5f);
  ReportScreen("MM_headSurgery2");
  ScheduleKeyBack(1.5f);
  setTouchOn();

  BuildLevelContent();

  // The story card opens over the level.
  scheduleUpdate([this](float) { Random_Animation(); }, "Random_Animation");
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.1f), eng::CallFunc::create([this] { create_Story(); })}));

  // Tall layout: the level sits 35 units lower, the tray and the room
  // stretched to the taller canvas.
  if (isIphone5) {
    const float sy = DesignScaleY();
    setPositionY(getPositionY() - 35 * sy);
    trayPanel->setScaleY(1.55f * sy);
    setScaleY(0.8f);
    background->setScaleY(1.5f * sy);
  }
  return true;
}

void headSurgery2::create_Story() { OpenStory(100000); }

// ---- touches ------------------------------------------------------------------------

void headSurgery2::onTouchesBegan(const eng::TouchList& touches) {
  eng::Vec2 p = StoreTouch(touches);
  if (touches.empty() || zoomViewComing) return;
  TouchBegan(p);
}

void headSurgery2::onTouchesMoved(const eng::TouchList& touches) {
  eng::Vec2 p = StoreTouch(touches);
  if (touches.empty() || zoomViewComing) return;
  TouchMoved(p);
}

void headSurgery2::onTouchesEnded(const eng::TouchList& touches) {
  eng::Vec2 p = StoreTouch(touches);
  if (touches.empty() || zoomViewComing) return;
  TouchEnded(p);
}

void headSurgery2::TouchBegan(eng::Vec2 p) {
  previousTouchPoint = touchPoint = p;
  StoreEyeBases();
  // A syringe left in a bubble is pressed to inject it.
  if (injectionInserted && BoxInLayer(injection).containsPoint(p)) {
    InjectBubble();
    return;
  }
  if (!HoldsTool()) PickAt(p);
}

void headSurgery2::TouchMoved(eng::Vec2 p) {
  previousTouchPoint = touchPoint;
  touchPoint = p;
  MoveEyes(p);
  if (HoldsTool()) settingPanel->hideSettingPanal();
  DragTool(p);
  if (!HoldsTool()) settingPanel->showSettingPanal();
}

void headSurgery2::TouchEnded(eng::Vec2 p) {
  touchPoint = p;
  patient->setToSetupPose();
  HideHairSlots();
  ResetEyes();
  settingPanel->showSettingPanal();
  ReleaseTool();
  DropTool();
  eng::log("{%2.0f,%2.0f},", p.x, p.y);
}

// ---- the end of the level ----------------------------------------------------------

void headSurgery2::view_Finish() {
  settingPanel->OpenSettingPanl();
  particles->ResetParticle(true, {384, 512}, 0.1f);
}

// The fanfare of the treatment-complete burst stops every effect when it
// starts, 0.1 s after view_Finish asked for it. The closing words therefore
// start in that moment, right after the fanfare: fired here if it still
// waits, so they are heard whole whichever runs first in the frame.
void headSurgery2::PlayClosingWords() {
  particles->FirePending();
  background->runAction(SoundAction::create("THE SURGERY IS DONE GREAT JOB .mp3", 2.66f));
}
