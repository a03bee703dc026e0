#include "shell/Story.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/VeskMultiLanguageString.h"
#include "toolkit/SceneHelpers.h"

namespace {

std::string Filled(const char* format, int level, int character) {
  char name[64];
  std::snprintf(name, sizeof name, format, level, character);
  return name;
}

// The scheduler side of pausing: the node's timers and actions stop, but
// the node still takes touches and the back key, so the card (one of the
// paused node's children) stays usable while it runs on.
void FreezeNode(eng::Node* node, bool freeze) {
  auto& scheduler = eng::Director::instance().getScheduler();
  if (freeze)
    scheduler.pauseTarget(node);
  else
    scheduler.resumeTarget(node);
}

void FreezeTwoLevels(eng::Node* node, bool freeze) {
  FreezeNode(node, freeze);
  for (auto& child : node->getChildren()) {
    FreezeNode(child.get(), freeze);
    for (auto& grandChild : child->getChildren()) FreezeNode(grandChild.get(), freeze);
  }
}

}  // namespace

std::string Story::StoryKey(int level, int character) {
  int index = 4 * (level - 1) + (character - 1);
  if (index < 0 || index >= 16) return "";
  return StoryText[index];
}

std::string Story::PictureFile(int level, int character) {
  return Filled("Story_View_%d_Character_%d.png", level, character);
}

std::string Story::VoiceFile(int level, int character) {
  return Filled("Story_View_%d_Character_%d.mp3", level, character);
}

std::shared_ptr<eng::Scene> Story::scene() { return MakeSceneWith<Story>(); }

std::shared_ptr<Story> Story::create() { return MakeLayer<Story>(); }

bool Story::init() {
  // startKeyBack after 0.2 s; report the screen.
  ScheduleKeyBack(0.2f);
  ReportScreen("ArtRoomScene");

  // Card, picture, close button and the sentence.
  auto onButton = [this](eng::MenuItem* item) { bg(item); };
  cardButton =
      createButton(this, "Complete_PopupBg.png", "Complete_PopupBg.png", onButton, 384, 512);
  if (cardButton) cardButton->setScaleY(1.3f);
  std::string picture = PictureFile(Which_Level, Which_Character);
  pictureButton = createButton(this, picture, picture, onButton, 384, 512);
  closeButton = createButton(this, "Close_Story.png", "Close_Story.png", onButton, 677, 927);
  text = createLabel(this, VeskMultiLanguageString(StoryKey(Which_Level, Which_Character)),
                     "Gabriola.ttf", 454, 265, 54, eng::Color3B{61, 145, 145}, 1);
  if (text) {
    text->setLocalZOrder(1);
    text->setAnchorPoint({0.5f, 0.7f});
    text->setDimensions(eng::Size(470, 240));
  }

  // The story is read out; after 1.5 s touches come on and the opening vocal plays,
  // and after 5 s the card closes by itself.
  soundId = eng::audio().playEffect(VoiceFile(Which_Level, Which_Character));
  scheduleOnce([this](float) { setTouchOn(); }, 1.5f, "setTouchOn");
  scheduleOnce([this](float) { playStartingVocal(); }, 1.5f, "playStartingVocal");
  scheduleOnce([this](float) { CloseStory(); }, 5.0f, "CloseStory");

  // The card unfolds downward from the top edge.
  setScale(0.8f);
  setAnchorPoint({0.5f, 1.0f});
  setScaleY(0.0f);
  runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1.0f)));
  setTag(kStoryTag);
  return true;
}

void Story::pauseParent(eng::Node* node) {
  if (!node) return;
  pausedParent = node;
  FreezeTwoLevels(node, true);
  FreezeNode(this, false);
}

void Story::resumeParent(eng::Node* node) {
  if (node) FreezeTwoLevels(node, false);
}

void Story::bg(eng::MenuItem* item) {
  if (!item || item != closeButton) return;
  CloseSteps();
}

void Story::CloseSteps() {
  eng::audio().stopEffect(soundId);
  soundId = eng::audio().playEffect("Other button.mp3");
  if (closeButton) closeButton->setEnabled(false);
  resumeParent(pausedParent);
  runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1.0f, 0.0f)));
}

void Story::CloseStory() {
  if (closeButton) closeButton->setEnabled(false);
  CloseSteps();
  // The click just started is cut at once: an automatic close is silent.
  eng::audio().stopEffect(soundId);
}

void Story::playStartingVocal() { eng::audio().playEffect("StartingVocal.mp3"); }

void Story::onKeyBack() {
  CloseStory();
  setKeypadEnabled(false);
}
