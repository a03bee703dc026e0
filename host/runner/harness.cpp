// The headless harness: sets up a clean process state (director, services,
// globals, texture cache), plays the game through the host entry points one
// 1/60 s frame at a time and records the trace.
#include "host/runner/harness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/texture.h"
#include "engine/drivers/headless/headless_driver.h"
#include "engine/nodes/sprite.h"
#include "engine/services/services.h"
#include "host/runner/headless_bridge.h"
#include "platform/AnalyticsSettings.h"
#include "platform/HostBridge.h"
#include "platform/HostCallbacks.h"
#include "shell/Globals.h"

namespace fs = std::filesystem;

namespace mm {

namespace {

constexpr double kFrame = 1.0 / 60.0;

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// A fresh directory under the system's temporary directory.
std::string makeTempDir() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "merrymend-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create a temporary data directory");
  return std::string(buf.data());
}

std::string languageFromEnvironment() {
  const char* lang = std::getenv("LANG");
  if (!lang) return "en";
  std::string s(lang);
  if (s.size() >= 2 && std::islower(static_cast<unsigned char>(s[0])) &&
      std::islower(static_cast<unsigned char>(s[1])) &&
      (s.size() == 2 || !std::isalpha(static_cast<unsigned char>(s[2]))))
    return s.substr(0, 2);
  return "en";
}

// Children in drawing order: z ascending, ties by arrival.
std::vector<eng::Node*> drawOrder(const eng::Node& n) {
  std::vector<eng::Node*> kids;
  kids.reserve(n.getChildren().size());
  for (const auto& c : n.getChildren()) kids.push_back(c.get());
  std::stable_sort(kids.begin(), kids.end(), [](const eng::Node* a, const eng::Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder())
      return a->getLocalZOrder() < b->getLocalZOrder();
    return a->orderOfArrival() < b->orderOfArrival();
  });
  return kids;
}

bool showsImage(const eng::Node& n, const std::string& image) {
  std::string f = n.imageFile();
  if (f.empty()) return false;
  if (f == image) return true;
  // A node made from a full path still answers to its file name.
  return f.size() > image.size() && f[f.size() - image.size() - 1] == '/' &&
         f.compare(f.size() - image.size(), image.size(), image) == 0;
}

// Visits visible nodes in the order they are drawn (negative z children,
// the node, the rest). Returns true when `fn` asked to stop.
template <typename Fn>
bool visitDrawn(eng::Node& n, Fn&& fn) {
  if (!n.isVisible()) return false;
  auto kids = drawOrder(n);
  size_t i = 0;
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
    if (visitDrawn(*kids[i], fn)) return true;
  if (fn(n)) return true;
  for (; i < kids.size(); ++i)
    if (visitDrawn(*kids[i], fn)) return true;
  return false;
}

eng::trace::Json nodeJson(const eng::Node& n) {
  eng::Rect box = n.getWorldBoundingBox();
  eng::trace::Json j = {
      {"type", n.typeName()},
      {"image", n.imageFile()},
      {"tag", n.getTag()},
      {"x", round3(n.getPositionX())},
      {"y", round3(n.getPositionY())},
      {"z", n.getLocalZOrder()},
      {"sx", round3(n.getScaleX())},
      {"sy", round3(n.getScaleY())},
      {"rot", round3(n.getRotation())},
      {"opacity", n.getOpacity()},
      {"visible", n.isVisible()},
      {"box",
       {round3(box.origin.x), round3(box.origin.y), round3(box.size.width),
        round3(box.size.height)}},
  };
  // Enough to carry a point of the node's picture onto the canvas and back:
  // its content size, the node-to-canvas transform (a b c d tx ty: canvas =
  // (a u + c v + tx, b u + d v + ty) for content point (u, v), y up), and for
  // a sprite the part of its image it shows (pixels, y down) and its flips.
  eng::Size size = n.getContentSize();
  j["size"] = {round3(size.width), round3(size.height)};
  eng::Affine w = n.nodeToWorldTransform();
  j["world"] = {w.a, w.b, w.c, w.d, round3(w.tx), round3(w.ty)};
  if (const auto* sprite = dynamic_cast<const eng::Sprite*>(&n)) {
    eng::Rect r = sprite->getTextureRect();
    j["rect"] = {round3(r.origin.x), round3(r.origin.y), round3(r.size.width),
                 round3(r.size.height)};
    j["flip"] = {n.isFlippedX(), n.isFlippedY()};
  }
  auto children = eng::trace::Json::array();
  for (eng::Node* c : drawOrder(n)) children.push_back(nodeJson(*c));
  j["children"] = std::move(children);
  return j;
}

}  // namespace

struct Harness::Impl {
  HarnessOptions opt;
  std::string dataDir;
  bool ownsDataDir = false;
  std::string assetDir;
  std::string language;
  int surfaceW = 768, surfaceH = 1024;

  std::mutex linesMutex;
  std::vector<eng::trace::Json> lines;
  std::ofstream traceOut;
  eng::HeadlessDriver driver;
  eng::HeadlessAudio* audio = nullptr;

  uint64_t frames = 0;  // runner clock: every frame, background ones too
  bool background = false;
  bool finished = false;

  double now() const { return static_cast<double>(frames) * kFrame; }
};

Harness::Harness(HarnessOptions options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.opt = std::move(options);
  m.surfaceW = m.opt.surfaceW > 0 ? m.opt.surfaceW : 768;
  m.surfaceH = m.opt.surfaceH > 0 ? m.opt.surfaceH : 1024;
  m.assetDir = m.opt.assetDir.empty() ? std::string(MM_DEFAULT_ASSET_DIR) : m.opt.assetDir;
  m.language = m.opt.language.empty() ? languageFromEnvironment() : m.opt.language;
  // The studio packs before anything is made: a wrong folder stops the run.
  std::vector<eng::Pack> packs;
  std::vector<std::vector<std::string>> unknownNames;
  for (auto it = m.opt.packs.rbegin(); it != m.opt.packs.rend(); ++it) {
    eng::Pack pack;
    std::vector<std::string> unknown;
    std::string error;
    if (!eng::openPack(*it, m.assetDir, pack, unknown, error)) throw std::runtime_error(error);
    // The default pack given again changes nothing.
    std::error_code same;
    if (fs::equivalent(*it, m.assetDir, same)) continue;
    packs.push_back(std::move(pack));
    unknownNames.push_back(std::move(unknown));
  }
  // The trace file first: when it cannot be written nothing else was made.
  if (!m.opt.traceFile.empty()) {
    m.traceOut.open(m.opt.traceFile, std::ios::out | std::ios::trunc);
    if (!m.traceOut) throw std::runtime_error("cannot write the trace file " + m.opt.traceFile);
  }
  if (m.opt.dataDir.empty()) {
    m.dataDir = makeTempDir();
    m.ownsDataDir = true;
  } else {
    m.dataDir = m.opt.dataDir;
    std::error_code ec;
    fs::create_directories(m.dataDir, ec);
  }

  // A clean process state: whatever a previous run in this process left.
  eng::host::shutdown();
  eng::Director& d = eng::Director::instance();
  d.reset();
  eng::resetServices();
  eng::TextureCache::instance().removeAll();
  eng::forgetFileProblems();
  ResetGlobals();
  setHostBridge(nullptr);

  // The trace: to a file, and in memory, when asked. Its clock is the
  // runner's, which keeps counting while the game is in the background.
  Impl* self = &m;
  eng::trace::setClock([self] { return self->now(); });
  if (m.opt.keepTraceInMemory || m.traceOut.is_open() || m.opt.traceObserver) {
    eng::trace::setSink([self](const eng::trace::Json& line) {
      // Lines come from the frame thread; a service worker that logs must
      // not tear a line of the file.
      std::lock_guard<std::mutex> lock(self->linesMutex);
      if (self->opt.keepTraceInMemory) self->lines.push_back(line);
      if (self->opt.traceObserver) self->opt.traceObserver(line);
      // Text from the pack or the store need not be valid UTF-8 (a garbled
      // file name, a damaged value): such bytes are written as U+FFFD, so
      // the line stays valid JSON and the run goes on.
      if (self->traceOut.is_open())
        self->traceOut << line.dump(-1, ' ', false, eng::trace::Json::error_handler_t::replace)
                       << '\n';
    });
  } else {
    eng::trace::setSink(nullptr);
  }
  eng::setLogToStderr(m.opt.logToStderr);
  eng::trace::emit("start", {{"seed", m.opt.seed}, {"surface", {m.surfaceW, m.surfaceH}}});

  d.onReplaceRequested = [](const std::string& layer, bool fade, float seconds) {
    eng::trace::emit(
        "replace",
        {{"layer", layer}, {"transition", fade ? "fade" : "none"}, {"seconds", round3(seconds)}});
  };
  d.onSceneEntered = [](const std::string& layer) {
    eng::trace::emit("scene", {{"layer", layer}});
  };
  d.setAnimationInterval(kFrame);
  d.startAnimation();
  d.setRenderDriver(m.opt.renderDriver ? m.opt.renderDriver : &m.driver);

  std::unique_ptr<eng::HeadlessAudio> audio =
      m.opt.makeAudio ? m.opt.makeAudio() : std::make_unique<eng::HeadlessAudio>();
  if (!audio) audio = std::make_unique<eng::HeadlessAudio>();
  m.audio = audio.get();
  eng::setAudioService(std::move(audio));
  // In its own temporary directory, removed at the end, the store needs no
  // syncs: nothing it holds can outlive the run. A given directory is kept,
  // and so is every write to its store.
  std::unique_ptr<eng::KeyValueStore> store;
  if (m.opt.makeStore) store = m.opt.makeStore(m.dataDir, m.ownsDataDir);
  if (!store) store = defaultStore(m.dataDir, m.ownsDataDir);
  eng::setStore(std::move(store));
  std::unique_ptr<eng::HttpClient> http = m.opt.makeHttp ? m.opt.makeHttp() : nullptr;
  eng::setHttpClient(http ? std::move(http) : defaultHttp());
  eng::setWritablePath(m.dataDir);
  for (size_t i = 0; i < packs.size(); ++i) {
    eng::log("Pack: %s over the default pack, with %zu of the game's files", packs[i].dir.c_str(),
             packs[i].files.size() - unknownNames[i].size());
    for (const std::string& name : unknownNames[i])
      eng::log("Pack: %s: \"%s\" is no file of the game's pack; it is never loaded",
               packs[i].dir.c_str(), name.c_str());
  }
  eng::TextureCache::instance().setPacks(m.assetDir, std::move(packs));
  // The pack's spoken lines and their lengths: the audio hears them one at
  // a time. A pack without the table plays every sound as an effect.
  m.audio->setSpokenLines(
      eng::readSpokenLines(eng::TextureCache::instance().fullPath(".voices.json")));
  eng::random().seed(m.opt.seed);
  eng::host::setDeviceLanguage(m.language);
  if (!m.opt.analyticsUrl.empty()) SetAnalyticsEndpoint(m.opt.analyticsUrl);
  setHostBridge(std::make_unique<HeadlessHostBridge>());
}

std::string packProblem(const HarnessOptions& options) {
  const std::string base =
      options.assetDir.empty() ? std::string(MM_DEFAULT_ASSET_DIR) : options.assetDir;
  for (const std::string& dir : options.packs) {
    eng::Pack pack;
    std::vector<std::string> unknown;
    std::string error;
    if (!eng::openPack(dir, base, pack, unknown, error)) return error;
  }
  return "";
}

Harness::~Harness() {
  Impl& m = *impl_;
  finish();
  // Scenes go before the services their nodes may still call on the way out.
  eng::host::shutdown();
  eng::Director& d = eng::Director::instance();
  d.reset();
  d.setRenderDriver(nullptr);
  d.onReplaceRequested = nullptr;
  d.onSceneEntered = nullptr;
  d.startAnimation();
  setHostBridge(nullptr);
  if (!m.opt.analyticsUrl.empty()) SetAnalyticsEndpoint("");
  eng::resetServices();
  m.audio = nullptr;
  eng::TextureCache::instance().removeAll();
  ResetGlobals();
  eng::trace::setSink(nullptr);
  eng::trace::setClock(nullptr);
  eng::setLogToStderr(true);
  if (m.traceOut.is_open()) m.traceOut.close();
  if (m.ownsDataDir) {
    std::error_code ec;
    fs::remove_all(m.dataDir, ec);
  }
}

void Harness::finish() {
  Impl& m = *impl_;
  if (m.finished) return;
  m.finished = true;
  eng::trace::emit("end", {{"frames", m.frames}});
  // Nothing after "end": what the tear-down does (scenes stopping their
  // sounds on the way out) is not part of the run.
  eng::trace::setSink(nullptr);
  if (m.traceOut.is_open()) m.traceOut.flush();
}

bool Harness::traceWritten() const {
  const Impl& m = *impl_;
  return !m.traceOut.is_open() || m.traceOut.good();
}

void Harness::launch() {
  eng::host::setApplicationFactory(&eng::createApplication);
  eng::host::libraryLoaded();
  eng::host::surfaceCreated(impl_->surfaceW, impl_->surfaceH);
}

void Harness::frame() {
  Impl& m = *impl_;
  ++m.frames;
  // In the background the host runs no frames; only the clock moves on.
  if (!m.background) eng::Director::instance().mainLoop();
  // The board draws its patient when it is built; the level reads it when it
  // is built, frames later.
  if (m.opt.patient) Which_Character = m.opt.patient;
}

void Harness::wait(double seconds) {
  if (!(seconds > 0)) return;
  auto n = static_cast<uint64_t>(std::ceil(seconds * 60.0 - 1e-6));
  for (uint64_t i = 0; i < n; ++i) frame();
}

double Harness::time() const { return impl_->now(); }

eng::Vec2 Harness::toViewPixels(eng::Vec2 canvas) const {
  eng::Size c = eng::Director::instance().getWinSize();
  if (c.width <= 0 || c.height <= 0) c = eng::Size(768, 1024);
  float w = static_cast<float>(impl_->surfaceW), h = static_cast<float>(impl_->surfaceH);
  return {canvas.x * w / c.width, (c.height - canvas.y) * h / c.height};
}

void Harness::down(eng::Vec2 p, int id) {
  eng::Director::instance().handleTouchesBegan({id}, {toViewPixels(p)});
}

void Harness::move(eng::Vec2 p, int id) {
  eng::Director::instance().handleTouchesMoved({id}, {toViewPixels(p)});
}

void Harness::up(eng::Vec2 p, int id) {
  eng::Director::instance().handleTouchesEnded({id}, {toViewPixels(p)});
}

void Harness::cancel(eng::Vec2 p, int id) {
  eng::Director::instance().handleTouchesCancelled({id}, {toViewPixels(p)});
}

void Harness::tap(eng::Vec2 p) {
  down(p);
  up(p);
  frame();
}

void Harness::drag(eng::Vec2 from, eng::Vec2 to, int steps, double seconds) {
  if (steps < 1) steps = 1;
  if (seconds < 0) seconds = 0;
  Impl& m = *impl_;
  down(from);
  uint64_t start = m.frames;
  for (int i = 1; i <= steps; ++i) {
    double f = static_cast<double>(i) / steps;
    auto due = start + static_cast<uint64_t>(std::ceil(seconds * 60.0 * f - 1e-6));
    while (m.frames < due) frame();
    move(from + (to - from) * static_cast<float>(f));
  }
  up(to);
  frame();
}

void Harness::back() { eng::Director::instance().handleKeyBack(); }

void Harness::background() {
  if (impl_->background) return;
  eng::host::enterBackground();
  impl_->background = true;
}

void Harness::foreground() {
  if (!impl_->background) return;
  impl_->background = false;
  eng::host::enterForeground();
}

void Harness::surface(int w, int h) {
  Impl& m = *impl_;
  if (w <= 0 || h <= 0) return;
  m.surfaceW = w;
  m.surfaceH = h;
  if (!eng::host::launched()) return;
  eng::host::surfaceCreated(w, h);
  // The re-created surface may have another size: the host's view follows
  // it, so touches keep landing where they are drawn.
  eng::Director::instance().setFrameSize(eng::Size(float(w), float(h)));
}

void Harness::viewScale(const std::string& text) { ScaleMyView(text.c_str()); }

eng::Node* Harness::findByImage(const std::string& image, int k) const {
  eng::Scene* scene = eng::Director::instance().getRunningScene();
  if (!scene || k < 0) return nullptr;
  eng::Node* found = nullptr;
  int seen = 0;
  visitDrawn(*scene, [&](eng::Node& n) {
    if (!showsImage(n, image)) return false;
    // A button showing an image draws it through a child sprite of the same
    // image: the pair is one thing on screen and counts once.
    for (eng::Node* p = n.getParent(); p; p = p->getParent())
      if (showsImage(*p, image)) return false;
    if (seen++ == k) {
      found = &n;
      return true;
    }
    return false;
  });
  return found;
}

std::optional<eng::Vec2> Harness::pointOf(const std::string& image, int k, eng::Vec2 offset) const {
  eng::Node* n = findByImage(image, k);
  if (!n) return std::nullopt;
  return n->getWorldBoundingBox().center() + offset;
}

std::vector<eng::Vec2> Harness::visiblePictures() const {
  std::vector<eng::Vec2> out;
  eng::Scene* scene = eng::Director::instance().getRunningScene();
  if (!scene) return out;
  const eng::Rect canvas(0, 0, 768, 1024);
  visitDrawn(*scene, [&](eng::Node& n) {
    if (n.imageFile().empty() || n.getOpacity() == 0) return false;
    eng::Vec2 c = n.getWorldBoundingBox().center();
    if (canvas.containsPoint(c)) out.push_back(c);
    return false;
  });
  return out;
}

eng::trace::Json Harness::dumpTree() const {
  eng::Scene* scene = eng::Director::instance().getRunningScene();
  if (!scene) return nullptr;
  return nodeJson(*scene);
}

void Harness::dump() { eng::trace::emit("tree", {{"root", dumpTree()}}); }

const std::vector<eng::trace::Json>& Harness::trace() const {
  if (!impl_->opt.keepTraceInMemory)
    throw std::logic_error("the harness keeps no trace: set keepTraceInMemory to read it");
  return impl_->lines;
}

std::vector<eng::trace::Json> Harness::events(const std::string& ev, double t0) const {
  std::vector<eng::trace::Json> out;
  for (const auto& line : trace()) {
    if (line.value("ev", "") != ev) continue;
    if (t0 >= 0 && line.value("t", 0.0) < t0 - 1e-9) continue;
    out.push_back(line);
  }
  return out;
}

eng::HeadlessAudio& Harness::audio() { return *impl_->audio; }
const std::string& Harness::dataDir() const { return impl_->dataDir; }
const std::string& Harness::assetDir() const { return impl_->assetDir; }
eng::HeadlessDriver& Harness::driver() { return impl_->driver; }

bool Harness::screenshot(const std::string& path) const {
  return impl_->driver.saveScreenshot(path, impl_->surfaceW, impl_->surfaceH);
}

int Harness::surfaceWidth() const { return impl_->surfaceW; }
int Harness::surfaceHeight() const { return impl_->surfaceH; }
bool Harness::inBackground() const { return impl_->background; }

}  // namespace mm
