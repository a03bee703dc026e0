/*
 * Lays out the tools' tray and in-use images, glides and fades them, swings the hint card and ends
 * the steps of a level. ToolTray moves the nodes it points to, while TrayLevel decides when,
 * following touches and the order of the tools. A pick passes through BeforePick and AfterPick and
 * a release through BeforeRelease; FinishStep marks a tool done and enables the next. All per-tool
 * lists share one index, so Init must size them before BuildTrayImages fills them.
 */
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
  // A null entry means that the tool has no such image. The done flags are not sized here, because
  // the tray only refers to the desk's list.
  trayImage.assign(count, nullptr);
  inUseImage.assign(count, nullptr);
  home.assign(count, nullptr);
  trayParts.assign(count, {});
  toolSlot.assign(count, {});
  toolTarget.assign(count, {});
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
  // The delay grows even for a tool that is skipped, so the others keep their times: two tools
  // from 1.95 with a stagger of 0.05 start at 1.95 and 2.00.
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
  // A swing still under way is stopped first, or two rotations would pull the card towards
  // different angles. 90 degrees is up and 0 is down.
  hintCard->stopAllActions();
  hintCard->runAction(eng::EaseBounceOut::create(eng::RotateTo::create(0.2f, 90)));
}

void ToolTray::SwingHintCardDown(int tool) {
  if (!hintCard) return;
  char name[128];
  // The pattern is used as a format string and must take exactly one int. Tool 0 gives picture 1,
  // and a name over 127 characters is cut off.
  std::snprintf(name, sizeof name, hintCardPattern.c_str(), tool + 1);
  hintCard->setTexture(name);
  hintCard->stopAllActions();
  hintCard->runAction(eng::EaseElasticOut::create(eng::RotateTo::create(0.5f, 0)));
}

void ToolTray::HideHintLayers() {
  for (auto* layer : hintLayers)
    if (layer) layer->HideHint();
}

bool ToolTray::PlaySfxContinous(const std::string& file, float seconds) {
  return PlayWhileTimerIdle(sfxTimer, file, seconds);
}

void ToolTray::ReturnTool(int tool, float delay, eng::Vec2 offset) {
  if (!valid(tool)) return;
  // A tool without a home node of its own uses its tray image, which AfterPick may have hidden.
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
    t->setAnchorPoint({0.5f, 0});
    // Only x is changed, so the image waits at its slot's height until ToolEntry or MoveIn glides
    // it in. The slot must therefore be set before this runs.
    t->setPositionX(1000);
    if (!first) t->setOpacity(kToolWaiting);
    tray.trayImage[tool] = t;
  }
  if (inUseImage && *inUseImage) {
    eng::Sprite* u = createSprite(level, inUseImage, kParked, inUseZ);
    u->setAnchorPoint({0.5f, 0});
    tray.inUseImage[tool] = u;
  }
}

// ---- the level's default rules ---------------------------------------------------------

void TrayLevel::HideAllHint() {
  tray.SwingHintCardUp();
  tray.HideHintLayers();
}

void TrayLevel::ShowToolPickHint(int tool) {
  // The hints are cleared even when the tool is out of range or has no pick hint, so passing -1
  // simply clears them.
  HideAllHint();
  if (!tray.valid(tool) || !trayHooks_[tool].pickHint) return;
  tray.GlidePickHint(tool, trayHooks_[tool].hintFrom);
}

void TrayLevel::EnableTool(int tool, float delay) {
  const int previous = PreviousTool(tool);
  // The first tool has no previous one, so nothing is dimmed. The extra tray parts dim at once,
  // while the tray image fades after the delay.
  if (tray.valid(previous))
    for (eng::Node* part : tray.trayParts[previous]) part->setOpacity(kToolWaiting);
  tray.ShowPanel();
  ShowToolPickHint(tool);
  tray.FadeInTool(tool, previous, delay, dimmedOpacity);
}

void TrayLevel::ToolEntry(int first, int last, float delay) { tray.ToolEntry(first, last, delay); }

void TrayLevel::ShowToolHint(int tool) {
  if (!tray.valid(tool) || toolDone[tool]) return;
  tray.SwingHintCardDown(tool);
  if (Desk(tool).onHint) Desk(tool).onHint();
}

void TrayLevel::ReturnTool(int tool, float delay) {
  if (!tray.valid(tool)) return;
  tray.ReturnTool(tool, delay, trayHooks_[tool].homeOffset);
}

eng::Vec2 TrayLevel::InLevel(const eng::Node* n) const {
  return n ? PlaceIn(this, n) : eng::Vec2{};
}

void TrayLevel::FinishStep(int tool, const StepEnd& end) {
  if (end.stopDrag) isDragging = false;
  if (end.showPanel) tray.ShowPanel();
  // The flag is set before the next tool is enabled and the hints change, so ShowToolHint already
  // treats this tool as finished.
  if (tray.valid(tool)) toolDone[tool] = true;
  const int next = NextTool(tool);
  // After the last tool there is no next one and this is skipped; the fade below ignores a
  // negative number by itself.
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
  // Anchored at its top-left corner, the card turns about that corner; it starts at 90 degrees,
  // which is the raised position.
  card->setAnchorPoint({0, 1});
  card->setRotation(90);
  tray.hintCard = card;
}

void TrayLevel::onTouchesBegan(const eng::TouchList& touches) { TouchBegan(StoreTouch(touches)); }

void TrayLevel::onTouchesMoved(const eng::TouchList& touches) {
  // Kept before StoreTouch replaces touchPoint with the new touch.
  eng::Vec2 previous = touchPoint;
  TouchMoved(StoreTouch(touches), previous);
}

void TrayLevel::onTouchesEnded(const eng::TouchList& touches) { TouchEnded(StoreTouch(touches)); }

// ---- the tray's side of picking and letting go -----------------------------------------

void TrayLevel::BeforePick(int tool, eng::Vec2) {
  TapButtonSound();
  HideAllHint();
  // The clearing above has just sent the card up; for a tool not yet done, this stops that swing
  // and brings the card down with the new picture.
  ShowToolHint(tool);
}

void TrayLevel::AfterPick(int tool, eng::Vec2 p) {
  tray.HidePanel();
  OnToolPicked(tool, p);
  if (!trayHooks_[tool].keepTrayImage && tray.trayImage[tool])
    tray.trayImage[tool]->setVisible(false);
}

void TrayLevel::BeforeRelease() {
  tray.ShowPanel();
  if (cardUpOnRelease) tray.SwingHintCardUp();
  HideAllHint();
  // Clearing comes first, then the hand leads back to the tool just let go, so that it can be
  // picked again.
  ShowToolPickHint(currentTool);
}

// ---- pieces thrown away ------------------------------------------------------------------

eng::Sprite* ThrowCopy(eng::Node* parent, const std::string& image, eng::Vec2 from, int z,
                       eng::Vec2 to, float height, float seconds, float turn) {
  eng::Sprite* copy = createSprite(parent, image, from, z);
  std::vector<eng::FiniteActionPtr> together{eng::JumpTo::create(seconds, to, height, 1)};
  if (turn != 0) together.push_back(eng::RotateBy::create(seconds, turn));
  copy->runAction(eng::Sequence::create({eng::Spawn::create(together), eng::RemoveSelf::create()}));
  // The copy removes itself when the jump ends, so the returned pointer is good only until then
  // unless the caller holds the node.
  return copy;
}
