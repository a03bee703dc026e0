// Drawable nodes: progress bars, render textures, labels and image buttons.
#include <filesystem>

#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/render_texture.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text.h"
#include "render_fixtures.h"

using namespace eng;
using fixtures::pixelAt;

namespace {

// Tests write the images and fonts they need into the fixture's asset directory, then load them by
// bare name. The font cache is emptied on both sides of a test because several tests install a
// font under the same name, cars.ttf.
class NodesTest : public fixtures::EngineTest {
 protected:
  // The base class goes first here and last in TearDown, so the cache is cleared while the engine
  // fixture is set up.
  void SetUp() override {
    EngineTest::SetUp();
    clearFontCache();
  }
  void TearDown() override {
    clearFontCache();
    EngineTest::TearDown();
  }
  // The PNG goes to a full path but the sprite is created from the bare name, so this also relies
  // on the engine finding assets in the fixture's directory.
  std::shared_ptr<Sprite> solidSprite(const std::string& name, int w, int h, Color4B c) {
    fixtures::writeSolidPng(dir.file(name), w, h, c);
    return Sprite::create(name);
  }
  // A system font copied into the asset directory, or "" when there is none.
  std::string installFont(const std::string& as) {
    // The first font that copies wins. With an error code, copy_file returns false instead of
    // throwing when the source is absent. It also refuses to overwrite, so asking twice for one
    // name in the same test gives "" the second time.
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"}) {
      std::error_code ec;
      if (std::filesystem::copy_file(p, dir.file(as), ec)) return as;
    }
    // An empty name tells the caller to skip its test, so a machine without these fonts reports a
    // skip and not a failure.
    return "";
  }
};

// On each axis the shown length is full * (1 - rate * (1 - percent / 100)), and it starts at
// midpoint * (full - shown). From the top at 25 percent, the height is 25 and the start is 1 *
// (100 - 25) = 75. An axis with rate 0 stays at full length. Zero percent is the exception: the
// whole rectangle is empty, not a strip 0 wide and 100 high.
TEST_F(NodesTest, ProgressBarRevealsFromItsMidpointAlongItsRate) {
  auto bar = ProgressTimer::create(solidSprite("bar.png", 200, 100, Color4B{}));
  EXPECT_EQ(bar->getContentSize(), Size(200, 100));
  struct Case {
    Vec2 midpoint, rate;
    float percent;
    Rect want;
  };
  const Case cases[] = {
      // Horizontal from the left edge.
      {{0, 0}, {1, 0}, 0, {0, 0, 0, 0}},
      {{0, 0}, {1, 0}, 50, {0, 0, 100, 100}},
      {{0, 0}, {1, 0}, 100, {0, 0, 200, 100}},
      // Vertical from the bottom.
      {{0, 0}, {0, 1}, 50, {0, 0, 200, 50}},
      // Vertical from the top.
      {{0, 1}, {0, 1}, 25, {0, 75, 200, 25}},
      // Horizontal out of the middle.
      {{0.5f, 0.5f}, {1, 0}, 50, {50, 0, 100, 100}},
      // Both axes from the centre.
      {{0.5f, 0.5f}, {1, 1}, 50, {50, 25, 100, 50}},
      // Out of range values are clamped.
      {{0, 0}, {1, 0}, 150, {0, 0, 200, 100}},
      {{0, 0}, {1, 0}, -5, {0, 0, 0, 0}},
  };
  // One bar serves all the cases, so each sets midpoint, rate and percentage afresh and nothing
  // carries over from the case before.
  for (const auto& c : cases) {
    bar->setMidpoint(c.midpoint);
    bar->setBarChangeRate(c.rate);
    bar->setPercentage(c.percent);
    Rect r = bar->visibleRect();
    EXPECT_NEAR(r.minX(), c.want.minX(), 1e-3) << c.percent;
    EXPECT_NEAR(r.minY(), c.want.minY(), 1e-3) << c.percent;
    EXPECT_NEAR(r.size.width, c.want.size.width, 1e-3) << c.percent;
    EXPECT_NEAR(r.size.height, c.want.size.height, 1e-3) << c.percent;
  }
}

TEST_F(NodesTest, ProgressBarDrawsOnlyTheRevealedPartOfTheImage) {
  auto bar = ProgressTimer::create(solidSprite("bar.png", 200, 100, Color4B{}));
  bar->setPosition(100, 50);  // anchor (0.5, 0.5): covers (0..200, 0..100)
  bar->setMidpoint({0, 0});
  bar->setBarChangeRate({1, 0});
  DrawList list;
  // No percentage has been set yet, and a new bar stands at zero. It must add no quad at all, not
  // one without area, which is why the same list can be used again below and then hold exactly
  // one.
  bar->visit(list, Affine(), 255, Color3B{});
  EXPECT_EQ(list.quadCount(), 0u);
  bar->setPercentage(50);
  bar->visit(list, Affine(), 255, Color3B{});
  ASSERT_EQ(list.quadCount(), 1u);
  // Vertex 0 is the bottom-left corner and vertex 3 the top-right. Texture v runs downwards, so
  // the top has v = 0 and the bottom v = 1. At half width u must stop at 0.5: the picture is
  // cropped, not squeezed into the smaller quad.
  const auto& v = list.commands()[0].vertices;
  EXPECT_EQ(v[0].pos, Vec2(0, 0));
  EXPECT_EQ(v[3].pos, Vec2(100, 100));
  EXPECT_FLOAT_EQ(v[3].u, 0.5f);
  EXPECT_FLOAT_EQ(v[3].v, 0.0f);
  EXPECT_FLOAT_EQ(v[0].v, 1.0f);
}

TEST_F(NodesTest, RenderTextureDrawsNodesWhereTheyStandAndErases) {
  auto rt = RenderTexture::create(64, 32);
  rt->clear(0, 0, 1, 1);
  auto red = solidSprite("red.png", 10, 10, Color4B{255, 0, 0, 255});
  red->setPosition(5, 5);  // bottom-left 10 x 10 square of the canvas
  // Taken after the clear, so the rise checked below can only come from drawNode.
  uint64_t rev = rt->getTexture()->revision();
  rt->drawNode(red.get());
  EXPECT_GT(rt->getTexture()->revision(), rev) << "drivers must see the change";
  Image px = rt->readPixels();
  ASSERT_EQ(px.width, 64);
  ASSERT_EQ(px.height, 32);
  // Canvas y runs up and image rows run down, so canvas row y is image row 31 - y. The square
  // fills columns 0 to 9 and rows 22 to 31; (10, 31) and (0, 21) are the nearest pixels just
  // outside it.
  EXPECT_EQ(pixelAt(px, 0, 31), (Color4B{255, 0, 0, 255}));  // canvas (0,0) = bottom row
  EXPECT_EQ(pixelAt(px, 9, 22), (Color4B{255, 0, 0, 255}));
  EXPECT_EQ(pixelAt(px, 10, 31), (Color4B{0, 0, 255, 255}));
  EXPECT_EQ(pixelAt(px, 0, 21), (Color4B{0, 0, 255, 255}));

  // A child is drawn with its parent's transform.
  auto holder = Node::create();
  holder->setPosition(30, 10);
  auto eraser = solidSprite("brush.png", 4, 4, Color4B{255, 255, 255, 255});
  // With this blend the brush takes away what lies under it instead of adding its colour, so its
  // opaque texels leave alpha 0.
  eraser->setBlendFunc(BlendFunc::erase());
  eraser->setPosition(2, 2);
  holder->addChild(eraser);
  rt->begin();
  // Only the child is visited, yet the holder's offset must count: centre (2, 2) plus (30, 10)
  // gives canvas rows 10 to 13, which are image rows 21 down to 18. Without the parent's transform
  // the hole would be at the canvas corner.
  rt->visit(eraser.get());
  rt->end();
  px = rt->readPixels();
  EXPECT_EQ(pixelAt(px, 30, 21).a, 0);  // canvas (30..34, 10..14) erased
  EXPECT_EQ(pixelAt(px, 33, 18).a, 0);
  EXPECT_EQ(pixelAt(px, 34, 21).a, 255);
  EXPECT_EQ(pixelAt(px, 29, 21).a, 255);

  // The render texture shows its image through its sprite, upright.
  ASSERT_NE(rt->getSprite(), nullptr);
  EXPECT_EQ(rt->getSprite()->getTexture(), rt->getTexture());
  EXPECT_EQ(rt->getSprite()->getContentSize(), Size(64, 32));
  EXPECT_FALSE(rt->getSprite()->isFlippedY());
}

TEST_F(NodesTest, RenderTextureSavesAPngThatReadsBackTheSame) {
  auto rt = RenderTexture::create(16, 8);
  rt->clear(1, 0, 0, 0.5f);
  auto dot = solidSprite("dot.png", 2, 2, Color4B{0, 255, 0, 255});
  // A 2 x 2 dot centred at (1, 7) on a canvas 8 high reaches the top edge, so it lands on image
  // rows 0 and 1, at the top left.
  dot->setPosition(1, 7);
  rt->drawNode(dot.get());
  std::string path = dir.file("Image_Save.png");
  ASSERT_TRUE(rt->saveToFile(path));
  Image back = decodeImageFile(path);
  Image want = rt->readPixels();
  ASSERT_EQ(back.width, 16);
  ASSERT_EQ(back.height, 8);
  EXPECT_EQ(back.rgba, want.rgba);
  EXPECT_EQ(pixelAt(back, 0, 0), (Color4B{0, 255, 0, 255}));
  // An alpha of 0.5 becomes 128 while red stays 255: the pixels read back and saved hold straight
  // colour, not colour multiplied by alpha.
  EXPECT_EQ(pixelAt(back, 5, 5), (Color4B{255, 0, 0, 128}));
  // A directory that does not exist makes the save return false; it is not created on the way.
  EXPECT_FALSE(rt->saveToFile(dir.file("missing_dir/x.png")));
}

TEST_F(NodesTest, RenderTextureDrawsWhenItsPixelsAreReadWhatStoodWhenAsked) {
  const Color4B red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  auto rt = RenderTexture::create(32, 16);
  EXPECT_TRUE(rt->getTexture()->pixelsPending());
  EXPECT_EQ(pixelAt(rt->pixels(), 31, 0), (Color4B{0, 0, 0, 0})) << "a new one is transparent";
  rt->clear(0, 0, 1, 1);
  auto square = solidSprite("red.png", 10, 10, red);
  square->setPosition(5, 5);  // canvas (0..10, 0..10): rows 6..15
  rt->drawNode(square.get());
  EXPECT_TRUE(rt->getTexture()->pixelsPending());
  // Moving the node afterwards does not move what was drawn.
  square->setPosition(20, 5);
  Image px = rt->readPixels();
  EXPECT_FALSE(rt->getTexture()->pixelsPending());
  EXPECT_EQ(pixelAt(px, 2, 12), red);
  EXPECT_EQ(pixelAt(px, 17, 12), blue);
  // A clear drops the draws still waiting: only what comes after it shows.
  rt->drawNode(square.get());
  rt->clear(0, 0, 1, 1);
  px = rt->readPixels();
  EXPECT_EQ(pixelAt(px, 17, 12), blue);
  EXPECT_EQ(pixelAt(px, 2, 12), blue);
}

TEST_F(NodesTest, RenderTexturePaintedOnWithoutALookKeepsFewDrawsWaiting) {
  // Strokes on a mask wait unseen (a clear would drop them), but not
  // without bound: once enough quads wait they are drawn.
  auto rt = RenderTexture::create(128, 160);
  rt->clear(0, 0, 0, 0);
  auto dot = solidSprite("dot.png", 1, 1, Color4B{0, 0, 255, 255});
  // Holds the count of dots drawn when the pixels were first found no longer pending, and 0 until
  // then. If nothing were ever drawn early it would stay 0 and fail the lower bound too.
  int waitedFor = 0;
  // 20480 dots, more than the 16384 allowed to wait, so even a limit at the very top of the range
  // is reached within the loop.
  const int dots = 128 * 160;
  for (int i = 0; i < dots; ++i) {
    // The half-pixel offset centres each 1 x 1 dot on a pixel of its own. No dot covers another,
    // so a draw lost when the waiting ones are flushed leaves a hole.
    dot->setPosition(float(i % 128) + 0.5f, float(i / 128) + 0.5f);
    rt->drawNode(dot.get());
    if (!rt->getTexture()->pixelsPending() && !waitedFor) waitedFor = i + 1;
  }
  EXPECT_GT(waitedFor, 64) << "strokes wait to be drawn";
  EXPECT_LE(waitedFor, 16384);
  Image px = rt->readPixels();
  // 97 is odd and the canvas is 128 wide, so the samples move through every column instead of
  // staying in a few.
  for (int i = 0; i < dots; i += 97)
    EXPECT_EQ(pixelAt(px, i % 128, i / 128), (Color4B{0, 0, 255, 255})) << i;
}

TEST_F(NodesTest, RenderTextureKeepsAPictureAndRestoresIt) {
  const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
  auto left = solidSprite("left.png", 8, 8, red);
  left->setPosition(4, 4);
  auto right = solidSprite("right.png", 8, 8, green);
  right->setPosition(20, 4);
  // Keeping must work both when the draws have already become pixels and when they are still
  // waiting, so the same steps run once each way.
  for (bool readFirst : {false, true}) {
    SCOPED_TRACE(readFirst ? "kept after a look" : "kept while still to be drawn");
    auto rt = RenderTexture::create(24, 8);
    rt->restoreKeptPixels();  // nothing kept yet: nothing happens
    EXPECT_FALSE(rt->hasKeptPixels());
    rt->clear(0, 0, 1, 1);
    rt->drawNode(left.get());
    if (readFirst) rt->readPixels();
    rt->keepPixels();
    EXPECT_TRUE(rt->hasKeptPixels());
    rt->drawNode(right.get());
    Image px = rt->readPixels();
    EXPECT_EQ(pixelAt(px, 1, 1), red);
    EXPECT_EQ(pixelAt(px, 21, 1), green);
    // Restoring must also undo the green square drawn since the picture was kept, so (21, 1) goes
    // back to the blue of the clear.
    rt->restoreKeptPixels();
    px = rt->readPixels();
    EXPECT_EQ(pixelAt(px, 1, 1), red);
    EXPECT_EQ(pixelAt(px, 21, 1), blue);
    // Restored twice with a draw between: each time the same picture.
    rt->drawNode(right.get());
    rt->restoreKeptPixels();
    rt->clear(1, 1, 1, 1);  // the kept picture is a copy
    rt->restoreKeptPixels();
    EXPECT_EQ(rt->readPixels().rgba, px.rgba);
  }
}

TEST_F(NodesTest, RenderTextureShowsOtherTexturesAsTheyWereWhenDrawn) {
  const Color4B red{255, 0, 0, 255}, yellow{255, 255, 0, 255};
  auto rt = RenderTexture::create(16, 16);
  rt->clear(0, 0, 0, 0);
  // A picture changed in place after a draw that still waits.
  auto src = solidSprite("src.png", 8, 8, red);
  src->setPosition(4, 4);
  rt->drawNode(src.get());
  // The draw is still waiting when its source turns green. Red must show all the same, so the draw
  // may not read the source's changed pixels later on.
  fillImage(src->getTexture()->mutableImage(), Color4B{0, 255, 0, 255});
  // Another render texture, cleared again after it was drawn.
  auto other = RenderTexture::create(8, 8);
  other->clear(1, 1, 0, 1);
  other->setPosition(12, 12);
  rt->drawNode(other.get());
  other->clear(0, 0, 1, 1);
  Image px = rt->readPixels();
  EXPECT_EQ(pixelAt(px, 2, 13), red);
  EXPECT_EQ(pixelAt(px, 13, 2), yellow);
  // The second clear still counts for the other texture itself; only the draw made earlier keeps
  // the yellow.
  EXPECT_EQ(pixelAt(other->readPixels(), 0, 0), (Color4B{0, 0, 255, 255}));
}

TEST_F(NodesTest, LabelDrawsItsGlyphsWhenItsPixelsAreRead) {
  std::string font = installFont("cars.ttf");
  if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  auto label =
      Label::createWithTTF("Knee cap", font, 24, Size(), TextHAlign::Right, TextVAlign::Bottom);
  label->setTextColor(Color4B{200, 40, 40, 255});
  auto tex = label->getTexture();
  ASSERT_NE(tex, nullptr);
  EXPECT_TRUE(tex->pixelsPending());
  Image want;
  ASSERT_TRUE(renderText("Knee cap", font, 24, Size(), TextHAlign::Right, TextVAlign::Bottom,
                         Color4B{200, 40, 40, 255}, want));
  // The size comes from the layout, so it is right before any glyph has been drawn.
  EXPECT_EQ(tex->contentSize(), Size(float(want.width), float(want.height)));
  clearFontCache();  // the texture keeps the font it was laid out with
  EXPECT_EQ(tex->image().rgba, want.rgba);
  EXPECT_FALSE(tex->pixelsPending());
}

TEST_F(NodesTest, LabelWrapsAtWordsInsideItsBoxAndAligns) {
  std::string font = installFont("cars.ttf");
  if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  const std::string text = "the knee is cracked and needs a doctor";
  auto oneLine = Label::createWithTTF(text, font, 20);
  ASSERT_NE(oneLine->getTexture(), nullptr);
  Size natural = oneLine->getContentSize();
  // Wider than the 150 box used next, so the text has to wrap there.
  EXPECT_GT(natural.width, 200);

  Size box(150, 200);
  auto boxed = Label::createWithTTF(text, font, 20, box, TextHAlign::Left, TextVAlign::Top);
  EXPECT_EQ(boxed->getContentSize(), box);
  // Laid out with the label's own text, font, size and box, to look at the separate lines.
  TextLayout lay = layoutText(text, font, 20, box);
  ASSERT_GE(lay.lines.size(), 3u);
  std::string rejoined;
  for (size_t i = 0; i < lay.lines.size(); ++i) {
    EXPECT_LE(lay.lineWidths[i], box.width) << lay.lines[i];
    EXPECT_NE(lay.lines[i].front(), ' ');
    EXPECT_NE(lay.lines[i].back(), ' ');
    // The space at a break belongs to neither line, so joining with single spaces must give the
    // text back exactly.
    rejoined += (i ? " " : "") + lay.lines[i];
  }
  EXPECT_EQ(rejoined, text) << "breaks only between words";

  // Left-aligned text touches the left edge; right-aligned leaves it empty.
  auto inkInColumns = [](const Image& img, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = x0; x < x1; ++x) n += pixelAt(img, x, y).a > 0;
    return n;
  };
  // Held by reference, so all checks on it come before setString below gives the label another
  // texture.
  const Image& left = boxed->getTexture()->image();
  auto right = Label::createWithTTF(text, font, 20, box, TextHAlign::Right, TextVAlign::Top);
  const Image& rimg = right->getTexture()->image();
  EXPECT_GT(inkInColumns(left, 0, 5), 0);
  EXPECT_GT(inkInColumns(rimg, 145, 150), 0);
  // Top-aligned text leaves the bottom of a tall box empty.
  int bottomInk = 0;
  for (int y = 150; y < 200; ++y)
    for (int x = 0; x < 150; ++x) bottomInk += pixelAt(left, x, y).a > 0;
  EXPECT_EQ(bottomInk, 0);

  // An explicit line break always breaks.
  EXPECT_EQ(layoutText("a\nb", font, 20, Size()).lines.size(), 2u);
  // Changing the text re-renders.
  auto before = boxed->getTexture();
  boxed->setString("short");
  EXPECT_NE(boxed->getTexture(), before);
  EXPECT_EQ(boxed->getString(), "short");
}

TEST_F(NodesTest, TextTooLongForItsBoxIsLaidOutSmallerWithEveryWordWhole) {
  std::string font = installFont("cars.ttf");
  if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  const std::string text = "He fell into the open man hole while skating and got his head injured.";
  // Joins the lines with single spaces; a word split across lines or dropped makes the result
  // differ from the text.
  auto words = [](const TextLayout& l) {
    std::string all;
    for (size_t i = 0; i < l.lines.size(); ++i) all += (i ? " " : "") + l.lines[i];
    return all;
  };
  struct Case {
    Size box;
    float size;
    bool shrinks;
  };
  const Case cases[] = {
      {Size(470, 240), 54, true},   // a story card's box and its font size
      {Size(470, 400), 54, false},  // room enough: the asked size
      {Size(95, 55), 20, true},     // a board sign's box
      {Size(470, 0), 54, false},    // no height: the box grows with the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box.width << "x" << c.box.height);
    TextLayout l = layoutText(text, font, c.size, c.box);
    // The layout reports the size it really used, which is below the asked one only when the text
    // did not fit.
    EXPECT_EQ(l.fontSize < c.size, c.shrinks) << l.fontSize;
    EXPECT_EQ(words(l), text) << "every word whole, none lost";
    for (float w : l.lineWidths) EXPECT_LE(w, c.box.width);
    // A height of 0 means no limit, so there is no box height to compare with.
    if (c.box.height > 0) {
      EXPECT_LE(l.lineHeight * float(l.lines.size()), c.box.height);
      EXPECT_EQ(l.size, c.box);
      // The largest size that fits: a little bigger no longer does.
      if (c.shrinks) {
        // Asks for 5 percent more. Had that fitted, the layout would have returned it unchanged; a
        // smaller result shows it had to shrink again.
        EXPECT_LT(layoutText(text, font, l.fontSize * 1.05f, c.box).fontSize, l.fontSize * 1.05f);
      }
    }
  }
  // The label draws at the size it laid out, so its last line is inside the
  // picture: ink in the lowest line's band, and the same pixels as renderText.
  Size box(470, 240);
  auto label = Label::createWithTTF(text, font, 54, box, TextHAlign::Center, TextVAlign::Top);
  TextLayout l = layoutText(text, font, 54, box);
  const Image& img = label->getTexture()->image();
  ASSERT_EQ(img.height, 240);
  int lastLineInk = 0;
  // The top of the lowest line's band: with 5 lines of height 40 it would be row 160. This holds
  // because the text is aligned to the top.
  int y0 = int(l.lineHeight * float(l.lines.size() - 1));
  for (int y = y0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) lastLineInk += pixelAt(img, x, y).a > 0;
  EXPECT_GT(lastLineInk, 50);
  Image want;
  ASSERT_TRUE(renderText(text, font, 54, box, TextHAlign::Center, TextVAlign::Top,
                         label->getTextColor(), want));
  EXPECT_EQ(img.rgba, want.rgba);
}

TEST_F(NodesTest, LabelWithAMissingFontShowsNothingButKeepsASize) {
  fixtures::LogCapture logs;
  auto a = Label::createWithTTF("Hello there", "Gabriola.ttf", 30);
  auto b = Label::createWithTTF("Again", "Gabriola.ttf", 30);
  // Two labels ask for the same missing font, but the log may name it only once.
  EXPECT_EQ(logs.countContaining("Gabriola.ttf"), 1u);
  EXPECT_EQ(a->getTexture(), nullptr);
  // With no glyphs to measure, the label still takes a size above zero, so code that places things
  // by it does not get an empty box.
  EXPECT_GT(a->getContentSize().width, 0);
  EXPECT_GT(a->getContentSize().height, 0);
  auto boxed = Label::createWithTTF("Hello there", "Gabriola.ttf", 30, Size(300, 80));
  EXPECT_EQ(boxed->getContentSize(), Size(300, 80));
  DrawList list;
  a->visit(list, Affine(), 255, Color3B{});
  EXPECT_EQ(list.quadCount(), 0u);
}

TEST_F(NodesTest, ImageButtonSizesToItsNormalImageAndSwapsWhilePressed) {
  fixtures::writeSolidPng(dir.file("Setting_Menu.png"), 80, 60, Color4B{255, 0, 0, 255});
  fixtures::writeSolidPng(dir.file("Setting_Menu_s.png"), 80, 60, Color4B{0, 255, 0, 255});
  int presses = 0;
  auto item = MenuItemImage::create("Setting_Menu.png", "Setting_Menu_s.png",
                                    [&](MenuItem*) { ++presses; });
  EXPECT_EQ(item->getContentSize(), Size(80, 60));
  EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(item->imageFile(), "Setting_Menu.png");
  auto menu = Menu::create({item});
  menu->setPosition(710, 970);
  // The item is centred on the menu's position: 710 - 40 = 670 and 970 - 30 = 940. The point (700,
  // 960) falls inside that box, while x = 600 lies left of it.
  EXPECT_EQ(item->hitRect(), Rect(670, 940, 80, 60));
  EXPECT_EQ(menu->itemAt({700, 960}), item.get());
  EXPECT_EQ(menu->itemAt({600, 960}), nullptr);

  item->selected();
  // imageFile follows the image being shown, so it changes with the press.
  EXPECT_EQ(item->imageFile(), "Setting_Menu_s.png");
  EXPECT_FALSE(item->getNormalImage()->isVisible());
  EXPECT_TRUE(item->getSelectedImage()->isVisible());
  item->unselected();
  EXPECT_TRUE(item->getNormalImage()->isVisible());
  EXPECT_FALSE(item->getSelectedImage()->isVisible());

  // Opacity cascades from the menu down to the images.
  menu->setOpacity(128);
  DrawList list;
  menu->visit(list, Affine(), 255, Color3B{});
  // The item owns two images, but the hidden one adds no quad, so only the normal one is drawn.
  ASSERT_EQ(list.quadCount(), 1u);
  EXPECT_EQ(list.commands()[0].vertices[0].color.a, 128);

  item->activate();
  // A disabled item ignores activate, so the count stays at 1 after the second call.
  item->setEnabled(false);
  item->activate();
  EXPECT_EQ(presses, 1);
}

}  // namespace
