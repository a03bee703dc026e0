// How much faster than real time the headless frame loop runs an idle
// scene: 500 sprites, each running a repeat-forever action.
//
// Usage: headless_loop_bench [FRAMES] [PHASE]
//   FRAMES  frames per phase (default 20000)
//   PHASE   all (default) | runner | drawn | tick
//     runner  the headless driver as the runner and the tests use it: the
//             last frame is kept, built only when someone looks at it
//     drawn   every frame built and handed to a driver that takes each one
//             (as the window does), the list copied as a kept frame would be
//     tick    no driver: actions, timers and the rest of the loop only
// The target is at least 1000x real time (about 16 us of CPU per 1/60 s
// frame) for the runner's loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Takes every frame and keeps a copy of it, the way a driver that shows
// each frame has to look at all of it.
class EveryFrameDriver : public eng::RenderDriver {
 public:
  void presentFrame(const eng::DrawList& frame, eng::Size) override {
    last_ = frame;
    ++frames_;
  }
  const eng::DrawList& last() const { return last_; }
  uint64_t frames() const { return frames_; }

 private:
  eng::DrawList last_;
  uint64_t frames_ = 0;
};

void buildScene(const std::shared_ptr<eng::Texture> (&tex)[4]) {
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
  eng::Director::instance().runWithScene(scene);
}

// Runs `frames` frames and prints one line; returns the real-time factor.
double measure(const char* what, long frames) {
  eng::Director& d = eng::Director::instance();
  auto t0 = std::chrono::steady_clock::now();
  for (long i = 0; i < frames; ++i) d.mainLoop();
  auto t1 = std::chrono::steady_clock::now();
  double wall = std::chrono::duration<double>(t1 - t0).count();
  double game = double(frames) / 60.0;
  double factor = game / wall;
  std::printf("  %-34s %7ld frames %8.3f s  %7.2f us/frame  %7.0fx real time\n", what, frames, wall,
              wall * 1e6 / double(frames), factor);
  return factor;
}

}  // namespace

int main(int argc, char** argv) {
  long frames = argc > 1 ? std::atol(argv[1]) : 20000;
  if (frames <= 0) frames = 20000;
  const char* phase = argc > 2 ? argv[2] : "all";
  auto wanted = [phase](const char* p) {
    return std::strcmp(phase, "all") == 0 || std::strcmp(phase, p) == 0;
  };
  if (!wanted("runner") && !wanted("drawn") && !wanted("tick")) {
    std::fprintf(stderr, "usage: headless_loop_bench [FRAMES] [all|runner|drawn|tick]\n");
    return 2;
  }

  eng::Director& d = eng::Director::instance();
  d.reset();
  d.setAnimationInterval(1.0 / 60.0);
  // Four textures, as a screen's tools and props would use.
  const std::shared_ptr<eng::Texture> tex[4] = {
      makeTexture("bench_a.png", 255, 0, 0), makeTexture("bench_b.png", 0, 255, 0),
      makeTexture("bench_c.png", 0, 0, 255), makeTexture("bench_d.png", 255, 255, 0)};
  buildScene(tex);
  for (int i = 0; i < 60; ++i) d.mainLoop();  // warm up

  std::printf("headless loop, 500 sprites with repeat-forever actions, %ld frames per line:\n",
              frames);
  double runner = -1;
  if (wanted("runner")) {
    eng::HeadlessDriver driver;
    d.setRenderDriver(&driver);
    runner = measure("runner (headless driver):", frames);
    // Looking at the kept frame now builds it if the loop did not.
    std::printf("  %-34s %zu quads in %zu batches, %llu frames counted\n",
                "  its last frame:", driver.lastQuadCount(), driver.lastFrame().commands().size(),
                static_cast<unsigned long long>(driver.frameCount()));
    d.setRenderDriver(nullptr);
  }
  if (wanted("drawn")) {
    EveryFrameDriver driver;
    d.setRenderDriver(&driver);
    measure("every frame drawn and copied:", frames);
    std::printf("  %-34s %zu quads in %zu batches\n", "  each frame:", driver.last().quadCount(),
                driver.last().commands().size());
    d.setRenderDriver(nullptr);
  }
  if (wanted("tick")) measure("no drawing (actions, timers):", frames);
  if (runner >= 0)
    std::printf("target >= 1000x real time for the runner's loop: %s (%.0fx)\n",
                runner >= 1000 ? "met" : "NOT met", runner);
  d.reset();
  return 0;
}
