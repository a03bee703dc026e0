// Image files, the texture cache and asset file access.
#include "engine/core/texture.h"

#include <fstream>

#include "engine/nodes/sprite.h"
#include "render_fixtures.h"

using namespace eng;
using fixtures::pixelAt;

namespace {

using TextureTest = fixtures::EngineTest;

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
