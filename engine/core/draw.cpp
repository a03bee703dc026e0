// Draw list building: quads and triangle lists grouped by texture and blend.
#include "engine/core/draw.h"

namespace eng {

namespace {

// A command can take more vertices while its 16-bit indices still fit.
constexpr size_t kMaxVerticesPerCommand = 65536;

DrawCommand& commandFor(std::vector<DrawCommand>& cmds, const std::shared_ptr<Texture>& tex,
                        BlendFunc blend, size_t extraVertices) {
  if (!cmds.empty()) {
    DrawCommand& last = cmds.back();
    if (last.texture == tex && last.blend == blend &&
        last.vertices.size() + extraVertices <= kMaxVerticesPerCommand)
      return last;
  }
  DrawCommand c;
  c.texture = tex;
  c.blend = blend;
  cmds.push_back(std::move(c));
  return cmds.back();
}

}  // namespace

void DrawList::addQuad(const std::shared_ptr<Texture>& tex, BlendFunc blend, const Vertex quad[4]) {
  DrawCommand& c = commandFor(commands_, tex, blend, 4);
  auto base = static_cast<uint16_t>(c.vertices.size());
  c.vertices.insert(c.vertices.end(), quad, quad + 4);
  // bl, br, tl, tr: two triangles bl-br-tl and br-tr-tl.
  const uint16_t idx[6] = {base,
                           uint16_t(base + 1),
                           uint16_t(base + 2),
                           uint16_t(base + 1),
                           uint16_t(base + 3),
                           uint16_t(base + 2)};
  c.indices.insert(c.indices.end(), idx, idx + 6);
  ++quadCount_;
}

void DrawList::addTriangles(const std::shared_ptr<Texture>& tex, BlendFunc blend, const Vertex* v,
                            size_t nv, const uint16_t* idx, size_t ni) {
  if (nv == 0 || ni < 3) return;
  if (nv > kMaxVerticesPerCommand) nv = kMaxVerticesPerCommand;
  DrawCommand& c = commandFor(commands_, tex, blend, nv);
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
