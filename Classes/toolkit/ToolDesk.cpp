/*
 * Carries a touch through a tool's time in the hand: PickAt finds the tool and hands it to Pick,
 * DragTool moves its images, and ReleaseTool ends the drag. SetUpDesk has to come first, because
 * it sizes the per-tool vectors that the other methods index. Releasing does not itself reset
 * currentTool, so the tool stays current until a hook, a callback or DropTool changes it.
 */
#include "toolkit/ToolDesk.h"

#include "engine/services/services.h"
#include "toolkit/ParticleSetup.h"

// Replaces every DeskTool and empties the pick order and prompts, so tools, SetPickOrder and
// prompts must be filled in after this call. The drag, phase, zoom and page state keeps its
// values.
void ToolDesk::SetUpDesk(const eng::Node* space, int count, std::vector<int> order, int none) {
  space_ = space;
  tools_.assign(count, {});
  order_ = std::move(order);
  pickOrder_.clear();
  none_ = none;
  currentTool = none;
  toolDone.assign(count, false);
  vocalPlayed.assign(count, false);
  prompt.assign(count, "");
  vocalEffectId = 0;
}

// ---- the order ---------------------------------------------------------------------------

int ToolDesk::PreviousTool(int tool) const {
  for (size_t k = 1; k < order_.size(); ++k)
    if (order_[k] == tool) return order_[k - 1];
  return kNone;
}

int ToolDesk::NextTool(int tool) const {
  // Writing k + 1 < size() rather than k < size() - 1 keeps an empty order from wrapping the
  // unsigned size.
  for (size_t k = 0; k + 1 < order_.size(); ++k)
    if (order_[k] == tool) return order_[k + 1];
  return kNone;
}

bool ToolDesk::AllDoneBefore(int tool) const {
  // Entries of the order index toolDone unchecked, so they must lie in 0..count-1. A tool missing
  // from the order gets true only when every listed tool is done.
  for (int t : order_) {
    if (t == tool) return true;
    if (!toolDone[t]) return false;
  }
  return true;
}

// ---- picking -----------------------------------------------------------------------------

bool ToolDesk::RuleAllows(const DeskTool& t) const {
  const eng::Sprite* hand = t.inHand.empty() ? nullptr : t.inHand.front();
  switch (t.pick) {
    case PickRule::MainView:
      return hand && !isZoomOpen && IsParked(hand);
    case PickRule::ZoomView:
      return hand && isZoomOpen && t.icon->isVisible();
    case PickRule::ZoomViewParked:
      return hand && isZoomOpen && t.icon->isVisible() && IsParked(hand);
    case PickRule::OnShownPage:
      return t.page == shownPage && t.icon->getScaleX() != 0 && t.icon->isVisible();
    case PickRule::WhenAllowed:
      return true;
    case PickRule::Never:
      return false;
  }
  return false;
}

bool ToolDesk::Pickable(int tool, eng::Vec2 p) const {
  if (!ValidTool(tool)) return false;
  const DeskTool& t = tools_[tool];
  // Must precede RuleAllows and IconBox, which use the icon without a null check.
  if (!t.icon || t.pick == PickRule::Never) return false;
  if (t.needsReady && t.icon->getOpacity() != kToolReady) return false;
  if (!RuleAllows(t) || !IconBox(t).containsPoint(p)) return false;
  return !t.canPick || t.canPick();
}

eng::Rect ToolDesk::IconBox(const DeskTool& t) const { return BoxIn(space_, t.icon); }

bool ToolDesk::PickAt(eng::Vec2 p) {
  auto tryOne = [&](int tool) {
    if (!Pickable(tool, p)) return false;
    Pick(tool, p);
    return true;
  };
  // The first match wins, so the order decides between overlapping icons.
  if (pickOrder_.empty()) {
    for (int i = 0; i < ToolCount(); ++i)
      if (tryOne(i)) return true;
  } else {
    for (int i : pickOrder_)
      if (tryOne(i)) return true;
  }
  if (InHand() && tools_[currentTool].onRetake) tools_[currentTool].onRetake(p);
  return false;
}

void ToolDesk::Pick(int tool, eng::Vec2 p) {
  const DeskTool& t = tools_[tool];
  // Runs while currentTool still names the previous tool.
  BeforePick(tool, p);
  currentTool = tool;
  PlayToolVocal(tool);
  isDragging = true;
  for (eng::Sprite* s : t.inHand) s->setPosition(p + t.pickOffset);
  AfterPick(tool, p);
  if (t.onPick) t.onPick(p);
}

// ---- dragging and letting go -------------------------------------------------------------

bool ToolDesk::TapTool(eng::Vec2 p) {
  if (!InHand() || !tools_[currentTool].onTap) return false;
  tools_[currentTool].onTap(p);
  return true;
}

void ToolDesk::DragTool(eng::Vec2 p) {
  if (!InHand()) return;
  const DeskTool& t = tools_[currentTool];
  for (eng::Sprite* s : t.inHand) {
    eng::Vec2 to = p + t.dragOffset, at = s->getPosition();
    // Each axis is tested alone: with minX 100 and maxX 500, a target x of 520 leaves x where it
    // was while y still follows.
    if (to.x > t.limits.minX && to.x < t.limits.maxX) at.x = to.x;
    if (to.y > t.limits.minY && to.y < t.limits.maxY) at.y = to.y;
    s->setPosition(at);
  }
  if (t.onMove) t.onMove(p);
}

void ToolDesk::PhaseMove(eng::Vec2 p, eng::Vec2 previous) {
  if (InHand() && tools_[currentTool].onPhaseMove) tools_[currentTool].onPhaseMove(p, previous);
}

void ToolDesk::ReleaseTool() {
  isDragging = false;
  // Runs even with an empty hand, and before the check below, so a hook that drops the tool also
  // skips its release.
  BeforeRelease();
  if (!InHand()) return;
  if (tools_[currentTool].onRelease)
    tools_[currentTool].onRelease();
  else
    SendHome(currentTool, 0);
}

void ToolDesk::PhaseRelease() {
  if (InHand() && tools_[currentTool].onPhaseRelease) tools_[currentTool].onPhaseRelease();
}

void ToolDesk::ToolBurst(eng::Vec2 at, float delay) {
  if (burstLayer) burstLayer->ResetParticle(false, at, delay);
}

// ---- the prompt once ---------------------------------------------------------------------

void ToolDesk::PlayToolVocal(int tool) {
  if (!ValidTool(tool) || vocalPlayed[tool]) return;
  // An empty prompt also cuts off the previous one and counts as played.
  if (vocalEffectId != 0) eng::audio().stopEffect(vocalEffectId);
  if (!prompt[tool].empty()) vocalEffectId = eng::audio().playEffect(prompt[tool]);
  vocalPlayed[tool] = true;
}
