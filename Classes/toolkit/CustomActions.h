// The game's own timed actions, which slot into the runtime's sequences to
// swap an image, play a sound for a fixed span, change a tag, z-order or
// opacity, or set / queue a skeletal animation at a precise moment.
#pragma once

#include <memory>
#include <string>

#include "engine/actions/action.h"
#include "engine/actions/actions.h"
#include "engine/skeleton/skeleton.h"

// Swaps the target sprite's image at the end of its span (at once with no
// duration). The swap is a separate action of the sprite, so stopping the
// sprite's actions within the span cancels it.
class ImageChange : public eng::IntervalAction {
 public:
  static std::shared_ptr<ImageChange> create(const std::string& file, float duration);
  static std::shared_ptr<ImageChange> create(const std::string& file);
  void startWithTarget(eng::Node* target) override;
  void update(float t) override;
  eng::ActionPtr clone() const override;
  const std::string& getFileName() const { return file_; }

 private:
  ImageChange(const std::string& file, float duration) : IntervalAction(duration), file_(file) {}
  std::string file_;
};

// Plays an effect once when it starts and stops that effect when the action
// stops (end of span, the sequence moving on, or the node's actions being
// stopped), so the sound lasts at most `duration` seconds.
class SoundAction : public eng::IntervalAction {
 public:
  static std::shared_ptr<SoundAction> create(const std::string& file, float duration);
  void startWithTarget(eng::Node* target) override;
  void update(float t) override;
  void stop() override;
  eng::ActionPtr clone() const override;
  eng::ActionPtr reverse() const override;
  const std::string& getFileName() const { return file_; }
  unsigned getID() const { return soundId_; }

 private:
  SoundAction(const std::string& file, float duration) : IntervalAction(duration), file_(file) {}
  std::string file_;
  unsigned soundId_ = 0;
  bool playing_ = false;
};

// Target's tag = value, at its start.
class TagChange : public eng::IntervalAction {
 public:
  static std::shared_ptr<TagChange> create(unsigned int value);
  void startWithTarget(eng::Node* target) override;
  void update(float t) override;
  eng::ActionPtr clone() const override;
  unsigned int getFileName() const { return value_; }

 private:
  explicit TagChange(unsigned int value) : IntervalAction(0), value_(value) {}
  unsigned int value_;
};

// Target's z-order = value, at its start.
class ZorderChange : public eng::IntervalAction {
 public:
  static std::shared_ptr<ZorderChange> create(unsigned int value);
  void startWithTarget(eng::Node* target) override;
  void update(float t) override;
  eng::ActionPtr clone() const override;
  unsigned int getFileName() const { return value_; }

 private:
  explicit ZorderChange(unsigned int value) : IntervalAction(0), value_(value) {}
  unsigned int value_;
};

// Target's opacity = the low 8 bits of value, at its start.
class SetOpacity : public eng::IntervalAction {
 public:
  static std::shared_ptr<SetOpacity> create(unsigned int value);
  void startWithTarget(eng::Node* target) override;
  void update(float t) override;
  eng::ActionPtr clone() const override;
  unsigned int getFileName() const { return value_; }

 private:
  explicit SetOpacity(unsigned int value) : IntervalAction(0), value_(value) {}
  unsigned int value_;
};

// Sets an animation on track 0 of the given skeletal node (not the node that
// runs the sequence) when reached. The node is not kept alive: if it is gone
// by then, nothing happens.
class SetAnimation : public eng::InstantAction {
 public:
  static std::shared_ptr<SetAnimation> create(eng::SkeletonAnimation* node, const std::string& name,
                                              bool loop);
  void update(float t) override;
  eng::ActionPtr clone() const override;

 private:
  SetAnimation(eng::SkeletonAnimation* node, const std::string& name, bool loop);
  eng::SkeletonAnimation* node_;
  std::weak_ptr<eng::Node> nodeRef_;
  std::string name_;
  bool loop_;
};

// Queues an animation on track 0 of the given skeletal node after the
// current one, with no extra delay.
class AddAnimation : public eng::InstantAction {
 public:
  static std::shared_ptr<AddAnimation> create(eng::SkeletonAnimation* node, const std::string& name,
                                              bool loop);
  void update(float t) override;
  eng::ActionPtr clone() const override;

 private:
  AddAnimation(eng::SkeletonAnimation* node, const std::string& name, bool loop);
  eng::SkeletonAnimation* node_;
  std::weak_ptr<eng::Node> nodeRef_;
  std::string name_;
  bool loop_;
};
