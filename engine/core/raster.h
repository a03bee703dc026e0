// A small software rasteriser: draws a draw list (textured, vertex-coloured
// triangles with their blend functions) into an RGBA image. Render textures
// draw with it in every driver, and the headless driver renders its frames
// (screenshots) with it.
#pragma once

#include "engine/core/draw.h"
#include "engine/core/texture.h"

namespace eng {

enum class Sampling { Nearest, Bilinear };

// Canvas units -> pixel coordinates of a width x height image (x right,
// y down from the top row), stretching the canvas over the whole image.
Affine canvasToImageTransform(Size canvas, int width, int height);

// Draws every command into `target` (premultiplied RGBA, rows top to
// bottom). `toPixels` maps vertex positions to pixel coordinates.
void rasterize(const DrawList& list, Image& target, const Affine& toPixels,
               Sampling sampling = Sampling::Bilinear);
void rasterizeCommand(const DrawCommand& cmd, Image& target, const Affine& toPixels,
                      Sampling sampling = Sampling::Bilinear);

// Fills the whole image with one (premultiplied) colour.
void fillImage(Image& img, Color4B color);
// Allocates a width x height image filled with `color`.
Image makeImage(int width, int height, Color4B color = Color4B{0, 0, 0, 0});
// Straight-alpha copy of a premultiplied image (for PNG files).
Image unpremultiplied(const Image& img);

}  // namespace eng
