// The window's render driver: where canvas points land in the window, how
// the game's blend functions come out, and texture uploads.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "window_fixture.h"

namespace {

using eng::BlendFunc;
using eng::Color4B;
using eng::DrawList;
using eng::Vertex;

const eng::Size kCanvas{768, 1024};

// A quad over the canvas rectangle [x0,x1] x [y0,y1], one colour, full texture.
void quad(DrawList& list, const std::shared_ptr<eng::Texture>& tex, BlendFunc blend, float x0,
          float y0, float x1, float y1, Color4B c = {255, 255, 255, 255}) {
  Vertex q[4];
  q[0].pos = {x0, y0}, q[0].u = 0, q[0].v = 1;
  q[1].pos = {x1, y0}, q[1].u = 1, q[1].v = 1;
  q[2].pos = {x0, y1}, q[2].u = 0, q[2].v = 0;
  q[3].pos = {x1, y1}, q[3].u = 1, q[3].v = 0;
  for (auto& v : q) v.color = c;
  list.addQuad(tex, blend, q);
}

std::shared_ptr<eng::Texture> solidTexture(const std::string& key, Color4B c, int w = 4,
                                           int h = 4) {
  return std::make_shared<eng::Texture>(key, eng::makeImage(w, h, c));
}

Color4B pixel(const eng::Image& img, int x, int y) {
  const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void expectNear(Color4B got, Color4B want, const std::string& where) {
  auto close = [](int a, int b) { return a - b <= 3 && b - a <= 3; };
  EXPECT_TRUE(close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b))
      << where << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << " want "
      << int(want.r) << "," << int(want.g) << "," << int(want.b);
}

struct Probe {
  int x, y;  // window pixels
  Color4B want;
};

struct BlendCase {
  std::string name;
  BlendFunc blend;
  Color4B top;  // premultiplied vertex colour of the quad drawn over grey
  Color4B expect;
};

}  // namespace

TEST_F(WindowTest, CanvasIsStretchedOverTheWholeWindowWithYUp) {
  auto red = solidTexture("red", {255, 0, 0, 255});
  auto blue = solidTexture("blue", {0, 0, 255, 255});
  DrawList list;
  // Left half red; the top-right quarter of the canvas (high y) blue.
  quad(list, red, BlendFunc::alphaPremultiplied(), 0, 0, 384, 1024);
  quad(list, blue, BlendFunc::alphaPremultiplied(), 384, 512, 768, 1024);
  driver_->presentFrame(list, kCanvas);
  EXPECT_TRUE(driver_->hasFrame());
  // Two pictures drawn one after the other share a page: one call.
  EXPECT_EQ(driver_->lastDrawCalls(), 1u);
  eng::Image img = driver_->readPixels();
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  const std::vector<Probe> probes = {
      {5, 5, {255, 0, 0, 255}},
      {5, kH - 5, {255, 0, 0, 255}},
      {kW - 5, 5, {0, 0, 255, 255}},
      {kW - 5, kH / 2 - 5, {0, 0, 255, 255}},
      {kW - 5, kH - 5, {0, 0, 0, 255}},
      {kW / 2 + 5, kH / 2 + 5, {0, 0, 0, 255}},
      {kW / 2 - 5, kH / 2 + 5, {255, 0, 0, 255}},
  };
  for (const Probe& p : probes)
    expectNear(pixel(img, p.x, p.y), p.want,
               "pixel " + std::to_string(p.x) + "," + std::to_string(p.y));
  driver_->present();
  EXPECT_FALSE(driver_->hasFrame());
}

TEST_F(WindowTest, AnyOtherShapeShowsTheCanvasLetterboxedWithPlainBars) {
  struct Case {
    int w, h;
    eng::Letterbox want;
  };
  const std::vector<Case> cases = {
      {1000, 600, {275, 0, 450, 600}},  // landscape: bars left and right
      {600, 1000, {0, 100, 600, 800}},  // taller than 3:4: bars above and below
      {600, 800, {0, 0, 600, 800}},     // the canvas' own shape: no bars
  };
  auto red = solidTexture("red", {255, 0, 0, 255});
  auto green = solidTexture("green", {0, 255, 0, 255});
  for (const Case& c : cases) {
    SDL_SetWindowSize(window_, c.w, c.h);
    DrawList list;
    // The whole canvas red, and a green strip reaching well past its left,
    // right and top edges (as scenes' sprites do): nothing shows on the bars.
    quad(list, red, BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024);
    quad(list, green, BlendFunc::alphaPremultiplied(), -400, 900, 1168, 1400);
    const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h);
    // The display resizes the window's buffers when it gets round to it
    // (later on a busy machine): the frame is shown again until it is drawn
    // into the new size, for five seconds at most, and then looked at.
    eng::Image img;
    for (int tries = 0; tries < 100; ++tries) {
      SDL_PumpEvents();
      driver_->presentFrame(list, kCanvas);
      img = driver_->readPixels();
      const eng::Letterbox& now = driver_->picture();
      auto shows = [&](int x, int y, Color4B want) {
        Color4B p = pixel(img, x, y);
        return std::abs(p.r - want.r) <= 3 && std::abs(p.g - want.g) <= 3 &&
               std::abs(p.b - want.b) <= 3;
      };
      if (img.width == c.w && img.height == c.h && now.w == c.want.w && now.h == c.want.h &&
          shows(now.x + now.w - 3, now.y + now.h - 3, {255, 0, 0, 255}) &&
          shows(now.x + now.w - 3, now.y + 2, {0, 255, 0, 255}))
        break;
      driver_->present();
      SDL_Delay(50);
    }
    const eng::Letterbox& pic = driver_->picture();
    EXPECT_EQ(pic.x, c.want.x) << name;
    EXPECT_EQ(pic.y, c.want.y) << name;
    EXPECT_EQ(pic.w, c.want.w) << name;
    EXPECT_EQ(pic.h, c.want.h) << name;
    ASSERT_EQ(img.width, c.w) << name;
    ASSERT_EQ(img.height, c.h) << name;
    size_t barPixels = 0, wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        if (pic.contains(float(x) + 0.5f, float(y) + 0.5f)) continue;
        ++barPixels;
        Color4B p = pixel(img, x, y);
        if (p.r || p.g || p.b) ++wrong;
      }
    EXPECT_EQ(wrong, 0u) << name << ": the bars are not plain";
    EXPECT_EQ(barPixels, size_t(c.w) * size_t(c.h) - size_t(pic.w) * size_t(pic.h)) << name;
    // The picture's corners: red below, green across the top.
    expectNear(pixel(img, pic.x + 2, pic.y + pic.h - 3), {255, 0, 0, 255}, name + " bottom-left");
    expectNear(pixel(img, pic.x + pic.w - 3, pic.y + pic.h - 3), {255, 0, 0, 255},
               name + " bottom-right");
    expectNear(pixel(img, pic.x + 2, pic.y + 2), {0, 255, 0, 255}, name + " top-left");
    expectNear(pixel(img, pic.x + pic.w - 3, pic.y + 2), {0, 255, 0, 255}, name + " top-right");
    driver_->present();
  }
}

TEST_F(WindowTest, BlendFunctionsMatchTheSoftwareRasteriser) {
  const Color4B grey{128, 128, 128, 255};
  const std::vector<BlendCase> cases = {
      {"premultiplied half-transparent white",
       BlendFunc::alphaPremultiplied(),
       {128, 128, 128, 128},
       {192, 192, 192, 255}},
      {"non-premultiplied half alpha red",
       BlendFunc::alphaNonPremultiplied(),
       {255, 0, 0, 128},
       {191, 64, 64, 255}},
      {"additive", BlendFunc::additive(), {100, 50, 0, 255}, {228, 178, 128, 255}},
      {"erase with full alpha", BlendFunc::erase(), {255, 255, 255, 255}, {0, 0, 0, 255}},
      {"erase with half alpha", BlendFunc::erase(), {128, 128, 128, 128}, {64, 64, 64, 255}},
  };
  auto white = solidTexture("white", {255, 255, 255, 255});
  for (const BlendCase& c : cases) {
    DrawList list;
    quad(list, white, BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024, grey);
    quad(list, white, c.blend, 0, 0, 768, 1024, c.top);
    driver_->presentFrame(list, kCanvas);
    eng::Image img = driver_->readPixels();
    ASSERT_FALSE(img.empty());
    // What the runtime's own rasteriser makes of the same list, on an
    // opaque black start like the window's.
    eng::Image soft = eng::makeImage(8, 8, {0, 0, 0, 255});
    eng::rasterize(list, soft, eng::canvasToImageTransform(kCanvas, 8, 8));
    expectNear(pixel(img, kW / 2, kH / 2), c.expect, c.name + " (window)");
    expectNear(pixel(soft, 4, 4), c.expect, c.name + " (rasteriser)");
    driver_->present();
  }
}

// A quad through its four corners (bottom-left, bottom-right, top-left,
// top-right), the whole picture on it.
void quadAt(DrawList& list, const std::shared_ptr<eng::Texture>& tex, BlendFunc blend, eng::Vec2 bl,
            eng::Vec2 br, eng::Vec2 tl, Color4B c = {255, 255, 255, 255}) {
  Vertex q[4];
  q[0].pos = bl, q[0].u = 0, q[0].v = 1;
  q[1].pos = br, q[1].u = 1, q[1].v = 1;
  q[2].pos = tl, q[2].u = 0, q[2].v = 0;
  q[3].pos = br + (tl - bl), q[3].u = 1, q[3].v = 0;
  for (auto& v : q) v.color = c;
  list.addQuad(tex, blend, q);
}

// Mean difference per channel between the window and the runtime's own
// rasteriser drawing the same list at the window's size, and the share of
// pixels more than 3 units apart (the two may round an edge differently).
std::pair<double, double> differenceFromRasteriser(const eng::Image& window, const DrawList& list) {
  eng::Image soft = eng::makeImage(window.width, window.height, {0, 0, 0, 255});
  eng::rasterize(list, soft, eng::canvasToImageTransform(kCanvas, window.width, window.height));
  double sum = 0;
  size_t apart = 0;
  for (size_t i = 0; i < window.rgba.size(); i += 4) {
    int most = 0;
    for (int k = 0; k < 3; ++k) {
      int d = std::abs(int(window.rgba[i + k]) - int(soft.rgba[i + k]));
      sum += d;
      most = std::max(most, d);
    }
    if (most > 3) ++apart;
  }
  const double pixels = double(window.rgba.size() / 4);
  return {sum / (pixels * 3), double(apart) / pixels};
}

TEST_F(WindowTest, PicturesWithClearMarginsAreDrawnOnlyWhereTheyShowWithTheSamePixels) {
  // 64 x 64, clear but for a 20 x 12 block of changing colour off centre.
  eng::Image img = eng::makeImage(64, 64);
  for (int y = 30; y < 42; ++y)
    for (int x = 8; x < 28; ++x) {
      uint8_t* p = &img.rgba[(size_t(y) * 64 + size_t(x)) * 4];
      p[0] = uint8_t(x * 9), p[1] = uint8_t(y * 6), p[2] = 90, p[3] = 255;
    }
  auto margins = std::make_shared<eng::Texture>("margins", img);
  auto clear = std::make_shared<eng::Texture>("clear", eng::makeImage(32, 32));
  auto grey = solidTexture("grey", {100, 100, 100, 255});
  struct Case {
    std::string name;
    BlendFunc blend;
    bool rotated;
    size_t cut, hidden;
  };
  const std::vector<Case> cases = {
      // The opaque block hides the grey under it too: both are cut.
      {"straight, premultiplied", BlendFunc::alphaPremultiplied(), false, 2, 1},
      {"turned, premultiplied", BlendFunc::alphaPremultiplied(), true, 1, 1},
      {"turned, additive", BlendFunc::additive(), true, 1, 1},
      {"erasing", BlendFunc::erase(), false, 1, 1},
      // Clear texels drawn this way replace what is below: drawn whole, and
      // the clear picture drawn last so replaces the picture before it and
      // most of the grey.
      {"replacing", BlendFunc{eng::BlendFactor::One, eng::BlendFactor::Zero}, false, 1, 1},
  };
  for (const Case& c : cases) {
    DrawList list;
    quad(list, grey, BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024);
    if (c.rotated)
      quadAt(list, margins, c.blend, {300, 100}, {700, 330}, {70, 500}, {230, 230, 230, 230});
    else
      quad(list, margins, c.blend, 100, 200, 612, 712);
    quad(list, clear, c.blend, 50, 50, 700, 900);
    driver_->presentFrame(list, kCanvas);
    EXPECT_EQ(driver_->lastTrimmedQuads(), c.cut) << c.name;
    EXPECT_EQ(driver_->lastHiddenQuads(), c.hidden) << c.name;
    auto [mean, apart] = differenceFromRasteriser(driver_->readPixels(), list);
    EXPECT_LT(mean, 0.5) << c.name;
    EXPECT_LT(apart, 0.005) << c.name << ": only edges may differ";
    driver_->present();
  }
}

TEST_F(WindowTest, WhatAnOpaquePictureOverTheWholeCanvasHidesIsNotDrawn) {
  auto red = solidTexture("red", {255, 0, 0, 255});
  auto green = solidTexture("green", {0, 255, 0, 255});
  auto blue = solidTexture("blue", {0, 0, 255, 255}, 8, 8);
  auto halfBlue = solidTexture("half blue", {0, 0, 128, 128});
  struct Case {
    std::string name;
    std::shared_ptr<eng::Texture> cover;
    float left, bottom, top;  // the cover's edges (it reaches past the right one)
    Color4B alpha;
    size_t hidden;
    Color4B atFoot;  // what shows at the canvas' foot
  };
  const std::vector<Case> cases = {
      {"opaque, over everything", blue, -10, 0, 1030, {255, 255, 255, 255}, 2, {0, 0, 255, 255}},
      // What is below shows only in the strip: the green square is left out.
      {"opaque, leaving a strip", blue, -10, 6, 1030, {255, 255, 255, 255}, 1, {255, 0, 0, 255}},
      {"opaque, leaving a band on the left",
       blue,
       150,
       -5,
       1024,
       {255, 255, 255, 255},
       1,
       {0, 0, 255, 255}},
      // Open at the foot and the head: what is below shows in both strips.
      {"opaque, leaving two strips", blue, -10, 6, 1000, {255, 255, 255, 255}, 1, {255, 0, 0, 255}},
      {"see-through picture", halfBlue, -10, 0, 1030, {255, 255, 255, 255}, 0, {128, 0, 128, 255}},
      {"faded", blue, -10, 0, 1030, {200, 200, 200, 200}, 0, {55, 0, 200, 255}},
  };
  for (const Case& c : cases) {
    DrawList list;
    quad(list, red, BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024);
    quad(list, green, BlendFunc::alphaPremultiplied(), 300, 300, 400, 400);
    quad(list, c.cover, BlendFunc::alphaPremultiplied(), c.left, c.bottom, 778, c.top, c.alpha);
    quad(list, green, BlendFunc::alphaPremultiplied(), 0, 900, 100, 1024);
    driver_->presentFrame(list, kCanvas);
    EXPECT_EQ(driver_->lastHiddenQuads(), c.hidden) << c.name;
    eng::Image img = driver_->readPixels();
    expectNear(pixel(img, kW / 2, kH - 2), c.atFoot, c.name + " at the foot");
    expectNear(pixel(img, 10, 10), {0, 255, 0, 255}, c.name + " drawn after the cover");
    auto [mean, apart] = differenceFromRasteriser(img, list);
    EXPECT_LT(mean, 0.5) << c.name;
    EXPECT_LT(apart, 0.005) << c.name << ": only edges may differ";
    driver_->present();
  }
}

TEST_F(WindowTest, SolidCommandsDrawTheVertexColour) {
  DrawList list;
  quad(list, nullptr, BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024, {0, 200, 0, 255});
  driver_->presentFrame(list, kCanvas);
  expectNear(pixel(driver_->readPixels(), 10, 10), {0, 200, 0, 255}, "solid quad");
}

TEST_F(WindowTest, TexturesUploadOnceAndAgainWhenTheirPixelsChange) {
  auto tex = solidTexture("changing", {255, 0, 0, 255});
  auto draw = [&] {
    DrawList list;
    quad(list, tex, BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024);
    driver_->presentFrame(list, kCanvas);
    Color4B c = pixel(driver_->readPixels(), kW / 2, kH / 2);
    driver_->present();
    return c;
  };
  uint64_t before = driver_->uploads();
  expectNear(draw(), {255, 0, 0, 255}, "first upload");
  expectNear(draw(), {255, 0, 0, 255}, "cached");
  EXPECT_EQ(driver_->uploads(), before + 1);
  EXPECT_NE(tex->driverHandle, nullptr);

  eng::fillImage(tex->mutableImage(), {0, 255, 0, 255});
  expectNear(draw(), {0, 255, 0, 255}, "after the pixels changed");
  EXPECT_EQ(driver_->uploads(), before + 2);

  // A new size (a render texture re-made) gets a new texture.
  tex->mutableImage() = eng::makeImage(16, 2, {0, 0, 255, 255});
  expectNear(draw(), {0, 0, 255, 255}, "after the size changed");
}

// Pictures share page textures; a small picture blown up over the whole
// window must show none of its neighbour on the page at its edges, and a
// picture that changes after its first upload leaves the page and still
// draws right beside the pictures that stay.
TEST_F(WindowTest, PicturesSharingAPageShowNothingOfTheirNeighbours) {
  auto red = solidTexture("page red", {255, 0, 0, 255}, 2, 2);
  auto blue = solidTexture("page blue", {0, 0, 255, 255}, 2, 2);
  auto green = solidTexture("page green", {0, 255, 0, 255}, 2, 2);
  DrawList first;
  quad(first, red, BlendFunc::alphaPremultiplied(), 0, 0, 1, 1);
  quad(first, blue, BlendFunc::alphaPremultiplied(), 1, 0, 2, 1);
  quad(first, green, BlendFunc::alphaPremultiplied(), 2, 0, 3, 1);
  driver_->presentFrame(first, kCanvas);
  driver_->present();

  DrawList big;
  quad(big, red, BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024);
  driver_->presentFrame(big, kCanvas);
  eng::Image img = driver_->readPixels();
  for (Probe p : {Probe{0, 0, {255, 0, 0, 255}}, Probe{kW - 1, 0, {255, 0, 0, 255}},
                  Probe{0, kH - 1, {255, 0, 0, 255}}, Probe{kW - 1, kH - 1, {255, 0, 0, 255}},
                  Probe{kW / 2, kH / 2, {255, 0, 0, 255}}})
    expectNear(pixel(img, p.x, p.y), p.want,
               "red blown up, pixel " + std::to_string(p.x) + "," + std::to_string(p.y));
  driver_->present();

  eng::fillImage(blue->mutableImage(), {255, 255, 0, 255});
  DrawList halves;
  quad(halves, red, BlendFunc::alphaPremultiplied(), 0, 0, 384, 1024);
  quad(halves, blue, BlendFunc::alphaPremultiplied(), 384, 0, 768, 512);
  quad(halves, green, BlendFunc::alphaPremultiplied(), 384, 512, 768, 1024);
  driver_->presentFrame(halves, kCanvas);
  EXPECT_EQ(driver_->lastDrawCalls(), 3u) << "red, the changed picture, green";
  img = driver_->readPixels();
  expectNear(pixel(img, 10, kH / 2), {255, 0, 0, 255}, "red");
  expectNear(pixel(img, kW - 10, kH - 10), {255, 255, 0, 255}, "the changed picture");
  expectNear(pixel(img, kW - 10, 10), {0, 255, 0, 255}, "green");
  driver_->present();
}

// A page's place is free again once its picture is gone: a new picture of
// the same size takes it, and so shares the page (one call) with the
// pictures that stayed.
TEST_F(WindowTest, APictureThatGoesLeavesItsPlaceOnThePageToTheNext) {
  // Four strips fill a page; each is small enough to share one.
  std::vector<std::shared_ptr<eng::Texture>> strips;
  const Color4B colours[] = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  for (int i = 0; i < 4; ++i)
    strips.push_back(solidTexture("strip " + std::to_string(i), colours[i], 1000, 250));
  {
    DrawList all;
    for (int i = 0; i < 4; ++i)
      quad(all, strips[size_t(i)], BlendFunc::alphaPremultiplied(), 0, 256.0f * float(i), 768,
           256.0f * float(i + 1));
    driver_->presentFrame(all, kCanvas);
    EXPECT_EQ(driver_->lastDrawCalls(), 1u) << "the four strips on one page";
    driver_->present();
  }

  strips[0].reset();
  auto next = solidTexture("next strip", {0, 255, 255, 255}, 1000, 250);
  DrawList two;
  quad(two, strips[1], BlendFunc::alphaPremultiplied(), 0, 0, 768, 512);
  quad(two, next, BlendFunc::alphaPremultiplied(), 0, 512, 768, 1024);
  driver_->presentFrame(two, kCanvas);
  EXPECT_EQ(driver_->lastDrawCalls(), 1u) << "the new strip where the first one was";
  eng::Image img = driver_->readPixels();
  expectNear(pixel(img, kW / 2, kH - 10), {0, 255, 0, 255}, "a strip that stayed");
  expectNear(pixel(img, kW / 2, 10), {0, 255, 255, 255}, "the new strip");
  driver_->present();
}

// A picture no frame drew for a while leaves the renderer when a new one
// needs room, and comes back with the same pixels when drawn again; the
// pictures drawn every frame stay.
TEST_F(WindowTest, PicturesNotDrawnLatelyMakeRoomAndComeBackTheSame) {
  auto shown = solidTexture("shown", {255, 0, 0, 255}, 8, 8);
  auto hidden = solidTexture("hidden", {0, 0, 255, 255}, 8, 8);
  auto frame = [&](std::initializer_list<std::shared_ptr<eng::Texture>> pictures) {
    DrawList list;
    float x = 0;
    for (const auto& t : pictures) {
      quad(list, t, BlendFunc::alphaPremultiplied(), x, 0, x + 384, 1024);
      x += 384;
    }
    driver_->presentFrame(list, kCanvas);
    eng::Image img = driver_->readPixels();
    driver_->present();
    return img;
  };
  frame({shown, hidden});
  const uint64_t uploads = driver_->uploads();
  for (int i = 0; i < 200; ++i) frame({shown});
  EXPECT_EQ(driver_->uploads(), uploads);
  // A picture too large for a page gets a texture of its own: the hidden
  // picture makes room for it, the shown one stays.
  auto large = solidTexture("large", {0, 255, 0, 255}, 600, 600);
  frame({shown, large});
  EXPECT_EQ(driver_->uploads(), uploads + 1) << "only the large picture";
  eng::Image img = frame({shown, hidden});
  EXPECT_EQ(driver_->uploads(), uploads + 2) << "the hidden picture again";
  expectNear(pixel(img, 10, kH / 2), {255, 0, 0, 255}, "shown");
  expectNear(pixel(img, kW - 10, kH / 2), {0, 0, 255, 255}, "hidden, back");
}

TEST_F(WindowTest, TexturesOutliveTheirDriverSafely) {
  auto tex = solidTexture("kept", {255, 255, 0, 255});
  DrawList list;
  quad(list, tex, BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024);
  driver_->presentFrame(list, kCanvas);
  driver_->present();
  // The driver goes first (as at the end of a window run); the texture's
  // handle must then neither crash nor be taken for the next driver's.
  driver_ = std::make_unique<eng::SdlRenderDriver>(renderer_);
  driver_->presentFrame(list, kCanvas);
  expectNear(pixel(driver_->readPixels(), 10, 10), {255, 255, 0, 255}, "re-uploaded");
  driver_.reset();
  tex.reset();
}

TEST_F(WindowTest, AnEmptyTextureDrawsNothing) {
  auto empty = std::make_shared<eng::Texture>("empty", eng::Image{});
  DrawList list;
  quad(list, empty, BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024);
  driver_->presentFrame(list, kCanvas);
  EXPECT_EQ(driver_->lastDrawCalls(), 0u);
  expectNear(pixel(driver_->readPixels(), 10, 10), {0, 0, 0, 255}, "cleared");
}

namespace {

// The largest difference in any channel between two window pictures.
int mostApart(const eng::Image& a, const eng::Image& b) {
  int most = 0;
  for (size_t i = 0; i < std::min(a.rgba.size(), b.rgba.size()); ++i)
    most = std::max(most, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return most;
}

// A clear picture but for a block of changing colour from (x0, y0), bw x bh.
std::shared_ptr<eng::Texture> blockPicture(const std::string& key, int w, int h, int x0, int y0,
                                           int bw, int bh) {
  eng::Image img = eng::makeImage(w, h);
  for (int y = y0; y < y0 + bh; ++y)
    for (int x = x0; x < x0 + bw; ++x) {
      uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 5), p[2] = 200, p[3] = 255;
    }
  return std::make_shared<eng::Texture>(key, std::move(img));
}

}  // namespace

// A picture that does not change is held on the renderer only where it is
// not clear (and a clear texel round that), and draws as it would whole
// (a picture that may change is held whole): upright, turned, blended so
// that its clear texels count, beside a bright neighbour on its page.
TEST_F(WindowTest, APictureIsHeldOnlyWhereItIsNotClearAndDrawsAsWhole) {
  struct Case {
    std::string name;
    int w, h;  // the picture; its block is a quarter of it, off centre
    BlendFunc blend;
    bool turned;
    size_t heldBytes;  // on a texture of its own; 0: it shares a page
  };
  const BlendFunc replacing{eng::BlendFactor::One, eng::BlendFactor::Zero};
  const std::vector<Case> cases = {
      {"small, on a page", 64, 64, BlendFunc::alphaPremultiplied(), false, 0},
      {"small, on a page, turned", 64, 64, BlendFunc::additive(), true, 0},
      {"small, on a page, its clear texels replacing", 64, 64, replacing, false, 0},
      {"large", 800, 700, BlendFunc::alphaPremultiplied(), false, 202 * 177 * 4},
      {"large, turned", 800, 700, BlendFunc::alphaPremultiplied(), true, 202 * 177 * 4},
      // Drawn whole (its clear texels count): held whole.
      {"large, its clear texels replacing", 800, 700, replacing, false, 800 * 700 * 4},
  };
  auto grey = solidTexture("grey", {100, 100, 100, 255});
  auto bright = solidTexture("bright neighbour", {255, 255, 0, 255}, 40, 40);
  for (const Case& c : cases) {
    const int bx = c.w / 8, by = c.h / 2, bw = c.w / 4, bh = c.h / 4;
    auto draw = [&](const std::shared_ptr<eng::Texture>& picture, size_t* held) {
      DrawList list;
      quad(list, grey, BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024);
      quad(list, bright, BlendFunc::alphaPremultiplied(), 700, 0, 740, 40);
      if (c.turned)
        quadAt(list, picture, c.blend, {300, 100}, {700, 330}, {70, 500});
      else
        quad(list, picture, c.blend, 100, 200, 612, 712);
      const size_t before = driver_->residentBytes();
      driver_->presentFrame(list, kCanvas);
      if (held) *held = driver_->residentBytes() - before;
      eng::Image img = driver_->readPixels();
      driver_->present();
      return img;
    };
    auto part = blockPicture(c.name, c.w, c.h, bx, by, bw, bh);
    size_t held = 0;
    const eng::Image shown = draw(part, &held);
    const eng::Image again = draw(part, nullptr);
    auto whole = blockPicture(c.name + " whole", c.w, c.h, bx, by, bw, bh);
    whole->markChangeable();
    const eng::Image wanted = draw(whole, nullptr);
    EXPECT_LE(mostApart(shown, wanted), 1) << c.name;
    EXPECT_LE(mostApart(again, wanted), 1) << c.name << ", drawn again";
    if (c.heldBytes) {
      EXPECT_EQ(held, c.heldBytes) << c.name;
    }
  }
}

// The renderer holds the pictures within its budget: a frame's new pictures
// push out those it does not draw (least lately drawn first), never those
// it draws, and the pictures pushed out come back the same. Pictures drawn
// only off the canvas or under an opaque cover are not uploaded at all.
TEST_F(WindowTest, PicturesAreHeldWithinTheBudgetAndComeBackTheSame) {
  constexpr size_t kPicture = 600 * 600 * 4;  // each has a texture of its own
  driver_->setTextureBudget(2 * kPicture);
  const Color4B colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  std::vector<std::shared_ptr<eng::Texture>> big;
  for (int i = 0; i < 3; ++i)
    big.push_back(solidTexture("big " + std::to_string(i), colours[i], 600, 600));
  auto frame = [&](std::vector<int> which) {
    DrawList list;
    float x = 0;
    for (int i : which) {
      quad(list, big[size_t(i)], BlendFunc::alphaPremultiplied(), x, 0, x + 256, 1024);
      x += 256;
    }
    driver_->presentFrame(list, kCanvas);
    eng::Image img = driver_->readPixels();
    driver_->present();
    return img;
  };
  frame({0});
  frame({1});
  EXPECT_EQ(driver_->residentBytes(), 2 * kPicture);
  const uint64_t uploads = driver_->uploads();
  frame({2, 1});
  EXPECT_EQ(driver_->residentBytes(), 2 * kPicture) << "the least lately drawn made room";
  EXPECT_EQ(driver_->uploads(), uploads + 1);
  frame({1});
  EXPECT_EQ(driver_->uploads(), uploads + 1) << "the one drawn last stayed";
  // One frame drawing more than the budget holds keeps all it draws.
  eng::Image img = frame({0, 1, 2});
  EXPECT_EQ(driver_->residentBytes(), 3 * kPicture);
  EXPECT_EQ(driver_->uploads(), uploads + 2);
  for (int i = 0; i < 3; ++i)
    expectNear(pixel(img, (256 * i + 128) * kW / 768, kH / 2), colours[i],
               "picture " + std::to_string(i) + ", back");
  EXPECT_GT(driver_->evictedBytes(), 0u);

  // Off the canvas, and under a cover over all of it: not uploaded.
  auto parked = solidTexture("parked", {255, 255, 255, 255}, 8, 8);
  auto under = solidTexture("under the cover", {255, 255, 255, 255}, 8, 8);
  DrawList list;
  quad(list, under, BlendFunc::alphaPremultiplied(), 100, 100, 200, 200);
  quad(list, big[0], BlendFunc::alphaPremultiplied(), 0, 0, 768, 1024);
  quad(list, parked, BlendFunc::alphaPremultiplied(), 10000, 10000, 10100, 10100);
  const uint64_t before = driver_->uploads();
  driver_->presentFrame(list, kCanvas);
  EXPECT_EQ(driver_->uploads(), before);
  EXPECT_EQ(parked->driverHandle, nullptr);
  EXPECT_EQ(under->driverHandle, nullptr);
  EXPECT_EQ(driver_->lastHiddenQuads(), 2u);
  expectNear(pixel(driver_->readPixels(), kW / 2, kH / 2), colours[0], "the cover");
}
