// Frames planned tile by tile: pictures measured cell by cell, what later
// opaque pictures cover and what is clear left out, and the planned frame
// drawing the very pixels the whole frame draws.
#include "engine/core/overdraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/raster.h"

using namespace eng;

namespace {

const Size kCanvas{768, 1024};

// A w x h picture, each texel's colour from `at` (straight alpha; stored
// premultiplied).
std::shared_ptr<Texture> picture(const std::string& key, int w, int h,
                                 const std::function<Color4B(int, int)>& at) {
  Image img = makeImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color4B c = at(x, y);
      uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = uint8_t(c.r * c.a / 255), p[1] = uint8_t(c.g * c.a / 255);
      p[2] = uint8_t(c.b * c.a / 255), p[3] = c.a;
    }
  return std::make_shared<Texture>(key, img);
}

// Opaque, every texel a colour of its own: a piece sampling the wrong
// texels shows.
std::shared_ptr<Texture> room() {
  return picture("room", 40, 52, [](int x, int y) {
    return Color4B{uint8_t(x * 6), uint8_t(y * 4), uint8_t(200 - x - y), 255};
  });
}

// An opaque disc in a clear square, with a soft half-clear rim.
std::shared_ptr<Texture> face() {
  return picture("face", 300, 300, [](int x, int y) {
    const double d = std::hypot(x + 0.5 - 150, y + 0.5 - 150);
    const uint8_t a = d < 120 ? 255 : d < 140 ? 128 : 0;
    return Color4B{uint8_t(x), 90, uint8_t(y * 3 / 4), a};
  });
}

// An opaque ring with a clear middle and clear corners.
std::shared_ptr<Texture> ring() {
  return picture("ring", 320, 320, [](int x, int y) {
    const double d = std::hypot(x + 0.5 - 160, y + 0.5 - 160);
    const uint8_t a = d > 70 && d < 150 ? 255 : 0;
    return Color4B{uint8_t(x * 4 / 5), 200, uint8_t(y * 4 / 5), a};
  });
}

// A quad over the canvas box [x0, x1] x [y0, y1], the whole picture on it,
// turned by `degrees` about its centre.
void quad(DrawList& list, const std::shared_ptr<Texture>& tex, float x0, float y0, float x1,
          float y1, Color4B c = {255, 255, 255, 255}, float degrees = 0,
          BlendFunc blend = BlendFunc::alphaPremultiplied()) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float s = std::sin(degrees * 3.14159265f / 180), k = std::cos(degrees * 3.14159265f / 180);
  auto at = [&](float x, float y) {
    return Vec2(cx + (x - cx) * k - (y - cy) * s, cy + (x - cx) * s + (y - cy) * k);
  };
  Vertex q[4];
  q[0].pos = at(x0, y0), q[0].u = 0, q[0].v = 1;
  q[1].pos = at(x1, y0), q[1].u = 1, q[1].v = 1;
  q[2].pos = at(x0, y1), q[2].u = 0, q[2].v = 0;
  q[3].pos = at(x1, y1), q[3].u = 1, q[3].v = 0;
  for (auto& v : q) v.color = c;
  list.addQuad(tex, blend, q);
}

// The frame as planned: the pieces as a draw list of their own.
DrawList planned(const DrawList& frame, const std::vector<DrawPiece>& pieces) {
  DrawList out;
  for (const DrawPiece& p : pieces) {
    const DrawCommand& cmd = frame.commands()[p.command];
    switch (p.kind) {
      case DrawPiece::Kind::Command:
        out.addTriangles(cmd.texture, cmd.blend, cmd.vertices.data(), cmd.vertices.size(),
                         cmd.indices.data(), cmd.indices.size());
        break;
      case DrawPiece::Kind::Quad:
        out.addQuad(cmd.texture, cmd.blend, &cmd.vertices[size_t(p.quad) * 4]);
        break;
      case DrawPiece::Kind::Cut:
        out.addQuad(cmd.texture, cmd.blend, p.cut);
        break;
    }
  }
  return out;
}

// The output pixels a list's triangles fill: their area, cut to the canvas.
double filled(const DrawList& list, int w, int h) {
  double area = 0;
  for (const DrawCommand& cmd : list.commands())
    for (size_t i = 0; i + 2 < cmd.indices.size(); i += 3) {
      std::vector<Vec2> poly = {cmd.vertices[cmd.indices[i]].pos,
                                cmd.vertices[cmd.indices[i + 1]].pos,
                                cmd.vertices[cmd.indices[i + 2]].pos};
      // Cut by each of the canvas' four edges in turn.
      for (int edge = 0; edge < 4; ++edge) {
        auto inside = [&](Vec2 p) {
          switch (edge) {
            case 0:
              return p.x >= 0;
            case 1:
              return p.x <= kCanvas.width;
            case 2:
              return p.y >= 0;
            default:
              return p.y <= kCanvas.height;
          }
        };
        auto cross = [&](Vec2 a, Vec2 b) {
          const float t = edge == 0   ? (0 - a.x) / (b.x - a.x)
                          : edge == 1 ? (kCanvas.width - a.x) / (b.x - a.x)
                          : edge == 2 ? (0 - a.y) / (b.y - a.y)
                                      : (kCanvas.height - a.y) / (b.y - a.y);
          return a + (b - a) * t;
        };
        std::vector<Vec2> kept;
        for (size_t k = 0; k < poly.size(); ++k) {
          const Vec2 a = poly[k], b = poly[(k + 1) % poly.size()];
          if (inside(a)) kept.push_back(a);
          if (inside(a) != inside(b)) kept.push_back(cross(a, b));
        }
        poly.swap(kept);
      }
      for (size_t k = 0; k + 2 < poly.size(); ++k) {
        const Vec2 a = poly[0], b = poly[k + 1], c = poly[k + 2];
        area += std::fabs(double((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x))) / 2;
      }
    }
  return area * (w / kCanvas.width) * (h / kCanvas.height);
}

struct Difference {
  int most = 0;
  size_t pixels = 0;  // pixels that differ at all
};
Difference compare(const Image& a, const Image& b) {
  Difference d;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    int m = 0;
    for (size_t k = 0; k < 4; ++k)
      m = std::max(m, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
    d.most = std::max(d.most, m);
    d.pixels += m > 0;
  }
  return d;
}

}  // namespace

TEST(TexelCellsTest, MeasuresTheClearAndTheOpaqueCellByCell) {
  // 40 x 20: clear but for an opaque block at x 8..23, y 4..19 and one
  // half-clear texel at (30, 2).
  auto tex = picture("block", 40, 20, [](int x, int y) {
    if (x >= 8 && x < 24 && y >= 4) return Color4B{10, 20, 30, 255};
    if (x == 30 && y == 2) return Color4B{10, 20, 30, 128};
    return Color4B{0, 0, 0, 0};
  });
  TexelCells cells(tex->image());
  EXPECT_EQ(cells.width(), 40);
  EXPECT_EQ(cells.height(), 20);
  EXPECT_FALSE(cells.blank());
  EXPECT_FALSE(cells.opaque());
  EXPECT_EQ(cells.contentX0(), 8);
  EXPECT_EQ(cells.contentY0(), 2);
  EXPECT_EQ(cells.contentX1(), 31);
  EXPECT_EQ(cells.contentY1(), 20);
  struct Ask {
    int x0, y0, x1, y1;
    bool opaque, clear;
  };
  const std::vector<Ask> asks = {
      {8, 8, 24, 16, true, false},   // whole cells of the block
      {8, 4, 24, 16, false, false},  // the cell row above holds clear texels too
      {0, 0, 8, 20, false, true},    // the clear cells left of it
      {24, 0, 40, 8, false, false},  // the cell holding the half-clear texel
      {32, 8, 40, 20, false, true},  // clear, right of it
      {-50, 8, 8, 99, false, true},  // asked past the edges: cut to the picture
      {16, 16, 16, 20, true, true},  // nothing asked
  };
  for (const Ask& a : asks) {
    EXPECT_EQ(cells.allOpaque(a.x0, a.y0, a.x1, a.y1), a.opaque) << a.x0 << "," << a.y0;
    EXPECT_EQ(cells.allClear(a.x0, a.y0, a.x1, a.y1), a.clear) << a.x0 << "," << a.y0;
  }
  TexelCells none(makeImage(9, 9));
  EXPECT_TRUE(none.blank());
  EXPECT_TRUE(TexelCells(makeImage(9, 9, {1, 2, 3, 255})).opaque());
}

// Every case is drawn whole and as planned by the software rasteriser at
// the output's size: the same pixels, within a unit of rounding.
TEST(FramePlannerTest, PlannedFramesDrawTheSamePixelsAndLeaveOutWhatIsHiddenOrClear) {
  auto bg = room(), head = face(), hoop = ring();
  auto glass = picture("glass", 16, 16, [](int, int) { return Color4B{0, 0, 255, 128}; });
  auto small = picture("small", 8, 8, [](int x, int) {
    return Color4B{uint8_t(x * 30), 9, 9, 255};
  });
  struct Case {
    std::string name;
    std::function<void(DrawList&)> build;
    size_t hidden;
    bool fewerPixels;  // the planned frame fills a tenth fewer output pixels or more
  };
  const std::vector<Case> cases = {
      {"the room under a face",
       [&](DrawList& l) {
         quad(l, bg, -20, -30, 790, 1100);
         quad(l, head, 100, 200, 700, 800);
       },
       0, true},
      {"the room through a ring's clear middle",
       [&](DrawList& l) {
         quad(l, bg, 0, 0, 768, 1024);
         quad(l, hoop, 50, 150, 720, 820);
       },
       0, true},
      {"a picture wholly under the face's disc",
       [&](DrawList& l) {
         quad(l, bg, 0, 0, 768, 1024);
         quad(l, small, 350, 450, 450, 550);
         quad(l, head, 100, 200, 700, 800);
       },
       1, true},
      {"a turned face hides nothing",
       [&](DrawList& l) {
         quad(l, bg, 0, 0, 768, 1024);
         quad(l, small, 350, 450, 450, 550);
         quad(l, head, 100, 200, 700, 800, {255, 255, 255, 255}, 30);
       },
       0, false},
      {"a faded face hides nothing",
       [&](DrawList& l) {
         quad(l, bg, 0, 0, 768, 1024);
         quad(l, small, 350, 450, 450, 550);
         quad(l, head, 100, 200, 700, 800, {200, 200, 200, 200});
       },
       0, false},
      {"see-through glass hides nothing",
       [&](DrawList& l) {
         quad(l, bg, 0, 0, 768, 1024);
         quad(l, small, 350, 450, 450, 550);
         quad(l, glass, 0, 0, 768, 1024);
       },
       0, false},
      {"a picture drawn after the cover shows over it",
       [&](DrawList& l) {
         quad(l, bg, 0, 0, 768, 1024);
         quad(l, head, 100, 200, 700, 800);
         quad(l, small, 350, 450, 450, 550);
         quad(l, glass, 300, 300, 500, 700, {255, 255, 255, 255}, 10);
       },
       0, true},
      {"an opaque picture over all of the canvas",
       [&](DrawList& l) {
         quad(l, head, 100, 200, 700, 800);
         quad(l, small, 350, 450, 450, 550, {255, 255, 255, 255}, 45);
         quad(l, bg, -1, -1, 769, 1025);
       },
       2, true},
  };
  FramePlanner planner;
  for (const Case& c : cases)
    for (auto [w, h] : {std::pair{600, 800}, std::pair{768, 1024}, std::pair{1020, 1360}}) {
      const std::string name = c.name + " at " + std::to_string(w) + "x" + std::to_string(h);
      DrawList frame;
      c.build(frame);
      std::map<const Texture*, TexelCells> measured;
      const auto& pieces = planner.plan(frame, {0, 0, w, h, kCanvas}, [&](size_t i) {
        const Texture* t = frame.commands()[i].texture.get();
        auto it = measured.emplace(t, TexelCells(t->image())).first;
        return &it->second;
      });
      EXPECT_EQ(planner.hiddenQuads(), c.hidden) << name;
      // Grouped as a window groups them, every picture on one page.
      static const int page = 0;
      planner.group(frame, [&](size_t i) -> const void* {
        return frame.commands()[i].texture ? static_cast<const void*>(&page) : &measured;
      });
      const DrawList drawn = planned(frame, pieces);
      const double before = filled(frame, w, h), after = filled(drawn, w, h);
      if (c.fewerPixels)
        EXPECT_LT(after, before * 0.9) << name;
      else
        EXPECT_GT(after, before * 0.9) << name;
      Image whole = makeImage(w, h, {0, 0, 0, 255}), cut = makeImage(w, h, {0, 0, 0, 255});
      rasterize(frame, whole, canvasToImageTransform(kCanvas, w, h));
      rasterize(drawn, cut, canvasToImageTransform(kCanvas, w, h));
      const Difference d = compare(whole, cut);
      EXPECT_LE(d.most, 1) << name;
      EXPECT_LT(d.pixels, size_t(w) * size_t(h) / 100) << name;
    }
}

TEST(FramePlannerTest, PicturesWhollyHiddenAreNotAskedFor) {
  auto bg = room(), head = face();
  auto small = picture("small", 8, 8, [](int, int) { return Color4B{1, 2, 3, 255}; });
  DrawList frame;
  quad(frame, bg, 0, 0, 768, 1024);
  quad(frame, small, 10, 10, 60, 60);                                // under the bar
  quad(frame, small, 350, 450, 450, 550, {255, 255, 255, 255}, 20);  // turned, under the disc
  quad(frame, head, 100, 200, 700, 800);
  quad(frame, nullptr, 0, 0, 768, 100, {0, 0, 0, 255});  // a solid bar along the foot
  std::vector<const Texture*> asked;
  std::map<size_t, TexelCells> cells;
  FramePlanner planner;
  planner.plan(frame, {0, 0, 768, 1024, kCanvas}, [&](size_t i) {
    asked.push_back(frame.commands()[i].texture.get());
    return &cells.emplace(i, TexelCells(frame.commands()[i].texture->image())).first->second;
  });
  // The solid bar hides the small picture at the foot, the face's disc the
  // turned one: the small picture is never asked for (a window would not
  // upload it); the bar is no picture at all.
  EXPECT_EQ(planner.hiddenQuads(), 2u);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), small.get()), 0);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), bg.get()), 1) << "the room shows, asked once";
  EXPECT_EQ(std::count(asked.begin(), asked.end(), head.get()), 1);
}

TEST(FramePlannerTest, PiecesOnOnePageJoinOneRunUnlessSomethingBetweenOverlapsThem) {
  auto a = picture("a", 8, 8, [](int x, int) { return Color4B{uint8_t(x * 30), 0, 0, 128}; });
  auto b = picture("b", 8, 8, [](int, int y) { return Color4B{0, uint8_t(y * 30), 0, 128}; });
  auto c = picture("c", 8, 8, [](int, int) { return Color4B{0, 0, 200, 128}; });
  struct Case {
    std::string name;
    float bx;  // where b stands: a and c share a page, b has a texture of its own
    size_t runs;
  };
  const std::vector<Case> cases = {
      {"b apart from c: c joins a's run", 500, 2},
      {"b under c: c stays after b", 130, 3},
  };
  for (const Case& k : cases) {
    DrawList frame;
    quad(frame, a, 0, 0, 100, 100);
    quad(frame, b, k.bx, 0, k.bx + 100, 100);
    quad(frame, c, 150, 0, 250, 100);
    std::map<size_t, TexelCells> cells;
    FramePlanner planner;
    planner.plan(frame, {0, 0, 768, 1024, kCanvas}, [&](size_t i) {
      return &cells.emplace(i, TexelCells(frame.commands()[i].texture->image())).first->second;
    });
    static const int page = 0, own = 0;
    const auto& runs = planner.group(frame, [&](size_t i) -> const void* {
      return frame.commands()[i].texture == b ? &own : &page;
    });
    EXPECT_EQ(runs.size(), k.runs) << k.name;
    Image whole = makeImage(768, 1024, {0, 0, 0, 255}), grouped = whole;
    rasterize(frame, whole, canvasToImageTransform(kCanvas, 768, 1024));
    rasterize(planned(frame, planner.pieces()), grouped,
              canvasToImageTransform(kCanvas, 768, 1024));
    EXPECT_LE(compare(whole, grouped).most, 1) << k.name;
  }
}
