// The runner's script parser, on any text.
#include "fuzz_support.h"
#include "host/runner/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::assetDir();
  mm::Script script;
  std::string error;
  (void)mm::parseScript(fuzz::text(data, size), "fuzz.txt", script, error);
  // The script parser gets the whole input, but a point gets at most 256 bytes: of 1000 bytes, the
  // first 256.
  mm::ScriptPoint point;
  (void)mm::parseImagePoint(fuzz::text(data, std::min<size_t>(size, 256)), point, error);
  return 0;
}
