#include "engine/core/frame_cull.h"

#include <algorithm>
#include <cmath>

#include "engine/core/quad_cut.h"

namespace eng {

PictureContent measurePictureContent(const Image& img) {
  const int w = img.width, h = img.height;
  PictureContent c;
  if (w <= 0 || h <= 0 || img.rgba.size() < size_t(w) * size_t(h) * 4) return c;
  int x0 = w, y0 = h, x1 = 0, y1 = 0;
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &img.rgba[size_t(y) * size_t(w) * 4];
    int first = -1, last = -1;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = row + size_t(x) * 4;
      if (p[3] != 255) opaque = false;
      if ((p[0] | p[1] | p[2] | p[3]) == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last + 1);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  c.opaque = opaque;
  c.blank = x1 <= x0 || y1 <= y0;
  if (!c.blank) {
    c.u0 = float(std::max(x0 - 1, 0)) / float(w);
    c.u1 = float(std::min(x1 + 1, w)) / float(w);
    c.v0 = float(std::max(y0 - 1, 0)) / float(h);
    c.v1 = float(std::min(y1 + 1, h)) / float(h);
  }
  return c;
}

namespace {

bool isQuads(const DrawCommand& cmd) {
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

// An opaque texel drawn with this blend leaves nothing of what is below.
bool coversWhatIsBelow(BlendFunc b) {
  return (b.src == BlendFactor::One || b.src == BlendFactor::SrcAlpha) &&
         (b.dst == BlendFactor::Zero || b.dst == BlendFactor::OneMinusSrcAlpha);
}

// A fully clear texel drawn with this blend leaves what is below as it was.
bool clearLeavesBelow(BlendFunc b) {
  return b.dst == BlendFactor::One || b.dst == BlendFactor::OneMinusSrcAlpha ||
         b.dst == BlendFactor::OneMinusSrcColor;
}

bool isUpright(const Vertex* v) { return edgesAlongAxes(v); }

// A box of the canvas (x0..x1, y0..y1 in canvas units).
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box boxOf(const Vertex* v, size_t n) {
  Box b{v[0].pos.x, v[0].pos.y, v[0].pos.x, v[0].pos.y};
  for (size_t k = 1; k < n; ++k) {
    b.x0 = std::min(b.x0, v[k].pos.x), b.x1 = std::max(b.x1, v[k].pos.x);
    b.y0 = std::min(b.y0, v[k].pos.y), b.y1 = std::max(b.y1, v[k].pos.y);
  }
  return b;
}

// An upright quad showing only its picture's texels, at full opacity, that
// spans the canvas from one side to the other and reaches one of the other
// two sides: what it leaves of the canvas is one band along the remaining
// side (`open`, empty when it covers the whole canvas). Whether its picture
// is opaque the caller asks.
bool leavesABand(const Vertex* v, Size canvas, Box& open) {
  for (int k = 0; k < 4; ++k)
    if (v[k].color.a != 255 || v[k].u < 0 || v[k].u > 1 || v[k].v < 0 || v[k].v > 1) return false;
  if (!isParallelogram(v) || !isUpright(v)) return false;
  const Box b = boxOf(v, 4);
  constexpr float kEdge = 1e-3f;
  const bool left = b.x0 <= kEdge, right = b.x1 >= canvas.width - kEdge;
  const bool foot = b.y0 <= kEdge, head = b.y1 >= canvas.height - kEdge;
  open = {0, 0, canvas.width, canvas.height};
  if (left && right && foot && head) {
    open = {};
  } else if (left && right && foot) {
    open.y0 = b.y1;
  } else if (left && right && head) {
    open.y1 = b.y0;
  } else if (foot && head && left) {
    open.x0 = b.x1;
  } else if (foot && head && right) {
    open.x1 = b.x0;
  } else {
    return false;
  }
  return true;
}

using Cut = QuadCut;

// The quad cut down to the part of its picture that is not fully clear.
Cut cutToContent(const Vertex* v, const PictureContent& c, Vertex out[4]) {
  if (c.blank) return Cut::Nothing;
  return cutQuadToPicturePart(v, c.u0, c.v0, c.u1, c.v1, out);
}

// An upright quad cut down to the part of it inside `keep` (canvas units),
// its picture mapped as before.
Cut cutToBox(const Vertex* v, const Box& keep, Vertex out[4]) {
  const Box b = boxOf(v, 4);
  if (!b.meets(keep)) return Cut::Nothing;
  if (b.x0 >= keep.x0 && b.x1 <= keep.x1 && b.y0 >= keep.y0 && b.y1 <= keep.y1) return Cut::Whole;
  if (!oneColour(v) || !isParallelogram(v) || !isUpright(v)) return Cut::Whole;
  return cutQuadToBox(v, keep.x0, keep.y0, keep.x1, keep.y1, out);
}

}  // namespace

CullCounts cullFrame(const DrawList& frame, Size canvas, float pixelsX, float pixelsY,
                     const std::function<PictureContent(const DrawCommand&)>& contentOf,
                     const DrawShown& draw) {
  CullCounts counts;
  // What is drawn before the last opaque picture over the whole canvas, or
  // over all of it but a band along one side, shows at most in that band:
  // it is cut to the band, and what lies outside it is not drawn.
  const std::vector<DrawCommand>& cmds = frame.commands();
  size_t coverCmd = 0, coverQuad = 0;
  bool covered = false;
  Box band;
  for (size_t c = cmds.size(); c-- > 0 && !covered;) {
    const DrawCommand& cmd = cmds[c];
    if (!cmd.texture || !coversWhatIsBelow(cmd.blend) || !isQuads(cmd)) continue;
    for (size_t q = cmd.vertices.size() / 4; q-- > 0;) {
      if (!leavesABand(&cmd.vertices[q * 4], canvas, band)) continue;
      if (!contentOf(cmd).opaque) break;
      coverCmd = c, coverQuad = q, covered = true;
      break;
    }
  }
  // The band reaches two output pixels under the cover's edge, so the
  // pixels along it are drawn as before whichever side the edge gives them.
  Box keep = band;
  if (covered && !band.empty() && pixelsX > 0 && pixelsY > 0) {
    const float mx = 2.0f / pixelsX, my = 2.0f / pixelsY;
    keep = {band.x0 - mx, band.y0 - my, band.x1 + mx, band.y1 + my};
  }
  static const uint16_t kQuadIdx[6] = {0, 1, 2, 1, 3, 2};
  for (size_t c = 0; c < cmds.size(); ++c) {
    const DrawCommand& cmd = cmds[c];
    if (cmd.vertices.empty() || cmd.indices.size() < 3) continue;
    const bool quads = isQuads(cmd);
    const bool allBelow = covered && c < coverCmd;
    const bool partBelow = covered && c == coverCmd;
    if (allBelow && (band.empty() ||
                     (!quads && !boxOf(cmd.vertices.data(), cmd.vertices.size()).meets(keep)))) {
      counts.hiddenQuads += cmd.indices.size() / 6;
      continue;
    }
    PictureContent content;
    if (cmd.texture) content = contentOf(cmd);
    // Quads of a picture that blend to nothing where it is clear are drawn
    // only over the part of the picture that is not.
    const bool trim =
        quads && cmd.texture && clearLeavesBelow(cmd.blend) &&
        (content.blank || content.u0 > 0 || content.v0 > 0 || content.u1 < 1 || content.v1 < 1);
    if (!quads || (!trim && !allBelow && !partBelow)) {
      draw(c, cmd.vertices.data(), cmd.vertices.size(), cmd.indices.data(), cmd.indices.size());
      continue;
    }
    const size_t nq = cmd.vertices.size() / 4;
    for (size_t q = 0; q < nq; ++q) {
      const Vertex* v = &cmd.vertices[q * 4];
      const bool hidden = allBelow || (partBelow && q < coverQuad);
      Vertex inBand[4];
      Cut banded = Cut::Whole;
      if (hidden) {
        banded = band.empty() ? Cut::Nothing : cutToBox(v, keep, inBand);
        if (banded == Cut::Nothing) {
          ++counts.hiddenQuads;
          continue;
        }
        if (banded == Cut::Part) v = inBand;
      }
      Vertex cut[4];
      Cut shown = trim ? cutToContent(v, content, cut) : Cut::Whole;
      if (shown == Cut::Whole && banded == Cut::Part) {
        std::copy_n(inBand, 4, cut);
        shown = Cut::Part;
      }
      switch (shown) {
        case Cut::Nothing:
          ++counts.hiddenQuads;
          break;
        case Cut::Part:
          ++counts.trimmedQuads;
          draw(c, cut, 4, kQuadIdx, 6);
          break;
        case Cut::Whole:
          draw(c, v, 4, kQuadIdx, 6);
          break;
      }
    }
  }
  return counts;
}

}  // namespace eng
