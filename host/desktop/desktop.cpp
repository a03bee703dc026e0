// The window host: opens a resizable portrait window, plays the game through
// the same harness as the headless runner (so both set the game up alike and
// trace alike), with the window's renderer, the mixer and real input. With
// --script it plays a script through the same player as the headless runner,
// one frame at a time; the script's touches and back key go through the
// window's event queue, so the host's own input code turns them into the
// game's.
#include "host/desktop/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/draw.h"
#include "engine/core/texture.h"
#include "engine/drivers/sdl/sdl_audio.h"
#include "engine/drivers/sdl/sdl_render_driver.h"
#include "host/desktop/badge.h"
#include "host/desktop/bridge.h"
#include "host/desktop/input.h"
#include "host/desktop/options.h"
#include "host/runner/harness.h"
#include "host/runner/script.h"
#include "platform/HostBridge.h"
#include "platform/HostCallbacks.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
// After a stall (a slow frame, the window being dragged) at most this many
// frames are run to catch up; the rest of the lost time is dropped.
constexpr int kMaxCatchUp = 5;

int fail(const std::string& message) {
  std::fprintf(stderr, "merrymend: %s\n", message.c_str());
  return 2;
}

bool haveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && x[0]) || (wl && wl[0]);
}

// Portrait 3:4, as tall as the screen allows (room left for a title bar),
// and as wide as it allows.
void defaultWindowSize(int& w, int& h) {
  SDL_Rect usable;
  h = 1024;
  w = 768;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0 || usable.w <= 0) return;
  h = std::max(usable.h - 64, 200);
  w = h * 3 / 4;
  if (w > usable.w) {
    w = std::max(usable.w, 150);
    h = w * 4 / 3;
  }
}

// The game's surface: the picture's part of the window.
eng::Letterbox pictureIn(int windowW, int windowH) {
  eng::Size canvas = eng::Director::instance().getWinSize();
  if (canvas.width <= 0 || canvas.height <= 0) canvas = eng::Size(768, 1024);
  return eng::letterbox(windowW, windowH, canvas);
}

// Brings a window size within `maxW` x `maxH` (by default the first
// display's bounds), keeping its shape, with a line saying so.
void boundWindowSize(int& w, int& h, const char* what, int maxW = 0, int maxH = 0) {
  SDL_Rect bounds;
  if (maxW <= 0 || maxH <= 0) {
    if (SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return;
    maxW = bounds.w;
    maxH = bounds.h;
  }
  if (w <= maxW && h <= maxH) return;
  double f = std::min(double(maxW) / w, double(maxH) / h);
  int bw = std::clamp(int(w * f), 1, maxW), bh = std::clamp(int(h * f), 1, maxH);
  std::fprintf(stderr, "merrymend: --size %dx%d is more than %s takes (%dx%d), using %dx%d\n", w, h,
               what, maxW, maxH, bw, bh);
  w = bw;
  h = bh;
}

// Saves what the renderer's output holds now; `quiet` leaves the failure
// message to the caller.
bool saveScreenshot(eng::SdlRenderDriver& driver, const std::string& file, double time,
                    bool quiet = false) {
  eng::Image shot = driver.readPixels();
  if (!shot.empty() && eng::writePng(file, shot)) {
    std::fprintf(stderr, "merrymend: screenshot at %.3f s saved as %s\n", time, file.c_str());
    return true;
  }
  if (!quiet) std::fprintf(stderr, "merrymend: cannot write the screenshot %s\n", file.c_str());
  return false;
}

// The script's finger: a touch device and finger of its own, so a real
// touch screen's fingers are told apart from it.
constexpr SDL_TouchID kScriptTouchDevice = 0x4d4d5343;
constexpr SDL_FingerID kScriptFinger = 0x4d4d;

// Queues a touch of the script at a view pixel (of the picture) as the
// window's own finger event (window-relative 0..1 coordinates keep the
// fraction of a pixel).
bool pushScriptTouch(SDL_Window* window, mm::ScriptPlayer::Touch phase, eng::Vec2 view) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w <= 0 || h <= 0) return false;
  const eng::Letterbox pic = pictureIn(w, h);
  view.x += float(pic.x);
  view.y += float(pic.y);
  SDL_Event e{};
  e.type = phase == mm::ScriptPlayer::Touch::Down   ? SDL_FINGERDOWN
           : phase == mm::ScriptPlayer::Touch::Move ? SDL_FINGERMOTION
                                                    : SDL_FINGERUP;
  e.tfinger.timestamp = SDL_GetTicks();
  e.tfinger.touchId = kScriptTouchDevice;
  e.tfinger.fingerId = kScriptFinger;
  e.tfinger.x = view.x / float(w);
  e.tfinger.y = view.y / float(h);
  e.tfinger.pressure = phase == mm::ScriptPlayer::Touch::Up ? 0.0f : 1.0f;
  e.tfinger.windowID = SDL_GetWindowID(window);
  return SDL_PushEvent(&e) == 1;
}

// Queues the back key (Escape) as a key press and release of the window.
bool pushBackKey(SDL_Window* window) {
  for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event e{};
    e.type = type;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    if (SDL_PushEvent(&e) != 1) return false;
  }
  return true;
}

struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~SdlSession() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

}  // namespace

int runDesktop(int argc, char** argv) {
  mm::DesktopOptions opt;
  std::string error;
  if (!mm::parseDesktopOptions(argc, argv, opt, error)) return fail(error);
  if (opt.help) {
    std::fputs(mm::kDesktopUsage, stdout);
    return 0;
  }
  // The script is read before the window opens, so a bad line costs nothing.
  mm::Script script;
  if (!opt.script.empty() && !mm::loadScript(opt.script, script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!opt.offscreen && !haveDisplay())
    return fail(
        "no display to open a window on (DISPLAY is not set). Run merrymend --headless to play "
        "without a window, or scripts/play, which does so by itself.");

  // A wrong pack folder is said before a window opens.
  if (std::string why = mm::packProblem(opt.harness); !why.empty()) return fail(why);
  if (opt.harness.dataDir.empty()) {
    opt.harness.dataDir = mm::defaultDataDir();
    if (opt.harness.dataDir.empty())
      return fail("no writable directory: set HOME or XDG_DATA_HOME, or pass --data DIR");
  }
  // The game's log goes to a file in the writable directory, and to the
  // terminal only with --verbose: a player sees just the host's few lines.
  {
    std::error_code ec;
    std::filesystem::create_directories(opt.harness.dataDir, ec);
  }
  const std::string logFile =
      (std::filesystem::path(opt.harness.dataDir) / "merrymend.log").string();
  struct LogFileGuard {
    ~LogFileGuard() { eng::setLogFile(""); }
  } logGuard;
  const bool logging = eng::setLogFile(logFile);
  if (!logging)
    std::fprintf(stderr, "merrymend: cannot write the log file %s; the game's log is not kept\n",
                 logFile.c_str());
  opt.harness.logToStderr = opt.verbose;

  // The opengl renderer blends as the game needs (erasing included); the
  // environment's SDL_RENDER_DRIVER still wins. Asking for a renderer turns
  // SDL's own batching off unless it is asked for too.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "opengl", SDL_HINT_DEFAULT);
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  if (opt.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");

  SdlSession sdl;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("cannot open a window: ") + SDL_GetError());
  // SDL falls back to a display of its own when the screen's cannot be
  // opened: a game nobody sees. Only when asked for.
  const char* video = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!opt.offscreen && video &&
      (std::strcmp(video, "offscreen") == 0 || std::strcmp(video, "dummy") == 0) &&
      !(asked && std::strstr(asked, video))) {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return fail(std::string("cannot open the display \"") +
                (x && x[0] ? x
                 : wl      ? wl
                           : "") +
                "\". Check DISPLAY, run merrymend --headless to play without a window, or "
                "pass --offscreen to draw without a screen.");
  }

  int w = opt.width, h = opt.height;
  if (w <= 0 || h <= 0) defaultWindowSize(w, h);
  // Fullscreen: the window is made the screen's size from the start, so the
  // renderer never draws into the size it had before going fullscreen.
  SDL_DisplayMode screen;
  if (opt.fullscreen && SDL_GetDesktopDisplayMode(0, &screen) == 0 && screen.w > 0 &&
      screen.h > 0) {
    w = screen.w;
    h = screen.h;
  }
  boundWindowSize(w, h, "the display");
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl.window =
      SDL_CreateWindow("Merry Mend", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!sdl.window) return fail(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(sdl.window, 150, 200);
  // --fast does not wait for the screen's refresh between frames.
  sdl.renderer = SDL_CreateRenderer(
      sdl.window, -1, SDL_RENDERER_ACCELERATED | (opt.fast ? 0 : SDL_RENDERER_PRESENTVSYNC));
  if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
  if (!sdl.renderer) return fail(std::string("cannot draw in the window: ") + SDL_GetError());
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(sdl.renderer, &info) == 0 && info.max_texture_width > 0 &&
      info.max_texture_height > 0) {
    int rw = 0, rh = 0;
    SDL_GetWindowSize(sdl.window, &rw, &rh);
    if (rw > info.max_texture_width || rh > info.max_texture_height) {
      boundWindowSize(rw, rh, "the renderer", info.max_texture_width, info.max_texture_height);
      SDL_SetWindowSize(sdl.window, rw, rh);
    }
  }
  // Let the window settle (mapped, exposed, its real size known) before
  // the game starts, and drop the events that came with it.
  for (Uint32 t0 = SDL_GetTicks(); SDL_GetTicks() - t0 < 500;) {
    SDL_PumpEvents();
    SDL_Event e;
    bool exposed = false;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0)
      exposed = exposed || e.window.event == SDL_WINDOWEVENT_EXPOSED;
    if (exposed) break;
    SDL_Delay(5);
  }
  SDL_GetWindowSize(sdl.window, &w, &h);
  const eng::Letterbox pic = pictureIn(w, h);

  int rc = 0;
  try {
    eng::SdlRenderDriver driver(sdl.renderer);
    mm::MoreAppsBadge badge(driver);
    // The game sees the picture's part of the window as its surface.
    opt.harness.surfaceW = pic.w;
    opt.harness.surfaceH = pic.h;
    opt.harness.renderDriver = &driver;
    const bool mute = opt.mute;
    opt.harness.makeAudio = [mute] { return std::make_unique<eng::SdlAudio>(!mute); };

    mm::Harness harness(opt.harness);
    setHostBridge(
        std::make_unique<mm::DesktopHostBridge>([&badge](bool on) { badge.setVisible(on); }));
    if (logging)
      std::fprintf(stderr, "merrymend: saved games and pictures in %s (the game's log: %s)\n",
                   harness.dataDir().c_str(), logFile.c_str());
    else
      std::fprintf(stderr, "merrymend: saved games and pictures in %s\n",
                   harness.dataDir().c_str());

    mm::DesktopInput input(sdl.window);
    input.onBack = [&harness] { harness.back(); };
    input.onBackground = [&harness] { harness.background(); };
    input.onForeground = [&harness] { harness.foreground(); };
    input.onResize = [&harness](int nw, int nh) {
      const eng::Letterbox p = pictureIn(nw, nh);
      harness.surface(p.w, p.h);
    };
    input.onViewScale = [&harness](const std::string& text) { harness.viewScale(text); };

    harness.launch();
    if (opt.viewScale) {
      harness.viewScale(*opt.viewScale);
      // F2 / F3 go on from the reported value when it is a number.
      char* end = nullptr;
      long v = std::strtol(opt.viewScale->c_str(), &end, 10);
      if (end && end != opt.viewScale->c_str()) input.setViewScale(int(v));
    }

    // The script's player: it runs the commands due before each frame the
    // loop runs. Its touches and back key are queued as window events and
    // handled at once, so they reach the game in the script's order.
    std::unique_ptr<mm::ScriptPlayer> player;
    bool closed = false;  // the window was closed while a command pumped events
    if (!opt.script.empty()) {
      player = std::make_unique<mm::ScriptPlayer>(script, harness);
      player->touch = [&](mm::ScriptPlayer::Touch phase, eng::Vec2 canvas) {
        if (!pushScriptTouch(sdl.window, phase, harness.toViewPixels(canvas))) {
          // A full or filtered queue: the touch still reaches the game.
          if (phase == mm::ScriptPlayer::Touch::Down) harness.down(canvas);
          if (phase == mm::ScriptPlayer::Touch::Move) harness.move(canvas);
          if (phase == mm::ScriptPlayer::Touch::Up) harness.up(canvas);
        }
        if (!input.pump()) closed = true;
      };
      player->back = [&] {
        if (!pushBackKey(sdl.window)) harness.back();
        if (!input.pump()) closed = true;
      };
      // The window takes the new size; its resize event re-creates the
      // surface as a user's resize does.
      player->surface = [&](int sw, int sh) {
        SDL_SetWindowSize(sdl.window, sw, sh);
        if (!input.pump()) closed = true;
      };
      // The scene as the last frame left it, drawn again with the badge and
      // read back before anything is presented.
      player->screenshot = [&](const std::string& file, std::string& err) {
        eng::Director& d = eng::Director::instance();
        eng::DrawList frame;
        d.buildFrame(frame);
        driver.presentFrame(frame, d.getWinSize());
        badge.draw();
        if (saveScreenshot(driver, file, harness.time(), true)) return true;
        err = "cannot write the screenshot " + file;
        return false;
      };
    }

    // --screenshot pictures, earliest first; the run ends once they are all
    // saved (and the script, if any, has ended).
    auto pictures = opt.screenshots;
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    size_t nextPicture = 0;
    const bool wantShot = !pictures.empty();
    auto picturesLeft = [&] { return nextPicture < pictures.size(); };
    bool scriptDone = !player;
    const double freq = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double acc = kStep;  // the first frame runs at once
    bool running = true;
    int shots = 0;
    while (running) {
      if (!input.pump()) break;
      Uint64 now = SDL_GetPerformanceCounter();
      // --fast: one frame, drawn, every time round.
      acc = opt.fast ? kStep : std::min(acc + double(now - last) / freq, kStep * kMaxCatchUp);
      last = now;

      // Whole frames for the time that passed; only the last one is drawn.
      bool ranFrame = false;
      while (acc >= kStep && running) {
        if (!scriptDone) {
          std::string message;
          mm::ScriptPlayer::Status st = player->advance(message);
          if (closed) {
            running = false;
            break;
          }
          if (st == mm::ScriptPlayer::Status::Failed) {
            std::fprintf(stderr, "%s:%d: %s\n", script.file.c_str(), player->line(),
                         message.c_str());
            rc = 1;
            running = false;
            break;
          }
          if (st == mm::ScriptPlayer::Status::Ended) {
            scriptDone = true;
            std::fprintf(stderr, "merrymend: the script ended at %.3f s of game time\n",
                         harness.time());
            if (opt.quitAfterScript && picturesLeft()) {
              std::fprintf(stderr,
                           "merrymend: the script ended before the screenshot time %.3f s\n",
                           pictures[nextPicture].at);
              rc = 1;
            }
            if (opt.quitAfterScript || (wantShot && !picturesLeft())) {
              running = false;
              break;
            }
          }
        }
        acc -= kStep;
        bool shotDue = picturesLeft() && harness.time() + kStep >= pictures[nextPicture].at - 1e-9;
        bool draw = acc < kStep || shotDue;
        driver.setWantsFrames(draw);
        harness.frame();
        ranFrame = true;
        if (draw) break;
      }
      driver.setWantsFrames(true);

      if (driver.hasFrame()) {
        badge.draw();
        while (running && picturesLeft() && harness.time() >= pictures[nextPicture].at - 1e-9) {
          if (!saveScreenshot(driver, pictures[nextPicture].file, harness.time())) {
            rc = 1;
            running = false;
          }
          ++nextPicture;
          // A script plays on to its end first.
          if (!picturesLeft() && scriptDone) running = false;
        }
        if (input.takeScreenshotRequest()) {
          // F12: a picture of the window into the writable directory.
          std::string file = (std::filesystem::path(harness.dataDir()) /
                              ("screenshot-" + std::to_string(++shots) + ".png"))
                                 .string();
          saveScreenshot(driver, file, harness.time());
        }
        driver.present();
      }
      if (running && !ranFrame) {
        // Nothing was due: wait for the next frame (or an event). With
        // vsync the present above already paced the loop.
        int ms = int((kStep - acc) * 1000.0);
        SDL_WaitEventTimeout(nullptr, std::max(ms, 1));
      }
    }
    harness.finish();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return rc;
}
