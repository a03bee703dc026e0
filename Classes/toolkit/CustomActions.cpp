/*
 * Carries out the small actions that sequences use to change a node, play a sound or switch an
 * animation at a set moment. The interval actions do their work in startWithTarget and leave
 * update empty, while the two skeletal ones work in update, on the node given at creation rather
 * than the running target. Cloning goes back through create with the stored settings, so a copy
 * starts fresh and shares no running state such as a sound id.
 */
#include "toolkit/CustomActions.h"

#include "engine/core/node.h"
#include "engine/nodes/sprite.h"
#include "engine/services/services.h"

// ---- ImageChange ------------------------------------------------------------

std::shared_ptr<ImageChange> ImageChange::create(const std::string& file, float duration) {
  // Plain new is needed because std::make_shared cannot reach the private constructor.
  return std::shared_ptr<ImageChange>(new ImageChange(file, duration));
}

// Zero duration selects the immediate branch in startWithTarget.
std::shared_ptr<ImageChange> ImageChange::create(const std::string& file) {
  return create(file, 0);
}

// With a duration of 0.5 the target gets a 0.5 s wait followed by a one-picture animation. That
// sequence runs beside this action, so stopping this action alone does not call off the swap.
void ImageChange::startWithTarget(eng::Node* target) {
  IntervalAction::startWithTarget(target);
  if (!target) return;
  if (duration_ <= 0) {
    // No span: the picture changes right now.
    if (auto* sprite = dynamic_cast<eng::Sprite*>(target)) sprite->setTexture(file_);
    // Without this return the same picture would also be queued as a second action.
    return;
  }
  // The swap is an action of the sprite itself, so stopping the sprite's
  // actions before the span is over cancels it.
  target->runAction(eng::Sequence::create({
      eng::DelayTime::create(duration_),
      eng::Animate::create({file_}, 0.1f, false),
  }));
}

void ImageChange::update(float) {}

eng::ActionPtr ImageChange::clone() const { return create(file_, duration_); }

// ---- SoundAction ------------------------------------------------------------

std::shared_ptr<SoundAction> SoundAction::create(const std::string& file, float duration) {
  return std::shared_ptr<SoundAction>(new SoundAction(file, duration));
}

void SoundAction::startWithTarget(eng::Node* target) {
  IntervalAction::startWithTarget(target);
  // The id is kept because stop needs it to end this very sound.
  soundId_ = eng::audio().playForSpan(file_, duration_);
  playing_ = true;
}

void SoundAction::update(float) {}

// Clearing the flag makes a repeated stop harmless: the effect is stopped once per start, and a
// stop before any start touches no sound.
void SoundAction::stop() {
  // The span is over (or the action was cut short): the sound goes with it.
  if (playing_) {
    eng::audio().stopEffect(soundId_);
    playing_ = false;
  }
  IntervalAction::stop();
}

eng::ActionPtr SoundAction::clone() const { return create(file_, duration_); }
// A sound has no backward form, so reversing yields the same action as clone.
eng::ActionPtr SoundAction::reverse() const { return create(file_, duration_); }

// ---- TagChange / ZorderChange / SetOpacity ------------------------------------

std::shared_ptr<TagChange> TagChange::create(unsigned int value) {
  return std::shared_ptr<TagChange>(new TagChange(value));
}

void TagChange::startWithTarget(eng::Node* target) {
  IntervalAction::startWithTarget(target);
  if (target) target->setTag(int(value_));
}

void TagChange::update(float) {}
eng::ActionPtr TagChange::clone() const { return create(value_); }

std::shared_ptr<ZorderChange> ZorderChange::create(unsigned int value) {
  return std::shared_ptr<ZorderChange>(new ZorderChange(value));
}

void ZorderChange::startWithTarget(eng::Node* target) {
  IntervalAction::startWithTarget(target);
  // The cast lets negative orders through: -1 given to create is held as 4294967295 and becomes -1
  // again here.
  if (target) target->setLocalZOrder(int(value_));
}

void ZorderChange::update(float) {}
eng::ActionPtr ZorderChange::clone() const { return create(value_); }

std::shared_ptr<SetOpacity> SetOpacity::create(unsigned int value) {
  return std::shared_ptr<SetOpacity>(new SetOpacity(value));
}

void SetOpacity::startWithTarget(eng::Node* target) {
  IntervalAction::startWithTarget(target);
  // The mask wraps rather than clamps: 255 stays 255, but 256 becomes 0.
  if (target) target->setOpacity(uint8_t(value_ & 0xFFu));
}

void SetOpacity::update(float) {}
eng::ActionPtr SetOpacity::clone() const { return create(value_); }

// ---- SetAnimation / AddAnimation ------------------------------------------------

namespace {

// The skeletal node named at creation, if it still exists.
eng::SkeletonAnimation* liveNode(eng::SkeletonAnimation* node,
                                 const std::weak_ptr<eng::Node>& ref) {
  if (!node) return nullptr;
  // The lock is released on return, so callers must use the pointer at once and not store it.
  auto locked = ref.lock();
  return locked ? node : nullptr;
}

}  // namespace

SetAnimation::SetAnimation(eng::SkeletonAnimation* node, const std::string& name, bool loop)
    : node_(node), name_(name), loop_(loop) {
  // The weak reference is set only if a shared_ptr already owns the node; otherwise it stays empty
  // and the action treats the node as gone.
  if (node) nodeRef_ = node->weak_from_this();
}

std::shared_ptr<SetAnimation> SetAnimation::create(eng::SkeletonAnimation* node,
                                                   const std::string& name, bool loop) {
  return std::shared_ptr<SetAnimation>(new SetAnimation(node, name, loop));
}

void SetAnimation::update(float) {
  if (auto* node = liveNode(node_, nodeRef_)) node->setAnimation(0, name_, loop_);
}

eng::ActionPtr SetAnimation::clone() const {
  // Going through liveNode hands the constructor null for a vanished node, so it never calls
  // weak_from_this on a dangling pointer.
  return create(liveNode(node_, nodeRef_), name_, loop_);
}

AddAnimation::AddAnimation(eng::SkeletonAnimation* node, const std::string& name, bool loop)
    : node_(node), name_(name), loop_(loop) {
  if (node) nodeRef_ = node->weak_from_this();
}

std::shared_ptr<AddAnimation> AddAnimation::create(eng::SkeletonAnimation* node,
                                                   const std::string& name, bool loop) {
  return std::shared_ptr<AddAnimation>(new AddAnimation(node, name, loop));
}

void AddAnimation::update(float) {
  // The final 0 is the extra delay before the queued animation.
  if (auto* node = liveNode(node_, nodeRef_)) node->addAnimation(0, name_, loop_, 0);
}

eng::ActionPtr AddAnimation::clone() const {
  return create(liveNode(node_, nodeRef_), name_, loop_);
}
