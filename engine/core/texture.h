// Textures and the texture cache. A texture keeps its decoded RGBA pixels
// (premultiplied alpha) so the headless driver can rasterise and tests can
// read image sizes; the window driver uploads them on first use and keeps
// its own handle in `driverHandle`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace eng {

// Decoded image, RGBA8, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return width <= 0 || height <= 0; }
};

// PNG (and whatever else the decoder reads) from a file / memory.
// Returns an empty image on failure; never throws.
Image decodeImageFile(const std::string& path);
Image decodeImageMemory(const uint8_t* data, size_t size);
bool writePng(const std::string& path, const Image& img);
void premultiplyAlpha(Image& img);

class Texture {
 public:
  Texture(std::string key, Image pixels);  // pixels must be premultiplied
  const std::string& key() const { return key_; }  // file name it was loaded from
  int pixelsWide() const { return image_.width; }
  int pixelsHigh() const { return image_.height; }
  Size contentSize() const { return Size(float(image_.width), float(image_.height)); }
  const Image& image() const { return image_; }
  Image& mutableImage() { bumpRevision(); return image_; }
  // Raised whenever the pixels change, so drivers re-upload.
  uint64_t revision() const { return revision_; }
  void bumpRevision() { ++revision_; }

  // Opaque per-driver data (an uploaded GPU texture); released with the texture.
  std::shared_ptr<void> driverHandle;
  uint64_t driverRevision = 0;

 private:
  std::string key_;
  Image image_;
  uint64_t revision_ = 1;
};

class TextureCache {
 public:
  static TextureCache& instance();

  // Search path for relative file names (the asset pack directory).
  void setSearchPath(const std::string& dir) { searchPath_ = dir; }
  const std::string& searchPath() const { return searchPath_; }
  // Full path of a file name in the asset pack (absolute names stay).
  std::string fullPath(const std::string& file) const;

  // Loads (once) and returns the texture for an image file; null and one
  // log line when the file cannot be read.
  std::shared_ptr<Texture> addImage(const std::string& file);
  std::shared_ptr<Texture> find(const std::string& file) const;
  // Pixel size of an image file without keeping it; (0,0) when unreadable.
  Size imageSize(const std::string& file);
  // Drops textures that nothing but the cache holds.
  void removeUnusedTextures();
  void removeAll();
  size_t count() const { return textures_.size(); }

 private:
  std::string searchPath_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, bool> reportedMissing_;
};

// Reads a whole file from the asset pack (by the texture cache's search
// path). Empty optional-like result: returns false when unreadable.
bool readAssetFile(const std::string& file, std::string& out);
bool assetExists(const std::string& file);

}  // namespace eng
