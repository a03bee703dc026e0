// How much faster than real time the headless frame loop runs an idle
// scene: 500 sprites, each running a repeat-forever action, drawn every
// frame into the headless driver. Usage: headless_loop_bench [FRAMES]
// (default 20000). The target is at least 1000x real time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/texture.h"
#include "engine/drivers/headless/headless_driver.h"
#include "engine/nodes/sprite.h"

namespace {

std::shared_ptr<eng::Texture> makeTexture(const char* key, uint8_t r, uint8_t g, uint8_t b) {
  eng::Image img;
  img.width = img.height = 32;
  img.rgba.assign(32 * 32 * 4, 255);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = r;
    img.rgba[i + 1] = g;
    img.rgba[i + 2] = b;
  }
  return std::make_shared<eng::Texture>(key, std::move(img));
}

}  // namespace

int main(int argc, char** argv) {
  long frames = argc > 1 ? std::atol(argv[1]) : 20000;
  if (frames <= 0) frames = 20000;

  eng::Director& d = eng::Director::instance();
  d.reset();
  eng::HeadlessDriver driver;
  d.setRenderDriver(&driver);
  d.setAnimationInterval(1.0 / 60.0);

  // Four textures, as a screen's tools and props would use.
  std::shared_ptr<eng::Texture> tex[4] = {
      makeTexture("bench_a.png", 255, 0, 0), makeTexture("bench_b.png", 0, 255, 0),
      makeTexture("bench_c.png", 0, 0, 255), makeTexture("bench_d.png", 255, 255, 0)};
  auto scene = eng::Scene::create();
  auto layer = eng::Layer::create();
  scene->addChild(layer);
  for (int i = 0; i < 500; ++i) {
    // Sprites of one texture are neighbours in drawing order, so batches form.
    auto s = eng::Sprite::createWithTexture(tex[i / 125]);
    s->setPosition(float(20 + (i % 25) * 30), float(40 + (i / 25) * 48));
    layer->addChild(s);
    eng::FiniteActionPtr step;
    switch (i % 3) {
      case 0:
        step = eng::Sequence::create(
            {eng::MoveBy::create(1.0f, {10, 0}), eng::MoveBy::create(1.0f, {-10, 0})});
        break;
      case 1:
        step = eng::RotateBy::create(2.0f, 360);
        break;
      default:
        step = eng::Sequence::create(
            {eng::ScaleTo::create(0.5f, 1.2f), eng::ScaleTo::create(0.5f, 1.0f)});
        break;
    }
    s->runAction(eng::RepeatForever::create(step));
  }
  d.runWithScene(scene);
  for (int i = 0; i < 60; ++i) d.mainLoop();  // warm up

  auto measure = [&](const char* what) {
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < frames; ++i) d.mainLoop();
    auto t1 = std::chrono::steady_clock::now();
    double wall = std::chrono::duration<double>(t1 - t0).count();
    double game = double(frames) / 60.0;
    std::printf("  %-44s %8.0fx real time (%6.1f us/frame)\n", what, game / wall,
                wall * 1e6 / double(frames));
    return game / wall;
  };
  std::printf("headless loop, %ld frames of 500 sprites with repeat-forever actions:\n", frames);
  double full = measure("frames drawn, last one kept (the runner):");
  std::printf("  (%zu quads in %zu batches per frame)\n", driver.lastQuadCount(),
              driver.lastFrame().commands().size());
  driver.setKeepLastFrame(false);
  measure("frames drawn, none kept:");
  d.setRenderDriver(nullptr);
  measure("actions and timers only (no drawing):");
  std::printf("target >= 1000x real time for the runner's loop: %s\n",
              full >= 1000 ? "met" : "NOT met");
  d.reset();
  d.setRenderDriver(nullptr);
  return 0;
}
