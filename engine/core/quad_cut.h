// Cutting a drawn quad down to part of it with its picture mapped as before,
// shared by the frame planner and the browser's cull.
#pragma once

#include "engine/core/draw.h"

namespace eng {

// The quad is a parallelogram (within rounding) with its picture mapped
// onto it linearly.
bool isParallelogram(const Vertex* v);
// Its first two edges lie along the canvas' axes.
bool edgesAlongAxes(const Vertex* v);
// All four corners have one colour.
bool oneColour(const Vertex* v);

enum class QuadCut { Whole, Part, Nothing };

// The quad cut down to the part of its picture within [cu0, cu1) x
// [cv0, cv1) (picture coordinates, 0..1). Whole when it lies within, or when
// a straight cut would not keep it exact (corners of several colours, a
// mapping that is not linear).
QuadCut cutQuadToPicturePart(const Vertex* v, float cu0, float cv0, float cu1, float cv1,
                             Vertex out[4]);
// An upright quad of one colour cut down to the part of it inside the box
// [x0, x1) x [y0, y1) of the canvas, its picture mapped as before; the
// caller checks that it is upright and of one colour.
QuadCut cutQuadToBox(const Vertex* v, float x0, float y0, float x1, float y1, Vertex out[4]);

}  // namespace eng
