// What a presented window frame costs: the whole process's CPU time (the
// frame thread and the software rasteriser's threads alike, from the
// kernel's accounting of the process) and the wall time per frame, and the
// frame thread's own CPU, against a bare loop that submits the same textured
// quads from the same images straight to the renderer, one call per
// command (the floor). Screens: the title screen after launch, every view of
// the four levels (their demo scripts played up to that moment), and 500
// animated sprites of pack images. Run it under a display, e.g.
//   SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1400x1400x24"
//       build/bench/render_bench [FRAMES] [--size WxH] [--only NAME]
// (--only: that screen, with the arm main view the targets compare with;
// --list: every command of each screen's frame, with the area it covers and
// what of it is drawn; --check [DIR]: each screen's window picture as
// planned against the frame drawn whole, saved in DIR).
// Targets: every level screen at most 1.5x the arm main view's process CPU
// per frame at 768 x 1024, 20 draw calls or fewer; the head level 60 frames
// a second (16.7 ms of wall time a frame) at 1020 x 1360 on 2 cores.
#if __has_include(<SDL.h>)

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cmath>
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

double clockNow(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
double threadCpu() { return clockNow(CLOCK_THREAD_CPUTIME_ID); }
// Every thread of the process, the renderer's included.
double processCpu() { return clockNow(CLOCK_PROCESS_CPUTIME_ID); }
double wallNow() { return clockNow(CLOCK_MONOTONIC); }

// Milliseconds per call of `fn`: of the frame thread's CPU, the process's
// CPU and the wall clock.
struct Cost {
  double thread = 0, process = 0, wall = 0;
};
Cost perFrame(long frames, const std::function<void()>& fn) {
  for (int i = 0; i < 10; ++i) fn();  // warm up
  const double t0 = threadCpu(), p0 = processCpu(), w0 = wallNow();
  for (long i = 0; i < frames; ++i) fn();
  const double k = 1000.0 / double(frames);
  return {(threadCpu() - t0) * k, (processCpu() - p0) * k, (wallNow() - w0) * k};
}

double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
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

// The figures of one screen, kept for the summary.
struct Row {
  std::string name;
  size_t quads = 0, calls = 0;
  Cost game, floor;
  double filled = 0;   // canvases of output pixels the frame fills
  double uploads = 0;  // pictures uploaded a frame while the screen runs
  int most = -1;       // with --check: the largest difference from the frame drawn whole
};
std::vector<Row> rows;

// Every command of the frame: its picture, blend, quads, the canvas area
// they cover and what of it the driver fills (canvases of output pixels).
void listCommands(const eng::DrawList& list, const std::vector<double>& drawn, double canvas) {
  size_t index = 0;
  for (const auto& cmd : list.commands()) {
    double area = 0;
    for (size_t i = 0; i + 2 < cmd.indices.size(); i += 3) {
      const eng::Vec2 a = cmd.vertices[cmd.indices[i]].pos,
                      b = cmd.vertices[cmd.indices[i + 1]].pos,
                      c = cmd.vertices[cmd.indices[i + 2]].pos;
      area += std::fabs(double((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x))) / 2;
    }
    const eng::Vertex& v0 = cmd.vertices[0];
    const eng::Vertex& v3 = cmd.vertices[cmd.vertices.size() - 1];
    if (area > 0.5 * 768 * 1024)
      std::printf("      (%.1f,%.1f uv %.3f,%.3f a%d) .. (%.1f,%.1f uv %.3f,%.3f a%d)\n", v0.pos.x,
                  v0.pos.y, v0.u, v0.v, v0.color.a, v3.pos.x, v3.pos.y, v3.u, v3.v, v3.color.a);
    const double shown = index < drawn.size() ? drawn[index] / canvas : 0;
    ++index;
    std::printf("    %-36s %4dx%-4d blend %d/%d %3zu quads %6.2f canvases, drawn %5.2f\n",
                cmd.texture ? cmd.texture->key().substr(0, 36).c_str() : "(solid)",
                cmd.texture ? cmd.texture->pixelsWide() : 0,
                cmd.texture ? cmd.texture->pixelsHigh() : 0, int(cmd.blend.src), int(cmd.blend.dst),
                cmd.indices.size() / 6, area / (768.0 * 1024.0), shown);
  }
}
bool listing = false;
bool checking = false;
std::string shotDir;

// The frame drawn as the driver plans it and drawn whole, every command in
// order: the largest difference in any channel and the pixels that differ
// at all. With a directory, both pictures are saved there.
void check(const char* name, const eng::DrawList& list, eng::SdlRenderDriver& driver, Row& row) {
  eng::Size canvas = eng::Director::instance().getWinSize();
  driver.presentFrame(list, canvas);
  eng::Image planned = driver.readPixels();
  driver.present();
  driver.setPlanning(false);
  driver.presentFrame(list, canvas);
  eng::Image whole = driver.readPixels();
  driver.present();
  driver.setPlanning(true);
  // The driver's figures are the planned frame's again.
  driver.presentFrame(list, canvas);
  driver.present();
  int most = 0;
  size_t apart = 0;
  for (size_t i = 0; i < planned.rgba.size() && i < whole.rgba.size(); ++i) {
    const int d = std::abs(int(planned.rgba[i]) - int(whole.rgba[i]));
    most = std::max(most, d);
    if (d && i % 4 == 0) ++apart;
  }
  row.most = most;
  std::printf("  against the frame drawn whole: at most %d apart, %zu pixels differ\n", most,
              apart);
  if (!shotDir.empty()) {
    std::string base = shotDir + "/" + name;
    std::replace(base.begin() + long(shotDir.size()) + 1, base.end(), ' ', '_');
    eng::writePng(base + ".png", planned);
    eng::writePng(base + ".whole.png", whole);
  }
}

void report(const char* name, long frames, eng::SdlRenderDriver& driver, SDL_Renderer* r) {
  eng::Director& d = eng::Director::instance();
  eng::DrawList list;
  d.buildFrame(list);
  Floor floor(driver, list, d.getWinSize());
  if (listing) {
    driver.presentFrame(list, d.getWinSize());
    driver.present();
    listCommands(list, driver.lastFilledByCommand(),
                 double(driver.picture().w) * double(driver.picture().h));
  }

  // Game and floor in turns, five rounds each; the medians.
  std::vector<double> gt, gp, gw, bt, bp, bw;
  const uint64_t uploadsBefore = driver.uploads();
  long gameFrames = 0;
  for (int round = 0; round < 5; ++round) {
    gameFrames += frames / 5 + 1 + 10;
    Cost g = perFrame(frames / 5 + 1, [&] {
      d.mainLoop();
      driver.present();
    });
    Cost b = perFrame(frames / 5 + 1, [&] { floor.draw(r); });
    gt.push_back(g.thread), gp.push_back(g.process), gw.push_back(g.wall);
    bt.push_back(b.thread), bp.push_back(b.process), bw.push_back(b.wall);
  }
  Row row{name,
          list.quadCount(),
          0,
          {medianOf(gt), medianOf(gp), medianOf(gw)},
          {medianOf(bt), medianOf(bp), medianOf(bw)}};
  row.uploads = double(driver.uploads() - uploadsBefore) / double(gameFrames);
  double game = row.game.thread, bare = row.floor.thread;

  // Where the game's time goes.
  d.setRenderDriver(nullptr);
  double update = perFrame(frames, [&] { d.mainLoop(); }).thread;
  d.setRenderDriver(&driver);
  eng::DrawList scratch;
  double build = perFrame(frames, [&] { d.buildFrame(scratch); }).thread;
  d.buildFrame(list);
  double submit = perFrame(frames, [&] {
                    driver.presentFrame(list, d.getWinSize());
                    driver.present();
                  }).thread;

  double ratio = game / bare;
  driver.presentFrame(list, d.getWinSize());
  size_t calls = driver.lastDrawCalls();
  row.calls = calls;
  row.filled = driver.lastFilledPixels() / (double(driver.picture().w) * driver.picture().h);
  if (checking) check(name, list, driver, row);
  driver.present();
  std::printf(
      "%s: %zu quads in %zu batches per frame, %zu draw calls (%zu quads hidden or clear, "
      "%zu cut to what shows; %zu pieces drawn)\n",
      name, list.quadCount(), list.commands().size(), calls, driver.lastHiddenQuads(),
      driver.lastTrimmedQuads(), driver.lastPieces());
  std::printf("  pixels filled: %.2f canvases; pictures uploaded a frame: %.2f\n", row.filled,
              row.uploads);
  std::printf("  process CPU a presented frame: game %7.3f ms, floor %7.3f ms\n", row.game.process,
              row.floor.process);
  std::printf("  wall time a presented frame:   game %7.3f ms, floor %7.3f ms\n", row.game.wall,
              row.floor.wall);
  std::printf("  frame thread (update + draw + present)  %7.3f ms\n", game);
  std::printf("  floor's frame thread (same quads)       %7.3f ms\n", bare);
  std::printf("  frame-thread ratio                      %7.2fx\n", ratio);
  std::printf("  parts: actions+timers %.3f ms, scene walk %.3f ms, submit+present %.3f ms\n",
              update, build, submit);
  rows.push_back(row);
}

// One line a screen: what the targets are judged by.
void summary(int w, int h) {
  double arm = 0;
  for (const Row& r : rows)
    if (r.name == "arm main view") arm = r.game.process;
  std::printf(
      "\nsummary at %dx%d (ms a presented frame, medians; x arm = process CPU over the arm "
      "main view's)\n",
      w, h);
  std::printf("%-28s %9s %9s %9s %9s %6s %6s %6s %7s %7s\n", "screen", "process", "floor", "wall",
              "fl.wall", "x arm", "calls", "quads", "filled", "uploads");
  for (const Row& r : rows) {
    std::printf("%-28s %9.2f %9.2f %9.2f %9.2f %6.2f %6zu %6zu %7.2f %7.2f", r.name.c_str(),
                r.game.process, r.floor.process, r.game.wall, r.floor.wall,
                arm > 0 ? r.game.process / arm : 0.0, r.calls, r.quads, r.filled, r.uploads);
    if (r.most >= 0) std::printf("   %d apart", r.most);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 600;
  int width = 768, height = 1024;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "render_bench: --size needs WxH\n");
        return 2;
      }
    } else if (a == "--list") {
      listing = true;
    } else if (a == "--check") {
      checking = true;
      if (i + 1 < argc && argv[i + 1][0] != '-' && std::atol(argv[i + 1]) <= 0) shotDir = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (std::atol(a.c_str()) > 0) {
      frames = std::atol(a.c_str());
    } else {
      std::fprintf(stderr,
                   "usage: render_bench [FRAMES] [--size WxH] [--only NAME] [--list] "
                   "[--check [DIR]]\n");
      return 2;
    }
  }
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
  SDL_Window* win = SDL_CreateWindow("render bench", 0, 0, width, height, 0);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) {
    std::fprintf(stderr, "render_bench: %s\n", SDL_GetError());
    return 2;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  const char* lp = std::getenv("LP_NUM_THREADS");
  std::printf("renderer %s, %dx%d window, %ld frames per measurement, LP_NUM_THREADS=%s\n\n",
              info.name, width, height, frames, lp ? lp : "(unset)");
  {
    eng::SdlRenderDriver driver(r);
    // The game drawn by this driver, quiet, keeping no trace.
    mm::HarnessOptions o;
    o.renderDriver = &driver;
    o.keepTraceInMemory = false;
    o.logToStderr = false;
    o.surfaceW = width;
    o.surfaceH = height;
    // The screens, reached by playing the demos up to a moment that shows
    // them (the title screen: 3 s after launch of any demo).
    struct Shot {
      const char* name;
      const char* demo;
      double at;
    };
    const Shot shots[] = {
        {"title screen", "demo/arm.txt", 3},
        {"arm main view", "demo/arm.txt", 19},
        {"arm zoom view", "demo/arm.txt", 58},
        {"knee main view", "demo/knee.txt", 25},
        {"knee zoom view", "demo/knee.txt", 50},
        {"head main view", "demo/brain.txt", 20},
        {"head zoom view", "demo/brain.txt", 90},
        {"teeth main view", "demo/teeth.txt", 15},
        {"teeth tooth panel", "demo/teeth.txt", 35},
        {"teeth infection close-up", "demo/teeth.txt", 45},
        {"teeth surgery popup", "demo/teeth.txt", 65},
    };
    for (const Shot& shot : shots) {
      if (!only.empty() && only != shot.name && std::string(shot.name) != "arm main view") continue;
      mm::Harness h(o);
      h.launch();
      if (!playUpTo(h, std::string(MM_SOURCE_DIR) + "/" + shot.demo, shot.at)) return 1;
      report(shot.name, frames, driver, r);
      std::printf("\n");
    }
    if (only.empty() || only == "sprites") {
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
      report("500 rotating sprites", frames, driver, r);
      d.reset();
      d.setRenderDriver(nullptr);
      eng::TextureCache::instance().removeAll();
    }
  }
  summary(width, height);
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
