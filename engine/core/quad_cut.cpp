/*
 * Trims a textured quad either to a range of its picture or to a box on the canvas, moving
 * positions and picture coordinates together. Both cuts first compare bounds and return Nothing or
 * Whole without writing `out`, so a caller reads `out` only after Part. Otherwise each new corner
 * is solved as v[0] plus shares of the edges to v[1] and v[2], which needs v[3] opposite v[0].
 */
#include "engine/core/quad_cut.h"

#include <algorithm>
#include <cmath>

namespace eng {

bool isParallelogram(const Vertex* v) {
  auto near = [](float a, float b, float scale) {
    return std::fabs(a - b) <= 1e-3f * std::max(1.0f, scale);
  };
  const float span = std::fabs(v[1].pos.x - v[0].pos.x) + std::fabs(v[2].pos.y - v[0].pos.y) +
                     std::fabs(v[1].pos.y - v[0].pos.y) + std::fabs(v[2].pos.x - v[0].pos.x);
  // The fourth corner must be v[1] + v[2] - v[0]: (0,0), (10,0), (0,5) call for (10,5), here
  // within 0.015 as span is 15.
  return near(v[3].pos.x, v[1].pos.x + v[2].pos.x - v[0].pos.x, span) &&
         near(v[3].pos.y, v[1].pos.y + v[2].pos.y - v[0].pos.y, span) &&
         near(v[3].u, v[1].u + v[2].u - v[0].u, 1) && near(v[3].v, v[1].v + v[2].v - v[0].v, 1);
}

bool edgesAlongAxes(const Vertex* v) {
  constexpr float kFlat = 1e-3f;
  const float e1x = v[1].pos.x - v[0].pos.x, e1y = v[1].pos.y - v[0].pos.y;
  const float e2x = v[2].pos.x - v[0].pos.x, e2y = v[2].pos.y - v[0].pos.y;
  // The second case is a quad turned a quarter. v[3] is not looked at.
  return (std::fabs(e1y) < kFlat && std::fabs(e2x) < kFlat) ||
         (std::fabs(e1x) < kFlat && std::fabs(e2y) < kFlat);
}

bool oneColour(const Vertex* v) {
  for (int k = 1; k < 4; ++k)
    if (!(v[k].color == v[0].color)) return false;
  return true;
}

QuadCut cutQuadToPicturePart(const Vertex* v, float cu0, float cv0, float cu1, float cv1,
                             Vertex out[4]) {
  // Mirrored or turned pictures need not have their smallest u and v at v[0].
  float u0 = v[0].u, u1 = v[0].u, v0 = v[0].v, v1 = v[0].v;
  for (int k = 1; k < 4; ++k) {
    u0 = std::min(u0, v[k].u), u1 = std::max(u1, v[k].u);
    v0 = std::min(v0, v[k].v), v1 = std::max(v1, v[k].v);
  }
  const float a0 = std::max(u0, cu0), a1 = std::min(u1, cu1);
  const float b0 = std::max(v0, cv0), b1 = std::min(v1, cv1);
  if (a1 <= a0 || b1 <= b0) return QuadCut::Nothing;
  if (a0 <= u0 && a1 >= u1 && b0 <= v0 && b1 >= v1) return QuadCut::Whole;
  // Only what a straight cut keeps exact: one colour, a linear mapping.
  if (!oneColour(v) || !isParallelogram(v)) return QuadCut::Whole;
  const float t1u = v[1].u - v[0].u, t1v = v[1].v - v[0].v;
  const float t2u = v[2].u - v[0].u, t2v = v[2].v - v[0].v;
  const float det = t1u * t2v - t2u * t1v;
  // Without area in the picture the division below has no usable answer.
  if (std::fabs(det) < 1e-9f) return QuadCut::Whole;
  const Vec2 p0 = v[0].pos, e1 = v[1].pos - v[0].pos, e2 = v[2].pos - v[0].pos;
  const float us[4] = {a0, a1, a0, a1}, vs[4] = {b0, b0, b1, b1};
  for (int k = 0; k < 4; ++k) {
    const float du = us[k] - v[0].u, dv = vs[k] - v[0].v;
    // Solves du = a * t1u + b * t2u and dv likewise. With u running 0..1 along the first edge, a
    // cut at u 0.25 gives a = 0.25, a quarter along it.
    const float a = (du * t2v - t2u * dv) / det, b = (t1u * dv - du * t1v) / det;
    out[k].pos = p0 + e1 * a + e2 * b;
    out[k].u = us[k];
    out[k].v = vs[k];
    out[k].color = v[0].color;
  }
  return QuadCut::Part;
}

QuadCut cutQuadToBox(const Vertex* v, float kx0, float ky0, float kx1, float ky1, Vertex out[4]) {
  float bx0 = v[0].pos.x, by0 = v[0].pos.y, bx1 = bx0, by1 = by0;
  for (int k = 1; k < 4; ++k) {
    bx0 = std::min(bx0, v[k].pos.x), bx1 = std::max(bx1, v[k].pos.x);
    by0 = std::min(by0, v[k].pos.y), by1 = std::max(by1, v[k].pos.y);
  }
  // Touching the box only along an edge counts as outside.
  if (bx1 <= kx0 || kx1 <= bx0 || by1 <= ky0 || ky1 <= by0) return QuadCut::Nothing;
  if (bx0 >= kx0 && bx1 <= kx1 && by0 >= ky0 && by1 <= ky1) return QuadCut::Whole;
  const float e1x = v[1].pos.x - v[0].pos.x, e1y = v[1].pos.y - v[0].pos.y;
  const float e2x = v[2].pos.x - v[0].pos.x, e2y = v[2].pos.y - v[0].pos.y;
  const float det = e1x * e2y - e2x * e1y;
  if (std::fabs(det) < 1e-6f) return QuadCut::Whole;
  const float x0 = std::max(bx0, kx0), x1 = std::min(bx1, kx1);
  const float y0 = std::max(by0, ky0), y1 = std::min(by1, ky1);
  // For an upright quad the bounds are its outline, so the clipped bounds are the exact result.
  const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  for (int k = 0; k < 4; ++k) {
    const float dx = xs[k] - v[0].pos.x, dy = ys[k] - v[0].pos.y;
    const float a = (dx * e2y - e2x * dy) / det, c = (e1x * dy - dx * e1y) / det;
    out[k].pos = Vec2(xs[k], ys[k]);
    out[k].u = v[0].u + (v[1].u - v[0].u) * a + (v[2].u - v[0].u) * c;
    out[k].v = v[0].v + (v[1].v - v[0].v) * a + (v[2].v - v[0].v) * c;
    out[k].color = v[0].color;
  }
  return QuadCut::Part;
}

}  // namespace eng
