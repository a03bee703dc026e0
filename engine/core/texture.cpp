// Image decoding and writing, textures and the texture cache.
#include "engine/core/texture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {

namespace {

bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool readWholeFile(const std::string& path, std::string& out) {
  if (!isFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = ss.str();
  return true;
}

}  // namespace

Image decodeImageMemory(const uint8_t* data, size_t size) {
  Image img;
  if (!data || size == 0 || size > 0x7fffffff) return img;
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
  if (!px) return img;
  img.width = w;
  img.height = h;
  img.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return img;
}

Image decodeImageFile(const std::string& path) {
  std::string bytes;
  if (!readWholeFile(path, bytes)) return Image();
  return decodeImageMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool writePng(const std::string& path, const Image& img) {
  if (img.empty() || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4) return false;
  return stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4) !=
         0;
}

void premultiplyAlpha(Image& img) {
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    unsigned a = img.rgba[i + 3];
    if (a == 255) continue;
    for (int k = 0; k < 3; ++k) img.rgba[i + k] = uint8_t((img.rgba[i + k] * a + 127) / 255);
  }
}

Texture::Texture(std::string key, Image pixels) : key_(std::move(key)), image_(std::move(pixels)) {}

// ---- texture cache -----------------------------------------------------------

TextureCache& TextureCache::instance() {
  static TextureCache cache;
  return cache;
}

std::string TextureCache::fullPath(const std::string& file) const {
  if (file.empty() || file[0] == '/' || searchPath_.empty()) return file;
  if (searchPath_.back() == '/') return searchPath_ + file;
  return searchPath_ + "/" + file;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& file) {
  if (file.empty()) return nullptr;
  std::string path = fullPath(file);
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  Image img = decodeImageFile(path);
  if (img.empty()) {
    if (!reportedMissing_[path]) {
      reportedMissing_[path] = true;
      log("Texture: cannot load image \"%s\"", file.c_str());
    }
    return nullptr;
  }
  premultiplyAlpha(img);
  auto tex = std::make_shared<Texture>(file, std::move(img));
  textures_[path] = tex;
  reportedMissing_.erase(path);
  return tex;
}

std::shared_ptr<Texture> TextureCache::find(const std::string& file) const {
  auto it = textures_.find(fullPath(file));
  return it == textures_.end() ? nullptr : it->second;
}

Size TextureCache::imageSize(const std::string& file) {
  if (auto t = find(file)) return t->contentSize();
  std::string bytes;
  if (!readWholeFile(fullPath(file), bytes) || bytes.size() > 0x7fffffff) return Size();
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w,
                             &h, &n))
    return Size();
  return Size(float(w), float(h));
}

void TextureCache::removeUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.use_count() == 1)
      it = textures_.erase(it);
    else
      ++it;
  }
}

void TextureCache::removeAll() {
  textures_.clear();
  reportedMissing_.clear();
}

bool readAssetFile(const std::string& file, std::string& out) {
  return readWholeFile(TextureCache::instance().fullPath(file), out);
}

bool assetExists(const std::string& file) {
  return isFile(TextureCache::instance().fullPath(file));
}

}  // namespace eng
