// What of a frame can show: the drivers that fill pixels on the CPU (the
// browser's software WebGL among them) spend most of a frame on texels that
// change nothing. Two kinds are left out here, with the pixels unchanged:
// what lies under the last opaque picture spanning the canvas (a room, a
// zoom view's backdrop), and the fully clear margins of pictures drawn with
// a blend that leaves the pixels below as they are where the texel is clear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/core/draw.h"
#include "engine/core/texture.h"

namespace eng {

// Where a picture's texels that are not fully clear (all four bytes zero)
// lie, in its own 0..1 coordinates (v down), widened by a texel on each side
// (as far as linear sampling of them reaches); `blank`: there are none.
// `opaque`: every texel is opaque.
struct PictureContent {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  bool blank = false, opaque = false;
};
PictureContent measurePictureContent(const Image& img);

// How much the last cullFrame left out.
struct CullCounts {
  size_t hiddenQuads = 0;   // not drawn at all
  size_t trimmedQuads = 0;  // drawn cut down
};

// Hands `draw` what shows of each command of `frame`, in order: the command's
// index and triangles (indices into the vertices given). `contentOf` is asked
// about textured commands only, and only about those that may show.
// `pixelsX`/`pixelsY`: output pixels per canvas unit (the band left beside a
// cover keeps two pixels under its edge).
using DrawShown =
    std::function<void(size_t command, const Vertex* v, size_t nv, const uint16_t* idx, size_t ni)>;
CullCounts cullFrame(const DrawList& frame, Size canvas, float pixelsX, float pixelsY,
                     const std::function<PictureContent(const DrawCommand&)>& contentOf,
                     const DrawShown& draw);

}  // namespace eng
