// Shared fixture of the shell tests: the real game played through the
// headless harness, with helpers to reach a screen quickly and to read the
// trace.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/services/audio.h"
#include "engine/skeleton/skeleton.h"
#include "host/runner/harness.h"
#include "shell/Globals.h"

namespace shelltest {

using Json = eng::trace::Json;

// One frame of game time, and the slack allowed on a timed event.
constexpr double kFrame = 1.0 / 60.0;
constexpr double kSlack = 2.5 * kFrame;

class ShellTest : public ::testing::Test {
 protected:
  mm::HarnessOptions Options() const {
    mm::HarnessOptions o;
    o.logToStderr = false;
    o.keepTraceInMemory = true;
    o.language = "en";
    return o;
  }

  void Launch(mm::HarnessOptions o) {
    h = std::make_unique<mm::Harness>(o);
    h->launch();
  }
  void Launch() { Launch(Options()); }

  // The running screen layer, as its class.
  template <class T>
  T* Screen() const {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (auto& child : scene->getChildren())
      if (auto* layer = dynamic_cast<T*>(child.get())) return layer;
    return nullptr;
  }

  // Replaces the running scene at once and lets the new one enter.
  void Show(const std::shared_ptr<eng::Scene>& scene) {
    eng::Director::instance().replaceScene(scene);
    h->frame();
  }

  // Launch and wait until the main screen takes touches (1.5 s after it
  // came up).
  void ToMainScreen() {
    Launch();
    h->wait(1.6);
    h->wait(1.6);
  }

  // Trace times carry three decimals: a time taken from the harness clock
  // is widened by a millisecond so an event of that very frame is kept.
  static double Since(double t0) { return t0 < 0 ? t0 : t0 - 1e-3; }

  std::vector<Json> Events(const std::string& ev, double t0 = -1) const {
    return h->events(ev, Since(t0));
  }

  // Effects started with this file since t0.
  std::vector<Json> Played(const std::string& file, double t0 = -1) const {
    std::vector<Json> out;
    for (auto& e : Events("sfx", t0))
      if (e.value("file", "") == file) out.push_back(e);
    return out;
  }

  // Host calls of this method since t0.
  std::vector<Json> HostCalls(const std::string& call, double t0 = -1) const {
    std::vector<Json> out;
    for (auto& e : Events("host", t0))
      if (e.value("call", "") == call) out.push_back(e);
    return out;
  }

  // Scene replacements since t0.
  std::vector<Json> Replaces(double t0 = -1) const { return Events("replace", t0); }

  bool Logged(const std::string& text, double t0 = -1) const {
    for (auto& e : Events("log", t0))
      if (e.value("text", "") == text) return true;
    return false;
  }

  // Position of the trace line matching (ev, key == value) from t0 on; -1
  // when absent. Used to check the order of two calls made in one frame.
  long IndexOf(const std::string& ev, const std::string& key, const Json& value,
               double t0 = -1) const {
    const auto& lines = h->trace();
    for (size_t i = 0; i < lines.size(); ++i) {
      const Json& l = lines[i];
      if (l.value("ev", "") != ev || l.value("t", 0.0) < Since(t0)) continue;
      if (key.empty() || (l.contains(key) && l[key] == value)) return static_cast<long>(i);
    }
    return -1;
  }

  // Canvas centre of a skeletal character's visible parts.
  static eng::Vec2 CharacterCentre(eng::Node* node) {
    auto* skeleton = dynamic_cast<eng::SkeletonAnimation*>(node);
    if (!skeleton) return {-1000, -1000};
    return skeleton->nodeToWorldTransform().applyToRect(skeleton->skeletonBounds()).center();
  }

  std::unique_ptr<mm::Harness> h;
};

}  // namespace shelltest
