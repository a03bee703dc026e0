// The browser host: plays the game on the page's canvas through the same
// harness as the headless runner and the window host, with the WebGL driver,
// Web Audio, the page's localStorage and fetch. The game steps in fixed
// 1/60 s frames, as many as the time since the last animation frame owes (a
// few at most after a stall), and the last one of them is drawn.
//
// Input: the mouse is finger 0, every finger of a touch screen a touch of
// its own, a cancelled touch a cancel; Escape, Backspace and the browser's
// back are the back key; the page hidden or shown sends the game to the
// background and back. The canvas is 768 x 1024 canvas units whatever its
// size on the page (the page keeps it 3:4, letterboxed).
//
// A page opened with "?test" starts nothing by itself: the test hook below
// plays a script frame by frame under the test's control.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/director.h"
#include "engine/core/texture.h"
#include "engine/drivers/web/browser_services.h"
#include "engine/drivers/webgl/webgl_driver.h"
#include "engine/services/services.h"
#include "host/runner/harness.h"
#include "host/runner/script.h"
#include "shell/Globals.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kMaxCatchUp = 5;
constexpr float kCanvasW = 768, kCanvasH = 1024;
constexpr const char* kStorePrefix = "merrymend:";
// Each level's package, by the game's level number (1 knee ... 4 teeth).
constexpr const char* kLevelPackages[] = {"knee", "arm", "brain", "teeth"};

// clang-format off
EM_JS(int, mm_page_test_mode, (), { return Module.mmTestMode ? 1 : 0; });
EM_JS(int, mm_page_muted, (), { return Module.mmMuted ? 1 : 0; });
EM_JS(void, mm_page_language, (char* out, int size), {
  const l = ((navigator.language || 'en') + '').substring(0, 2).toLowerCase();
  stringToUTF8(/^[a-z]{2}$/.test(l) ? l : 'en', out, size);
});
EM_JS(void, mm_page_canvas_rect, (float* out), {
  const r = Module.canvas.getBoundingClientRect();
  HEAPF32[out >> 2] = r.left;
  HEAPF32[(out >> 2) + 1] = r.top;
  HEAPF32[(out >> 2) + 2] = r.width;
  HEAPF32[(out >> 2) + 3] = r.height;
});
EM_JS(void, mm_page_first_frame, (), { if (Module.mmFirstFrame) Module.mmFirstFrame(); });
EM_JS(int, mm_page_package_in, (const char* name), {
  return Module.mmPackageIn(UTF8ToString(name)) ? 1 : 0;
});
EM_JS(void, mm_page_need, (const char* name), { Module.mmNeed(UTF8ToString(name)); });
// clang-format on

struct Page {
  std::unique_ptr<eng::WebGlDriver> driver;
  std::unique_ptr<mm::Harness> harness;
  double lastMs = -1, owed = 0;
  bool hidden = false;
  bool firstFrame = false;
  bool mouseDown = false;
  std::map<long, int> fingers;  // touch identifier -> the game's touch id
  int nextFinger = 1;
  // The test hook's run.
  mm::Script script;
  std::unique_ptr<mm::ScriptPlayer> player;
  std::string testError;
  bool testDraw = false;
  // Paced: the script plays on the animation frames as a child's play would
  // (the web bench), and each screen's presented frames and time are kept.
  bool paced = false;
  struct ScreenTime {
    uint64_t presented = 0, frames = 0, uploads = 0, uploadBytes = 0;
    double ms = 0, drawnMs = 0;  // wall time; of that, in the frames drawn
  };
  std::map<std::string, ScreenTime> screens;
  int pacedStatus = 0;
  int testRuns = 0;
  std::string scene;              // the layer of the scene that entered last
  bool boardTookTouches = false;  // the board has taken touches since it entered
  std::set<std::string> packagesIn;
  std::string awaiting;  // the package the game waits for, "" when none
  std::string httpReply;
};
Page g;

// A new harness for the page; the scene it shows is kept for the test hook.
void startHarness(const mm::HarnessOptions& o) {
  g.scene.clear();
  g.harness = std::make_unique<mm::Harness>(o);
  eng::Director& d = eng::Director::instance();
  auto traced = d.onSceneEntered;
  d.onSceneEntered = [traced](const std::string& layer) {
    g.scene = layer;
    g.boardTookTouches = false;
    if (traced) traced(layer);
  };
}

mm::HarnessOptions pageOptions() {
  mm::HarnessOptions o;
  o.assetDir = "/assets";
  o.dataDir = "/data";
  char lang[8] = {};
  mm_page_language(lang, sizeof lang);
  o.language = lang;
  o.surfaceW = int(kCanvasW);
  o.surfaceH = int(kCanvasH);
  o.renderDriver = g.driver.get();
  const bool mute = mm_page_muted() != 0;
  o.makeAudio = [mute] { return std::make_unique<eng::WebAudio>(!mute); };
  o.makeStore = [](const std::string&, bool) { return eng::openBrowserStore(kStorePrefix); };
  o.makeHttp = [] { return eng::createFetchHttpClient(); };
  return o;
}

bool packageIn(const char* name) {
  if (g.packagesIn.count(name)) return true;
  if (!mm_page_package_in(name)) return false;
  g.packagesIn.insert(name);
  return true;
}

// The package the next frame must wait for, "" when none. A level's scene
// is made, with every picture it shows, a moment after its picture on the
// board is tapped (the picture bounces first): once the board, having taken
// touches, takes none (a level was chosen, or the back key pressed), the
// chosen level's package and the shared one must be in before the game
// goes on. The game then stands still on the board and the page shows the
// loading bar.
std::string packageAwaited() {
  if (g.scene != "LevelScreen") return "";
  eng::Scene* scene = eng::Director::instance().getRunningScene();
  const eng::Layer* board = nullptr;
  if (scene)
    for (const auto& child : scene->getChildren())
      if ((board = dynamic_cast<const eng::Layer*>(child.get()))) break;
  if (!board || board->typeName() != "LevelScreen") return "";
  if (board->isTouchEnabled()) {
    g.boardTookTouches = true;
    return "";
  }
  if (!g.boardTookTouches || Which_Level < 1 || Which_Level > 4) return "";
  for (const char* name : {"shared", kLevelPackages[Which_Level - 1]})
    if (!packageIn(name)) return name;
  return "";
}

// True when the game may step a frame now; otherwise the page is asked for
// the package it waits for.
bool mayStep() {
  std::string awaited = packageAwaited();
  if (awaited != g.awaiting) {
    g.awaiting = awaited;
    mm_page_need(awaited.c_str());
  }
  return awaited.empty();
}

// A page point (client pixels) as a canvas point.
eng::Vec2 toCanvas(double clientX, double clientY) {
  float r[4];
  mm_page_canvas_rect(r);
  const float w = r[2] > 0 ? r[2] : 1, h = r[3] > 0 ? r[3] : 1;
  return {float((clientX - r[0]) / w * kCanvasW),
          float(kCanvasH - (clientY - r[1]) / h * kCanvasH)};
}

bool playing() { return g.harness && !g.player && !g.hidden; }

// Touches reach the game once the board's package is in (the title's
// buttons take none in its first seconds anyway), and not while it waits for
// a level's package.
bool takesTouches() { return playing() && packageIn("board") && g.awaiting.empty(); }

void pacedTick(double now) {
  if (g.pacedStatus != 0) return;
  if (g.lastMs < 0) g.lastMs = now;
  const double elapsed = now - g.lastMs;
  g.owed += elapsed / 1000.0;
  g.lastMs = now;
  int frames = 0;
  while (g.owed >= kStep - 1e-6 && frames < kMaxCatchUp) {
    g.owed -= kStep;
    ++frames;
  }
  if (frames == kMaxCatchUp) g.owed = 0;
  Page::ScreenTime& screen = g.screens[g.scene];
  screen.ms += elapsed;
  for (int i = 0; i < frames && g.pacedStatus == 0; ++i) {
    if (!mayStep()) {
      g.owed = 0;
      break;
    }
    std::string error;
    switch (g.player->advance(error)) {
      case mm::ScriptPlayer::Status::Frame: {
        const bool drawn = i == frames - 1;
        g.driver->setWantsFrames(drawn);
        const double t0 = emscripten_get_now();
        const uint64_t uploads = g.driver->uploads(), bytes = g.driver->uploadedBytes();
        g.harness->frame();
        Page::ScreenTime& now = g.screens[g.scene];
        if (drawn) now.drawnMs += emscripten_get_now() - t0;
        now.uploads += g.driver->uploads() - uploads;
        now.uploadBytes += g.driver->uploadedBytes() - bytes;
        ++screen.frames;
        break;
      }
      case mm::ScriptPlayer::Status::Ended:
        g.harness->finish();
        g.pacedStatus = 1;
        break;
      case mm::ScriptPlayer::Status::Failed:
        g.testError = "script:" + std::to_string(g.player->line()) + ": " + error;
        g.harness->finish();
        g.pacedStatus = 2;
        break;
    }
  }
  if (frames > 0) ++screen.presented;
}

void tick() {
  const double now = emscripten_get_now();
  if (g.player && g.paced) {
    pacedTick(now);
    return;
  }
  if (!g.harness || g.player) {
    g.lastMs = now;
    return;
  }
  if (g.lastMs < 0) g.lastMs = now;
  g.owed += (now - g.lastMs) / 1000.0;
  g.lastMs = now;
  if (g.hidden) {
    g.owed = 0;
    return;
  }
  int frames = 0;
  while (g.owed >= kStep - 1e-6 && frames < kMaxCatchUp) {
    g.owed -= kStep;
    ++frames;
  }
  // After a stall the rest of the lost time is dropped.
  if (frames == kMaxCatchUp) g.owed = 0;
  for (int i = 0; i < frames; ++i) {
    if (!mayStep()) {
      // The time spent waiting for a package is not owed to the game.
      g.owed = 0;
      break;
    }
    g.driver->setWantsFrames(i == frames - 1);
    g.harness->frame();
  }
  if (frames > 0 && !g.firstFrame) {
    g.firstFrame = true;
    mm_page_first_frame();
  }
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (!takesTouches()) return EM_FALSE;
  const eng::Vec2 p = toCanvas(e->clientX, e->clientY);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0 && !g.mouseDown) {
    g.mouseDown = true;
    g.harness->down(p, 0);
    return EM_TRUE;
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && g.mouseDown) {
    g.harness->move(p, 0);
    return EM_TRUE;
  }
  if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0 && g.mouseDown) {
    g.mouseDown = false;
    g.harness->up(p, 0);
    return EM_TRUE;
  }
  return EM_FALSE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
  if (!takesTouches()) return EM_TRUE;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const eng::Vec2 p = toCanvas(t.clientX, t.clientY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (g.fingers.count(t.identifier)) continue;
      const int id = g.nextFinger++;
      g.fingers[t.identifier] = id;
      g.harness->down(p, id);
      continue;
    }
    auto it = g.fingers.find(t.identifier);
    if (it == g.fingers.end()) continue;
    const int id = it->second;
    if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
      g.harness->move(p, id);
    } else {
      g.fingers.erase(it);
      if (type == EMSCRIPTEN_EVENT_TOUCHEND)
        g.harness->up(p, id);
      else
        g.harness->cancel(p, id);
    }
  }
  // Handled here: the browser sends no mouse events made up from the touch.
  return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
  const std::string key = e->key;
  if (key != "Escape" && key != "Backspace") return EM_FALSE;
  if (playing() && !e->repeat) g.harness->back();
  return EM_TRUE;
}

// Fingers still down when the page goes away are cancelled, as a device
// does when an app leaves the screen.
void cancelFingers() {
  if (!g.harness) return;
  if (g.mouseDown) g.harness->cancel({0, 0}, 0);
  g.mouseDown = false;
  for (auto& [identifier, id] : g.fingers) g.harness->cancel({0, 0}, id);
  g.fingers.clear();
}

}  // namespace

extern "C" {

// The browser's back button (the page turns it into this call).
EMSCRIPTEN_KEEPALIVE void mm_web_back() {
  if (playing()) g.harness->back();
}

// The page was hidden (1) or shown again (0).
EMSCRIPTEN_KEEPALIVE void mm_web_visibility(int hidden) {
  if (!g.harness || g.player || bool(hidden) == g.hidden) return;
  if (hidden) {
    cancelFingers();
    g.harness->background();
  } else {
    g.harness->foreground();
    g.lastMs = -1;
  }
  g.hidden = hidden != 0;
}

// The canvas' drawing buffer was resized by the page.
EMSCRIPTEN_KEEPALIVE void mm_web_resize(int w, int h) {
  if (g.driver) g.driver->setOutputSize(w, h);
}

// ---- the test hook ------------------------------------------------------------
// Begins a run of `scriptText` with `seed`, its trace written to
// `tracePath` and its store under a key prefix of its own. `draw` 0: only
// screenshots draw and mm_web_test_step plays; 1: every frame is drawn as
// well; 2: the script plays by itself on the animation frames, paced as
// the page plays (mm_web_bench_report tells how it went). Plus 4: the run
// is heard (Web Audio), else it plays silently. Returns 0, or 1 with the
// reason in mm_web_test_error() when the script does not parse.
EMSCRIPTEN_KEEPALIVE int mm_web_test_begin(const char* scriptText, int seed, const char* tracePath,
                                           const char* storePrefix, int draw) {
  g.player.reset();
  g.harness.reset();
  g.testError.clear();
  g.awaiting.clear();
  mm_page_need("");
  if (!mm::parseScript(scriptText, "script", g.script, g.testError)) return 1;
  mm::HarnessOptions o = pageOptions();
  o.seed = uint64_t(seed);
  o.traceFile = tracePath;
  const std::string prefix = storePrefix;
  o.makeStore = [prefix](const std::string&, bool) { return eng::openBrowserStore(prefix); };
  const bool sound = (draw & 4) != 0;
  draw &= 3;
  o.makeAudio = [sound] { return std::make_unique<eng::WebAudio>(sound); };
  g.testDraw = draw != 0;
  g.paced = draw == 2;
  g.screens.clear();
  g.pacedStatus = 0;
  g.lastMs = -1;
  g.owed = 0;
  startHarness(o);
  g.driver->setWantsFrames(g.testDraw);
  g.player = std::make_unique<mm::ScriptPlayer>(g.script, *g.harness);
  g.player->screenshot = [](const std::string& file, std::string& error) {
    g.driver->drawNow();
    eng::Image shot = g.driver->readPixels();
    if (shot.empty() || !eng::writePng(file, shot)) {
      error = "cannot save the screenshot " + file;
      return false;
    }
    return true;
  };
  g.harness->launch();
  ++g.testRuns;
  return 0;
}

// Plays up to `maxFrames` frames of the script. Returns 0 while it goes on,
// 1 when it ended (the trace is complete), 2 when a command failed, 3 while
// the game waits for a package (no game time passes meanwhile).
EMSCRIPTEN_KEEPALIVE int mm_web_test_step(int maxFrames) {
  if (!g.player) return 2;
  for (int i = 0; i < maxFrames; ++i) {
    if (!mayStep()) return 3;
    std::string error;
    switch (g.player->advance(error)) {
      case mm::ScriptPlayer::Status::Frame:
        g.harness->frame();
        break;
      case mm::ScriptPlayer::Status::Ended:
        g.harness->finish();
        return 1;
      case mm::ScriptPlayer::Status::Failed:
        g.testError = "script:" + std::to_string(g.player->line()) + ": " + error;
        g.harness->finish();
        return 2;
    }
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE double mm_web_test_time() { return g.harness ? g.harness->time() : 0; }

EMSCRIPTEN_KEEPALIVE const char* mm_web_test_error() { return g.testError.c_str(); }

// Ends the test's run; `play`: the page then plays as it would for a child,
// from launch.
EMSCRIPTEN_KEEPALIVE void mm_web_test_end(int play) {
  g.player.reset();
  g.harness.reset();
  if (play) {
    g.driver->setWantsFrames(true);
    startHarness(pageOptions());
    g.harness->launch();
    g.lastMs = -1;
  }
}

// A stored value as the game reads it through the store of `prefix`;
// `type` is "bool", "int", "float" or "string".
EMSCRIPTEN_KEEPALIVE const char* mm_web_test_store_read(const char* prefix, const char* key,
                                                        const char* type) {
  static std::string out;
  auto store = eng::openBrowserStore(prefix);
  const std::string t = type;
  char buf[40];
  if (t == "bool") {
    out = store->getBool(key) ? "true" : "false";
  } else if (t == "int") {
    out = std::to_string(store->getInt(key));
  } else if (t == "float") {
    std::snprintf(buf, sizeof buf, "%.9g", double(store->getFloat(key)));
    out = buf;
  } else {
    out = store->getString(key);
  }
  return out.c_str();
}

// Where the first visible node showing `image` is, in view pixels ("X Y"),
// or "" when none shows it.
EMSCRIPTEN_KEEPALIVE const char* mm_web_point_of(const char* image) {
  static std::string out;
  out.clear();
  if (!g.harness) return out.c_str();
  if (auto p = g.harness->pointOf(image)) {
    const eng::Vec2 v = g.harness->toViewPixels(*p);
    out = std::to_string(v.x) + " " + std::to_string(v.y);
  }
  return out.c_str();
}

// The layer of the scene that entered last ("MainScreen", "ArmView", ...).
EMSCRIPTEN_KEEPALIVE const char* mm_web_scene() { return g.scene.c_str(); }

// The paced run: "running", "ended" or "failed", and per screen the frames
// presented, the game frames stepped and the wall time, as JSON.
EMSCRIPTEN_KEEPALIVE const char* mm_web_bench_report() {
  static std::string out;
  out = std::string("{\"status\":\"") +
        (g.pacedStatus == 0   ? "running"
         : g.pacedStatus == 1 ? "ended"
                              : "failed") +
        "\",\"screens\":{";
  bool first = true;
  for (const auto& [name, t] : g.screens) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "%s\"%s\":{\"presented\":%llu,\"frames\":%llu,\"ms\":%.1f,\"drawnMs\":%.1f,"
                  "\"uploads\":%llu,\"uploadBytes\":%llu}",
                  first ? "" : ",", name.c_str(), (unsigned long long)t.presented,
                  (unsigned long long)t.frames, t.ms, t.drawnMs, (unsigned long long)t.uploads,
                  (unsigned long long)t.uploadBytes);
    out += buf;
    first = false;
  }
  out += "}}";
  return out.c_str();
}

// Sends a GET through the game's HTTP client (the page's fetch); the reply
// is read with mm_web_test_http_reply once it came.
EMSCRIPTEN_KEEPALIVE void mm_web_test_http(const char* url) {
  g.httpReply.clear();
  eng::HttpRequest r;
  r.url = url;
  r.onReply = [](const eng::HttpResponse& reply) {
    g.httpReply = std::to_string(reply.status) + " " + (reply.succeeded ? "ok" : "failed") + " " +
                  std::to_string(reply.body.size()) +
                  (reply.truncated ? " truncated " : " whole ") + reply.error;
  };
  eng::http().send(std::move(r));
}

// "" while the reply has not come, else "STATUS ok|failed BYTES whole|truncated ERROR".
EMSCRIPTEN_KEEPALIVE const char* mm_web_test_http_reply() {
  eng::Director::instance().runPostedWork();
  return g.httpReply.c_str();
}

// Draw calls of the last frame and uploads so far (the web bench).
EMSCRIPTEN_KEEPALIVE int mm_web_draw_calls() {
  return g.driver ? int(g.driver->lastDrawCalls()) : 0;
}

}  // extern "C"

int main() {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_TRUE;
  // The browser may hand the drawn buffer to the page's compositor as it is
  // instead of copying it each frame; a screenshot draws and reads the
  // picture back at once, before the page shows it.
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.majorVersion = 1;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context("#canvas", &attrs);
  if (ctx <= 0) {
    std::fprintf(stderr, "merrymend: this browser gives the page no WebGL\n");
    EM_ASM({
      if (Module.mmNoWebGl) Module.mmNoWebGl();
    });
    return 1;
  }
  emscripten_webgl_make_context_current(ctx);
  g.driver = std::make_unique<eng::WebGlDriver>();
  int w = 0, h = 0;
  emscripten_webgl_get_drawing_buffer_size(ctx, &w, &h);
  g.driver->setOutputSize(w, h);

  emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, onMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
  emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, onTouch);
  emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, onTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);

  if (!mm_page_test_mode()) {
    startHarness(pageOptions());
    g.harness->launch();
  }
  emscripten_set_main_loop(tick, 0, EM_FALSE);
  return 0;
}
