// Test helpers: a scratch asset directory the texture cache reads from, and
// a capture of log lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/texture.h"

namespace skeltest {

// Gives a test its own asset directory and a record of the log, both released at scope end.
// ScratchAssets points the shared texture cache at that directory, and LogCapture routes log lines
// into a vector. Both change global state, so keep one of each alive at a time.
class ScratchAssets {
 public:
  ScratchAssets() {
    // Null when no test is running, so create this object inside a test.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("mm_skel_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
            std::to_string(::getpid()));  // the same case may run in two builds at once
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Drops textures cached by earlier tests, which may have used the same file names.
    eng::TextureCache::instance().removeAll();
    eng::TextureCache::instance().setSearchPath(dir_.string());
  }
  ~ScratchAssets() {
    eng::TextureCache::instance().removeAll();
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // A solid image of the given size.
  void writeImage(const std::string& name, int w, int h) const {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * size_t(h) * 4, 255);
    std::filesystem::create_directories((dir_ / name).parent_path());
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(eng::writePng((dir_ / name).string(), img));
  }

 private:
  std::filesystem::path dir_;
};

class LogCapture {
 public:
  LogCapture() {
    eng::setLogToStderr(false);
    // The hook holds this object's address, so the destructor must remove it before lines is
    // destroyed.
    eng::setLogHook([this](const std::string& l) { lines.push_back(l); });
  }
  ~LogCapture() {
    eng::setLogHook(nullptr);
    eng::setLogToStderr(true);
  }
  bool contains(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

}  // namespace skeltest
