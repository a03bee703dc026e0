#include "shell/LevelLayer.h"

#include "engine/actions/actions.h"
#include "engine/nodes/menu.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/LevelScreen.h"
#include "shell/SettingPanal.h"
#include "shell/Story.h"
#include "toolkit/DeskHelpers.h"

bool LevelLayer::IsStoryShowing() const { return story && story->getScaleY() >= 1.0f; }

void LevelLayer::onKeyBack() {
  if (IsStoryShowing()) {
    story->CloseStory();
    return;
  }
  eng::audio().stopAllEffects();
  setTouchOff();
  setKeypadEnabled(false);
  // Nothing of the level may call back into it during the fade: not its
  // timers, not the sequences of its nodes (a burst due, a prompt waiting).
  StopSubtree(this);
  ReplaceWithFade(LevelScreen::scene(), 1.0f);
}

void LevelLayer::AddSettingPanel(int z, float showDelay) {
  auto panel = SettingPanal::create();
  if (!panel) return;
  settingPanel = panel.get();
  addChild(panel, z);
  Park(panel->menuOfNext());
  Park(panel->menuOfPrev());
  panel->setPositionY(static_cast<float>(I5_Height));
  panel->runAction(eng::Sequence::create(
      {eng::Hide::create(), eng::DelayTime::create(showDelay), eng::Show::create()}));
}

void LevelLayer::OpenStory(int z) {
  auto card = Story::create();
  if (!card) return;
  story = card.get();
  addChild(card, z);
  story->pauseParent(this);
}
