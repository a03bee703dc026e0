// The property-list reader (particle files, the translation table) and its
// base64 and gzip helpers, on any bytes.
#include "engine/base/plist.h"
#include "fuzz_support.h"

namespace {

// Walks every value, as the readers of a table do.
void walk(const eng::PlistValue& v, int depth) {
  if (depth > 64) return;
  for (const auto& key : v.dictOrder) {
    (void)v.numberAt(key, 1);
    (void)v.stringAt(key, "x");
    if (const eng::PlistValue* child = v.find(key)) walk(*child, depth + 1);
  }
  for (const auto& child : v.array) walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::assetDir();
  eng::PlistValue v;
  std::string error;
  if (eng::parsePlist(fuzz::text(data, size), v, &error)) walk(v, 0);
  std::vector<uint8_t> packed = eng::base64Decode(fuzz::text(data, size)), raw;
  eng::inflateAny(packed, raw);
  eng::inflateAny(std::vector<uint8_t>(data, data + size), raw);
  return 0;
}
