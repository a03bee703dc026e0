// Shared fixture of the toolkit and platform tests: a running scene with one
// plain layer, the headless audio service with a record of played files, a
// memory store, captured log lines, and a small asset folder of our own
// (images, a particle emitter, a skeleton with its atlas).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/texture.h"
#include "engine/services/audio.h"
#include "engine/services/services.h"
#include "engine/services/store.h"
#include "shell/Globals.h"

namespace mmtest {

// Headless audio that also remembers which files were played, in order.
class RecordingAudio : public eng::HeadlessAudio {
 public:
  // Notes the request and then lets the headless service play it, so its count of playing effects
  // stays correct.
  unsigned playEffect(const std::string& file, bool loop = false) override {
    played.push_back(file);
    return HeadlessAudio::playEffect(file, loop);
  }
  // A history: stopping a sound does not remove its entry, and a file played twice is listed
  // twice. Use playingEffectCount for what still sounds.
  std::vector<std::string> played;
};

inline void writeText(const std::filesystem::path& p, const std::string& text) {
  // Binary mode keeps line ends as given. The stream closes when the function returns, so the file
  // can be read right away.
  std::ofstream out(p, std::ios::binary);
  out << text;
}

inline void writeImage(const std::filesystem::path& p, int w, int h) {
  eng::Image img;
  img.width = w;
  img.height = h;
  // Four bytes a pixel, so 40 by 20 takes 3200 bytes. Every channel is 200, alpha included; the
  // tests look at names and sizes of nodes, not at pictures.
  img.rgba.assign(size_t(w) * h * 4, 200);
  eng::writePng(p.string(), img);
}

// A long-lived burst (2 s of emission) so tests can look at the node.
inline std::string particlePlist() {
  // Each value carries its own type tag, so numbers and strings go through the same loop. The
  // texture named last has to be among the images that SetUp writes.
  const char* keys[][2] = {
      {"maxParticles", "<integer>20</integer>"},
      {"duration", "<real>2</real>"},
      {"emitterType", "<integer>0</integer>"},
      {"particleLifespan", "<real>0.5</real>"},
      {"particleLifespanVariance", "<real>0</real>"},
      {"speed", "<real>50</real>"},
      {"angle", "<real>90</real>"},
      {"angleVariance", "<real>30</real>"},
      {"startParticleSize", "<real>8</real>"},
      {"finishParticleSize", "<real>4</real>"},
      {"startColorRed", "<real>1</real>"},
      {"startColorGreen", "<real>1</real>"},
      {"startColorBlue", "<real>1</real>"},
      {"startColorAlpha", "<real>1</real>"},
      {"finishColorAlpha", "<real>0</real>"},
      {"gravityx", "<real>0</real>"},
      {"gravityy", "<real>0</real>"},
      {"blendFuncSource", "<integer>770</integer>"},
      {"blendFuncDestination", "<integer>1</integer>"},
      {"textureFileName", "<string>spark.png</string>"},
  };
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  // A plist dictionary is a flat run of key and value pairs, so each value must follow its key
  // directly.
  for (auto& k : keys) s += std::string("<key>") + k[0] + "</key>" + k[1] + "\n";
  return s + "</dict>\n</plist>\n";
}

// A skeleton with three slots and two animations ("Idle" 1.5 s, "Pain" 0.5 s).
inline std::string skeletonJson() {
  // All three slots use an attachment called "part", which must be the region name in atlasText.
  // An animation lasts until its last key, here 1.5 and 0.5 s.
  return R"({
 "skeleton": {"width": 20, "height": 20},
 "bones": [{"name": "root"}],
 "slots": [
  {"name": "eye_left", "bone": "root", "attachment": "part"},
  {"name": "eye_right", "bone": "root", "attachment": "part"},
  {"name": "mouth", "bone": "root", "attachment": "part"}
 ],
 "skins": {"default": {
  "eye_left": {"part": {"x": -5, "y": 5, "width": 8, "height": 8}},
  "eye_right": {"part": {"x": 5, "y": 5, "width": 8, "height": 8}},
  "mouth": {"part": {"x": 0, "y": -5, "width": 8, "height": 8}}
 }},
 "animations": {
  "Idle": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1.5, "angle": 10}]}}},
  "Pain": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": -10}]}}}
 }
})";
}

// The blank first line opens a page, and the page name is the image file to load. Changing the
// region name "part" would break the attachments of skeletonJson.
inline std::string atlasText(const std::string& page) {
  return "\n" + page +
         "\nsize: 16,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
         "part\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n"
         "  index: -1\n";
}

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    assets = fs::temp_directory_path() /
             ("mm_toolkit_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(assets);
    for (const char* img :
         {"a.png", "b.png", "bg.png", "tall.png", "tool.png", "spark.png", "Indication_Hand.png",
          "Indication.png", "ArrowIndication2.png", "Dr.png", "btn.png", "btn_sel.png"})
      writeImage(assets / img, 40, 20);
    writeText(assets / "ToolCompleteParticle.plist", particlePlist());
    writeText(assets / "PhaseCompleteParticle.plist", particlePlist());
    writeText(assets / "Dr.json", skeletonJson());
    writeText(assets / "Dr.atlas", atlasText("Dr.png"));

    eng::TextureCache::instance().removeAll();
    eng::TextureCache::instance().setSearchPath(assets.string());
    eng::forgetFileProblems();  // each case hears of its own broken files
    eng::Director::instance().reset();
    ResetGlobals();
    My_ScreenSize = eng::Size(768, 1024);
    auto a = std::make_unique<RecordingAudio>();
    audio = a.get();
    eng::setAudioService(std::move(a));
    eng::setStore(eng::openMemoryStore());
    eng::setLogToStderr(false);
    eng::setLogHook([this](const std::string& line) { logs.push_back(line); });

    scene = eng::Scene::create();
    auto l = eng::Layer::create();
    layer = l.get();
    scene->addChild(l);
    eng::Director::instance().runWithScene(scene);
    eng::Director::instance().mainLoop();  // the scene enters
    t0 = eng::Director::instance().getTotalTime();
  }

  void TearDown() override {
    eng::setLogHook(nullptr);
    eng::setLogToStderr(true);
    // The director lets go of the scene first, then the fixture drops its own reference, and the
    // services are reset after that, while no node of this scene is left to use them.
    eng::Director::instance().reset();
    scene.reset();
    eng::resetServices();
    eng::TextureCache::instance().removeAll();
    std::error_code ec;
    // The error code form does not throw, so a folder that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(assets, ec);
  }

  // Seconds since the fixture's start.
  double now() const { return eng::Director::instance().getTotalTime() - t0; }
  // Runs frames until `seconds` after the start of the test have passed.
  void runUntil(double seconds) {
    while (now() + 1e-9 < seconds) eng::Director::instance().mainLoop();
  }
  // One step of the loop, for work that is due at once but waits for the next frame.
  void frame() { eng::Director::instance().mainLoop(); }

  // Counts lines that contain the text, each line once. A short text matches more: "Dr.atlas" also
  // finds "Dr.atlas Created From File ".
  size_t countLogs(const std::string& text) const {
    size_t n = 0;
    for (auto& l : logs) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // Compares whole names, so "particle.mp3" does not count "particle 1.mp3".
  size_t countPlayed(const std::string& file) const {
    size_t n = 0;
    for (auto& f : audio->played) n += f == file ? 1 : 0;
    return n;
  }

  std::filesystem::path assets;
  std::shared_ptr<eng::Scene> scene;
  // Borrowed from the scene, which owns it as a child; it is not valid after TearDown.
  eng::Layer* layer = nullptr;
  RecordingAudio* audio = nullptr;
  std::vector<std::string> logs;
  // Zero point of now() and runUntil. A test that runs many cases may move it to the current total
  // time to start counting afresh.
  double t0 = 0;
};

// One frame of the 60 Hz loop, for position tolerances.
constexpr float kFrame = 1.0f / 60.0f;

// The tolerance holds for each axis by itself, so with 8 a point may be up to about 11.3 away
// along the diagonal and still pass.
inline void expectNear(eng::Vec2 got, eng::Vec2 want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

}  // namespace mmtest
