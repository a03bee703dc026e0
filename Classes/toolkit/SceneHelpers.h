// One-call helpers that every screen uses to put content on a layer and to
// give the standard feedback: sprites, backgrounds, one-button menus, labels,
// skeletal characters, particle emitters, the tool glide effects, the pulse,
// skeleton slot visibility and animation lengths, and the button sound.
// Every maker adds what it makes to the parent (the parent's node tree owns
// it) and returns a plain pointer to it. Positions are in design units.
#pragma once

#include <memory>
#include <string>

#include "engine/base/math.h"
#include "engine/core/node.h"
#include "engine/core/texture.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/particles/particle_system.h"
#include "engine/skeleton/skeleton.h"

// Tag under which ScaleInOutEffect registers its pulse.
constexpr int kScaleInOutTag = 5556;

// Sprite from an image file, added at z-order 0 (or z).
eng::Sprite* createSprite(eng::Node* parent, const std::string& file, float x, float y);
eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 point);
eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 point, int z);
eng::Sprite* createSprite(eng::Node* parent, const std::string& file, float x, float y, int z);
// Sprite sharing an already loaded texture; added, then its z-order set to z.
eng::Sprite* createSprite(eng::Node* parent, const std::shared_ptr<eng::Texture>& texture, float x,
                          float y, int z);

// Sprite at the canvas centre (384, 512): the tall image when one is given
// (non-empty), otherwise the image. Added at z-order 0.
eng::Sprite* createBackground(eng::Node* parent, const std::string& image,
                              const std::string& tallImage = "");

// A button alone in its own menu; the menu sits at (x, y), z-order 0 in the
// parent. Returns the button.
eng::MenuItemImage* createButton(eng::Node* parent, const std::string& normalImage,
                                 const std::string& selectedImage, eng::MenuCallback callback,
                                 float x, float y);

// Text label, anchor (0.5, 0.7), at (x, y), filled with the colour, tagged,
// added at z-order 1.
eng::Label* createLabel(eng::Node* parent, const std::string& text, const std::string& fontFile,
                        float x, float y, float fontSize, eng::Color3B color, int tag);

// Skeletal node built through the skeleton-data cache at internal scale 1,
// node scale `scale`, time scale 1, at the point, added at z-order z. No
// animation is set.
eng::SkeletonAnimation* createSkeletonAnimation(eng::Node* parent, const std::string& skeletonFile,
                                                const std::string& atlasFile, float scale,
                                                eng::Vec2 point, int z);

// Particle system from a file at the point, z-order z. `stopped`: stopped at
// once (emits only when reset later). `removeWhenFinished`: removes itself
// when it has finished.
eng::ParticleSystem* AddParticle(eng::Node* parent, const std::string& particleFile,
                                 eng::Vec2 point, bool stopped, bool removeWhenFinished, int z);

// After the delay, the node moves to the point in 1.0 s, eased back-out.
void MoveToPositionEffect(eng::Node* node, eng::Vec2 point, float delay);
// After the delay the tool glides (1.0 s, sine-out) to the point, is parked
// (kParked), and in that same step the tray node is made visible
// (delay + 1.0 s after the call).
void ToolBackToPositionEffect(eng::Node* tool, eng::Node* tray, eng::Vec2 point, float delay);
// Endless pulse after the delay: scale to (sx + 0.1, sy + 0.1) in 0.2 s and
// back in 0.2 s, sx / sy the node's scales now. Does nothing when the node
// already runs a pulse (tag kScaleInOutTag).
void ScaleInOutEffect(eng::Node* node, float delay);

// Seconds of the named animation of the node's skeleton; 0 when missing.
float GetAnimationDuration(eng::SkeletonAnimation* node, const std::string& name);
// Slot alpha 0 / 1; an unknown slot changes nothing.
void HideSlot(eng::SkeletonAnimation* node, const std::string& slotName);
void ShowSlot(eng::SkeletonAnimation* node, const std::string& slotName);
// Hides (alpha 0) every slot whose name contains `text`, logging each slot.
void HideSlotSubStr(eng::SkeletonAnimation* node, const std::string& text);
// Plays "Tap Button.mp3" once.
void TapButtonSound();
// Debug: logs "name,duration" of every animation of the skeleton.
void PrintAllAnimation(eng::SkeletonAnimation* node);
