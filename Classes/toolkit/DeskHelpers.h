// The small helpers every level's tools share: the parked place and the test
// for it, the design-scale mean, rectangles and boxes between spaces, the
// gated sound and the ways a tool glides home.
#pragma once

#include <string>

#include "engine/base/math.h"
#include "engine/nodes/sprite.h"

// ---- parking -----------------------------------------------------------------------------

// The parked place of nodes that are out of play: out of sight and out of
// every hit test.
inline const eng::Vec2 kParked{10000, 10000};
// Sends the node to the parked place.
void Park(eng::Node* node);
// Whether the node stands at the parked place (its x is the parked x).
bool IsParked(const eng::Node* node);

// ---- scales ------------------------------------------------------------------------------

// The canvas's uniform scale: the mean of the two design factors.
float DesignScaleMean();
// The same under the name the tray levels use.
inline float UniformScale() { return DesignScaleMean(); }

// ---- points, rectangles and boxes --------------------------------------------------------

// Whether `p` lies in [x0, x1] x [y0, y1], edges included.
bool InRect(eng::Vec2 p, float x0, float x1, float y0, float y1);
// A square of side `side` centred on `centre`.
eng::Rect SquareAround(eng::Vec2 centre, float side);
// Point `p` of `from`'s space in `to`'s space (p itself when either is missing).
eng::Vec2 ConvertBetween(const eng::Node* from, const eng::Node* to, eng::Vec2 p);
// Where `node` stands in `space` (it may live on a page or a zoom view).
eng::Vec2 PlaceIn(const eng::Node* space, const eng::Node* node);
// The node's box in `space`: its own box when `space` is its parent, else
// its box in the world brought into `space`.
eng::Rect BoxIn(const eng::Node* space, const eng::Node* node);
// The node's box in the world brought into `space`, whatever its parent.
eng::Rect BoxThroughWorld(const eng::Node* space, const eng::Node* node);
// Moves a node to another parent at z, keeping where it shows.
void Reparent(eng::Node* node, eng::Node* to, int z);

// ---- going home --------------------------------------------------------------------------

// The tool glides to `home` in `seconds` and is parked there.
void GlideHomeAndPark(eng::Node* tool, eng::Vec2 home, float seconds = 1.0f);
// The same after `delay` (a wait that is part of the glide even when 0).
void GlideHomeAndParkAfter(eng::Node* tool, eng::Vec2 home, float delay, float seconds = 1.0f);

// ---- the gated sound ---------------------------------------------------------------------

// A rubbing or pouring sound that plays at most once per gap: while the gate
// is shut another request is dropped. The gate reopens `gap` seconds after
// the sound started, by a timer of `owner` under `key`; with `cutAtEnd` the
// sound is stopped when the gate reopens.
class SoundGate {
 public:
  SoundGate(const char* key, bool cutAtEnd) : key_(key), cutAtEnd_(cutAtEnd) {}
  // Plays `file` unless the gate is shut; true when the sound started.
  bool Play(eng::Node* owner, const std::string& file, float gap);
  // Ends the sound (with `cutAtEnd`) and opens the gate.
  void Open();
  bool busy() const { return busy_; }
  unsigned soundId() const { return soundId_; }

 private:
  const char* key_;
  bool cutAtEnd_;
  bool busy_ = false;
  unsigned soundId_ = 0;
};

// The gate kept by a node that runs nothing else: while it runs a wait the
// gate is shut; when it is idle the gate lets one through and starts a wait
// of `seconds` on it. False (and no wait) while shut.
bool PassTimerGate(eng::Node* timer, float seconds);
// The tray levels' form of the gate: plays `file` when the timer lets it through.
bool PlayWhileTimerIdle(eng::Node* timer, const std::string& file, float seconds);
