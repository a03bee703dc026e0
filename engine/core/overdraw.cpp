// What of a frame needs drawing: pictures measured in cells, frames planned
// tile by tile from the top picture down.
#include "engine/core/overdraw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/quad_cut.h"

namespace eng {

namespace {

constexpr uint8_t kShows = 1;       // some texel of the cell is not fully clear
constexpr uint8_t kSeeThrough = 2;  // some texel of the cell is not opaque

}  // namespace

TexelCells::TexelCells(const Image& img) {
  if (img.empty() || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4) return;
  w_ = img.width, h_ = img.height;
  cw_ = (w_ + kCell - 1) / kCell, ch_ = (h_ + kCell - 1) / kCell;
  cells_.assign(size_t(cw_) * size_t(ch_), 0);
  int x0 = w_, y0 = h_, x1 = 0, y1 = 0;
  bool opaque = true;
  for (int y = 0; y < h_; ++y) {
    const uint8_t* row = &img.rgba[size_t(y) * size_t(w_) * 4];
    uint8_t* cellRow = &cells_[size_t(y / kCell) * size_t(cw_)];
    int first = -1, last = -1;
    for (int cx = 0; cx < cw_; ++cx) {
      const int end = std::min(w_, (cx + 1) * kCell);
      uint8_t bits = 0;
      for (int x = cx * kCell; x < end; ++x) {
        const uint8_t* p = row + size_t(x) * 4;
        if (p[3] != 255) bits |= kSeeThrough;
        if ((p[0] | p[1] | p[2] | p[3]) == 0) continue;
        bits |= kShows;
        if (first < 0) first = x;
        last = x;
      }
      cellRow[cx] |= bits;
      if (bits & kSeeThrough) opaque = false;
    }
    if (first < 0) continue;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last + 1);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  if (x1 <= x0 || y1 <= y0) x0 = y0 = x1 = y1 = 0;
  x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
  opaque_ = opaque;
}

bool TexelCells::none(uint8_t bit, int x0, int y0, int x1, int y1) const {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, w_), y1 = std::min(y1, h_);
  if (x1 <= x0 || y1 <= y0) return true;
  const int c0 = x0 / kCell, c1 = (x1 - 1) / kCell, r0 = y0 / kCell, r1 = (y1 - 1) / kCell;
  for (int r = r0; r <= r1; ++r) {
    const uint8_t* row = &cells_[size_t(r) * size_t(cw_)];
    for (int c = c0; c <= c1; ++c)
      if (row[c] & bit) return false;
  }
  return true;
}

bool TexelCells::allOpaque(int x0, int y0, int x1, int y1) const {
  return w_ > 0 && none(kSeeThrough, x0, y0, x1, y1);
}

bool TexelCells::allClear(int x0, int y0, int x1, int y1) const {
  return none(kShows, x0, y0, x1, y1);
}

bool blendCovers(BlendFunc b) {
  return (b.src == BlendFactor::One || b.src == BlendFactor::SrcAlpha) &&
         (b.dst == BlendFactor::Zero || b.dst == BlendFactor::OneMinusSrcAlpha);
}

bool blendKeepsBelowClear(BlendFunc b) {
  return b.dst == BlendFactor::One || b.dst == BlendFactor::OneMinusSrcAlpha ||
         b.dst == BlendFactor::OneMinusSrcColor;
}

bool isQuadList(const DrawCommand& cmd) {
  const size_t n = cmd.vertices.size();
  if (n == 0 || n % 4 != 0 || cmd.indices.size() != n / 4 * 6) return false;
  for (size_t q = 0; q < n / 4; ++q) {
    const uint16_t* i = &cmd.indices[q * 6];
    const auto b = uint16_t(q * 4);
    if (i[0] != b || i[1] != b + 1 || i[2] != b + 2 || i[3] != b + 1 || i[4] != b + 3 ||
        i[5] != b + 2)
      return false;
  }
  return true;
}

namespace {

// A parallelogram with its edges along the canvas' axes, and some area.
bool isUpright(const Vertex* v) {
  if (!isParallelogram(v) || !edgesAlongAxes(v)) return false;
  const float e1x = v[1].pos.x - v[0].pos.x, e1y = v[1].pos.y - v[0].pos.y;
  const float e2x = v[2].pos.x - v[0].pos.x, e2y = v[2].pos.y - v[0].pos.y;
  return std::fabs(e1x * e2y - e2x * e1y) >= 1e-6f;
}

using Box = OutputBox;

Box boxOf(const Vertex* v, size_t n) {
  Box b{v[0].pos.x, v[0].pos.y, v[0].pos.x, v[0].pos.y};
  for (size_t k = 1; k < n; ++k) {
    b.x0 = std::min(b.x0, v[k].pos.x), b.x1 = std::max(b.x1, v[k].pos.x);
    b.y0 = std::min(b.y0, v[k].pos.y), b.y1 = std::max(b.y1, v[k].pos.y);
  }
  return b;
}

Box meet(const Box& a, const Box& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Whether every output pixel whose centre lies in `part` (edges included)
// has its centre inside `r`, off its edges: a quad over `r` draws all of
// them. True when `part` holds no pixel centre.
bool centresWithin(const Box& part, const Box& r) {
  const float fx = std::ceil(part.x0 - 0.5f) + 0.5f, lx = std::floor(part.x1 - 0.5f) + 0.5f;
  const float fy = std::ceil(part.y0 - 0.5f) + 0.5f, ly = std::floor(part.y1 - 0.5f) + 0.5f;
  if (fx > lx || fy > ly) return true;
  constexpr float kOff = 1.0f / 32;  // output pixels
  return r.x0 < fx - kOff && r.x1 > lx + kOff && r.y0 < fy - kOff && r.y1 > ly + kOff;
}

using Cut = QuadCut;

// The quad cut down to its picture's texels that are not fully clear and a
// texel more all round (what sampling between texels reaches).
Cut cutToContent(const Vertex* v, const TexelCells& cells, Vertex out[4]) {
  if (cells.blank()) return Cut::Nothing;
  const float w = float(cells.width()), h = float(cells.height());
  const float cu0 = float(std::max(cells.contentX0() - 1, 0)) / w;
  const float cu1 = float(std::min(cells.contentX1() + 1, cells.width())) / w;
  const float cv0 = float(std::max(cells.contentY0() - 1, 0)) / h;
  const float cv1 = float(std::min(cells.contentY1() + 1, cells.height())) / h;
  return cutQuadToPicturePart(v, cu0, cv0, cu1, cv1, out);
}

// An upright quad of one colour cut down to the part of it inside `keep`
// (canvas units), its picture mapped as before.
Cut cutToBox(const Vertex* v, const Box& keep, Vertex out[4]) {
  return cutQuadToBox(v, keep.x0, keep.y0, keep.x1, keep.y1, out);
}

}  // namespace

// The output's tiles, and the way between canvas units and output pixels.
struct FramePlanner::Grid {
  float ox, oy, sx, sy, top;
  int w, h, cols, rows;

  float outX(float x) const { return ox + x * sx; }
  float outY(float y) const { return oy + (top - y) * sy; }
  float canvasX(float px) const { return (px - ox) / sx; }
  float canvasY(float py) const { return top - (py - oy) / sy; }
  // The output box of a canvas box (y turned over).
  Box out(const Box& b) const { return {outX(b.x0), outY(b.y1), outX(b.x1), outY(b.y0)}; }
  // The tiles an output box reaches: [c0, c1) x [r0, r1), empty off the canvas.
  bool tiles(const Box& o, int& c0, int& r0, int& c1, int& r1) const {
    auto first = [](float p, float origin, int n) {
      return std::clamp(int(std::floor((p - origin) / kTile)), 0, n);
    };
    auto last = [](float p, float origin, int n) {
      return std::clamp(int(std::ceil((p - origin) / kTile)), 0, n);
    };
    c0 = first(o.x0, ox, cols), c1 = last(o.x1, ox, cols);
    r0 = first(o.y0, oy, rows), r1 = last(o.y1, oy, rows);
    return c1 > c0 && r1 > r0;
  }
  // A tile's output pixels, cut to the canvas.
  Box tile(int c, int r) const {
    const float x0 = ox + float(c * kTile), y0 = oy + float(r * kTile);
    return {x0, y0, std::min(x0 + kTile, ox + float(w)), std::min(y0 + kTile, oy + float(h))};
  }
};

namespace {

// The picture's texels (as u * width, v * height) at an output point, for
// an upright quad: output x and y each move one texture coordinate.
struct TexelMapping {
  // texel = base + dx * output x + dy * output y, for x (u) and y (v).
  double bu = 0, bv = 0, uxx = 0, uxy = 0, vxx = 0, vxy = 0;

  TexelMapping(const Vertex* v, const Vertex* outV, float w, float h) {
    // outV: the same corners at output pixels.
    const double e1x = outV[1].pos.x - outV[0].pos.x, e1y = outV[1].pos.y - outV[0].pos.y;
    const double e2x = outV[2].pos.x - outV[0].pos.x, e2y = outV[2].pos.y - outV[0].pos.y;
    const double det = e1x * e2y - e2x * e1y;
    // a = (dx * e2y - e2x * dy) / det, b = (e1x * dy - dx * e1y) / det.
    const double ax = e2y / det, ay = -e2x / det, bx = -e1y / det, by = e1x / det;
    const double du1 = (v[1].u - v[0].u) * w, du2 = (v[2].u - v[0].u) * w;
    const double dv1 = (v[1].v - v[0].v) * h, dv2 = (v[2].v - v[0].v) * h;
    uxx = du1 * ax + du2 * bx, uxy = du1 * ay + du2 * by;
    vxx = dv1 * ax + dv2 * bx, vxy = dv1 * ay + dv2 * by;
    bu = v[0].u * w - uxx * outV[0].pos.x - uxy * outV[0].pos.y;
    bv = v[0].v * h - vxx * outV[0].pos.x - vxy * outV[0].pos.y;
  }

  // The texels sampling anywhere in the output box reaches, a texel more
  // all round for rounding: [x0, x1) x [y0, y1).
  void texels(const Box& o, int& x0, int& y0, int& x1, int& y1) const {
    double umin = 1e30, umax = -1e30, vmin = 1e30, vmax = -1e30;
    for (double px : {double(o.x0), double(o.x1)})
      for (double py : {double(o.y0), double(o.y1)}) {
        const double u = bu + uxx * px + uxy * py, v = bv + vxx * px + vxy * py;
        umin = std::min(umin, u), umax = std::max(umax, u);
        vmin = std::min(vmin, v), vmax = std::max(vmax, v);
      }
    // Sampling at t reads texels floor(t - 0.5) and the one after.
    x0 = int(std::floor(umin - 0.5)) - 1, x1 = int(std::floor(umax - 0.5)) + 3;
    y0 = int(std::floor(vmin - 0.5)) - 1, y1 = int(std::floor(vmax - 0.5)) + 3;
  }
};

}  // namespace

bool FramePlanner::underCover(const OutputBox& part) const {
  for (const OutputBox& c : covers_)
    if (centresWithin(part, c)) return true;
  return false;
}

const std::vector<DrawPiece>& FramePlanner::plan(const DrawList& frame, const OutputPlace& out,
                                                 const CellsOf& cellsOf) {
  pieces_.clear();
  hidden_ = cut_ = 0;
  out_ = out;
  const std::vector<DrawCommand>& cmds = frame.commands();
  if (out.w <= 0 || out.h <= 0 || out.canvas.width <= 0 || out.canvas.height <= 0) return pieces_;
  Grid g{float(out.x0),
         float(out.y0),
         float(out.w) / out.canvas.width,
         float(out.h) / out.canvas.height,
         out.canvas.height,
         out.w,
         out.h,
         (out.w + kTile - 1) / kTile,
         (out.h + kTile - 1) / kTile};
  if (!planning_) {
    for (size_t c = 0; c < cmds.size(); ++c) {
      if (cmds[c].vertices.empty() || cmds[c].indices.size() < 3) continue;
      DrawPiece p;
      p.command = uint32_t(c);
      pieces_.push_back(p);
    }
    return pieces_;
  }
  covered_.assign(size_t(g.cols) * size_t(g.rows), 0);
  covers_.clear();
  // Whether a quad reaching `o` may show on any tile of [c0, c1) x [r0, r1).
  auto anyOpen = [&](const Box& o, int c0, int r0, int c1, int r1) {
    for (int r = r0; r < r1; ++r)
      for (int c = c0; c < c1; ++c)
        if (!covered_[size_t(r) * size_t(g.cols) + size_t(c)] && !underCover(meet(g.tile(c, r), o)))
          return true;
    return false;
  };
  for (size_t c = cmds.size(); c-- > 0;) {
    const DrawCommand& cmd = cmds[c];
    if (cmd.vertices.empty() || cmd.indices.size() < 3) continue;
    bool asked = false;
    const TexelCells* cells = nullptr;
    if (!isQuadList(cmd)) {
      int c0, r0, c1, r1;
      const Box o = g.out(boxOf(cmd.vertices.data(), cmd.vertices.size()));
      if (!g.tiles(o, c0, r0, c1, r1) || !anyOpen(o, c0, r0, c1, r1)) {
        hidden_ += cmd.indices.size() / 6;
        continue;
      }
      DrawPiece p;
      p.kind = DrawPiece::Kind::Command;
      p.command = uint32_t(c);
      pieces_.push_back(p);
      continue;
    }
    for (size_t q = cmd.vertices.size() / 4; q-- > 0;) {
      const Vertex* v = &cmd.vertices[q * 4];
      int c0, r0, c1, r1;
      const Box o = g.out(boxOf(v, 4));
      if (!g.tiles(o, c0, r0, c1, r1) || !anyOpen(o, c0, r0, c1, r1)) {
        ++hidden_;
        continue;
      }
      if (!asked && cmd.texture) cells = cellsOf(c);
      asked = true;
      planQuad(cmd, uint32_t(c), uint32_t(q), g, cells);
    }
  }
  std::reverse(pieces_.begin(), pieces_.end());
  return pieces_;
}

void FramePlanner::planQuad(const DrawCommand& cmd, uint32_t c, uint32_t q, const Grid& g,
                            const TexelCells* cells) {
  const Vertex* v = &cmd.vertices[size_t(q) * 4];
  const bool textured = cmd.texture != nullptr;
  const bool keepsBelow = textured && blendKeepsBelowClear(cmd.blend);
  // Nothing of a clear margin is drawn.
  Vertex content[4];
  bool trimmed = false;
  if (cells && keepsBelow) {
    switch (cutToContent(v, *cells, content)) {
      case Cut::Nothing:
        ++hidden_;
        return;
      case Cut::Part:
        v = content;
        trimmed = true;
        break;
      case Cut::Whole:
        break;
    }
  }
  const Box rect = g.out(boxOf(v, 4));
  int c0, r0, c1, r1;
  if (!g.tiles(rect, c0, r0, c1, r1)) {
    ++hidden_;
    return;
  }
  auto whole = [&] {
    DrawPiece p;
    p.command = c;
    p.quad = q;
    if (trimmed) {
      p.kind = DrawPiece::Kind::Cut;
      std::copy_n(v, 4, p.cut);
      ++cut_;
    } else {
      p.kind = DrawPiece::Kind::Quad;
    }
    pieces_.push_back(p);
  };
  const bool upright = isUpright(v);
  bool inPicture = true;
  for (int k = 0; k < 4; ++k)
    if (v[k].u < 0 || v[k].u > 1 || v[k].v < 0 || v[k].v > 1) inPicture = false;
  bool full = true;
  for (int k = 0; k < 4; ++k)
    if (v[k].color.a != 255) full = false;
  // Where the quad leaves nothing of what is below: everywhere (a blend
  // that keeps nothing below, or a solid colour), or where its texels are
  // opaque.
  const bool replaces = cmd.blend.dst == BlendFactor::Zero || (!textured && full);
  const bool hides =
      upright && blendCovers(cmd.blend) && (replaces || (full && cells && inPicture));
  const bool cuttable = upright && oneColour(v);
  if (!cuttable && !hides) {
    whole();
    return;
  }
  Vertex outV[4];
  for (int k = 0; k < 4; ++k) outV[k].pos = Vec2(g.outX(v[k].pos.x), g.outY(v[k].pos.y));
  const bool mapped = cells && inPicture && upright;
  const TexelMapping map =
      mapped ? TexelMapping(v, outV, float(cells->width()), float(cells->height()))
             : TexelMapping(v, outV, 1, 1);
  const int tw = c1 - c0, th = r1 - r0;
  shows_.assign(size_t(tw) * size_t(th), 0);
  size_t showing = 0;
  for (int r = r0; r < r1; ++r)
    for (int col = c0; col < c1; ++col) {
      uint8_t& cover = covered_[size_t(r) * size_t(g.cols) + size_t(col)];
      if (cover) continue;
      const Box t = g.tile(col, r);
      const Box part = meet(t, rect);
      if (underCover(part)) continue;
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      if (mapped) map.texels(part, x0, y0, x1, y1);
      if (!(mapped && keepsBelow && cells->allClear(x0, y0, x1, y1))) {
        shows_[size_t(r - r0) * size_t(tw) + size_t(col - c0)] = 1;
        ++showing;
      }
      // The tile lies inside the quad, every pixel of it opaque.
      if (hides && centresWithin(t, rect) && (replaces || cells->allOpaque(x0, y0, x1, y1)))
        cover = 1;
    }
  // An opaque quad hides what lies under it to the pixel, not only on the
  // tiles it covers whole.
  if (hides && (replaces || cells->opaque()) && covers_.size() < kMostCovers)
    covers_.push_back(rect);
  if (showing == 0) {
    ++hidden_;
    return;
  }
  if (showing == shows_.size() || !cuttable) {
    whole();
    return;
  }
  // The tiles it shows on, in upright boxes: runs along each row, a run
  // carried down while the next row has the same one.
  ++cut_;
  struct Run {
    int c0, c1, r0;
  };
  std::vector<Run> runs, next;
  auto emit = [&](int a, int b, int top, int bottom) {
    const float inf = std::numeric_limits<float>::infinity();
    // At the edges of the quad's tiles the quad keeps its own edges.
    const float px0 = a == c0 ? -inf : g.ox + float(a * kTile);
    const float px1 = b == c1 ? inf : g.ox + float(b * kTile);
    const float py0 = top == r0 ? -inf : g.oy + float(top * kTile);
    const float py1 = bottom == r1 ? inf : g.oy + float(bottom * kTile);
    const Box keep{std::isinf(px0) ? -inf : g.canvasX(px0), std::isinf(py1) ? -inf : g.canvasY(py1),
                   std::isinf(px1) ? inf : g.canvasX(px1), std::isinf(py0) ? inf : g.canvasY(py0)};
    DrawPiece p;
    p.kind = DrawPiece::Kind::Cut;
    p.command = c;
    p.quad = q;
    switch (cutToBox(v, keep, p.cut)) {
      case Cut::Nothing:
        return;
      case Cut::Whole:
        std::copy_n(v, 4, p.cut);
        break;
      case Cut::Part:
        break;
    }
    pieces_.push_back(p);
  };
  for (int r = r0; r <= r1; ++r) {
    next.clear();
    if (r < r1) {
      const uint8_t* row = &shows_[size_t(r - r0) * size_t(tw)];
      for (int a = 0; a < tw;) {
        if (!row[a]) {
          ++a;
          continue;
        }
        int b = a;
        while (b < tw && row[b]) ++b;
        next.push_back({c0 + a, c0 + b, r});
        a = b;
      }
    }
    // A run the next row carries on stays open; the others are drawn.
    for (Run& run : runs) {
      auto same = std::find_if(next.begin(), next.end(),
                               [&](const Run& n) { return n.c0 == run.c0 && n.c1 == run.c1; });
      if (same != next.end()) {
        same->r0 = run.r0;
      } else {
        emit(run.c0, run.c1, run.r0, r);
      }
    }
    runs.swap(next);
  }
}

const std::vector<FramePlanner::Run>& FramePlanner::group(
    const DrawList& frame, const std::function<const void*(size_t command)>& textureOf) {
  runs_.clear();
  size_t used = 0;
  const std::vector<DrawCommand>& cmds = frame.commands();
  if (out_.canvas.width <= 0 || out_.canvas.height <= 0) return runs_;
  const float sx = float(out_.w) / out_.canvas.width, sy = float(out_.h) / out_.canvas.height;
  const float top = out_.canvas.height;
  // A piece's output box, a pixel wider all round: boxes that do not meet
  // share no pixel.
  auto boxOfPiece = [&](const DrawPiece& p) {
    const DrawCommand& cmd = cmds[p.command];
    const Box b = p.kind == DrawPiece::Kind::Cut ? boxOf(p.cut, 4)
                  : p.kind == DrawPiece::Kind::Quad
                      ? boxOf(&cmd.vertices[size_t(p.quad) * 4], 4)
                      : boxOf(cmd.vertices.data(), cmd.vertices.size());
    return Box{out_.x0 + b.x0 * sx - 1, out_.y0 + (top - b.y1) * sy - 1, out_.x0 + b.x1 * sx + 1,
               out_.y0 + (top - b.y0) * sy + 1};
  };
  auto meets = [](const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
  };
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const DrawPiece& p = pieces_[i];
    const void* tex = textureOf(p.command);
    if (!tex) continue;
    const BlendFunc blend = cmds[p.command].blend;
    const Box box = boxOfPiece(p);
    size_t into = used;
    if (!planning_ && used > 0 && gathering_[used - 1].texture == tex &&
        gathering_[used - 1].blend == blend)
      into = used - 1;
    for (size_t k = used; planning_ && k-- > 0;) {
      Gathering& g = gathering_[k];
      if (g.texture == tex && g.blend == blend) {
        into = k;
        break;
      }
      if (!meets(g.all, box)) continue;
      if (std::any_of(g.boxes.begin(), g.boxes.end(), [&](const Box& b) { return meets(b, box); }))
        break;
    }
    if (into == used) {
      if (used == gathering_.size()) gathering_.emplace_back();
      Gathering& g = gathering_[used++];
      g.texture = tex;
      g.blend = blend;
      g.all = box;
      g.boxes.clear();
      g.pieces.clear();
    }
    Gathering& g = gathering_[into];
    g.all = {std::min(g.all.x0, box.x0), std::min(g.all.y0, box.y0), std::max(g.all.x1, box.x1),
             std::max(g.all.y1, box.y1)};
    g.boxes.push_back(box);
    g.pieces.push_back(i);
  }
  grouped_.clear();
  for (size_t k = 0; k < used; ++k) {
    runs_.push_back({grouped_.size(), gathering_[k].pieces.size()});
    for (size_t i : gathering_[k].pieces) grouped_.push_back(pieces_[i]);
  }
  pieces_.swap(grouped_);
  return runs_;
}

}  // namespace eng
