// Image decoding and writing, textures and the texture cache.
#include "engine/core/texture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/base/file_kind.h"
#include "engine/base/log.h"
#include "engine/base/plist.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
// Only PNG: the pack holds no other kind of picture, and every decoder left
// out is one less that a damaged file can reach.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 8192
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

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Textures whose draws wait for later and read other textures' pixels.
std::vector<const Texture*>& waitingReaders() {
  static std::vector<const Texture*> readers;
  return readers;
}

void forgetReader(const Texture* t) {
  auto& r = waitingReaders();
  r.erase(std::remove(r.begin(), r.end(), t), r.end());
}

// The largest picture decoded: twice the pack's tallest page on a side,
// 64 MB of pixels at most. A damaged header declaring more is refused
// before anything is allocated for it.
constexpr int kMostPictureSide = STBI_MAX_DIMENSIONS;
constexpr size_t kMostPicturePixels = size_t(4096) * 4096;

bool sizeFitsAPicture(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMostPictureSide && h <= kMostPictureSide &&
         size_t(w) * size_t(h) <= kMostPicturePixels;
}

bool readWholeFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string bytes;
  if (ok) {
    // The size is a hint (one byte more, so the end shows without growing):
    // a file that grows or shrinks meanwhile is read to its end.
    bytes.resize(size_t(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
      if (got == bytes.size()) bytes.resize(bytes.size() * 2);
      ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      got += size_t(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  if (ok) out = std::move(bytes);
  return ok;
}

// Why a picture gives no texture, in the words of the log.
std::string pictureProblem(const std::string& path, bool readable, const std::string& bytes) {
  if (!readable) return isFile(path) ? "unreadable (the file cannot be read)" : "missing";
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::string reason = wrongKindReason(data, bytes.size(), "PNG");
  if (reason.empty()) reason = "a damaged or cut-off PNG";
  return "unreadable (" + reason + ")";
}

}  // namespace

namespace {

// What a PNG needs before the decoder reads it. The decoder makes room for
// each image-data chunk as its length declares before it looks for the
// bytes, and copies from the first one into a buffer it has not made yet
// when that one is empty: a chunk declaring more than the file holds is
// refused, and empty ones before the first data are left out (`cleaned`).
enum class PngPrep { AsIs, Cleaned, Refused };

PngPrep preparePng(const uint8_t* data, size_t size, std::string& cleaned) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return PngPrep::AsIs;
  bool emptyFirst = false, seenData = false;
  size_t at = 8, firstData = 0;
  while (size - at >= 8) {
    uint32_t length = bigEndian32(data + at);
    const bool idat = std::memcmp(data + at + 4, "IDAT", 4) == 0;
    if (length > size - at - 8) {
      if (idat) return PngPrep::Refused;
      break;  // the decoder stops here too
    }
    if (idat && !seenData && length == 0) emptyFirst = true;
    if (idat && !seenData && length > 0) {
      seenData = true;
      firstData = at;
    }
    if (size - at - 8 - length < 4) break;
    at += 12 + size_t(length);
  }
  if (!emptyFirst || !seenData) return emptyFirst ? PngPrep::Refused : PngPrep::AsIs;
  cleaned.clear();
  for (at = 8; at < firstData;) {
    uint32_t length = bigEndian32(data + at);
    if (std::memcmp(data + at + 4, "IDAT", 4) != 0)
      cleaned.append(reinterpret_cast<const char*>(data + at), 12 + size_t(length));
    at += 12 + size_t(length);
  }
  cleaned.insert(0, reinterpret_cast<const char*>(data), 8);
  cleaned.append(reinterpret_cast<const char*>(data + firstData), size - firstData);
  return PngPrep::Cleaned;
}

}  // namespace

Image decodeImageMemory(const uint8_t* data, size_t size) {
  Image img;
  if (!data || size == 0 || size > 0x7fffffff) return img;
  std::string cleaned;
  const PngPrep prep = preparePng(data, size, cleaned);
  if (prep == PngPrep::Refused) return img;
  if (prep == PngPrep::Cleaned) {
    data = reinterpret_cast<const uint8_t*>(cleaned.data());
    size = cleaned.size();
  }
  int w = 0, h = 0, n = 0;
  // The declared size is checked before the decoder allocates for it.
  if (!stbi_info_from_memory(data, int(size), &w, &h, &n) || !sizeFitsAPicture(w, h)) return img;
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
  int length = 0;
  unsigned char* png =
      stbi_write_png_to_mem(img.rgba.data(), img.width * 4, img.width, img.height, 4, &length);
  if (!png) return false;
  // Every byte must reach the file: a full disk shows only when the
  // buffered bytes are written out, at the flush or the close.
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(png, 1, size_t(length), f) == size_t(length);
  if (f && std::fflush(f) != 0) ok = false;
  if (f && std::fclose(f) != 0) ok = false;
  STBIW_FREE(png);
  return ok;
}

void premultiplyAlpha(Image& img) {
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    unsigned a = img.rgba[i + 3];
    if (a == 255) continue;
    for (int k = 0; k < 3; ++k) img.rgba[i + k] = uint8_t((img.rgba[i + k] * a + 127) / 255);
  }
}

bool pngIsWhole(const uint8_t* data, size_t size, int& width, int& height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
  size_t at = 8;
  bool first = true, haveData = false;
  while (size - at >= 12) {
    uint32_t length = bigEndian32(data + at);
    if (length > size - at - 12) return false;
    const uint8_t* type = data + at + 4;
    bool header = std::memcmp(type, "IHDR", 4) == 0;
    bool imageData = std::memcmp(type, "IDAT", 4) == 0;
    // The image data's own checksums are left to the decoding: summing every
    // byte of every picture a screen loads cost a level's first frame more
    // than all else it does, and damaged data is found when it is decoded
    // anyway (the picture then shows transparent, with a line naming it).
    if (!imageData && uint32_t(crc32(0, type, uInt(length + 4))) != bigEndian32(type + 4 + length))
      return false;
    if (first != header) return false;
    if (header) {
      if (length < 13) return false;
      uint32_t w = bigEndian32(type + 4), h = bigEndian32(type + 8);
      if (!sizeFitsAPicture(w, h)) return false;
      width = int(w);
      height = int(h);
    }
    first = false;
    haveData = haveData || imageData;
    at += 12 + size_t(length);
    if (std::memcmp(type, "IEND", 4) == 0) return haveData && at == size;
  }
  return false;
}

bool pngSaysPremultiplied(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
  for (size_t at = 8; size - at >= 12;) {
    const uint32_t length = bigEndian32(data + at);
    const uint8_t* type = data + at + 4;
    if (std::memcmp(type, kPremultipliedChunk, 4) == 0) return true;
    if (std::memcmp(type, "IDAT", 4) == 0 || length > size - at - 12) return false;
    at += 12 + size_t(length);
  }
  return false;
}

Texture::Texture(std::string key, Image pixels) : key_(std::move(key)), image_(std::move(pixels)) {}

Texture::Texture(std::string key, int width, int height, std::function<void(Image&)> make)
    : key_(std::move(key)), pending_(make), remake_(std::move(make)) {
  image_.width = width;
  image_.height = height;
}

bool Texture::releasePixels() {
  if (!remake_ || changeable_ || pending_) return false;
  std::vector<uint8_t>().swap(image_.rgba);
  pending_ = remake_;
  return true;
}

Texture::~Texture() {
  if (readsTextures_) forgetReader(this);
}

void Texture::settle() const {
  std::function<void(Image&)> work = std::move(pending_);
  pending_ = nullptr;
  if (readsTextures_) {
    readsTextures_ = false;
    forgetReader(this);
  }
  work(image_);
}

void Texture::setPending(std::function<void(Image&)> work, bool readsTextures) {
  pending_ = std::move(work);
  const bool reads = readsTextures && pending_;
  if (reads && !readsTextures_) waitingReaders().push_back(this);
  if (!reads && readsTextures_) forgetReader(this);
  readsTextures_ = reads;
  bumpRevision();
}

Image& Texture::mutableImage() {
  if (pending_) settle();
  changeable_ = true;
  remake_ = nullptr;
  // Waiting work that may read this texture runs before it changes.
  while (!waitingReaders().empty()) waitingReaders().back()->image();
  bumpRevision();
  return image_;
}

// ---- texture cache -----------------------------------------------------------

TextureCache& TextureCache::instance() {
  static TextureCache cache;
  return cache;
}

const std::string* TextureCache::overPath(const std::string& file, const Pack** from) const {
  for (const Pack& p : over_) {
    auto it = p.files.find(file);
    if (it == p.files.end()) continue;
    if (from) *from = &p;
    return &it->second;
  }
  return nullptr;
}

std::string TextureCache::fullPath(const std::string& file) const {
  if (file.empty() || file[0] == '/') return file;
  const Pack* from = nullptr;
  if (const std::string* path = overPath(file, &from)) {
    if (!reportedFrom_[file]) {
      reportedFrom_[file] = true;
      log("Pack: \"%s\" from %s", file.c_str(), from->dir.c_str());
    }
    return *path;
  }
  if (searchPath_.empty()) return file;
  if (searchPath_.back() == '/') return searchPath_ + file;
  return searchPath_ + "/" + file;
}

std::string TextureCache::packOf(const std::string& file) const {
  const Pack* from = nullptr;
  return overPath(file, &from) ? from->dir : std::string();
}

void TextureCache::setSearchPath(const std::string& dir) { setPacks(dir, {}); }

void TextureCache::setPacks(const std::string& dir, std::vector<Pack> over) {
  searchPath_ = dir;
  over_ = std::move(over);
  reportedFrom_.clear();
  reportedSize_.clear();
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& file) {
  if (file.empty()) return nullptr;
  std::string path = fullPath(file);
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  auto bytes = std::make_shared<std::string>();
  bool readable = readWholeFile(path, *bytes) && bytes->size() <= 0x7fffffff;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
  const bool premultiplied = readable && pngSaysPremultiplied(data, bytes->size());
  std::shared_ptr<Texture> tex;
  int w = 0, h = 0;
  if (readable && pngIsWhole(data, bytes->size(), w, h)) {
    // Decoded when first drawn in software or uploaded. The file's bytes are
    // kept only until then: a picture made again later (after the renderer
    // let its pixels go) reads its file again, so the cache does not hold
    // every picture twice, packed and unpacked.
    auto kept = std::make_shared<std::shared_ptr<std::string>>(bytes);
    tex = std::make_shared<Texture>(file, w, h, [kept, path, file, premultiplied](Image& img) {
      std::shared_ptr<std::string> bytes = std::move(*kept);
      if (!bytes) {
        bytes = std::make_shared<std::string>();
        if (!readWholeFile(path, *bytes)) bytes->clear();
      }
      Image decoded =
          decodeImageMemory(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
      if (decoded.width != img.width || decoded.height != img.height) {
        logFileProblem(path, "Texture: cannot decode image \"" + file + "\"; it shows transparent");
        img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
        return;
      }
      if (!premultiplied) premultiplyAlpha(decoded);
      img = std::move(decoded);
    });
  } else if (readable) {
    // Another format the decoder reads, or a damaged file: decoded now, so
    // a file that cannot be read gives no texture.
    Image img = decodeImageMemory(data, bytes->size());
    if (!img.empty()) {
      if (!premultiplied) premultiplyAlpha(img);
      tex = std::make_shared<Texture>(file, std::move(img));
    } else if (int n = 0; stbi_info_from_memory(data, int(bytes->size()), &w, &h, &n) &&
                          sizeFitsAPicture(w, h)) {
      // A damaged picture whose header still gives its size (a file cut
      // short, say) keeps that size: it shows transparent and can still be
      // touched, so a damaged button strands nobody.
      logFileProblem(path, "Texture: cannot decode image \"" + file + "\"; it shows transparent");
      tex = std::make_shared<Texture>(file, w, h, [](Image& clear) {
        clear.rgba.assign(size_t(clear.width) * size_t(clear.height) * 4, 0);
      });
      textures_[path] = tex;
      return tex;
    }
  }
  if (!tex) {
    if (!reportedMissing_[path]) {
      reportedMissing_[path] = true;
      logFileProblem(path,
                     "Texture: image \"" + file + "\" " + pictureProblem(path, readable, *bytes));
    }
    return nullptr;
  }
  textures_[path] = tex;
  // A file that could not be loaded before and can now is forgotten, so a
  // later fault is reported afresh.
  if (reportedMissing_.erase(path)) fileIsFine(path);
  noteResized(file, *tex);
  return tex;
}

void TextureCache::noteResized(const std::string& file, const Texture& tex) const {
  const Pack* from = nullptr;
  if (!overPath(file, &from) || searchPath_.empty()) return;
  bool& said = reportedSize_[file];
  if (said) return;
  said = true;
  // The default picture's size from its header.
  const std::string own = searchPath_ + (searchPath_.back() == '/' ? "" : "/") + file;
  uint8_t head[24] = {};
  int fd = ::open(own.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  if (got != ssize_t(sizeof head) || std::memcmp(head + 1, "PNG", 3) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0)
    return;
  const int64_t w = bigEndian32(head + 16), h = bigEndian32(head + 20);
  if (w == tex.pixelsWide() && h == tex.pixelsHigh()) return;
  log("Pack: \"%s\" from %s is %d x %d, the default pack's %d x %d; where a level works from "
      "its edges the step may miss (scripts/check-pack names the steps)",
      file.c_str(), from->dir.c_str(), tex.pixelsWide(), tex.pixelsHigh(), int(w), int(h));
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

bool loadPlistFile(const std::string& file, PlistValue& out, std::string* error) {
  std::string text;
  if (!readAssetFile(file, text)) {
    out = PlistValue();
    if (error) *error = "cannot read " + file;
    return false;
  }
  return parsePlist(text, out, error);
}

}  // namespace eng
