/*
 * Implements the shared helpers for parking tools, converting points and boxes between node
 * spaces, and spacing out sounds. Conversions go through world space, so they work between nodes
 * with different parents. The sound gates refuse requests while a wait is pending, kept either in
 * a flag or as an action running on a timer node.
 */
#include "toolkit/DeskHelpers.h"

#include "engine/actions/actions.h"
#include "engine/services/services.h"
#include "shell/Globals.h"

void Park(eng::Node* node) {
  if (node) node->setPosition(kParked);
}

// Exact comparison works because Park stores this same constant. The y is ignored, and null counts
// as not parked.
bool IsParked(const eng::Node* node) { return node && node->getPositionX() == kParked.x; }

float DesignScaleMean() { return (DesignScaleX() + DesignScaleY()) / 2; }

bool InRect(eng::Vec2 p, float x0, float x1, float y0, float y1) {
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// Centre (100, 50) with side 20 gives a rectangle starting at (90, 40).
eng::Rect SquareAround(eng::Vec2 centre, float side) {
  return {centre.x - side / 2, centre.y - side / 2, side, side};
}

eng::Vec2 ConvertBetween(const eng::Node* from, const eng::Node* to, eng::Vec2 p) {
  if (!from || !to) return p;
  return to->convertToNodeSpace(from->convertToWorldSpace(p));
}

// A node without a parent gets its own position back unconverted; the node itself must not be
// null.
eng::Vec2 PlaceIn(const eng::Node* space, const eng::Node* node) {
  return ConvertBetween(node->getParent(), space, node->getPosition());
}

eng::Rect BoxIn(const eng::Node* space, const eng::Node* node) {
  if (!node) return {};
  if (node->getParent() == space) return node->getBoundingBox();
  return BoxThroughWorld(space, node);
}

eng::Rect BoxThroughWorld(const eng::Node* space, const eng::Node* node) {
  if (!node) return {};
  return space->worldToNodeTransform().applyToRect(node->getWorldBoundingBox());
}

// The position is converted before removal, while the old parent is still known, and `keep` holds
// the node alive while no parent owns it.
void Reparent(eng::Node* node, eng::Node* to, int z) {
  if (!node || !to || !node->getParent()) return;
  eng::NodePtr keep = node->sharedFromThis();
  eng::Vec2 at = ConvertBetween(node->getParent(), to, node->getPosition());
  node->removeFromParent(false);
  node->setPosition(at);
  to->addChild(keep, z);
}

// The tool counts as parked only after the glide ends, since Place runs last.
void GlideHomeAndPark(eng::Node* tool, eng::Vec2 home, float seconds) {
  tool->runAction(
      eng::Sequence::create({eng::MoveTo::create(seconds, home), eng::Place::create(kParked)}));
}

void GlideHomeAndParkAfter(eng::Node* tool, eng::Vec2 home, float delay, float seconds) {
  tool->runAction(
      eng::Sequence::create({eng::DelayTime::create(delay), eng::MoveTo::create(seconds, home),
                             eng::Place::create(kParked)}));
}

bool SoundGate::Play(eng::Node* owner, const std::string& file, float gap) {
  if (busy_) return false;
  busy_ = true;
  soundId_ = eng::audio().playEffect(file);
  // The timer captures this gate by pointer, so the gate must outlive the pending call.
  owner->scheduleOnce([this](float) { Open(); }, gap, key_);
  return true;
}

void SoundGate::Open() {
  if (cutAtEnd_ && soundId_) eng::audio().stopEffect(soundId_);
  busy_ = false;
}

// Any running action shuts the gate, not just its own wait. A null timer counts as shut.
bool PassTimerGate(eng::Node* timer, float seconds) {
  if (!timer || timer->getNumberOfRunningActions() > 0) return false;
  timer->runAction(eng::DelayTime::create(seconds));
  return true;
}

// The wait starts with the sound and does not cut it off when it ends.
bool PlayWhileTimerIdle(eng::Node* timer, const std::string& file, float seconds) {
  if (!timer || timer->getNumberOfRunningActions() > 0) return false;
  eng::audio().playEffect(file);
  timer->runAction(eng::DelayTime::create(seconds));
  return true;
}
