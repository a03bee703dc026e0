// The particle file reader, on any bytes, and a few seconds of the emitter
// it describes.
#include "engine/core/draw.h"
#include "engine/particles/particle_system.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::writeAsset("fuzz.plist", data, size);
  auto ps = eng::ParticleSystem::create("fuzz.plist");
  eng::DrawList list;
  for (int step = 0; step < 30 && ps->loaded(); ++step) {
    ps->advance(0.1f);
    if (step % 10 == 0) ps->draw(list, eng::Affine(), 255, eng::Color3B{255, 255, 255});
  }
  eng::TextureCache::instance().removeAll();
  return 0;
}
