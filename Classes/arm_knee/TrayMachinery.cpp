#include "arm_knee/TrayMachinery.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SceneHelpers.h"

// ---- the tray's nodes and flags --------------------------------------------------------

void ToolTray::Init(int count) {
  trayImage.assign(count, nullptr);
  inUseImage.assign(count, nullptr);
  home.assign(count, nullptr);
  trayParts.assign(count, {});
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

void ToolTray::MoveIn(int first, int last, float delay, float stagger) {
  for (int i = first; i <= last; ++i, delay += stagger)
    if (valid(i) && trayImage[i]) MoveToPositionEffect(trayImage[i], toolSlot[i], delay);
}

void ToolTray::MoveOut(int first, int last, float delay, float stagger) {
  for (int i = first; i <= last; ++i, delay += stagger)
    if (valid(i) && trayImage[i]) MoveToPositionEffect(trayImage[i], {1000, toolSlot[i].y}, delay);
}

void ToolTray::FadeInTool(int tool, int previous, float delay, uint8_t previousOpacity) {
  if (valid(tool) && trayImage[tool])
    trayImage[tool]->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay), eng::FadeTo::create(1.0f, kToolReady)}));
  if (valid(previous) && trayImage[previous])
    trayImage[previous]->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay), eng::FadeTo::create(1.0f, previousOpacity)}));
}

void ToolTray::FadeTray(int tool, uint8_t opacity, float seconds) {
  if (valid(tool) && trayImage[tool])
    trayImage[tool]->runAction(eng::FadeTo::create(seconds, opacity));
}

void ToolTray::GlidePickHint(int tool, eng::Vec2 fromOffset) {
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

void ToolTray::HideHintLayers() {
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

void ToolTray::ReturnTool(int tool, float delay, eng::Vec2 offset) {
  if (!valid(tool)) return;
  eng::Node* to = home[tool] ? home[tool] : trayImage[tool];
  ToolBackToPositionEffect(inUseImage[tool], to, toolSlot[tool] + offset, delay);
}

void ToolTray::ShowPanel() const {
  if (settingPanel) settingPanel->showSettingPanal();
}

void ToolTray::HidePanel() const {
  if (settingPanel) settingPanel->hideSettingPanal();
}

void BuildTrayImages(ToolTray& tray, eng::Node* level, int tool, const char* trayImage,
                     const char* inUseImage, int trayZ, int inUseZ, bool first) {
  if (trayImage && *trayImage) {
    eng::Sprite* t = createSprite(level, trayImage, tray.toolSlot[tool], trayZ);
    if (t) {
      t->setAnchorPoint({0.5f, 0});
      t->setPositionX(1000);
      if (!first) t->setOpacity(kToolWaiting);
    }
    tray.trayImage[tool] = t;
  }
  if (inUseImage && *inUseImage) {
    eng::Sprite* u = createSprite(level, inUseImage, kParked, inUseZ);
    if (u) u->setAnchorPoint({0.5f, 0});
    tray.inUseImage[tool] = u;
  }
}

// ---- the level's default rules ---------------------------------------------------------

void TrayLevel::HideAllHint() {
  tray.SwingHintCardUp();
  tray.HideHintLayers();
}

void TrayLevel::ShowToolPickHint(int tool) {
  HideAllHint();
  if (!tray.valid(tool) || !tools_[tool].pickHint) return;
  tray.GlidePickHint(tool, tools_[tool].hintFrom);
}

void TrayLevel::EnableTool(int tool, float delay) {
  const int previous = PreviousTool(tool);
  if (tray.valid(previous))
    for (eng::Node* part : tray.trayParts[previous])
      if (part) part->setOpacity(kToolWaiting);
  tray.ShowPanel();
  ShowToolPickHint(tool);
  tray.FadeInTool(tool, previous, delay, dimmedOpacity);
}

int TrayLevel::PreviousTool(int tool) const {
  for (size_t k = 1; k < order_.size(); ++k)
    if (order_[k] == tool) return order_[k - 1];
  return -1;
}

bool TrayLevel::AllDoneBefore(int tool) const {
  for (int t : order_) {
    if (t == tool) return true;
    if (!tray.toolDone[t]) return false;
  }
  return true;
}

int TrayLevel::NextTool(int tool) const {
  for (size_t k = 0; k + 1 < order_.size(); ++k)
    if (order_[k] == tool) return order_[k + 1];
  return -1;
}

void TrayLevel::ToolEntry(int first, int last, float delay) { tray.ToolEntry(first, last, delay); }

void TrayLevel::ShowToolHint(int tool) {
  if (!tray.valid(tool) || tray.toolDone[tool]) return;
  tray.SwingHintCardDown(tool);
  if (tools_[tool].onHint) tools_[tool].onHint();
}

void TrayLevel::ReturnTool(int tool, float delay) {
  if (!tray.valid(tool)) return;
  tray.ReturnTool(tool, delay, tools_[tool].homeOffset);
}

eng::Vec2 TrayLevel::InLevel(const eng::Node* n) const {
  if (!n) return {};
  return ConvertBetween(n->getParent(), this, n->getPosition());
}

void TrayLevel::FinishStep(int tool, const StepEnd& end) {
  if (end.stopDrag) isDragging = false;
  if (end.showPanel) tray.ShowPanel();
  if (tray.valid(tool)) tray.toolDone[tool] = true;
  const int next = NextTool(tool);
  if (end.enableNext && next >= 0) EnableTool(next, end.enableDelay);
  if (end.returnTool) ReturnTool(tool, end.returnDelay);
  if (end.burst) ToolBurst(end.burstAt, end.burstDelay);
  if (end.cardUp) tray.SwingHintCardUp();
  if (end.handOver) {
    tray.FadeTray(next, 255, 1.0f);
    tray.FadeTray(tool, 150, 0.5f);
  }
}

void TrayLevel::AddRoom(const std::string& backgroundImage, const std::string& cardImage,
                        int cardZ) {
  background = createBackground(this, backgroundImage);
  tray.sfxTimer = background;
  eng::Sprite* card = createSprite(this, cardImage, 0, My_ScreenSize.height + I5_Height, cardZ);
  if (card) {
    card->setAnchorPoint({0, 1});
    card->setRotation(90);
  }
  tray.hintCard = card;
}

void TrayLevel::onTouchesBegan(const eng::TouchList& touches) { TouchBegan(StoreTouch(touches)); }

void TrayLevel::onTouchesMoved(const eng::TouchList& touches) {
  eng::Vec2 previous = touchPoint;
  TouchMoved(StoreTouch(touches), previous);
}

void TrayLevel::onTouchesEnded(const eng::TouchList& touches) { TouchEnded(StoreTouch(touches)); }

// ---- picking, dragging and letting go --------------------------------------------------

bool TrayLevel::Pickable(int tool, eng::Vec2 p) const {
  eng::Sprite* t = tray.trayImage[tool];
  eng::Sprite* u = tray.inUseImage[tool];
  if (!t || !u || t->getOpacity() != kToolReady) return false;
  if (!t->getBoundingBox().containsPoint(p)) return false;
  bool parked = u->getPositionX() == kParked.x;
  switch (tools_[tool].pick) {
    case PickRule::MainView:
      return !isZoomOpen && parked;
    case PickRule::ZoomView:
      return isZoomOpen && t->isVisible();
    case PickRule::ZoomViewParked:
      return isZoomOpen && t->isVisible() && parked;
    case PickRule::Never:
      return false;
  }
  return false;
}

bool TrayLevel::PickFromTray(eng::Vec2 p) {
  for (int i = 0; i < tray.count(); ++i) {
    if (!Pickable(i, p)) continue;
    PickTool(i, p);
    return true;
  }
  if (tray.valid(currentTool) && tools_[currentTool].onRetake) tools_[currentTool].onRetake(p);
  return false;
}

void TrayLevel::PickTool(int tool, eng::Vec2 p) {
  const Hooks& h = tools_[tool];
  TapButtonSound();
  HideAllHint();
  ShowToolHint(tool);
  currentTool = tool;
  PlayToolVocal();
  isDragging = true;
  if (eng::Sprite* u = tray.inUseImage[tool]) u->setPosition(p + h.pickOffset);
  tray.HidePanel();
  OnToolPicked(tool, p);
  if (!h.keepTrayImage && tray.trayImage[tool]) tray.trayImage[tool]->setVisible(false);
  if (h.onPick) h.onPick(p);
}

bool TrayLevel::TapTool(eng::Vec2 p) {
  if (!tray.valid(currentTool) || !tools_[currentTool].onTap) return false;
  tools_[currentTool].onTap(p);
  return true;
}

void TrayLevel::DragTool(eng::Vec2 p) {
  if (!tray.valid(currentTool)) return;
  const Hooks& h = tools_[currentTool];
  if (eng::Sprite* tool = tray.inUseImage[currentTool]) {
    eng::Vec2 to = p + h.dragOffset, at = tool->getPosition();
    const DragLimits& l = h.limits;
    if (to.x > l.minX && to.x < l.maxX) at.x = to.x;
    if (to.y > l.minY && to.y < l.maxY) at.y = to.y;
    tool->setPosition(at);
  }
  if (h.onMove) h.onMove();
}

void TrayLevel::PhaseMove(eng::Vec2 p, eng::Vec2 previous) {
  if (tray.valid(currentTool) && tools_[currentTool].onPhaseMove)
    tools_[currentTool].onPhaseMove(p, previous);
}

void TrayLevel::ReleaseTool() {
  isDragging = false;
  tray.ShowPanel();
  if (cardUpOnRelease) tray.SwingHintCardUp();
  HideAllHint();
  ShowToolPickHint(currentTool);
  if (!tray.valid(currentTool)) return;
  if (tools_[currentTool].onRelease)
    tools_[currentTool].onRelease();
  else
    ReturnTool(currentTool, 0);
}

void TrayLevel::PhaseRelease() {
  if (tray.valid(currentTool) && tools_[currentTool].onPhaseRelease)
    tools_[currentTool].onPhaseRelease();
}

// ---- small geometry helpers ------------------------------------------------------------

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

eng::Rect BoxIn(const eng::Node* level, const eng::Node* n) {
  if (!n) return {};
  if (n->getParent() == level) return n->getBoundingBox();
  return level->worldToNodeTransform().applyToRect(n->getWorldBoundingBox());
}

void Reparent(eng::Node* node, eng::Node* to, int z) {
  if (!node || !to || !node->getParent()) return;
  eng::NodePtr keep = node->sharedFromThis();
  eng::Vec2 at = ConvertBetween(node->getParent(), to, node->getPosition());
  node->removeFromParent(false);
  node->setPosition(at);
  to->addChild(keep, z);
}

float UniformScale() { return (DesignScaleX() + DesignScaleY()) / 2; }
