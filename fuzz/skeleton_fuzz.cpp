// The skeleton file reader, on any text, and the node posing and drawing
// what it read. The input is the skeleton file, optionally followed by a
// NUL byte and the atlas its attachments come from.
#include <cstring>

#include "engine/core/draw.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::assetDir();
  const std::string input = fuzz::text(data, size);
  const size_t cut = input.find('\0');
  std::shared_ptr<eng::Atlas> atlas;
  if (cut != std::string::npos) atlas = eng::parseAtlas(input.substr(cut + 1), "");
  if (!atlas) atlas = eng::parseAtlas("", "");
  std::string error;
  auto skeleton = eng::parseSkeletonJson(input.substr(0, cut), atlas, 1, "fuzz.json", &error);
  if (!skeleton) return 0;
  auto node = eng::SkeletonAnimation::createWithData(skeleton, "fuzz.json");
  eng::DrawList list;
  for (const auto& [name, duration] : node->animations()) {
    node->setAnimation(0, name, true);
    node->addAnimation(1, name, false, 0.1f);
    for (int step = 0; step < 4; ++step) {
      node->advance(0.25f);
      node->draw(list, eng::Affine(), 255, eng::Color3B{255, 255, 255});
    }
    (void)node->skeletonBounds();
  }
  return 0;
}
