// The monkey: a random child let loose on the game. It taps, drags and rubs
// (mostly on pictures, sometimes anywhere), uses two hands at once, lets the
// host cancel a touch, presses back, goes to the background and comes back,
// and changes the surface and the view scale, over every screen it reaches.
// While it plays it checks that the game only ever leaves a level through
// the back key or the settings panel. Its choices come from its own random
// generator, seeded from the run's seed, so the game's own random stream is
// the same as without it and a run can be played again exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "engine/base/math.h"
#include "engine/base/trace.h"

namespace mm {

class Harness;

// What the monkey learns from the trace: the screen shown, and a level left
// without the child asking for it. Made before the harness (it is the
// harness's trace observer) and read by the monkey.
struct MonkeyWatch {
  void see(const eng::trace::Json& line);

  std::string screen;                 // layer of the scene shown last
  std::set<std::string> screensSeen;  // every screen entered
  double exitAllowedUntil = -1;       // game time up to which a level may be left
  std::string fault;                  // "" while all is well
};

class Monkey {
 public:
  Monkey(Harness& harness, MonkeyWatch& watch, uint64_t seed);
  // Plays `seconds` of game time, or less when `stop` says so or a fault is
  // seen. False when a fault was seen (`fault()` says which).
  bool play(double seconds, const std::function<bool()>& stop = nullptr);
  const std::string& fault() const { return watch_.fault; }
  // Kept in the level: no back key, and no touch begins on a settings-panel
  // control, so the level stays on screen for what comes after the noise.
  // Off (the default) the monkey plays exactly as before.
  void stayInLevel(bool stay) { stayInLevel_ = stay; }
  uint64_t actions() const { return actions_; }
  // One line for the end of a run: actions, game time, screens seen.
  std::string summary() const;

 private:
  eng::Vec2 somePoint();
  eng::Vec2 anyPoint();
  bool onPanelControl(eng::Vec2 p) const;
  void touchDown(eng::Vec2 p, int finger);
  void frames(int n);
  void tap();
  void drag();
  void rub();
  void twoHands();
  void back();
  void backgroundAndBack();
  void surface();
  void viewScale();

  Harness& h_;
  MonkeyWatch& watch_;
  std::mt19937_64 rng_;
  uint64_t actions_ = 0;
  double played_ = 0;
  std::function<bool()> stop_;
  int surfaceW_ = 768, surfaceH_ = 1024;
  bool stayInLevel_ = false;
};

}  // namespace mm
