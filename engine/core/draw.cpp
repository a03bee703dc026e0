// Draw list building: quads and triangle lists grouped by texture and blend.
#include "engine/core/draw.h"

#include <cmath>

namespace eng {

namespace {

// A command can take more vertices while its 16-bit indices still fit.
constexpr size_t kMaxVerticesPerCommand = 65536;

}  // namespace

void DrawList::clear() {
  // Last first, so that the next frame's first batch gets back the first
  // batch's storage.
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    it->texture.reset();
    it->vertices.clear();
    it->indices.clear();
    spare_.push_back(std::move(*it));
  }
  commands_.clear();
  quadCount_ = 0;
}

DrawCommand& DrawList::commandFor(const std::shared_ptr<Texture>& tex, BlendFunc blend,
                                  size_t extraVertices) {
  if (!commands_.empty()) {
    DrawCommand& last = commands_.back();
    if (last.texture == tex && last.blend == blend &&
        last.vertices.size() + extraVertices <= kMaxVerticesPerCommand)
      return last;
  }
  if (spare_.empty()) {
    commands_.emplace_back();
  } else {
    commands_.push_back(std::move(spare_.back()));
    spare_.pop_back();
  }
  DrawCommand& c = commands_.back();
  c.texture = tex;
  c.blend = blend;
  return c;
}

void DrawList::addQuad(const std::shared_ptr<Texture>& tex, BlendFunc blend, const Vertex quad[4]) {
  if (hasView_) {
    const Vec2 &a = quad[0].pos, &b = quad[1].pos, &c = quad[2].pos;
    // The quad is a parallelogram: its area from two of its edges.
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0) return;
    float x0 = a.x, x1 = a.x, y0 = a.y, y1 = a.y;
    for (int i = 1; i < 4; ++i) {
      x0 = std::fmin(x0, quad[i].pos.x);
      x1 = std::fmax(x1, quad[i].pos.x);
      y0 = std::fmin(y0, quad[i].pos.y);
      y1 = std::fmax(y1, quad[i].pos.y);
    }
    if (x1 <= view_.minX() || x0 >= view_.maxX() || y1 <= view_.minY() || y0 >= view_.maxY())
      return;
  }
  DrawCommand& c = commandFor(tex, blend, 4);
  auto base = static_cast<uint16_t>(c.vertices.size());
  // One element at a time: cheaper than a range insert for so few.
  for (int i = 0; i < 4; ++i) c.vertices.push_back(quad[i]);
  // bl, br, tl, tr: two triangles bl-br-tl and br-tr-tl.
  c.indices.push_back(base);
  c.indices.push_back(uint16_t(base + 1));
  c.indices.push_back(uint16_t(base + 2));
  c.indices.push_back(uint16_t(base + 1));
  c.indices.push_back(uint16_t(base + 3));
  c.indices.push_back(uint16_t(base + 2));
  ++quadCount_;
}

void DrawList::addTriangles(const std::shared_ptr<Texture>& tex, BlendFunc blend, const Vertex* v,
                            size_t nv, const uint16_t* idx, size_t ni) {
  if (nv == 0 || ni < 3) return;
  if (nv > kMaxVerticesPerCommand) nv = kMaxVerticesPerCommand;
  DrawCommand& c = commandFor(tex, blend, nv);
  auto base = static_cast<uint16_t>(c.vertices.size());
  c.vertices.insert(c.vertices.end(), v, v + nv);
  size_t whole = ni - ni % 3;
  for (size_t i = 0; i < whole; i += 3) {
    // Triangles that point outside the given vertices are dropped.
    if (idx[i] >= nv || idx[i + 1] >= nv || idx[i + 2] >= nv) continue;
    c.indices.push_back(uint16_t(base + idx[i]));
    c.indices.push_back(uint16_t(base + idx[i + 1]));
    c.indices.push_back(uint16_t(base + idx[i + 2]));
  }
}

}  // namespace eng
