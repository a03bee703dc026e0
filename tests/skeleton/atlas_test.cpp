// Atlas reader: both region layouts, rotated regions, and broken files.
#include <gtest/gtest.h>

#include "engine/skeleton/skeleton_data.h"
#include "skeleton_fixture.h"

namespace eng {
namespace {

// Feeds atlas text to parseAtlas and loadAtlas and checks the pages, regions and texture
// coordinates that come back. Both constants describe the same arm and leg in different layouts,
// so one test pins exact numbers on the classic text and another compares the two results. Tests
// that need real files create a ScratchAssets first. Unusable input must give null, with a reason
// in the caller's string or a line in the log.
const char* kClassicAtlas = R"(
hero.png
size: 128,64
format: RGBA8888
filter: Linear,Nearest
repeat: none
arm
  rotate: false
  xy: 2, 4
  size: 20, 10
  orig: 24, 12
  offset: 1, 2
  index: -1
leg
  rotate: true
  xy: 30, 0
  size: 16, 8
  orig: 16, 8
  offset: 0, 0
  index: 3

hero2.png
size: 32,32
format: RGBA8888
filter: Linear,Linear
repeat: xy
head
  rotate: false
  xy: 0, 0
  size: 32, 32
)";

// leg has no offsets line here, so its original size must fall back to 16 by 8, the values the
// classic text spells out. offsets holds the offset first, then the original size.
const char* kBoundsAtlas =
    "hero.png\n"
    "size:128,64\n"
    "filter:Linear,Linear\n"
    "pma:true\n"
    "arm\n"
    "bounds:2,4,20,10\n"
    "offsets:1,2,24,12\n"
    "leg\n"
    "bounds:30,0,16,8\n"
    "rotate:90\n";

TEST(Atlas, ReadsPagesAndRegionsOfTheClassicLayout) {
  auto atlas = parseAtlas(kClassicAtlas, "chars/");
  ASSERT_TRUE(atlas);
  ASSERT_EQ(atlas->pages.size(), 2u);
  EXPECT_EQ(atlas->pages[0].path, "chars/hero.png");
  EXPECT_EQ(atlas->pages[0].width, 128);
  EXPECT_EQ(atlas->pages[0].minFilter, "Linear");
  EXPECT_EQ(atlas->pages[0].magFilter, "Nearest");
  EXPECT_FALSE(atlas->pages[0].repeatX);
  EXPECT_TRUE(atlas->pages[1].repeatX && atlas->pages[1].repeatY);

  const AtlasRegion* arm = atlas->findRegion("arm");
  ASSERT_TRUE(arm);
  EXPECT_EQ(arm->page, 0);
  EXPECT_EQ(arm->x, 2);
  EXPECT_EQ(arm->y, 4);
  EXPECT_EQ(arm->width, 20);
  EXPECT_EQ(arm->originalWidth, 24);
  EXPECT_EQ(arm->originalHeight, 12);
  EXPECT_FLOAT_EQ(arm->offsetX, 1);
  EXPECT_FLOAT_EQ(arm->offsetY, 2);
  EXPECT_FALSE(arm->rotate);
  // Coordinates are fractions of the 128 by 64 page: u2 is (2 + 20) / 128 and v2 is (4 + 10) / 64,
  // from the packed size and not orig.
  EXPECT_FLOAT_EQ(arm->u, 2.0f / 128);
  EXPECT_FLOAT_EQ(arm->v, 4.0f / 64);
  EXPECT_FLOAT_EQ(arm->u2, 22.0f / 128);
  EXPECT_FLOAT_EQ(arm->v2, 14.0f / 64);

  // A rotated region covers height x width pixels of its page.
  const AtlasRegion* leg = atlas->findRegion("leg");
  ASSERT_TRUE(leg);
  EXPECT_TRUE(leg->rotate);
  EXPECT_EQ(leg->index, 3);
  // Size 16, 8 turned on its side takes 8 pixels across from x 30 and 16 down from y 0.
  EXPECT_FLOAT_EQ(leg->u2, (30.0f + 8) / 128);
  EXPECT_FLOAT_EQ(leg->v2, 16.0f / 64);

  // Regions after a blank line belong to the second page; orig defaults to size.
  const AtlasRegion* head = atlas->findRegion("head");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->page, 1);
  EXPECT_EQ(head->originalWidth, 32);
  EXPECT_FLOAT_EQ(head->u2, 1.0f);
}

TEST(Atlas, BoundsLayoutMatchesTheClassicOne) {
  auto classic = parseAtlas(kClassicAtlas, "");
  auto bounds = parseAtlas(kBoundsAtlas, "");
  ASSERT_TRUE(classic && bounds);
  EXPECT_TRUE(bounds->pages[0].pma);
  // index is not compared, because only the classic text gives leg one.
  for (const char* name : {"arm", "leg"}) {
    SCOPED_TRACE(name);
    const AtlasRegion* a = classic->findRegion(name);
    const AtlasRegion* b = bounds->findRegion(name);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->x, b->x);
    EXPECT_EQ(a->y, b->y);
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->height, b->height);
    EXPECT_EQ(a->originalWidth, b->originalWidth);
    EXPECT_EQ(a->originalHeight, b->originalHeight);
    EXPECT_EQ(a->offsetX, b->offsetX);
    EXPECT_EQ(a->rotate, b->rotate);
    EXPECT_FLOAT_EQ(a->u2, b->u2);
    EXPECT_FLOAT_EQ(a->v2, b->v2);
  }
}

TEST(Atlas, PageSizeComesFromTheImageWhenTheFileLeavesItOut) {
  skeltest::ScratchAssets assets;
  assets.writeImage("p.png", 40, 20);
  auto atlas = parseAtlas("p.png\nr\n  xy: 10, 10\n  size: 10, 5\n", "");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->pages[0].width, 40);
  // Without a size line the divisor is the 40 by 20 image: (10 + 10) / 40 is 0.5 and (10 + 5) / 20
  // is 0.75.
  EXPECT_FLOAT_EQ(atlas->regions[0].u2, 0.5f);
  EXPECT_FLOAT_EQ(atlas->regions[0].v2, 0.75f);
}

TEST(Atlas, BrokenInputGivesNullAndAReason) {
  struct Case {
    const char* name;
    // Must hold zero bytes: the binary case passes its length of 12, since building from the bare
    // literal would stop after 8.
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"only blank lines", "\n\n  \n"},
      {"page without regions", "hero.png\nsize: 64,64\n"},
      {"value before any page", "size: 64,64\nhero.png\n"},
      {"not an atlas", "{\"skeleton\": {}}"},
      {"letters in xy", "hero.png\narm\n  xy: a, 2\n  size: 2, 2\n"},
      {"short size", "hero.png\narm\n  xy: 1, 2\n  size: 2\n"},
      {"negative size", "hero.png\narm\n  size: -2, 2\n"},
      {"bad page size", "hero.png\nsize: 64\narm\n  size: 2, 2\n"},
      {"truncated bounds", "hero.png\narm\nbounds:1,2,3\n"},
      {"bad rotate", "hero.png\narm\n  rotate: maybe\n"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so a reason left by one cannot satisfy the check of the next.
    std::string why;
    EXPECT_EQ(parseAtlas(c.text, "", &why), nullptr);
    EXPECT_FALSE(why.empty());
  }
}

TEST(Atlas, UnreadableFileLogsOneLine) {
  skeltest::ScratchAssets assets;
  // This file can be read but fails to parse, as its size comes before any page; missing.atlas is
  // never written.
  assets.write("bad.atlas", "size: 1,1\n");
  skeltest::LogCapture logs;
  // However many nodes ask for them, each is reported once.
  for (int use = 0; use < 3; ++use) {
    EXPECT_EQ(loadAtlas("missing.atlas"), nullptr);
    EXPECT_EQ(loadAtlas("bad.atlas"), nullptr);
  }
  // Six failed loads leave two lines, one for each name.
  ASSERT_EQ(logs.lines.size(), 2u);
  EXPECT_TRUE(logs.contains("missing.atlas"));
  EXPECT_TRUE(logs.contains("bad.atlas"));
}

}  // namespace
}  // namespace eng
