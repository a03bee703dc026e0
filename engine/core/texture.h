// Textures and the texture cache. A texture keeps its RGBA pixels
// (premultiplied alpha) so the headless driver can rasterise and tests can
// read them; the window driver uploads them on first use and keeps its own
// handle in `driverHandle`. Pixels may be made late: an image file is
// decoded the first time its pixels are read (a headless run that never
// draws a picture in software never decodes it), and a render texture's
// draws wait until someone looks at its pixels. The size is always known.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/packs.h"

namespace eng {

struct PlistValue;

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
// Whether `data` is a whole PNG file: the signature, an IHDR chunk first,
// image data, every chunk within the file, the checksums right on all but
// the image data (their bytes are checked when decoded), and IEND last.
// Sets the size from IHDR. Reads no pixels.
bool pngIsWhole(const uint8_t* data, size_t size, int& width, int& height);
// Whether a PNG file says its colour is premultiplied already: it holds a
// kPremultipliedChunk before its image data. Any other picture holds
// straight colour and is premultiplied when decoded.
bool pngSaysPremultiplied(const uint8_t* data, size_t size);
// The chunk that marks a picture premultiplied. Its name makes it private
// and unsafe to copy, so a paint program that changes the picture's pixels
// drops it: only the file the pack generator wrote keeps it.
inline constexpr const char* kPremultipliedChunk = "mmPA";

class Texture {
 public:
  Texture(std::string key, Image pixels);  // pixels must be premultiplied
  // A texture of the given size whose pixels are made the first time they
  // are read: `make` gets an image of that size without pixel storage and
  // must fill it (premultiplied, width * height * 4 bytes).
  Texture(std::string key, int width, int height, std::function<void(Image&)> make);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& key() const { return key_; }  // file name it was loaded from
  int pixelsWide() const { return image_.width; }
  int pixelsHigh() const { return image_.height; }
  Size contentSize() const { return Size(float(image_.width), float(image_.height)); }
  // The pixels, made first if they are still to be made.
  const Image& image() const {
    if (pending_) settle();
    return image_;
  }
  // The pixels to change in place. Work still waiting that reads other
  // textures (a render texture's draws) runs first, so it sees the pixels
  // as they were when it was asked for; the texture counts as changeable
  // from then on.
  Image& mutableImage();
  // Raised whenever the pixels change (or are due to change), so drivers
  // re-upload.
  uint64_t revision() const { return revision_; }
  void bumpRevision() { ++revision_; }

  // Work that makes the pixels when they are next read, replacing any work
  // still waiting (a render texture queues its draws this way). It gets the
  // pixels as they are and must keep their size. `readsTextures`: it reads
  // other textures' pixels, so it runs before any texture is changed through
  // mutableImage().
  void setPending(std::function<void(Image&)> work, bool readsTextures);
  bool pixelsPending() const { return bool(pending_); }
  // Pixels that may change after they were made (a render texture's, or
  // any changed through mutableImage()): a render texture draws such a
  // texture at once instead of later.
  bool changeable() const { return changeable_; }
  void markChangeable() { changeable_ = true; }
  // Lets go of pixels that can be made again the same way (a picture decoded
  // from its file, never changed): the window driver does so once they are
  // on the renderer. They are made again when next read. False when the
  // pixels must stay.
  bool releasePixels();

  // Opaque per-driver data (an uploaded GPU texture); released with the texture.
  std::shared_ptr<void> driverHandle;
  uint64_t driverRevision = 0;

 private:
  void settle() const;

  std::string key_;
  mutable Image image_;
  mutable std::function<void(Image&)> pending_;
  std::function<void(Image&)> remake_;  // how file pixels are made, to make them again
  mutable bool readsTextures_ = false;
  bool changeable_ = false;
  uint64_t revision_ = 1;
};

class TextureCache {
 public:
  static TextureCache& instance();

  // Search path for relative file names (the asset pack directory), with no
  // pack over it.
  void setSearchPath(const std::string& dir);
  // The default pack `dir` with studio packs over it, searched first to
  // last before it (see packs.h).
  void setPacks(const std::string& dir, std::vector<Pack> over);
  const std::string& searchPath() const { return searchPath_; }
  // Full path of a file name in the packs (absolute names stay): the first
  // studio pack that holds it, else the default pack. The first time a
  // file comes from a studio pack, one log line says which.
  std::string fullPath(const std::string& file) const;
  // The studio pack a file name comes from, "" for the default pack.
  std::string packOf(const std::string& file) const;

  // Loads (once) and returns the texture for an image file; null and one
  // log line when the file cannot be read. A PNG file is read and its
  // structure checked (chunks, checksums) here, and decoded when its pixels
  // are first read.
  std::shared_ptr<Texture> addImage(const std::string& file);
  std::shared_ptr<Texture> find(const std::string& file) const;
  // Pixel size of an image file without keeping it; (0,0) when unreadable.
  Size imageSize(const std::string& file);
  // Drops textures that nothing but the cache holds.
  void removeUnusedTextures();
  void removeAll();
  size_t count() const { return textures_.size(); }

 private:
  const std::string* overPath(const std::string& file, const Pack** from) const;
  // A picture from a studio pack whose size is not the default one's: one
  // log line, as a level may compute a working point from its edges.
  void noteResized(const std::string& file, const Texture& tex) const;

  std::string searchPath_;
  std::vector<Pack> over_;
  mutable std::map<std::string, bool> reportedFrom_, reportedSize_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, bool> reportedMissing_;
};

// Reads a whole file from the asset pack (by the texture cache's search
// path). Empty optional-like result: returns false when unreadable.
bool readAssetFile(const std::string& file, std::string& out);
bool assetExists(const std::string& file);
// Reads and parses a property list from the asset pack.
bool loadPlistFile(const std::string& file, PlistValue& out, std::string* error = nullptr);

}  // namespace eng
