// What the runtime hands a driver to draw: textured quads (or triangle
// lists) in canvas space with per-vertex colour, grouped by texture and
// blend function. Both drivers consume the same list, so the headless
// driver's software rasteriser and the window agree on what a frame is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/math.h"

namespace eng {

class Texture;

// Blend factors a sprite may carry. The pair {Zero, OneMinusSrcAlpha} is the
// "erase" blend used by erasable masks.
enum class BlendFactor : uint8_t {
  Zero,
  One,
  SrcAlpha,
  OneMinusSrcAlpha,
  DstAlpha,
  OneMinusDstAlpha,
  SrcColor,
  OneMinusSrcColor,
  DstColor,
  OneMinusDstColor,
};

struct BlendFunc {
  BlendFactor src = BlendFactor::One;  // textures are premultiplied
  BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
  constexpr bool operator==(const BlendFunc&) const = default;
  static constexpr BlendFunc alphaPremultiplied() {
    return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
  }
  static constexpr BlendFunc alphaNonPremultiplied() {
    return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
  }
  static constexpr BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
  static constexpr BlendFunc erase() { return {BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha}; }
};

struct Vertex {
  Vec2 pos;            // canvas units
  float u = 0, v = 0;  // texture coordinates, 0..1, v = 0 at the image's top row
  Color4B color;       // multiplies the texel (premultiplied by the vertex alpha)
};

// One batch: triangles (indices into vertices) sharing a texture and a blend.
struct DrawCommand {
  std::shared_ptr<Texture> texture;  // null draws solid vertex colour
  BlendFunc blend;
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
};

class DrawList {
 public:
  DrawList() = default;
  // Copies hold the commands only, not the storage kept for reuse.
  DrawList(const DrawList& o) : commands_(o.commands_), quadCount_(o.quadCount_) {}
  DrawList& operator=(const DrawList& o) {
    if (this != &o) {
      commands_ = o.commands_;
      quadCount_ = o.quadCount_;
    }
    return *this;
  }
  DrawList(DrawList&&) noexcept = default;
  DrawList& operator=(DrawList&&) noexcept = default;

  // Appends a quad (bl, br, tl, tr order of corners), merging it into the
  // last command when texture and blend match. With a view set, a quad that
  // lies wholly outside it, or has no area, is left out: it would draw
  // nothing.
  void addQuad(const std::shared_ptr<Texture>& tex, BlendFunc blend, const Vertex quad[4]);
  void addTriangles(const std::shared_ptr<Texture>& tex, BlendFunc blend, const Vertex* v,
                    size_t nv, const uint16_t* idx, size_t ni);
  // Empties the list and lets go of its textures; the batches' storage is
  // kept, so a list refilled every frame stops allocating.
  void clear();
  const std::vector<DrawCommand>& commands() const { return commands_; }
  // The visible rectangle in canvas units (the director sets the canvas);
  // without one every quad is kept.
  void setView(const Rect& view) {
    view_ = view;
    hasView_ = true;
  }
  size_t quadCount() const { return quadCount_; }

 private:
  DrawCommand& commandFor(const std::shared_ptr<Texture>& tex, BlendFunc blend,
                          size_t extraVertices);

  std::vector<DrawCommand> commands_;
  std::vector<DrawCommand> spare_;  // emptied batches, no texture, capacity kept
  size_t quadCount_ = 0;
  Rect view_;
  bool hasView_ = false;
};

}  // namespace eng
