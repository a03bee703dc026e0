// The frame cull leaves out only what cannot show: a frame drawn from what
// it hands on has the same pixels as the whole frame, and it does leave
// out the hidden and the clear parts it should.
#include "engine/core/frame_cull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/core/raster.h"
#include "engine/core/texture.h"

namespace {

using eng::BlendFunc;
using eng::Color4B;
using eng::DrawList;
using eng::Image;
using eng::Vertex;

// Canvas and output have the same size, so the scale handed to the cull is 1 and positions in the
// cases below can be read directly as pixels.
constexpr float kW = 96, kH = 128;  // the canvas
constexpr int kOutW = 96, kOutH = 128;

// A w x h picture, clear but for a premultiplied block [x0, x1) x [y0, y1)
// of `c` with a soft one-texel rim.
std::shared_ptr<eng::Texture> picture(int w, int h, int x0, int y0, int x1, int y1, Color4B c) {
  Image img = eng::makeImage(w, h);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // The rim gets half the alpha, 127 for a colour alpha of 255, so even a block that fills its
      // picture is not opaque at the edges.
      const bool rim = x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1;
      const int a = rim ? c.a / 2 : c.a;
      uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
      // Premultiplied: a red of 220 at the rim's alpha 127 is stored as 220 * 127 / 255 = 109.
      p[0] = uint8_t(c.r * a / 255), p[1] = uint8_t(c.g * a / 255), p[2] = uint8_t(c.b * a / 255);
      p[3] = uint8_t(a);
    }
  static int n = 0;
  return std::make_shared<eng::Texture>("cull" + std::to_string(n++), std::move(img));
}

// Only the red channel is overwritten below, so alpha stays that of `c`; the picture is opaque
// only when `c.a` is 255.
std::shared_ptr<eng::Texture> opaque(int w, int h, Color4B c) {
  Image img = eng::makeImage(w, h, c);
  // A little pattern, so a shifted sample would show.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.rgba[(size_t(y) * w + x) * 4] = uint8_t((x * 7 + y * 3) & 255);
  static int n = 0;
  return std::make_shared<eng::Texture>("cover" + std::to_string(n++), std::move(img));
}

// The quad of a w x h box at (x, y) (its bottom-left corner), turned by
// `deg` about its centre, showing the picture's [u0, u1] x [v0, v1].
void quad(DrawList& list, const std::shared_ptr<eng::Texture>& tex, float x, float y, float w,
          float h, float deg = 0, Color4B c = Color4B{255, 255, 255, 255},
          BlendFunc blend = BlendFunc::alphaPremultiplied(), float u0 = 0, float v0 = 0,
          float u1 = 1, float v1 = 1) {
  const float cx = x + w / 2, cy = y + h / 2, r = deg * 3.14159265f / 180;
  const float co = std::cos(r), si = std::sin(r);
  auto at = [&](float px, float py, float u, float v) {
    const float dx = px - cx, dy = py - cy;
    return Vertex{eng::Vec2(cx + dx * co - dy * si, cy + dx * si + dy * co), u, v, c};
  };
  // Corners go bottom-left, bottom-right, top-left, top-right. Canvas y grows upwards while
  // picture rows grow downwards, so the bottom corners take v1.
  const Vertex q[4] = {at(x, y, u0, v1), at(x + w, y, u1, v1), at(x, y + h, u0, v0),
                       at(x + w, y + h, u1, v0)};
  list.addQuad(tex, blend, q);
}

// The reference result: every command drawn in full over opaque black, the same ground drawCulled
// starts from.
Image draw(const DrawList& list) {
  Image img = eng::makeImage(kOutW, kOutH, Color4B{0, 0, 0, 255});
  eng::rasterize(list, img, eng::canvasToImageTransform(eng::Size(kW, kH), kOutW, kOutH));
  return img;
}

struct Culled {
  Image pixels;
  eng::CullCounts counts;
};

Culled drawCulled(const DrawList& list) {
  // Keyed by texture address, which stays valid because the list's commands hold their textures
  // throughout; each picture is measured once, however many commands use it.
  std::map<const eng::Texture*, eng::PictureContent> measured;
  auto contentOf = [&](const eng::DrawCommand& cmd) {
    auto it = measured.find(cmd.texture.get());
    if (it == measured.end())
      it = measured.emplace(cmd.texture.get(), eng::measurePictureContent(cmd.texture->image()))
               .first;
    return it->second;
  };
  Culled out{eng::makeImage(kOutW, kOutH, Color4B{0, 0, 0, 255}), {}};
  const auto toPixels = eng::canvasToImageTransform(eng::Size(kW, kH), kOutW, kOutH);
  out.counts = eng::cullFrame(
      list, eng::Size(kW, kH), kOutW / kW, kOutH / kH, contentOf,
      [&](size_t c, const Vertex* v, size_t nv, const uint16_t* idx, size_t ni) {
        const eng::DrawCommand& from = list.commands()[c];
        // `c` is the index of the source command, which supplies texture and blend; the indices
        // count from `v`, since the piece's vertices start there. Pieces are rasterized as they
        // arrive, so the result also depends on the cull keeping the draw order.
        eng::DrawCommand piece{from.texture, from.blend, {v, v + nv}, {idx, idx + ni}};
        eng::rasterizeCommand(piece, out.pixels, toPixels);
      });
  return out;
}

int largestDifference(const Image& a, const Image& b) {
  int most = 0;
  // Both images must have the same size, as only the length of `a` is checked. The bytes widen to
  // int before subtracting, so a negative difference does not wrap.
  for (size_t i = 0; i < a.rgba.size(); ++i) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
  return most;
}

struct Case {
  const char* name;
  void (*build)(DrawList&);
  // False is as strict as true: the count must then be zero.
  bool hides, trims;  // whether the cull must leave anything out
};

const Color4B kRed{220, 40, 40, 255}, kBlue{40, 60, 200, 255}, kGreen{40, 180, 60, 255};

const Case kCases[] = {
    {"clear margins trimmed, also turned and scaled",
     [](DrawList& l) {
       // With its one-texel border the block spans u 9/40 to 26/40 and v 7/30 to 21/30, so what
       // can show here is x 18.5 to 44 and y 23.5 to 44.5.
       quad(l, picture(40, 30, 10, 8, 25, 20, kRed), 5, 10, 60, 45);
       quad(l, picture(32, 32, 4, 12, 20, 30, kBlue), 30, 50, 50, 50, 17);
       quad(l, picture(20, 24, 0, 0, 20, 5, kGreen), 10, 90, 30, 36, 0,
            Color4B{128, 128, 128, 128});
     },
     false, true},
    {"a wholly clear picture is not drawn",
     [](DrawList& l) {
       // Equal bounds leave picture() nothing to fill. No cover exists in this case, so this quad
       // alone accounts for the hidden count.
       quad(l, picture(16, 16, 0, 0, 0, 0, kRed), 10, 10, 40, 40);
       quad(l, picture(16, 16, 3, 3, 9, 9, kBlue), 20, 20, 40, 40);
     },
     true, true},
    {"under a cover over the whole canvas nothing is drawn",
     [](DrawList& l) {
       quad(l, picture(40, 30, 10, 8, 25, 20, kRed), 5, 10, 60, 45);
       quad(l, opaque(48, 64, kBlue), 0, 0, kW, kH);
       // Added after the cover, so it lies on top and must survive; its clear margins still get
       // trimmed.
       quad(l, picture(32, 32, 4, 12, 20, 30, kGreen), 30, 50, 50, 50, 30);
     },
     true, true},
    {"under a cover leaving a band at the top, only the band",
     [](DrawList& l) {
       quad(l, opaque(24, 32, kGreen), 0, 0, kW, kH);
       quad(l, picture(40, 30, 0, 0, 40, 30, kRed), 10, 60, 60, 60, 0);
       // Turned by 20 degrees it reaches only to about y = 55.6, well below the cover's top edge,
       // so it is the one hidden whole.
       quad(l, picture(40, 30, 0, 0, 40, 30, kRed), 10, 10, 40, 40, 20);
       quad(l, picture(40, 30, 5, 5, 35, 25, kBlue), 20, 80, 60, 45, 12);
       // The edge at 100.5 cuts a pixel row in half, which tests how the cull rounds the border of
       // the band left above it.
       quad(l, opaque(48, 40, kBlue), 0, 0, kW, 100.5f);
     },
     true, true},
    {"a translucent or tinted cover hides nothing",
     [](DrawList& l) {
       // The block reaches the picture's edges, so there is no clear margin to trim, and any
       // trimming would have to come from wrongly trusting a cover.
       quad(l, picture(40, 30, 0, 0, 40, 30, kRed), 10, 60, 60, 60);
       // The picture itself is opaque; the vertex alpha of 200 is what lets the red one show
       // through.
       quad(l, opaque(48, 64, kBlue), 0, 0, kW, kH, 0, Color4B{200, 200, 200, 200});
       quad(l, picture(40, 30, 0, 0, 40, 30, kGreen), 10, 10, 60, 60);
       quad(l, opaque(48, 64, kBlue), 0, 0, kW, kH, 0, Color4B{255, 255, 255, 255},
            BlendFunc::additive());
     },
     false, false},
    {"a cover with a clear texel hides nothing",
     [](DrawList& l) {
       quad(l, picture(40, 30, 0, 0, 40, 30, kRed), 10, 60, 60, 60);
       // Stretched over the whole canvas, but its half-alpha rim keeps it from counting as opaque.
       quad(l, picture(24, 32, 0, 0, 24, 32, kBlue), 0, 0, kW, kH);
     },
     false, false},
    {"additive and erasing pictures keep what their blend needs",
     [](DrawList& l) {
       quad(l, opaque(24, 32, kGreen), 0, 0, kW, kH);
       quad(l, picture(40, 30, 10, 8, 25, 20, kRed), 5, 10, 60, 45, 0, Color4B{255, 255, 255, 255},
            BlendFunc::additive());
       quad(l, picture(40, 30, 10, 8, 25, 20, kBlue), 25, 40, 60, 45, 0,
            Color4B{255, 255, 255, 255}, BlendFunc::erase());
     },
     false, true},
};

TEST(FrameCull, SamePixelsWithLessDrawn) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DrawList list;
    c.build(list);
    const Image whole = draw(list);
    const Culled culled = drawCulled(list);
    // One step in an 8-bit channel is allowed, since a trimmed quad has new corners and its
    // interpolation may round differently.
    EXPECT_LE(largestDifference(whole, culled.pixels), 1);
    EXPECT_EQ(culled.counts.hiddenQuads > 0, c.hides);
    EXPECT_EQ(culled.counts.trimmedQuads > 0, c.trims);
  }
}

TEST(FrameCull, MeasuresTheClearMarginsAndOpacity) {
  const auto part = picture(40, 30, 10, 8, 25, 20, kRed);
  const eng::PictureContent c = eng::measurePictureContent(part->image());
  EXPECT_FALSE(c.blank);
  EXPECT_FALSE(c.opaque);
  // A texel more on each side of [10, 25) x [8, 20).
  EXPECT_FLOAT_EQ(c.u0, 9.0f / 40);
  EXPECT_FLOAT_EQ(c.u1, 26.0f / 40);
  EXPECT_FLOAT_EQ(c.v0, 7.0f / 30);
  EXPECT_FLOAT_EQ(c.v1, 21.0f / 30);
  EXPECT_TRUE(eng::measurePictureContent(picture(8, 8, 0, 0, 0, 0, kRed)->image()).blank);
  const eng::PictureContent full = eng::measurePictureContent(opaque(8, 8, kBlue)->image());
  EXPECT_TRUE(full.opaque);
  // The extra texel stops at the picture's edge: a filled 8 x 8 picture gives 0 and 1, not -1/8
  // and 9/8.
  EXPECT_EQ(full.u0, 0);
  EXPECT_EQ(full.u1, 1);
}

}  // namespace
