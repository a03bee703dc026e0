// Shared by the fuzz targets: a private asset directory for inputs that the
// runtime reads as files, and a quiet log.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/log.h"
#include "engine/core/texture.h"

namespace fuzz {

// Makes a fresh asset directory once per process and points the texture
// cache at it; silences the log (the lines still go through the hook).
inline const std::string& assetDir() {
  static const std::string dir = [] {
    const std::filesystem::path d =
        std::filesystem::temp_directory_path() / ("mm_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(
          std::filesystem::temp_directory_path() / ("mm_fuzz_" + std::to_string(::getpid())), ec);
    });
    eng::setLogToStderr(false);
    eng::TextureCache::instance().setSearchPath(d.string());
    return d.string();
  }();
  return dir;
}

// Writes the input into the asset directory under `name`.
inline void writeAsset(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream(assetDir() + "/" + name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

inline std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
