#include "arm_knee/TrayMachinery.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/services/services.h"
#include "shell/SettingPanal.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SceneHelpers.h"

void ToolTray::Init(int count) {
  trayImage.assign(count, nullptr);
  inUseImage.assign(count, nullptr);
  toolSlot.assign(count, {});
  toolTarget.assign(count, {});
  toolDone.assign(count, false);
  vocalPlayed.assign(count, false);
  prompt.assign(count, "");
  vocalEffectId = 0;
}

void ToolTray::ToolEntry(int first, int last, float delay) {
  for (int i = 0; i < count(); ++i) {
    if (!trayImage[i]) continue;
    eng::Vec2 to = toolSlot[i];
    if (i < first || i > last) to.x = 1000;
    MoveToPositionEffect(trayImage[i], to, delay);
  }
}

void ToolTray::FadeInTool(int tool, float delay, uint8_t previousOpacity) {
  if (valid(tool) && trayImage[tool])
    trayImage[tool]->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay), eng::FadeTo::create(1.0f, kToolReady)}));
  if (valid(tool - 1) && trayImage[tool - 1])
    trayImage[tool - 1]->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay), eng::FadeTo::create(1.0f, previousOpacity)}));
}

void ToolTray::ShowToolPickHint(int tool, eng::Vec2 fromOffset) {
  HideAllHint();
  if (!valid(tool) || !pickHint) return;
  eng::Vec2 from = toolSlot[tool] + fromOffset;
  eng::Vec2 to = toolTarget[tool];
  pickHint->OneWayHintAnimation(2.5f, from.x, from.y, to.x, to.y, -2, 1);
}

void ToolTray::SwingHintCardUp(bool onlyWhenStill) {
  if (!hintCard) return;
  if (onlyWhenStill && hintCard->getNumberOfRunningActions() > 0) return;
  hintCard->stopAllActions();
  hintCard->runAction(eng::EaseBounceOut::create(eng::RotateTo::create(0.2f, 90)));
}

void ToolTray::SwingHintCardDown(int tool) {
  if (!hintCard) return;
  char name[128];
  std::snprintf(name, sizeof name, hintCardPattern.c_str(), tool + 1);
  hintCard->setTexture(name);
  hintCard->stopAllActions();
  hintCard->runAction(eng::EaseElasticOut::create(eng::RotateTo::create(0.5f, 0)));
}

void ToolTray::HideAllHint() {
  SwingHintCardUp();
  for (auto* layer : hintLayers)
    if (layer) layer->HideHint();
}

void ToolTray::PlayToolVocal(int tool) {
  if (!valid(tool) || vocalPlayed[tool]) return;
  if (vocalEffectId != 0) eng::audio().stopEffect(vocalEffectId);
  if (!prompt[tool].empty()) vocalEffectId = eng::audio().playEffect(prompt[tool]);
  vocalPlayed[tool] = true;
}

bool ToolTray::PlaySfxContinous(const std::string& file, float seconds) {
  if (!sfxTimer || sfxTimer->getNumberOfRunningActions() > 0) return false;
  eng::audio().playEffect(file);
  sfxTimer->runAction(eng::DelayTime::create(seconds));
  return true;
}

void ToolTray::ReturnTool(int tool, float delay) {
  if (!valid(tool)) return;
  ToolBackToPositionEffect(inUseImage[tool], trayImage[tool], toolSlot[tool], delay);
}

void ToolTray::ShowPanel() const {
  if (settingPanel) settingPanel->showSettingPanal();
}

void ToolTray::HidePanel() const {
  if (settingPanel) settingPanel->hideSettingPanal();
}

eng::Sprite* ThrowCopy(eng::Node* parent, const std::string& image, eng::Vec2 from, int z,
                       eng::Vec2 to, float height, float seconds, float turn) {
  if (!parent) return nullptr;
  eng::Sprite* copy = createSprite(parent, image, from, z);
  if (!copy) return nullptr;
  std::vector<eng::FiniteActionPtr> together{eng::JumpTo::create(seconds, to, height, 1)};
  if (turn != 0) together.push_back(eng::RotateBy::create(seconds, turn));
  copy->runAction(eng::Sequence::create({eng::Spawn::create(together), eng::RemoveSelf::create()}));
  return copy;
}

eng::Vec2 ConvertBetween(const eng::Node* from, const eng::Node* to, eng::Vec2 p) {
  if (!from || !to) return p;
  return to->convertToNodeSpace(from->convertToWorldSpace(p));
}

eng::Rect SquareAround(eng::Vec2 centre, float side) {
  return {centre.x - side / 2, centre.y - side / 2, side, side};
}
