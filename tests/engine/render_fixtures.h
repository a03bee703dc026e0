// Shared helpers of the director, touch, texture, raster and node tests:
// a temporary asset directory with small PNG files written by the test
// itself, log capture, and a clean director for every case.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"

namespace fixtures {

// A fresh temporary directory, removed at the end of the case.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("mm_engine_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string path() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes a w x h PNG filled with one straight-alpha colour.
inline void writeSolidPng(const std::string& path, int w, int h, eng::Color4B c) {
  ASSERT_TRUE(eng::writePng(path, eng::makeImage(w, h, c))) << path;
}

// Collects log lines for the lifetime of the object.
class LogCapture {
 public:
  LogCapture() {
    eng::setLogToStderr(false);
    eng::setLogHook([this](const std::string& l) { lines.push_back(l); });
  }
  ~LogCapture() {
    eng::setLogHook(nullptr);
    eng::setLogToStderr(true);
  }
  size_t countContaining(const std::string& part) const {
    size_t n = 0;
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }
  std::vector<std::string> lines;
};

// A director with no scene, a clean texture cache and an asset directory.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Director::instance().reset();
    eng::TextureCache::instance().removeAll();
    eng::TextureCache::instance().setSearchPath(dir.path());
  }
  void TearDown() override {
    eng::Director::instance().reset();
    eng::TextureCache::instance().removeAll();
    eng::TextureCache::instance().setSearchPath("");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::instance().mainLoop();
  }
  TempDir dir;
};

inline eng::Color4B pixelAt(const eng::Image& img, int x, int y) {
  const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace fixtures
