// What a window frame costs the frame thread (CPU time, the renderer's own
// threads not counted), against a bare loop that submits the same textured
// quads from the same images straight to the renderer (the floor).
// Scenes: the main screen after launch, the arm level's main view and zoom
// view and the knee level's zoom view (their demo scripts played up to that
// moment), and 500 animated sprites of pack images. Run it under a display, e.g.
//   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x1280x24" bench/render_bench [FRAMES]
// Target: the game's frame at most 1.5x the floor.
#if __has_include(<SDL.h>)

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/texture.h"
#include "engine/drivers/sdl/sdl_render_driver.h"
#include "engine/nodes/sprite.h"
#include "host/runner/harness.h"
#include "host/runner/script.h"

namespace {

double cpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Milliseconds of frame-thread CPU per call of `fn`.
double perFrame(long frames, const std::function<void()>& fn) {
  for (int i = 0; i < 30; ++i) fn();  // warm up
  double t0 = cpuNow();
  for (long i = 0; i < frames; ++i) fn();
  return (cpuNow() - t0) * 1000.0 / double(frames);
}

// The floor: one frame's commands as ready-made renderer vertices, one
// renderer call per command (solid-colour ones with a white texel of its
// own), from the pictures where the driver keeps them.
struct Floor {
  struct Batch {
    SDL_Texture* tex;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
  };
  std::vector<Batch> batches;
  size_t quads = 0;

  SDL_Texture* white = nullptr;

  Floor(eng::SdlRenderDriver& driver, const eng::DrawList& list, eng::Size canvas) {
    float w = float(driver.outputWidth()), h = float(driver.outputHeight());
    eng::Image texel;
    texel.width = texel.height = 1;
    texel.rgba = {255, 255, 255, 255};
    white = driver.createTexture(texel);
    for (const auto& cmd : list.commands()) {
      eng::SdlRenderDriver::Place at{white, 0, 0, 1, 1};
      if (cmd.texture) at = driver.placeOf(*cmd.texture);
      if (!at.texture) continue;
      Batch b{at.texture, {}, {}};
      for (const auto& v : cmd.vertices)
        b.v.push_back(
            SDL_Vertex{{v.pos.x * w / canvas.width, (canvas.height - v.pos.y) * h / canvas.height},
                       {v.color.r, v.color.g, v.color.b, v.color.a},
                       {at.u0 + v.u * (at.u1 - at.u0), at.v0 + v.v * (at.v1 - at.v0)}});
      b.idx.assign(cmd.indices.begin(), cmd.indices.end());
      quads += cmd.indices.size() / 6;
      batches.push_back(std::move(b));
    }
  }
  ~Floor() {
    if (white) SDL_DestroyTexture(white);
  }
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;

  void draw(SDL_Renderer* r) const {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const auto& b : batches)
      SDL_RenderGeometry(r, b.tex, b.v.data(), int(b.v.size()), b.idx.data(), int(b.idx.size()));
    SDL_RenderPresent(r);
  }
};

// Plays a demo script up to game time `seconds` (whole commands; a wait is
// cut short).
bool playUpTo(mm::Harness& h, const std::string& file, double seconds) {
  mm::Script script, cut;
  std::string error;
  if (!mm::loadScript(file, script, error)) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return false;
  }
  double t = 0;
  cut.file = script.file;
  for (mm::ScriptCommand c : script.commands) {
    if (c.kind == mm::ScriptCommand::Kind::Wait) {
      if (t + c.seconds >= seconds) {
        c.seconds = seconds - t;
        cut.commands.push_back(c);
        break;
      }
      t += c.seconds;
    }
    cut.commands.push_back(c);
  }
  if (!mm::runScript(cut, h, error)) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return false;
  }
  return true;
}

void report(const char* name, long frames, eng::SdlRenderDriver& driver, SDL_Renderer* r) {
  eng::Director& d = eng::Director::instance();
  eng::DrawList list;
  d.buildFrame(list);
  Floor floor(driver, list, d.getWinSize());

  // Game and floor in turns, five rounds each; the medians.
  std::vector<double> games, bares;
  for (int round = 0; round < 5; ++round) {
    games.push_back(perFrame(frames / 5 + 1, [&] {
      d.mainLoop();
      driver.present();
    }));
    bares.push_back(perFrame(frames / 5 + 1, [&] { floor.draw(r); }));
  }
  std::sort(games.begin(), games.end());
  std::sort(bares.begin(), bares.end());
  double game = games[2], bare = bares[2];

  // Where the game's time goes.
  d.setRenderDriver(nullptr);
  double update = perFrame(frames, [&] { d.mainLoop(); });
  d.setRenderDriver(&driver);
  eng::DrawList scratch;
  double build = perFrame(frames, [&] { d.buildFrame(scratch); });
  d.buildFrame(list);
  double submit = perFrame(frames, [&] {
    driver.presentFrame(list, d.getWinSize());
    driver.present();
  });

  double ratio = game / bare;
  driver.presentFrame(list, d.getWinSize());
  size_t calls = driver.lastDrawCalls();
  driver.present();
  std::printf("%s: %zu quads in %zu batches per frame, %zu draw calls\n", name, list.quadCount(),
              list.commands().size(), calls);
  std::printf("  game frame (update + draw + present)  %7.3f ms\n", game);
  std::printf("  floor (same quads, bare SDL loop)      %7.3f ms\n", bare);
  std::printf("  ratio                                  %7.2fx  (target <= 1.5x: %s)\n", ratio,
              ratio <= 1.5 ? "met" : "NOT met");
  std::printf("  parts: actions+timers %.3f ms, scene walk %.3f ms, submit+present %.3f ms\n",
              update, build, submit);
  if (ratio > 1.5) {
    const char* top = update >= build && update >= submit ? "actions and timers"
                      : build >= submit                   ? "walking the scene into a draw list"
                                                          : "submitting to the renderer";
    std::printf("  dominated by: %s\n", top);
  }
}

}  // namespace

int main(int argc, char** argv) {
  long frames = argc > 1 ? std::atol(argv[1]) : 600;
  if (frames <= 0) frames = 600;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "render_bench: needs a display (run it under xvfb-run)\n");
    return 2;
  }
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "opengl", SDL_HINT_DEFAULT);
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "render_bench: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Window* win = SDL_CreateWindow("render bench", 0, 0, 768, 1024, 0);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) {
    std::fprintf(stderr, "render_bench: %s\n", SDL_GetError());
    return 2;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  std::printf("renderer %s, 768x1024 window, %ld frames per measurement, frame-thread CPU time\n\n",
              info.name, frames);
  {
    eng::SdlRenderDriver driver(r);
    // The game drawn by this driver, quiet, keeping no trace.
    mm::HarnessOptions o;
    o.renderDriver = &driver;
    o.keepTraceInMemory = false;
    o.logToStderr = false;
    {
      // The game's busiest screen that needs no input: the main screen.
      mm::Harness h(o);
      h.launch();
      h.wait(3.0);
      report("main screen", frames, driver, r);
    }
    // The level screens, reached by playing their demos.
    struct Shot {
      const char* name;
      const char* demo;
      double at;
    };
    for (Shot shot :
         {Shot{"arm main view", "demo/arm.txt", 19}, Shot{"arm zoom view", "demo/arm.txt", 58},
          Shot{"knee zoom view", "demo/knee.txt", 50}}) {
      mm::Harness h(o);
      h.launch();
      if (!playUpTo(h, std::string(MM_SOURCE_DIR) + "/" + shot.demo, shot.at)) return 1;
      std::printf("\n");
      report(shot.name, frames, driver, r);
    }
    {
      eng::Director& d = eng::Director::instance();
      d.reset();
      d.setRenderDriver(&driver);
      eng::TextureCache::instance().setSearchPath(MM_TEST_ASSET_DIR);
      std::vector<std::string> images;
      for (const auto& e : std::filesystem::directory_iterator(MM_TEST_ASSET_DIR))
        if (e.path().extension() == ".png") images.push_back(e.path().filename().string());
      std::sort(images.begin(), images.end());
      images.resize(std::min<size_t>(images.size(), 5));
      auto scene = eng::Scene::create();
      auto layer = eng::Layer::create();
      scene->addChild(layer);
      for (int i = 0; i < 500 && !images.empty(); ++i) {
        auto s = eng::Sprite::create(images[size_t(i) * images.size() / 500]);
        s->setPosition(float(20 + (i % 25) * 30), float(40 + (i / 25) * 48));
        s->setScale(0.5f);
        layer->addChild(s);
        s->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360)));
      }
      d.runWithScene(scene);
      d.mainLoop();
      std::printf("\n");
      report("500 rotating sprites of 5 pack images", frames, driver, r);
      d.reset();
      d.setRenderDriver(nullptr);
      eng::TextureCache::instance().removeAll();
    }
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}

#else

#include <cstdio>

int main() {
  std::puts("render_bench: built without the window host (MM_BUILD_SDL=OFF); nothing to measure");
  return 0;
}

#endif
