/*
 * Creates nodes, hangs them under a parent and starts the common effects on them. Sprites and
 * backgrounds all pass through addSprite, so placing, ownership and the answer to a null parent
 * are settled in one spot. The effects are sequences run beside the node's other actions, with the
 * delay as first step, so stopping the node's actions also cancels an effect still waiting. The
 * skeleton helpers read or change the node directly and take effect at once.
 */
#include "toolkit/SceneHelpers.h"

#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/base/log.h"
#include "engine/services/services.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SkeletonCache.h"

namespace {

// Endless in practice: the largest count the runtime's repeat takes.
constexpr uint32_t kEndless = 0xFFFFFFFFu;

// A sprite lives only as a child: without a parent nothing would own it, so
// there is no sprite to hand back.
eng::Sprite* addSprite(eng::Node* parent, const std::shared_ptr<eng::Sprite>& sprite, eng::Vec2 p,
                       int z) {
  if (!parent) {
    eng::log("createSprite: no parent for \"%s\"", sprite->imageFile().c_str());
    return nullptr;
  }
  sprite->setPosition(p);
  parent->addChild(sprite, z);
  return sprite.get();
}

}  // namespace

eng::Sprite* createSprite(eng::Node* parent, const std::string& file, float x, float y) {
  return addSprite(parent, eng::Sprite::create(file), {x, y}, 0);
}

eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 point) {
  return addSprite(parent, eng::Sprite::create(file), point, 0);
}

eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 point, int z) {
  return addSprite(parent, eng::Sprite::create(file), point, z);
}

eng::Sprite* createSprite(eng::Node* parent, const std::string& file, float x, float y, int z) {
  return addSprite(parent, eng::Sprite::create(file), {x, y}, z);
}

eng::Sprite* createSprite(eng::Node* parent, const std::shared_ptr<eng::Texture>& texture, float x,
                          float y, int z) {
  // A null texture still yields a sprite, just one without an image, so the caller gets a usable
  // node to fill later.
  auto sprite = texture ? eng::Sprite::createWithTexture(texture) : eng::Sprite::create();
  eng::Sprite* s = addSprite(parent, sprite, {x, y}, 0);
  // addSprite returns null when there is no parent.
  if (s) s->setLocalZOrder(z);
  return s;
}

eng::Sprite* createBackground(eng::Node* parent, const std::string& image,
                              const std::string& tallImage) {
  // The tall image replaces the plain one entirely; there is no fallback to `image` if a tall name
  // was given.
  const std::string& file = tallImage.empty() ? image : tallImage;
  return addSprite(parent, eng::Sprite::create(file), {384, 512}, 0);
}

eng::MenuItemImage* createButton(eng::Node* parent, const std::string& normalImage,
                                 const std::string& selectedImage, eng::MenuCallback callback,
                                 float x, float y) {
  auto button = eng::MenuItemImage::create(normalImage, selectedImage, std::move(callback));
  if (!parent) {
    eng::log("createButton: no parent for \"%s\"", normalImage.c_str());
    return nullptr;
  }
  // The menu owns the button and the parent owns the menu. The position and z-order within the
  // parent belong to the menu, so moving the returned button only shifts it relative to its menu.
  auto menu = eng::Menu::create({button});
  menu->setPosition(x, y);
  parent->addChild(menu, 0);
  return button.get();
}

eng::Label* createLabel(eng::Node* parent, const std::string& text, const std::string& fontFile,
                        float x, float y, float fontSize, eng::Color3B color, int tag) {
  auto label = eng::Label::createWithTTF(text, fontFile, fontSize);
  label->setAnchorPoint({0.5f, 0.7f});
  label->setPosition(x, y);
  // Callers give a colour without alpha; the text is made fully opaque.
  label->setTextColor(eng::Color4B{color.r, color.g, color.b, 255});
  label->setTag(tag);
  if (parent) parent->addChild(label, 1);
  return label.get();
}

eng::SkeletonAnimation* createSkeletonAnimation(eng::Node* parent, const std::string& skeletonFile,
                                                const std::string& atlasFile, float scale,
                                                eng::Vec2 point, int z) {
  // The internal scale is fixed at 1 and the size is set on the node, so callers that want
  // different sizes still ask the cache for the same data.
  auto node = CreateSkeletonWithCache(skeletonFile, atlasFile, 1);
  node->setScale(scale);
  node->setTimeScale(1);
  node->setPosition(point);
  if (parent) parent->addChild(node, z);
  return node.get();
}

eng::ParticleSystem* AddParticle(eng::Node* parent, const std::string& particleFile,
                                 eng::Vec2 point, bool stopped, bool removeWhenFinished, int z) {
  auto particle = eng::ParticleSystem::create(particleFile);
  particle->setPosition(point);
  if (parent) parent->addChild(particle, z);
  if (removeWhenFinished) particle->setAutoRemoveOnFinish(true);
  if (stopped) particle->stopSystem();
  return particle.get();
}

void MoveToPositionEffect(eng::Node* node, eng::Vec2 point, float delay) {
  if (!node) return;
  // The back-out easing runs past the point a little before settling. With a delay of 0.5 the node
  // is at rest 1.5 s after the call.
  node->runAction(eng::Sequence::create({
      eng::DelayTime::create(delay),
      eng::EaseBackOut::create(eng::MoveTo::create(1.0f, point)),
  }));
}

void ToolBackToPositionEffect(eng::Node* tool, eng::Node* tray, eng::Vec2 point, float delay) {
  if (!tool) return;
  // The tray sprite reappears in the very step the tool leaves the canvas,
  // so the tray looks restored without a gap or a double.
  std::weak_ptr<eng::Node> trayRef;
  // The tray may be destroyed during the delay or the glide, so the callback holds a weak
  // reference and does nothing if the tray is gone. A null tray leaves the reference empty, with
  // the same result.
  if (tray) trayRef = tray->weak_from_this();
  // The tool ends at kParked, not at the point, so it must be placed again before its next use.
  // Stopping its actions early also skips the callback, and the tray then stays as it was.
  tool->runAction(eng::Sequence::create({
      eng::DelayTime::create(delay),
      eng::EaseSineOut::create(eng::MoveTo::create(1.0f, point)),
      eng::Place::create(kParked),
      eng::CallFunc::create([trayRef] {
        if (auto t = trayRef.lock()) t->setVisible(true);
      }),
  }));
}

void ScaleInOutEffect(eng::Node* node, float delay) {
  // A second pulse would take a scale caught in mid-swing as its base: a node of scale 1.0 caught
  // at 1.05 would then swing up to 1.15. The check also holds during the delay, as the waiting
  // sequence already carries the tag.
  if (!node || node->getActionByTag(kScaleInOutTag)) return;
  float sx = node->getScaleX(), sy = node->getScaleY();
  auto pulse = eng::Sequence::create({
      eng::ScaleTo::create(0.2f, sx + 0.1f, sy + 0.1f),
      eng::ScaleTo::create(0.2f, sx, sy),
  });
  auto action = eng::Sequence::create({
      eng::DelayTime::create(delay),
      eng::Repeat::create(pulse, kEndless),
  });
  // The tag goes on the outer sequence, because that is the action the node runs and the check
  // above looks up.
  action->setTag(kScaleInOutTag);
  node->runAction(action);
}

float GetAnimationDuration(eng::SkeletonAnimation* node, const std::string& name) {
  // A null node gives 0, the same as a missing animation, so a wait computed from the result is
  // just zero.
  if (!node) return 0;
  return node->animationDuration(name);
}

void HideSlot(eng::SkeletonAnimation* node, const std::string& slotName) {
  if (!node) return;
  if (eng::Slot* slot = node->findSlot(slotName)) slot->a = 0;
}

void ShowSlot(eng::SkeletonAnimation* node, const std::string& slotName) {
  if (!node) return;
  // Sets full alpha, not the value before HideSlot: a slot that was at 0.5 comes back at 1.
  if (eng::Slot* slot = node->findSlot(slotName)) slot->a = 1;
}

void HideSlotSubStr(eng::SkeletonAnimation* node, const std::string& text) {
  if (!node) return;
  // Taken by reference, so the alpha is written to the skeleton's own slots and not to a copy.
  auto& slots = node->slots();
  for (size_t i = 0; i < slots.size(); ++i) {
    const std::string& name = slots[i].name();
    eng::log("Slot %s", name.c_str());
    eng::log("Str %s", text.c_str());
    // Matches anywhere in the name and is case-sensitive: "eye" hides both "left_eye" and
    // "eyebrow", but not "Eye".
    if (name.find(text) != std::string::npos) {
      slots[i].a = 0;
      eng::log("Hidden %d", int(i));
    }
  }
}

void TapButtonSound() { eng::audio().playEffect("Tap Button.mp3", false); }

void PrintAllAnimation(eng::SkeletonAnimation* node) {
  // A null node logs nothing.
  if (!node) return;
  for (const auto& [name, duration] : node->animations())
    eng::log("%s,%f", name.c_str(), double(duration));
}
