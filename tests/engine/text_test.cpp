// Label text from TrueType fonts: a good font draws and measures sensibly,
// and a damaged font is logged once and leaves its labels blank while play
// goes on.
#include "engine/nodes/text.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/nodes/label.h"
#include "render_fixtures.h"

using namespace eng;
using fixtures::pixelAt;

namespace {

const char* const kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
};

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t big32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

void putBig32(std::string& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + size_t(k)] = char(v >> (24 - 8 * k));
}

class TextTest : public fixtures::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    clearFontCache();
    forgetFileProblems();
    for (const char* p : kSystemFonts) {
      font = readBytes(p);
      if (!font.empty()) break;
    }
    if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  }
  void TearDown() override {
    clearFontCache();
    forgetFileProblems();
    EngineTest::TearDown();
  }
  void install(const std::string& name, const std::string& bytes) {
    std::ofstream(dir.file(name), std::ios::binary) << bytes;
  }
  size_t tableCount() const { return size_t(uint8_t(font[4])) << 8 | uint8_t(font[5]); }
  // Offset of the directory record of the table that ends last.
  size_t lastTableRecord() const {
    size_t best = 12;
    for (size_t i = 0; i < tableCount(); ++i) {
      size_t rec = 12 + 16 * i;
      if (big32(font, rec + 8) + big32(font, rec + 12) >
          big32(font, best + 8) + big32(font, best + 12))
        best = rec;
    }
    return best;
  }
  static int inkedPixels(const Image& img) {
    int n = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] > 0;
    return n;
  }
  std::string font;
};

TEST_F(TextTest, AGoodFontDrawsInkAndMeasuresLikeText) {
  install("cars.ttf", font);
  fixtures::LogCapture logs;
  Image img;
  TextLayout lay;
  ASSERT_TRUE(renderText("Knee cap", "cars.ttf", 24, Size(), TextHAlign::Left, TextVAlign::Top,
                         Color4B{0, 0, 0, 255}, img, &lay));
  EXPECT_TRUE(lay.fontLoaded);
  // Eight letters at 24 px: wider than a few letters, narrower than eight ems.
  EXPECT_GT(img.width, 60);
  EXPECT_LT(img.width, 8 * 24);
  EXPECT_GE(lay.lineHeight, 24.f);
  EXPECT_LT(lay.lineHeight, 24.f * 1.6f);
  EXPECT_EQ(img.height, int(std::ceil(lay.lineHeight)));
  // Letters cover part of the picture, not none and not all of it.
  const int ink = inkedPixels(img);
  EXPECT_GT(ink, img.width * img.height / 10);
  EXPECT_LT(ink, img.width * img.height * 9 / 10);
  // Wide letters measure wider than narrow ones, and twice the size twice as wide.
  const float wide = layoutText("WWWW", "cars.ttf", 20, Size()).lineWidths[0];
  const float narrow = layoutText("iiii", "cars.ttf", 20, Size()).lineWidths[0];
  const float big = layoutText("WWWW", "cars.ttf", 40, Size()).lineWidths[0];
  EXPECT_GT(wide, 2 * narrow);
  EXPECT_NEAR(big, 2 * wide, 1.0f);
  // Drawing the same text again gives the same pixels.
  Image again;
  ASSERT_TRUE(renderText("Knee cap", "cars.ttf", 24, Size(), TextHAlign::Left, TextVAlign::Top,
                         Color4B{0, 0, 0, 255}, again));
  EXPECT_EQ(again.rgba, img.rgba);
  EXPECT_TRUE(logs.lines.empty());
}

TEST_F(TextTest, ADamagedFontIsLoggedOnceAndItsLabelsShowNothing) {
  const size_t size = font.size();
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"cut in the header", font.substr(0, 6)},
      {"header only", font.substr(0, 12)},
      {"cut in the table directory", font.substr(0, 12 + 16 * (tableCount() / 2) + 5)},
      {"cut at a quarter", font.substr(0, size / 4)},
      {"cut in half", font.substr(0, size / 2)},
      {"cut near the end", font.substr(0, size - 200)},
      {"no tables", font.substr(0, 4) + std::string(8, '\0') + font.substr(12)},
      {"not a font", std::string(400, 'x')},
  };
  std::string pastEnd = font;
  putBig32(pastEnd, lastTableRecord() + 8, uint32_t(size + 64));
  cases.push_back({"a table offset past the end", pastEnd});
  std::string longTable = font;
  putBig32(longTable, lastTableRecord() + 12, 0xfffffff0u);
  cases.push_back({"a table longer than the file", longTable});

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string file = "damaged" + std::to_string(i) + ".ttf";
    install(file, cases[i].bytes);
    fixtures::LogCapture logs;
    auto a = Label::createWithTTF("Knee surgery", file, 20, Size(95, 55));
    auto b = Label::createWithTTF("Arm surgery", file, 54);
    clearFontCache();  // read again, as after a pack change: still one line
    auto c = Label::createWithTTF("Again", file, 30);
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("\"" + file + "\""), std::string::npos) << logs.lines[0];
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_EQ(c->getTexture(), nullptr);
    // The label keeps a size, so what stands beside it stays in place.
    EXPECT_EQ(a->getContentSize(), Size(95, 55));
    EXPECT_GT(b->getContentSize().width, 0);
    Image img;
    EXPECT_FALSE(renderText("Knee", file, 20, Size(), TextHAlign::Center, TextVAlign::Center,
                            Color4B{0, 0, 0, 255}, img));
  }
  // A good font beside them still draws.
  install("cars.ttf", font);
  auto good = Label::createWithTTF("Knee surgery", "cars.ttf", 20);
  ASSERT_NE(good->getTexture(), nullptr);
  EXPECT_GT(inkedPixels(good->getTexture()->image()), 0);
}

// Bytes of the table directory flipped at random (the same every run):
// whatever the font becomes, drawing it never crashes and says so at most
// once; a refused font draws nothing.
TEST_F(TextTest, RandomFlipsOfTheTableDirectoryNeverCrash) {
  std::mt19937 random(13);
  const size_t dirEnd = 12 + 16 * tableCount();
  int refused = 0;
  for (int i = 0; i < 150; ++i) {
    std::string bytes = font;
    const int flips = 1 + int(random() % 4);
    for (int k = 0; k < flips; ++k) bytes[random() % dirEnd] ^= char(1u << (random() % 8));
    const std::string file = "flipped" + std::to_string(i) + ".ttf";
    install(file, bytes);
    SCOPED_TRACE(file);
    fixtures::LogCapture logs;
    auto a = Label::createWithTTF("Knee surgery 0123", file, 20, Size(95, 55));
    auto b = Label::createWithTTF("Put some ice on it", file, 54, Size(470, 240));
    for (auto* l : {a.get(), b.get()})
      if (l->getTexture()) l->getTexture()->image();
    EXPECT_LE(logs.countContaining(file), 1u);
    if (!a->getTexture()) {
      ++refused;
      EXPECT_EQ(logs.countContaining(file), 1u) << "a refused font is logged";
    }
  }
  EXPECT_GT(refused, 10) << "flips that point tables past the end are refused";
}

}  // namespace
