// The small pieces the teeth level's step files share: picture names built
// from a number, the endless pulse and shake of a tool, box tests against a
// rectangle given by its edges, and a few one-line effects.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/texture.h"
#include "engine/nodes/sprite.h"
#include "engine/particles/particle_system.h"
#include "shell/Globals.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SceneHelpers.h"

namespace teeth {

// The tall layout's extra height.
inline float H5() { return static_cast<float>(I5_Height); }

// `pattern` with the number put in ("GERM_%d.json").
inline std::string Numbered(const char* pattern, int n) {
  char name[128];
  std::snprintf(name, sizeof name, pattern, n);
  return name;
}

// The pictures of an animation, numbered from `from` to `to`.
inline std::vector<std::string> Frames(const char* pattern, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(Numbered(pattern, i));
  return out;
}

// Endless pulse of a tray sprite that has become usable.
inline eng::ActionPtr Pulse() {
  return eng::RepeatForever::create(
      eng::Sequence::create({eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.1f, 1.0f)}));
}

// Endless shake of a working tool.
inline eng::ActionPtr Shake(float degrees) {
  return eng::RepeatForever::create(eng::Sequence::create(
      {eng::RotateBy::create(0.05f, -degrees), eng::RotateBy::create(0.05f, degrees)}));
}

// A box test against a rectangle given by its edges.
inline bool TouchesRect(const eng::Node* n, float x0, float x1, float y0, float y1) {
  return n->getBoundingBox().intersectsRect(eng::Rect(x0, y0, x1 - x0, y1 - y0));
}

inline eng::Sprite* Hidden(eng::Sprite* s) {
  s->setVisible(false);
  return s;
}

// Runs `then` on the node after `delay`.
inline void Later(eng::Node* n, float delay, const eng::FiniteActionPtr& then) {
  n->runAction(eng::Sequence::create({eng::DelayTime::create(delay), then}));
}

// The dirt a particle system throws takes the look of `image`.
inline void SetTexture(eng::ParticleSystem* ps, const std::string& image) {
  if (ps) ps->setTexture(eng::TextureCache::instance().addImage(image));
}

// A tray sprite of a tool group: its picture, where it starts (below the
// screen) and where it stands once its group is up, at z.
template <class Owner>
struct TraySpot {
  eng::Sprite* Owner::*node;
  const char* image;
  float x, startY, homeY;
  int z;
};

// Makes every tray sprite of the table under `parent`, where it starts.
template <class Owner, size_t N>
void MakeTrays(const TraySpot<Owner> (&table)[N], Owner& owner, eng::Node* parent) {
  for (const TraySpot<Owner>& t : table)
    owner.*t.node = createSprite(parent, t.image, t.x, t.startY, t.z);
}

// Where `tool` stands once its group is up, `lift` lower in the tall layout;
// parked if it is none of the table's.
template <class Owner, size_t N>
eng::Vec2 HomeIn(const TraySpot<Owner> (&table)[N], const Owner& owner, const eng::Node* tool,
                 float lift) {
  for (const TraySpot<Owner>& t : table)
    if (owner.*t.node == tool) return {t.x, t.homeY - lift};
  return kParked;
}

// A pull counts once the finger has gone more than 30 units the pulling way
// from where it took hold.
constexpr float kPullLength = 30;

}  // namespace teeth
