// The headless harness: plays the game through the host entry points with a
// fixed 1/60 s frame, feeds touches in as view pixels (so the game's own
// conversion runs), streams the trace to a file and keeps it in memory when
// asked, and finds nodes by the image they show. The merrymend runner and the
// GoogleTest tests both drive the game through this one class.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/trace.h"

namespace eng {
class Node;
class HeadlessAudio;
class HeadlessDriver;
class HttpClient;
class KeyValueStore;
class RenderDriver;
}  // namespace eng

namespace mm {

struct HarnessOptions {
  uint64_t seed = 1;
  std::string assetDir;  // "" = the generated default pack
  // Studio packs over the default one, as given on the command line: each
  // file is looked up in the last one first, then back to the first, then
  // in the default pack. A folder that does not exist or holds no file of
  // the game's pack makes the harness throw std::runtime_error.
  std::vector<std::string> packs;
  std::string dataDir;   // "" = a fresh temporary directory (removed at the end)
  std::string language;  // "" = from LANG, else "en"
  int surfaceW = 768, surfaceH = 1024;
  std::string analyticsUrl;  // "" = build setting / MM_ANALYTICS_URL environment variable
  std::string traceFile;     // "" = trace kept in memory only
  bool logToStderr = true;
  // The patient of every level visit (Which_Character 1 to 4; 0 = the one
  // the board picks), so one script shows each patient in turn.
  int patient = 0;
  // Back ends of the window host (null = the harness's headless driver and
  // a plain HeadlessAudio). The driver must outlive the harness.
  eng::RenderDriver* renderDriver = nullptr;
  std::function<std::unique_ptr<eng::HeadlessAudio>()> makeAudio;
  // The store and the HTTP client the host brings (null = the SQLite store
  // in the data directory and the libcurl client). `scratch`: the data
  // directory is the run's own temporary one, removed at the end.
  std::function<std::unique_ptr<eng::KeyValueStore>(const std::string& dataDir, bool scratch)>
      makeStore;
  std::function<std::unique_ptr<eng::HttpClient>()> makeHttp;
  // Keep every trace line in memory for trace()/events(), as the tests
  // ask. Off, nothing is kept: the lines only stream to the trace file
  // (and without one nothing is recorded at all), so a run of hours takes
  // no more memory than one of seconds.
  bool keepTraceInMemory = false;
  // Sees every trace line as it is made (the monkey watches screen changes
  // through it); set, it makes the harness record even without a file.
  std::function<void(const eng::trace::Json&)> traceObserver;
};

// What a run gets when its host brings no store or no HTTP client
// (harness_services.cpp: the SQLite store in `dataDir` and the libcurl
// client; a host that always brings both may be built without that file).
std::unique_ptr<eng::KeyValueStore> defaultStore(const std::string& dataDir, bool scratch);
std::unique_ptr<eng::HttpClient> defaultHttp();

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Library loaded, surface created (which runs launch completion).
  void launch();
  // Runs whole frames until `seconds` of game time have passed.
  void wait(double seconds);
  void frame();
  double time() const;

  // Canvas points (768 x 1024, origin bottom-left).
  void down(eng::Vec2 p, int id = 0);
  void move(eng::Vec2 p, int id = 0);
  void up(eng::Vec2 p, int id = 0);
  // The host takes the finger away (it went to the background, say).
  void cancel(eng::Vec2 p, int id = 0);
  void tap(eng::Vec2 p);
  void drag(eng::Vec2 from, eng::Vec2 to, int steps = 10, double seconds = 0.5);
  void back();
  void background();
  void foreground();
  void surface(int w, int h);
  void viewScale(const std::string& text);

  // The k-th (from 0, drawing order) visible node showing `image`; a node
  // inside another node showing the same image (a button's own sprite)
  // does not count again.
  eng::Node* findByImage(const std::string& image, int k = 0) const;
  // Canvas centre of its bounding box (plus offset); nullopt when absent.
  std::optional<eng::Vec2> pointOf(const std::string& image, int k = 0,
                                   eng::Vec2 offset = {}) const;
  // Canvas centres of the visible nodes that show a picture and lie on the
  // canvas, in drawing order: where a child is likely to touch.
  std::vector<eng::Vec2> visiblePictures() const;
  eng::trace::Json dumpTree() const;
  void dump();  // tree into the trace

  // The trace so far; both throw std::logic_error unless the options asked
  // to keep it in memory (an empty answer would pass for "nothing happened").
  const std::vector<eng::trace::Json>& trace() const;
  // Trace lines with this "ev" (optionally since game time t0).
  std::vector<eng::trace::Json> events(const std::string& ev, double t0 = -1) const;
  eng::HeadlessAudio& audio();
  const std::string& dataDir() const;
  const std::string& assetDir() const;

  // The render back end the director presents to (frame count, last frame).
  eng::HeadlessDriver& driver();
  // The last frame as a PNG at the surface size; false when there is no
  // frame yet or the file cannot be written.
  bool screenshot(const std::string& path) const;
  // Current reported surface in pixels.
  int surfaceWidth() const;
  int surfaceHeight() const;
  bool inBackground() const;
  // Canvas point -> view pixel (origin top-left) for the current surface.
  eng::Vec2 toViewPixels(eng::Vec2 canvas) const;
  // Writes the "end" line (once) and stops recording; the destructor calls
  // it too.
  void finish();
  // False once a line of the trace file could not be written (a full disk).
  bool traceWritten() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Why the studio packs of `options` cannot be played ("" when they can):
// what the harness would throw, for a host to say before it opens anything.
std::string packProblem(const HarnessOptions& options);

// The merrymend --headless program (options and script of the README).
// Returns the process exit code.
int runHeadless(int argc, char** argv);

}  // namespace mm
