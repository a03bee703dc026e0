// The texture-atlas reader, on any text.
#include "engine/skeleton/skeleton_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Called for its first-run effect: it silences the log before the parser can write to it. The
  // returned path is not needed here.
  fuzz::assetDir();
  std::string error;
  auto atlas = eng::parseAtlas(fuzz::text(data, size), "", &error);
  if (!atlas) return 0;
  for (const auto& r : atlas->regions) {
    const eng::AtlasRegion* found = atlas->findRegion(r.name);
    if (found) (void)atlas->pageOf(*found);
  }
  return 0;
}
