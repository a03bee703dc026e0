// The font loader, on any bytes: the file is read as a label's font and
// the board's and the story card's texts are laid out and drawn with it.
#include "engine/nodes/text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::writeAsset("fuzz.ttf", data, size);
  eng::clearFontCache();
  eng::Image img;
  eng::renderText("knee surgery", "fuzz.ttf", 20, eng::Size(95, 55), eng::TextHAlign::Center,
                  eng::TextVAlign::Center, eng::Color4B{255, 255, 255, 255}, img);
  eng::renderText("Put some ice on it, 1 2 3!\n\xc3\xa9t\xc3\xa9", "fuzz.ttf", 54,
                  eng::Size(470, 240), eng::TextHAlign::Left, eng::TextVAlign::Top,
                  eng::Color4B{61, 145, 145, 255}, img);
  (void)eng::layoutText("More apps", "fuzz.ttf", 40, eng::Size());
  return 0;
}
