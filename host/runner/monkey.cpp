#include "host/runner/monkey.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "host/runner/harness.h"

namespace mm {

namespace {

// The surgery levels: screens a child leaves only by the back key or the
// settings panel.
bool isLevel(const std::string& layer) {
  return layer == "ArmView" || layer == "KneeView" || layer == "headSurgery2" ||
         layer == "TeethView";
}

// The settings panel's controls: a touch that begins on one may lead out of
// the level.
const char* const kPanelControls[] = {"Setting_Menu.png", "Setting_Next.png", "Setting_Prev.png",
                                      "Setting_Done.png", "Setting_Setting.png"};

// How long after a back key or a panel control the level may still go: the
// panel's and the level's own delays and the fade.
constexpr double kExitGrace = 3.0;

}  // namespace

void MonkeyWatch::see(const eng::trace::Json& line) {
  const std::string ev = line.value("ev", "");
  if (ev == "scene") {
    screen = line.value("layer", "");
    screensSeen.insert(screen);
  } else if (ev == "replace" && fault.empty() && isLevel(screen)) {
    double t = line.value("t", 0.0);
    if (t > exitAllowedUntil + 1e-9) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "at %.3f s the game left %s for %s without the back key or the settings panel",
                    t, screen.c_str(), line.value("layer", "").c_str());
      fault = text;
    }
  }
}

Monkey::Monkey(Harness& harness, MonkeyWatch& watch, uint64_t seed)
    : h_(harness), watch_(watch), rng_(seed ^ 0x6d6f6e6b6579ull) {
  surfaceW_ = h_.surfaceWidth();
  surfaceH_ = h_.surfaceHeight();
}

bool Monkey::play(double seconds, const std::function<bool()>& stop) {
  stop_ = stop;
  const double end = h_.time() + seconds;
  auto pick = [&](int total) { return std::uniform_int_distribution<int>(0, total - 1)(rng_); };
  while (h_.time() < end - 1e-9 && watch_.fault.empty() && !(stop_ && stop_())) {
    ++actions_;
    // Weights out of 200: touches most of the time, the rest now and then.
    int r = pick(200);
    if (r < 50)
      tap();
    else if (r < 100)
      drag();
    else if (r < 140)
      rub();
    else if (r < 160)
      twoHands();
    else if (r < 186)
      frames(6 + pick(150));
    else if (r < 192)
      back();
    else if (r < 195)
      backgroundAndBack();
    else if (r < 197)
      surface();
    else
      viewScale();
  }
  played_ += seconds;
  return watch_.fault.empty();
}

std::string Monkey::summary() const {
  std::string screens;
  for (const auto& s : watch_.screensSeen) screens += (screens.empty() ? "" : ", ") + s;
  char head[120];
  std::snprintf(head, sizeof head, "monkey: %llu actions in %.1f s of play; screens: ",
                static_cast<unsigned long long>(actions_), played_);
  return head + screens;
}

eng::Vec2 Monkey::somePoint() {
  eng::Vec2 p = anyPoint();
  // Kept in the level, a point on a panel control is drawn again; after a
  // few tries the middle of the canvas (the patient) will do.
  for (int tries = 0; stayInLevel_ && onPanelControl(p); ++tries)
    p = tries < 8 ? anyPoint() : eng::Vec2(384, 512);
  return p;
}

bool Monkey::onPanelControl(eng::Vec2 p) const {
  for (const char* control : kPanelControls)
    if (eng::Node* n = h_.findByImage(control))
      if (n->getWorldBoundingBox().containsPoint(p)) return true;
  return false;
}

eng::Vec2 Monkey::anyPoint() {
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<eng::Vec2> pictures = h_.visiblePictures();
  // Mostly on something drawn (tools, buttons, the patient), a little off
  // it; sometimes anywhere at all.
  if (!pictures.empty() && unit(rng_) < 0.65f) {
    eng::Vec2 c = pictures[std::uniform_int_distribution<size_t>(0, pictures.size() - 1)(rng_)];
    return {c.x + (unit(rng_) - 0.5f) * 60, c.y + (unit(rng_) - 0.5f) * 60};
  }
  return {unit(rng_) * 768, unit(rng_) * 1024};
}

void Monkey::touchDown(eng::Vec2 p, int finger) {
  if (onPanelControl(p))
    watch_.exitAllowedUntil = std::max(watch_.exitAllowedUntil, h_.time() + kExitGrace);
  h_.down(p, finger);
}

void Monkey::frames(int n) {
  for (int i = 0; i < n && !(stop_ && stop_()); ++i) h_.frame();
}

void Monkey::tap() {
  eng::Vec2 p = somePoint();
  touchDown(p, 0);
  h_.up(p, 0);
  frames(1 + static_cast<int>(rng_() % 20));
}

void Monkey::drag() {
  eng::Vec2 from = somePoint(), to = somePoint();
  int steps = 3 + static_cast<int>(rng_() % 40);
  int framesPerStep = static_cast<int>(rng_() % 4);
  touchDown(from, 0);
  for (int i = 1; i <= steps; ++i) {
    h_.move(from + (to - from) * (float(i) / steps), 0);
    frames(framesPerStep);
  }
  h_.up(to, 0);
  frames(1);
}

void Monkey::rub() {
  eng::Vec2 at = somePoint();
  std::uniform_real_distribution<float> wobble(-30, 30);
  touchDown(at, 0);
  int moves = 10 + static_cast<int>(rng_() % 120);
  eng::Vec2 p = at;
  for (int i = 0; i < moves; ++i) {
    p = {at.x + wobble(rng_), at.y + wobble(rng_)};
    h_.move(p, 0);
    frames(1);
  }
  h_.up(p, 0);
  frames(1);
}

void Monkey::twoHands() {
  eng::Vec2 a = somePoint(), b = somePoint();
  touchDown(a, 0);
  frames(static_cast<int>(rng_() % 3));
  touchDown(b, 1);
  std::uniform_real_distribution<float> step(-25, 25);
  int rounds = 5 + static_cast<int>(rng_() % 40);
  for (int i = 0; i < rounds; ++i) {
    eng::Vec2& p = (rng_() % 2) ? a : b;
    p = {p.x + step(rng_), p.y + step(rng_)};
    h_.move(p, &p == &a ? 0 : 1);
    frames(1);
  }
  // The hands leave in either order; now and then the host takes one away.
  bool cancelFirst = rng_() % 4 == 0;
  if (rng_() % 2) {
    h_.up(b, 1);
    cancelFirst ? h_.cancel(a, 0) : h_.up(a, 0);
  } else {
    cancelFirst ? h_.cancel(a, 0) : h_.up(a, 0);
    h_.up(b, 1);
  }
  frames(1);
}

void Monkey::back() {
  if (stayInLevel_) {
    frames(1 + static_cast<int>(rng_() % 30));
    return;
  }
  watch_.exitAllowedUntil = std::max(watch_.exitAllowedUntil, h_.time() + kExitGrace);
  h_.back();
  frames(1 + static_cast<int>(rng_() % 30));
}

void Monkey::backgroundAndBack() {
  h_.background();
  frames(30 + static_cast<int>(rng_() % 150));
  h_.foreground();
  frames(1);
}

void Monkey::surface() {
  // Phones and tablets of every shape, upright and on their side.
  std::uniform_int_distribution<int> side(240, 2048);
  surfaceW_ = side(rng_);
  surfaceH_ = side(rng_);
  h_.surface(surfaceW_, surfaceH_);
  frames(1);
}

void Monkey::viewScale() {
  static const char* const kReports[] = {"-21", "0", "15", "-40", "100", "-100", "abc", ""};
  h_.viewScale(kReports[rng_() % (sizeof kReports / sizeof kReports[0])]);
  frames(1);
}

}  // namespace mm
