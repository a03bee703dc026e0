// The picture loader, on any bytes: the structure check, the decoder, and
// the texture cache that decodes a file when its pixels are first read.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  (void)eng::pngIsWhole(data, size, w, h);
  (void)eng::decodeImageMemory(data, size);
  fuzz::writeAsset("fuzz.png", data, size);
  auto& cache = eng::TextureCache::instance();
  (void)cache.imageSize("fuzz.png");
  if (auto tex = cache.addImage("fuzz.png")) (void)tex->image();
  cache.removeAll();
  return 0;
}
