// Image files, the texture cache and asset file access.
#include "engine/core/texture.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/nodes/sprite.h"
#include "render_fixtures.h"

using namespace eng;
using fixtures::pixelAt;

namespace {

using TextureTest = fixtures::EngineTest;

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool whole(const std::string& bytes, int& w, int& h) {
  return pngIsWhole(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h);
}

// Offset of the first chunk of this type (its length field), or npos.
size_t chunkAt(const std::string& png, const char* type) {
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t len = uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                   uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    if (png.compare(at + 4, 4, type) == 0) return at;
    at += 12 + len;
  }
  return std::string::npos;
}

// The image data replaced by bytes that are no compressed stream, with the
// checksum made right for them.
std::string withUnreadableImageData(std::string png) {
  size_t at = chunkAt(png, "IDAT");
  size_t len = size_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
  for (size_t i = 0; i < len; ++i) png[at + 8 + i] = char(0xff);
  uint32_t crc =
      uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), uInt(len + 4)));
  for (int k = 0; k < 4; ++k) png[at + 8 + len + size_t(k)] = char(crc >> (24 - 8 * k));
  return png;
}

TEST_F(TextureTest, PngRoundTripKeepsPixels) {
  Image img = makeImage(3, 2, Color4B{10, 20, 30, 40});
  img.rgba[0] = 200;  // top-left red
  ASSERT_TRUE(writePng(dir.file("a.png"), img));
  Image back = decodeImageFile(dir.file("a.png"));
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, img.rgba);
  EXPECT_TRUE(decodeImageFile(dir.file("none.png")).empty());
  const uint8_t junk[] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(decodeImageMemory(junk, sizeof junk).empty());
  EXPECT_FALSE(writePng(dir.file("empty.png"), Image()));
  EXPECT_FALSE(writePng(dir.file("no_such_dir/x.png"), img));
}

TEST_F(TextureTest, PremultiplyScalesColourByAlpha) {
  Image img = makeImage(1, 3, Color4B{200, 100, 50, 255});
  img.rgba[4 + 3] = 128;
  img.rgba[8 + 3] = 0;
  premultiplyAlpha(img);
  EXPECT_EQ(pixelAt(img, 0, 0), (Color4B{200, 100, 50, 255}));
  EXPECT_EQ(pixelAt(img, 0, 1), (Color4B{100, 50, 25, 128}));
  EXPECT_EQ(pixelAt(img, 0, 2), (Color4B{0, 0, 0, 0}));
}

TEST_F(TextureTest, CacheLoadsEachFileOnceAndKnowsItsSize) {
  fixtures::writeSolidPng(dir.file("Tool.png"), 12, 7, Color4B{255, 0, 0, 128});
  auto& cache = TextureCache::instance();
  EXPECT_EQ(cache.fullPath("Tool.png"), dir.file("Tool.png"));
  EXPECT_EQ(cache.fullPath("/abs/x.png"), "/abs/x.png");
  // The size is known without keeping the texture.
  EXPECT_EQ(cache.imageSize("Tool.png"), Size(12, 7));
  EXPECT_EQ(cache.count(), 0u);
  EXPECT_EQ(cache.imageSize("Missing.png"), Size(0, 0));

  auto a = cache.addImage("Tool.png");
  auto b = cache.addImage("Tool.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_EQ(a->key(), "Tool.png");
  EXPECT_EQ(a->contentSize(), Size(12, 7));
  EXPECT_EQ(cache.find("Tool.png"), a);
  // Pixels are kept premultiplied.
  EXPECT_EQ(pixelAt(a->image(), 0, 0), (Color4B{128, 0, 0, 128}));
}

TEST_F(TextureTest, PngStructureCheckFindsEveryKindOfDamage) {
  fixtures::writeSolidPng(dir.file("a.png"), 5, 4, Color4B{1, 2, 3, 4});
  const std::string png = readBytes(dir.file("a.png"));
  int w = 0, h = 0;
  ASSERT_TRUE(whole(png, w, h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 4);

  const size_t idat = chunkAt(png, "IDAT");
  ASSERT_NE(idat, std::string::npos);
  struct Case {
    const char* name;
    std::function<std::string()> make;
  };
  const Case cases[] = {
      {"empty", [] { return std::string(); }},
      {"cut in the signature", [&] { return png.substr(0, 5); }},
      {"signature only", [&] { return png.substr(0, 8); }},
      {"cut inside a chunk", [&] { return png.substr(0, idat + 10); }},
      {"no end chunk", [&] { return png.substr(0, png.size() - 12); }},
      {"a byte after the end", [&] { return png + '\0'; }},
      {"header changed",
       [&] {
         std::string p = png;
         p[19] ^= 1;
         return p;
       }},
      {"no image data", [&] { return png.substr(0, idat) + png.substr(png.size() - 12); }},
      {"no header first", [&] { return png.substr(0, 8) + png.substr(idat); }},
      {"not a PNG", [] { return std::string("GIF89a") + std::string(40, '\0'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.make();
    EXPECT_FALSE(whole(bytes, w, h));
  }
  // The image data's bytes are the decoder's to check: a changed byte there
  // leaves the file whole, while a changed header does not.
  std::string dataChanged = png;
  dataChanged[idat + 9] ^= 1;
  EXPECT_TRUE(whole(dataChanged, w, h));
}

TEST_F(TextureTest, PngIsDecodedWhenItsPixelsAreFirstRead) {
  fixtures::writeSolidPng(dir.file("Tool.png"), 12, 7, Color4B{255, 0, 0, 128});
  auto tex = TextureCache::instance().addImage("Tool.png");
  ASSERT_NE(tex, nullptr);
  EXPECT_TRUE(tex->pixelsPending());
  EXPECT_EQ(tex->contentSize(), Size(12, 7));
  uint64_t rev = tex->revision();
  EXPECT_EQ(pixelAt(tex->image(), 11, 6), (Color4B{128, 0, 0, 128}));
  EXPECT_FALSE(tex->pixelsPending());
  EXPECT_EQ(tex->image().rgba.size(), 12u * 7u * 4u);
  EXPECT_EQ(tex->revision(), rev) << "decoding is no change a driver must upload again";
}

// A picture decoded from its file may let go of its pixels (the window does
// once they are on the renderer) and gives the same ones when read again,
// with no new revision; pixels that were changed, or made in place, stay.
TEST_F(TextureTest, FilePixelsLetGoAreMadeAgainTheSame) {
  fixtures::writeSolidPng(dir.file("Cube.png"), 6, 4, Color4B{0, 0, 255, 255});
  auto tex = TextureCache::instance().addImage("Cube.png");
  ASSERT_NE(tex, nullptr);
  EXPECT_FALSE(tex->releasePixels()) << "nothing to let go before the first decode";
  ASSERT_EQ(pixelAt(tex->image(), 5, 3), (Color4B{0, 0, 255, 255}));
  uint64_t rev = tex->revision();
  EXPECT_TRUE(tex->releasePixels());
  EXPECT_TRUE(tex->pixelsPending());
  EXPECT_EQ(tex->contentSize(), Size(6, 4)) << "the size stays known";
  EXPECT_EQ(pixelAt(tex->image(), 5, 3), (Color4B{0, 0, 255, 255}));
  EXPECT_EQ(tex->revision(), rev);

  fillImage(tex->mutableImage(), Color4B{0, 255, 0, 255});
  EXPECT_FALSE(tex->releasePixels()) << "changed pixels cannot be made again from the file";
  EXPECT_EQ(pixelAt(tex->image(), 0, 0), (Color4B{0, 255, 0, 255}));
  Texture made("made", makeImage(2, 2, Color4B{9, 9, 9, 9}));
  EXPECT_FALSE(made.releasePixels());
  EXPECT_EQ(made.image().rgba.size(), 16u);
}

TEST_F(TextureTest, DamagedPngsAreReportedWhenLoadedOrShowTransparent) {
  fixtures::writeSolidPng(dir.file("good.png"), 6, 3, Color4B{0, 0, 255, 255});
  const std::string png = readBytes(dir.file("good.png"));
  writeBytes(dir.file("cut.png"), png.substr(0, png.size() / 2));
  std::string badSum = png;
  badSum[chunkAt(png, "IEND") + 8] ^= 1;
  writeBytes(dir.file("bad_sum.png"), badSum);
  writeBytes(dir.file("bad_data.png"), withUnreadableImageData(png));
  auto& cache = TextureCache::instance();
  fixtures::LogCapture logs;

  // A cut file keeps the size its header gives: transparent, but still
  // there to be touched.
  auto cut = cache.addImage("cut.png");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->contentSize(), Size(6, 3));
  EXPECT_EQ(cut->image().rgba, std::vector<uint8_t>(6 * 3 * 4, 0));
  EXPECT_EQ(logs.countContaining("cut.png"), 1u);
  // A wrong checksum alone: the decoder reads it at once, as before.
  auto sum = cache.addImage("bad_sum.png");
  ASSERT_NE(sum, nullptr);
  EXPECT_FALSE(sum->pixelsPending());
  EXPECT_EQ(pixelAt(sum->image(), 5, 2), (Color4B{0, 0, 255, 255}));
  // Whole but undecodable: the size stands and the picture is transparent.
  auto data = cache.addImage("bad_data.png");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(logs.countContaining("bad_data.png"), 0u);
  EXPECT_EQ(data->contentSize(), Size(6, 3));
  EXPECT_EQ(data->image().rgba, std::vector<uint8_t>(6 * 3 * 4, 0));
  EXPECT_EQ(logs.countContaining("bad_data.png"), 1u);

  // Each is reported once, however often it is made again: pixels let go
  // and decoded anew, the texture dropped and loaded again by a later screen.
  EXPECT_TRUE(data->releasePixels());
  EXPECT_EQ(data->image().rgba.size(), 6u * 3u * 4u);
  cut.reset();
  data.reset();
  sum.reset();
  cache.removeUnusedTextures();
  for (int round = 0; round < 3; ++round) {
    ASSERT_NE(cache.addImage("cut.png"), nullptr);
    auto again = cache.addImage("bad_data.png");
    ASSERT_NE(again, nullptr);
    again->image();
    cache.removeUnusedTextures();
  }
  EXPECT_EQ(logs.countContaining("cut.png"), 1u);
  EXPECT_EQ(logs.countContaining("bad_data.png"), 1u);
}

// A picture that gives no size at all (a folder in its place, bytes that
// are no picture) gives no texture, and is reported once by its name.
TEST_F(TextureTest, APictureWithoutASizeIsReportedOnceByName) {
  std::filesystem::create_directory(dir.file("folder.png"));
  writeBytes(dir.file("noise.png"), std::string(300, '\x42'));
  auto& cache = TextureCache::instance();
  fixtures::LogCapture logs;
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(cache.addImage("folder.png"), nullptr);
    EXPECT_EQ(cache.addImage("noise.png"), nullptr);
    cache.removeAll();
  }
  EXPECT_EQ(logs.countContaining("\"folder.png\""), 1u);
  EXPECT_EQ(logs.countContaining("\"noise.png\""), 1u);
}

// The checksum of the chunk at `at` made right for what it now holds.
std::string withChunkSumFixed(std::string png, size_t at) {
  size_t len = size_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
  uint32_t crc =
      uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), uInt(len + 4)));
  for (int k = 0; k < 4; ++k) png[at + 8 + len + size_t(k)] = char(crc >> (24 - 8 * k));
  return png;
}

// A header declaring another size, with its checksum right.
std::string withDeclaredSize(std::string png, uint32_t w, uint32_t h) {
  for (int k = 0; k < 4; ++k) {
    png[16 + size_t(k)] = char(w >> (24 - 8 * k));
    png[20 + size_t(k)] = char(h >> (24 - 8 * k));
  }
  return withChunkSumFixed(png, 8);
}

// Hostile pictures never crash: each is refused (or shows transparent at
// its size) with one line naming it, however often it is asked for.
TEST_F(TextureTest, HostilePngsFailCleanlyWithOneLineEach) {
  fixtures::writeSolidPng(dir.file("good.png"), 6, 3, Color4B{0, 0, 255, 255});
  const std::string png = readBytes(dir.file("good.png"));
  const size_t idat = chunkAt(png, "IDAT");
  std::string unreadableUnsummed = png;
  for (size_t i = idat + 8; i < chunkAt(png, "IEND") - 4; ++i) unreadableUnsummed[i] = char(0xff);
  const std::pair<const char*, std::string> cases[] = {
      {"cut_signature.png", png.substr(0, 8)},
      {"cut_header.png", png.substr(0, 20)},
      {"cut_data.png", png.substr(0, idat + 10)},
      {"cut_before_end.png", png.substr(0, png.size() - 12)},
      {"huge.png", withDeclaredSize(png, 100000, 100000)},
      {"too_wide.png", withDeclaredSize(png, 20000, 1)},
      {"too_many_pixels.png", withDeclaredSize(png, 8192, 8192)},
      {"negative.png", withDeclaredSize(png, 0x80000000u, 3)},
      {"zero_width.png", withDeclaredSize(png, 0, 3)},
      {"zero_height.png", withDeclaredSize(png, 6, 0)},
      {"bad_zlib.png", withUnreadableImageData(png)},
      {"bad_zlib_and_sum.png", unreadableUnsummed},
      {"bigger_than_its_data.png", withDeclaredSize(png, 600, 300)},
      // Image data declaring 2 GB in a file of a few hundred bytes.
      {"data_past_the_end.png",
       png.substr(0, idat) + std::string("\x7b\0\0\0IDAT", 8) + png.substr(idat + 8)},
      {"empty_data_only.png",
       withChunkSumFixed(png.substr(0, idat) + std::string("\0\0\0\0IDAT\0\0\0\0", 12) +
                             png.substr(png.size() - 12),
                         idat)},
  };
  auto& cache = TextureCache::instance();
  fixtures::LogCapture logs;
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    writeBytes(dir.file(name), bytes);
    for (int again = 0; again < 2; ++again) {
      auto tex = cache.addImage(name);
      auto sprite = Sprite::create(name);
      if (tex) {
        const Image& img = tex->image();
        EXPECT_EQ(img.rgba, std::vector<uint8_t>(img.rgba.size(), 0)) << "shows transparent";
        EXPECT_LE(img.rgba.size(), size_t(600 * 300 * 4));
      }
    }
    EXPECT_EQ(logs.countContaining(name), 1u);
  }
  // Files whose pixels are all readable show them: damage that spares them
  // (a wrong checksum, the end marker cut short) is forgiven, and an empty
  // image-data chunk before the data is allowed.
  const std::string emptyDataFirst = withChunkSumFixed(
      png.substr(0, idat) + std::string("\0\0\0\0IDAT\0\0\0\0", 12) + png.substr(idat), idat);
  const std::pair<const char*, std::string> forgiven[] = {
      {"wrong_sum.png", png.substr(0, 29) + char(png[29] ^ 1) + png.substr(30)},
      {"cut_last_byte.png", png.substr(0, png.size() - 1)},
      {"empty_data_first.png", emptyDataFirst},
  };
  for (const auto& [name, bytes] : forgiven) {
    SCOPED_TRACE(name);
    writeBytes(dir.file(name), bytes);
    auto tex = cache.addImage(name);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(pixelAt(tex->image(), 5, 2), (Color4B{0, 0, 255, 255}));
    EXPECT_EQ(logs.countContaining(name), 0u);
  }
}

// The PNG with the chunk that says its colour is premultiplied put in at
// `at` (a chunk's offset), its checksum right.
std::string withPremultipliedChunk(std::string png, size_t at) {
  std::string chunk = std::string("\0\0\0\x0dmmPApremultiplied", 4 + 4 + 13);
  uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), 4 + 13));
  for (int k = 0; k < 4; ++k) chunk += char(crc >> (24 - 8 * k));
  return png.insert(at, chunk);
}

// Whether a picture's colour is premultiplied is the picture's own word, so
// a pack may mix the generator's pictures with a studio's straight ones.
TEST_F(TextureTest, EachPictureSaysWhetherItsColourIsPremultiplied) {
  const Color4B stored{200, 100, 50, 128}, premultiplied{100, 50, 25, 128};
  fixtures::writeSolidPng(dir.file("plain.png"), 2, 2, stored);
  const std::string plain = readBytes(dir.file("plain.png"));
  struct Case {
    const char* name;
    std::string bytes;
    Color4B want;
  };
  const Case cases[] = {
      {"a straight picture", plain, premultiplied},
      {"the chunk after the header", withPremultipliedChunk(plain, chunkAt(plain, "IDAT")), stored},
      // Only a chunk before the image data counts; one after it is no
      // statement about the pixels already read.
      {"the chunk after the image data", withPremultipliedChunk(plain, chunkAt(plain, "IEND")),
       premultiplied},
  };
  auto& cache = TextureCache::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir.file("c.png"), c.bytes);
    cache.removeAll();
    auto tex = cache.addImage("c.png");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(pixelAt(tex->image(), 1, 1), c.want);
  }
  // A file once holding a pack's marker for all its pictures says nothing.
  writeBytes(dir.file(".premultiplied"), "premultiplied\n");
  writeBytes(dir.file("c.png"), plain);
  cache.removeAll();
  cache.setSearchPath(dir.path());
  EXPECT_EQ(pixelAt(cache.addImage("c.png")->image(), 0, 0), premultiplied);
}

TEST_F(TextureTest, ChangingPixelsFirstRunsWorkThatReadsTextures) {
  auto source = std::make_shared<Texture>("src", makeImage(1, 1, Color4B{9, 9, 9, 9}));
  auto reader = std::make_shared<Texture>("reader", makeImage(1, 1));
  std::vector<uint8_t> seen;
  reader->setPending([&](Image&) { seen = source->image().rgba; }, true);
  EXPECT_TRUE(reader->pixelsPending());
  EXPECT_FALSE(source->changeable());
  source->mutableImage().rgba = {1, 1, 1, 1};
  EXPECT_FALSE(reader->pixelsPending());
  EXPECT_EQ(seen, (std::vector<uint8_t>{9, 9, 9, 9}));
  EXPECT_TRUE(source->changeable());
  // Work that reads no texture waits for its own reader.
  reader->setPending([&](Image&) { seen = {2}; }, false);
  source->mutableImage();
  EXPECT_TRUE(reader->pixelsPending());
  reader->image();
  EXPECT_EQ(seen, (std::vector<uint8_t>{2}));
  // A texture gone with its work still waiting is forgotten.
  reader->setPending([](Image&) {}, true);
  reader.reset();
  source->mutableImage();
}

TEST_F(TextureTest, MissingImageGivesNullAndOneLogLine) {
  fixtures::LogCapture logs;
  auto& cache = TextureCache::instance();
  EXPECT_EQ(cache.addImage("Nope.png"), nullptr);
  EXPECT_EQ(cache.addImage("Nope.png"), nullptr);
  auto sprite = Sprite::create("Nope.png");
  EXPECT_EQ(logs.countContaining("Nope.png"), 1u);
  EXPECT_EQ(cache.count(), 0u);
  // The sprite is empty but still says what it was meant to show.
  EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
  EXPECT_EQ(sprite->imageFile(), "Nope.png");
  DrawList list;
  sprite->visit(list, Affine(), 255, Color3B{});
  EXPECT_EQ(list.quadCount(), 0u);
}

// A picture that gives nothing is named once with what is wrong with it.
TEST_F(TextureTest, APictureThatCannotBeLoadedIsNamedWithTheReason) {
  writeBytes(dir.file("Photo.png"), std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11));
  writeBytes(dir.file("Song.png"), std::string("ID3\x04\0\0\0\0\0\0", 10));
  writeBytes(dir.file("Empty.png"), "");
  const struct {
    const char* file;
    const char* line;
  } cases[] = {
      {"Gone.png", "Texture: image \"Gone.png\" missing"},
      {"Photo.png", "Texture: image \"Photo.png\" unreadable (JPEG bytes, not PNG)"},
      {"Song.png", "Texture: image \"Song.png\" unreadable (MP3 bytes, not PNG)"},
      {"Empty.png", "Texture: image \"Empty.png\" unreadable (empty file)"},
  };
  fixtures::LogCapture logs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(TextureCache::instance().addImage(c.file), nullptr);
    EXPECT_EQ(TextureCache::instance().addImage(c.file), nullptr);
    EXPECT_EQ(logs.countContaining(c.file), 1u);
    EXPECT_EQ(logs.countContaining(c.line), 1u);
  }
}

TEST_F(TextureTest, UnusedTexturesAreReleased) {
  fixtures::writeSolidPng(dir.file("kept.png"), 2, 2, Color4B{});
  fixtures::writeSolidPng(dir.file("dropped.png"), 2, 2, Color4B{});
  auto& cache = TextureCache::instance();
  auto sprite = Sprite::create("kept.png");
  cache.addImage("dropped.png");
  ASSERT_EQ(cache.count(), 2u);
  cache.removeUnusedTextures();
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_NE(cache.find("kept.png"), nullptr);
  EXPECT_EQ(cache.find("dropped.png"), nullptr);
  sprite.reset();
  cache.removeUnusedTextures();
  EXPECT_EQ(cache.count(), 0u);
}

TEST_F(TextureTest, AssetFilesAreReadThroughTheSearchPath) {
  { std::ofstream(dir.file("MultiLanguage.plist")) << "<plist/>"; }
  std::string text;
  EXPECT_TRUE(assetExists("MultiLanguage.plist"));
  ASSERT_TRUE(readAssetFile("MultiLanguage.plist", text));
  EXPECT_EQ(text, "<plist/>");
  EXPECT_FALSE(assetExists("Other.plist"));
  EXPECT_FALSE(readAssetFile("Other.plist", text));
  EXPECT_FALSE(assetExists(""));  // the directory itself is not a file
}

TEST_F(TextureTest, SpriteQuadFollowsFlipsTextureRectAndOpacity) {
  fixtures::writeSolidPng(dir.file("s.png"), 40, 20, Color4B{255, 255, 255, 255});
  auto s = Sprite::create("s.png");
  EXPECT_EQ(s->getContentSize(), Size(40, 20));
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
  s->setPosition(100, 100);
  s->setOpacity(128);
  s->setColor(Color3B{255, 0, 0});
  DrawList list;
  s->visit(list, Affine(), 255, Color3B{});
  ASSERT_EQ(list.quadCount(), 1u);
  auto v = list.commands()[0].vertices;
  EXPECT_EQ(v[0].pos, Vec2(80, 90));    // bottom-left
  EXPECT_EQ(v[3].pos, Vec2(120, 110));  // top-right
  EXPECT_EQ(v[0].u, 0);
  EXPECT_EQ(v[0].v, 1);  // bottom of the image
  EXPECT_EQ(v[3].u, 1);
  EXPECT_EQ(v[3].v, 0);
  EXPECT_EQ(v[0].color, (Color4B{128, 0, 0, 128}));

  s->setFlippedX(true);
  s->setTextureRect(Rect(10, 0, 20, 10));
  EXPECT_EQ(s->getContentSize(), Size(20, 10));
  list.clear();
  s->visit(list, Affine(), 255, Color3B{});
  v = list.commands()[0].vertices;
  EXPECT_FLOAT_EQ(v[0].u, 0.75f);  // flipped: the left corner shows the right edge
  EXPECT_FLOAT_EQ(v[1].u, 0.25f);
  EXPECT_FLOAT_EQ(v[0].v, 0.5f);
  EXPECT_FLOAT_EQ(v[2].v, 0.0f);
}

}  // namespace
