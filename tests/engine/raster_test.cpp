// The software rasteriser: coverage, sampling and every blend it is asked for.
#include "engine/core/raster.h"

#include "render_fixtures.h"

using namespace eng;
using fixtures::pixelAt;

namespace {

// A quad covering pixels [x0, x1) x [y0, y1) of the image (y down), drawn
// in pixel space with an identity transform.
void drawQuad(Image& target, float x0, float y0, float x1, float y1, Color4B c, BlendFunc blend,
              const std::shared_ptr<Texture>& tex = nullptr, Sampling s = Sampling::Nearest) {
  Vertex q[4];
  q[0].pos = {x0, y1};
  q[1].pos = {x1, y1};
  q[2].pos = {x0, y0};
  q[3].pos = {x1, y0};
  q[0].u = 0;
  q[0].v = 1;
  q[1].u = 1;
  q[1].v = 1;
  q[2].u = 0;
  q[2].v = 0;
  q[3].u = 1;
  q[3].v = 0;
  for (auto& v : q) v.color = c;
  DrawList list;
  list.addQuad(tex, blend, q);
  rasterize(list, target, Affine(), s);
}

int countCovered(const Image& img) {
  int n = 0;
  for (size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] != 0;
  return n;
}

TEST(RasterTest, QuadCoversExactlyItsPixelsAndSharedEdgesDrawOnce) {
  Image img = makeImage(8, 8);
  drawQuad(img, 2, 2, 6, 6, Color4B{0, 0, 0, 128}, BlendFunc::alphaPremultiplied());
  EXPECT_EQ(countCovered(img), 16);
  // Half-transparent: a pixel drawn twice (on the diagonal) would be darker.
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) EXPECT_EQ(pixelAt(img, x, y).a, 128) << x << "," << y;
  // Two quads side by side share a column edge without overlap.
  Image two = makeImage(8, 8);
  drawQuad(two, 0, 0, 4, 8, Color4B{0, 0, 0, 128}, BlendFunc::alphaPremultiplied());
  drawQuad(two, 4, 0, 8, 8, Color4B{0, 0, 0, 128}, BlendFunc::alphaPremultiplied());
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pixelAt(two, x, 3).a, 128) << x;
}

TEST(RasterTest, BlendFactorsCombineSourceAndDestination) {
  struct Case {
    const char* name;
    BlendFunc blend;
    Color4B dst, src, want;
  };
  const Color4B blue{0, 0, 255, 255};
  const Case cases[] = {
      {"premultiplied over",
       BlendFunc::alphaPremultiplied(),
       blue,
       {128, 0, 0, 128},
       {128, 0, 127, 255}},
      {"straight over",
       BlendFunc::alphaNonPremultiplied(),
       blue,
       {255, 0, 0, 128},
       {128, 0, 127, 192}},
      {"additive", BlendFunc::additive(), {0, 0, 100, 100}, {255, 0, 0, 255}, {255, 0, 100, 255}},
      {"erase opaque", BlendFunc::erase(), {255, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}},
      {"erase half", BlendFunc::erase(), {255, 0, 0, 255}, {128, 128, 128, 128}, {127, 0, 0, 127}},
      {"erase nothing", BlendFunc::erase(), {255, 0, 0, 255}, {0, 0, 0, 0}, {255, 0, 0, 255}},
      {"multiply",
       {BlendFactor::DstColor, BlendFactor::Zero},
       {255, 128, 0, 255},
       {128, 255, 255, 255},
       {128, 128, 0, 255}},
      {"screen",
       {BlendFactor::One, BlendFactor::OneMinusSrcColor},
       {100, 0, 0, 255},
       {255, 0, 0, 255},
       {255, 0, 0, 255}},
      {"dst alpha",
       {BlendFactor::DstAlpha, BlendFactor::OneMinusDstAlpha},
       {0, 0, 0, 0},
       {200, 0, 0, 255},
       {0, 0, 0, 0}},
      {"one minus dst alpha",
       {BlendFactor::OneMinusDstAlpha, BlendFactor::One},
       {0, 0, 0, 0},
       {200, 0, 0, 255},
       {200, 0, 0, 255}},
      {"src colour",
       {BlendFactor::SrcColor, BlendFactor::OneMinusDstColor},
       {255, 255, 255, 255},
       {128, 0, 0, 255},
       {64, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    Image img = makeImage(2, 2, c.dst);
    drawQuad(img, 0, 0, 2, 2, c.src, c.blend);
    Color4B got = pixelAt(img, 1, 1);
    EXPECT_NEAR(got.r, c.want.r, 1) << c.name;
    EXPECT_NEAR(got.g, c.want.g, 1) << c.name;
    EXPECT_NEAR(got.b, c.want.b, 1) << c.name;
    EXPECT_NEAR(got.a, c.want.a, 1) << c.name;
  }
}

TEST(RasterTest, TextureIsSampledUprightAndTintedByVertexColour) {
  // 2 x 2 texture: top row red, green; bottom row blue, white.
  Image texImg = makeImage(2, 2);
  const Color4B px[4] = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  for (int i = 0; i < 4; ++i) {
    texImg.rgba[i * 4] = px[i].r;
    texImg.rgba[i * 4 + 1] = px[i].g;
    texImg.rgba[i * 4 + 2] = px[i].b;
    texImg.rgba[i * 4 + 3] = px[i].a;
  }
  auto tex = std::make_shared<Texture>("t", texImg);
  Image img = makeImage(4, 4);
  drawQuad(img, 0, 0, 4, 4, Color4B{255, 255, 255, 255}, BlendFunc::alphaPremultiplied(), tex);
  EXPECT_EQ(pixelAt(img, 0, 0), px[0]);
  EXPECT_EQ(pixelAt(img, 3, 0), px[1]);
  EXPECT_EQ(pixelAt(img, 0, 3), px[2]);
  EXPECT_EQ(pixelAt(img, 3, 3), px[3]);
  // Half opacity (premultiplied vertex colour) halves every channel.
  Image half = makeImage(4, 4);
  drawQuad(half, 0, 0, 4, 4, Color4B{128, 128, 128, 128}, BlendFunc::alphaPremultiplied(), tex);
  EXPECT_EQ(pixelAt(half, 3, 3), (Color4B{128, 128, 128, 128}));
  // Bilinear sampling blends neighbours in the middle of the image.
  Image grad = makeImage(2, 1, Color4B{0, 0, 0, 255});
  grad.rgba[4] = 255;  // right texel red
  auto gradTex = std::make_shared<Texture>("g", grad);
  Image wide = makeImage(4, 1);
  drawQuad(wide, 0, 0, 4, 1, Color4B{255, 255, 255, 255}, BlendFunc::alphaPremultiplied(), gradTex,
           Sampling::Bilinear);
  EXPECT_EQ(pixelAt(wide, 0, 0).r, 0);
  EXPECT_GT(pixelAt(wide, 1, 0).r, 0);
  EXPECT_LT(pixelAt(wide, 1, 0).r, pixelAt(wide, 2, 0).r);
  EXPECT_EQ(pixelAt(wide, 3, 0).r, 255);
}

TEST(RasterTest, CanvasTransformPutsTheCanvasOriginAtTheBottomLeft) {
  Affine m = canvasToImageTransform(Size(768, 1024), 384, 512);
  EXPECT_EQ(m.apply({0, 0}), Vec2(0, 512));
  EXPECT_EQ(m.apply({768, 1024}), Vec2(384, 0));
  Image img = makeImage(384, 512);
  // A 2 x 2 canvas-unit square at the canvas' bottom-left corner.
  Vertex q[4];
  q[0].pos = {0, 0};
  q[1].pos = {2, 0};
  q[2].pos = {0, 2};
  q[3].pos = {2, 2};
  DrawList list;
  list.addQuad(nullptr, BlendFunc::alphaPremultiplied(), q);
  rasterize(list, img, m);
  EXPECT_EQ(pixelAt(img, 0, 511).a, 255);
  EXPECT_EQ(pixelAt(img, 0, 0).a, 0);
  EXPECT_EQ(countCovered(img), 1);
}

TEST(RasterTest, UnpremultiplyRestoresStraightColour) {
  Image img = makeImage(2, 1, Color4B{64, 32, 0, 128});
  img.rgba[4 + 3] = 0;
  Image s = unpremultiplied(img);
  EXPECT_EQ(pixelAt(s, 0, 0), (Color4B{128, 64, 0, 128}));
  EXPECT_EQ(pixelAt(s, 1, 0), (Color4B{0, 0, 0, 0}));
}

}  // namespace

namespace {

// A quad of the given corners (bl, br, tl, tr), solid colour.
void addCorners(DrawList& list, Vec2 bl, Vec2 br, Vec2 tl, Vec2 tr) {
  Vertex q[4];
  q[0].pos = bl;
  q[1].pos = br;
  q[2].pos = tl;
  q[3].pos = tr;
  for (auto& v : q) v.color = {255, 255, 255, 255};
  list.addQuad(nullptr, BlendFunc::alphaPremultiplied(), q);
}

// A frame's list leaves out the quads that cannot show: wholly outside the
// canvas, or squeezed to no area (a sprite scaled to 0, a parked tool); a
// quad with any part on the canvas stays, and a list without a view (a
// render texture's) keeps everything.
TEST(DrawListView, QuadsThatCannotShowAreLeftOut) {
  struct Case {
    const char* what;
    Vec2 bl, br, tl, tr;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"inside", {10, 10}, {50, 10}, {10, 50}, {50, 50}, true},
      {"over the right edge", {750, 10}, {790, 10}, {750, 50}, {790, 50}, true},
      {"rotated, one corner in", {-40, 20}, {0, -20}, {0, 60}, {40, 20}, true},
      {"parked far away", {9950, 9950}, {10050, 9950}, {9950, 10050}, {10050, 10050}, false},
      {"left of the canvas", {-100, 10}, {-1, 10}, {-100, 50}, {-1, 50}, false},
      {"touching the top edge from above", {10, 1024}, {50, 1024}, {10, 1064}, {50, 1064}, false},
      {"scaled to no width", {30, 10}, {30, 10}, {30, 50}, {30, 50}, false},
      {"scaled to no height", {10, 30}, {50, 30}, {10, 30}, {50, 30}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawList framed;
    framed.setView({0, 0, 768, 1024});
    addCorners(framed, c.bl, c.br, c.tl, c.tr);
    EXPECT_EQ(framed.quadCount(), c.kept ? 1u : 0u);
    DrawList open;
    addCorners(open, c.bl, c.br, c.tl, c.tr);
    EXPECT_EQ(open.quadCount(), 1u);
  }
}

}  // namespace
