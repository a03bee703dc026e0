// Small scenes for the runner tests: sprites from in-memory images and a
// layer that records where touches arrive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/texture.h"
#include "engine/nodes/sprite.h"
#include "host/runner/harness.h"

namespace mm::testing {

// A solid, opaque image of one colour.
inline std::shared_ptr<eng::Texture> solidTexture(const std::string& key, int w, int h,
                                                  eng::Color4B c = {255, 255, 255, 255}) {
  eng::Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = c.r;
    img.rgba[i + 1] = c.g;
    img.rgba[i + 2] = c.b;
    img.rgba[i + 3] = c.a;
  }
  return std::make_shared<eng::Texture>(key, std::move(img));
}

inline std::shared_ptr<eng::Sprite> sprite(const std::string& key, eng::Vec2 at, int w = 40,
                                           int h = 20) {
  auto s = eng::Sprite::createWithTexture(solidTexture(key, w, h));
  s->setPosition(at);
  return s;
}

struct TouchRecord {
  char phase;  // 'b', 'm', 'e'
  eng::Vec2 canvas;
  eng::Vec2 local;
};

class RecordingLayer : public eng::Layer {
 public:
  static std::shared_ptr<RecordingLayer> create() {
    auto l = std::make_shared<RecordingLayer>();
    l->setTouchEnabled(true);
    l->setKeypadEnabled(true);
    return l;
  }
  std::string typeName() const override { return "RecordingLayer"; }
  void onTouchesBegan(const eng::TouchList& t) override { record('b', t); }
  void onTouchesMoved(const eng::TouchList& t) override { record('m', t); }
  void onTouchesEnded(const eng::TouchList& t) override { record('e', t); }
  void onKeyBack() override { ++backs; }

  std::vector<TouchRecord> touches;
  int backs = 0;

 private:
  void record(char phase, const eng::TouchList& t) {
    for (eng::Touch* touch : t)
      touches.push_back({phase, touch->getLocation(), convertToNodeSpace(touch->getLocation())});
  }
};

// Replaces whatever the game runs with `layer` in a scene of its own and
// runs frames until that scene is the running one.
inline void showLayer(Harness& h, const std::shared_ptr<eng::Layer>& layer) {
  auto& d = eng::Director::instance();
  // Let a launched game's first scene come in before it is replaced.
  if (eng::host::launched()) h.frame();
  auto scene = eng::Scene::create();
  scene->addChild(layer);
  if (d.getRunningScene())
    d.replaceScene(scene);
  else
    d.runWithScene(scene);
  for (int i = 0; i < 10 && d.getRunningScene() != scene.get(); ++i) h.frame();
}

// No log on standard error, and the trace kept for the test to read.
inline HarnessOptions quietOptions() {
  HarnessOptions o;
  o.logToStderr = false;
  o.keepTraceInMemory = true;
  return o;
}

}  // namespace mm::testing
