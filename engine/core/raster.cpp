// Software rasteriser for draw lists. Triangles are filled at pixel centres
// with a top-left rule, so two triangles sharing an edge never draw a pixel
// twice (which would darken the diagonal of every half-transparent quad).
#include "engine/core/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

struct RGBA {
  float r, g, b, a;
};

RGBA toFloat(Color4B c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

RGBA texel(const Image& img, int x, int y) {
  x = std::clamp(x, 0, img.width - 1);
  y = std::clamp(y, 0, img.height - 1);
  const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

RGBA sample(const Image& img, float u, float v, Sampling s) {
  float fx = u * float(img.width), fy = v * float(img.height);
  if (s == Sampling::Nearest) return texel(img, int(std::floor(fx)), int(std::floor(fy)));
  fx -= 0.5f;
  fy -= 0.5f;
  float x0f = std::floor(fx), y0f = std::floor(fy);
  float tx = fx - x0f, ty = fy - y0f;
  int x0 = int(x0f), y0 = int(y0f);
  RGBA a = texel(img, x0, y0), b = texel(img, x0 + 1, y0);
  RGBA c = texel(img, x0, y0 + 1), d = texel(img, x0 + 1, y0 + 1);
  auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
  return {lerp(lerp(a.r, b.r, tx), lerp(c.r, d.r, tx), ty),
          lerp(lerp(a.g, b.g, tx), lerp(c.g, d.g, tx), ty),
          lerp(lerp(a.b, b.b, tx), lerp(c.b, d.b, tx), ty),
          lerp(lerp(a.a, b.a, tx), lerp(c.a, d.a, tx), ty)};
}

// The alpha of `sample`, alone, by the same arithmetic.
float sampleAlpha(const Image& img, float u, float v, Sampling s) {
  auto alphaAt = [&img](int x, int y) {
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    return img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4 + 3] / 255.f;
  };
  float fx = u * float(img.width), fy = v * float(img.height);
  if (s == Sampling::Nearest) return alphaAt(int(std::floor(fx)), int(std::floor(fy)));
  fx -= 0.5f;
  fy -= 0.5f;
  float x0f = std::floor(fx), y0f = std::floor(fy);
  float tx = fx - x0f, ty = fy - y0f;
  int x0 = int(x0f), y0 = int(y0f);
  float a = alphaAt(x0, y0), b = alphaAt(x0 + 1, y0);
  float c = alphaAt(x0, y0 + 1), d = alphaAt(x0 + 1, y0 + 1);
  auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
  return lerp(lerp(a, b, tx), lerp(c, d, tx), ty);
}

// Factor for one channel: `s` / `d` are that channel of source and
// destination, `sa` / `da` their alphas.
float factor(BlendFactor f, float s, float sa, float d, float da) {
  switch (f) {
    case BlendFactor::Zero:
      return 0;
    case BlendFactor::One:
      return 1;
    case BlendFactor::SrcAlpha:
      return sa;
    case BlendFactor::OneMinusSrcAlpha:
      return 1 - sa;
    case BlendFactor::DstAlpha:
      return da;
    case BlendFactor::OneMinusDstAlpha:
      return 1 - da;
    case BlendFactor::SrcColor:
      return s;
    case BlendFactor::OneMinusSrcColor:
      return 1 - s;
    case BlendFactor::DstColor:
      return d;
    case BlendFactor::OneMinusDstColor:
      return 1 - d;
  }
  return 0;
}

// Rounds half away from zero, as lround does: for 0 <= y <= 255 adding a
// half in double precision is exact, so the floor is the rounded value.
uint8_t toByte(float v) {
  float y = std::clamp(v, 0.f, 1.f) * 255.f;
  return uint8_t(int(double(y) + 0.5));
}

void blendPixel(uint8_t* px, const RGBA& src, BlendFunc bf) {
  RGBA dst{px[0] / 255.f, px[1] / 255.f, px[2] / 255.f, px[3] / 255.f};
  const float sv[4] = {src.r, src.g, src.b, src.a};
  const float dv[4] = {dst.r, dst.g, dst.b, dst.a};
  for (int k = 0; k < 4; ++k) {
    float fs = factor(bf.src, sv[k], src.a, dv[k], dst.a);
    float fd = factor(bf.dst, sv[k], src.a, dv[k], dst.a);
    px[k] = toByte(sv[k] * fs + dv[k] * fd);
  }
}

struct P {
  float x, y;
};

float edge(P a, P b, P p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// With the triangle wound so that its area is positive (in y-down pixel
// space), an edge owns the pixel centres lying exactly on it when it is a
// top edge (horizontal, interior below) or a left edge.
bool ownsBoundary(P a, P b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  return (dy == 0 && dx < 0) || dy > 0;
}

void fillTriangle(const Vertex* tv[3], const P pp[3], const DrawCommand& cmd, Image& target,
                  Sampling sampling) {
  P p0 = pp[0], p1 = pp[1], p2 = pp[2];
  const Vertex* v0 = tv[0];
  const Vertex* v1 = tv[1];
  const Vertex* v2 = tv[2];
  float area = edge(p0, p1, p2);
  if (area == 0 || !std::isfinite(area)) return;
  if (area < 0) {
    std::swap(p1, p2);
    std::swap(v1, v2);
    area = -area;
  }
  float minX = std::min({p0.x, p1.x, p2.x}), maxX = std::max({p0.x, p1.x, p2.x});
  float minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
  int x0 = std::max(0, int(std::floor(minX))),
      x1 = std::min(target.width - 1, int(std::ceil(maxX)));
  int y0 = std::max(0, int(std::floor(minY))),
      y1 = std::min(target.height - 1, int(std::ceil(maxY)));
  if (x0 > x1 || y0 > y1) return;

  bool own0 = ownsBoundary(p1, p2), own1 = ownsBoundary(p2, p0), own2 = ownsBoundary(p0, p1);
  const Image* tex = cmd.texture && !cmd.texture->image().empty() ? &cmd.texture->image() : nullptr;
  RGBA c0 = toFloat(v0->color), c1 = toFloat(v1->color), c2 = toFloat(v2->color);
  float inv = 1.0f / area;
  // A blend that keeps nothing of the source (an eraser) leaves a pixel that
  // is already fully clear as it is: no need to sample or blend it.
  const bool keepsClearPixels = cmd.blend.src == BlendFactor::Zero;
  // The erase blend (zero, one minus source alpha) needs the source's alpha
  // only: each channel becomes d * (1 - a), the same sums blendPixel makes.
  const bool erases = cmd.blend == BlendFunc::erase();

  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      P p{float(x) + 0.5f, float(y) + 0.5f};
      float w0 = edge(p1, p2, p), w1 = edge(p2, p0, p), w2 = edge(p0, p1, p);
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      if ((w0 == 0 && !own0) || (w1 == 0 && !own1) || (w2 == 0 && !own2)) continue;
      uint8_t* px = &target.rgba[(size_t(y) * size_t(target.width) + size_t(x)) * 4];
      if (keepsClearPixels && (px[0] | px[1] | px[2] | px[3]) == 0) continue;
      float b0 = w0 * inv, b1 = w1 * inv, b2 = w2 * inv;
      if (erases) {
        float a = c0.a * b0 + c1.a * b1 + c2.a * b2;
        if (tex) {
          float u = v0->u * b0 + v1->u * b1 + v2->u * b2;
          float v = v0->v * b0 + v1->v * b1 + v2->v * b2;
          a = sampleAlpha(*tex, u, v, sampling) * a;
        }
        const float keep = 1 - a;
        for (int k = 0; k < 4; ++k) px[k] = toByte(px[k] / 255.f * keep);
        continue;
      }
      RGBA col{c0.r * b0 + c1.r * b1 + c2.r * b2, c0.g * b0 + c1.g * b1 + c2.g * b2,
               c0.b * b0 + c1.b * b1 + c2.b * b2, c0.a * b0 + c1.a * b1 + c2.a * b2};
      if (tex) {
        float u = v0->u * b0 + v1->u * b1 + v2->u * b2;
        float v = v0->v * b0 + v1->v * b1 + v2->v * b2;
        RGBA t = sample(*tex, u, v, sampling);
        col = {t.r * col.r, t.g * col.g, t.b * col.b, t.a * col.a};
      }
      blendPixel(px, col, cmd.blend);
    }
  }
}

}  // namespace

Affine canvasToImageTransform(Size canvas, int width, int height) {
  Affine m;
  if (canvas.width <= 0 || canvas.height <= 0) return m;
  m.a = float(width) / canvas.width;
  m.d = -float(height) / canvas.height;
  m.ty = float(height);
  return m;
}

void rasterizeCommand(const DrawCommand& cmd, Image& target, const Affine& toPixels,
                      Sampling sampling) {
  if (target.empty() || target.rgba.size() < size_t(target.width) * size_t(target.height) * 4)
    return;
  std::vector<P> pts(cmd.vertices.size());
  for (size_t i = 0; i < cmd.vertices.size(); ++i) {
    Vec2 q = toPixels.apply(cmd.vertices[i].pos);
    pts[i] = {q.x, q.y};
  }
  for (size_t i = 0; i + 2 < cmd.indices.size(); i += 3) {
    uint16_t a = cmd.indices[i], b = cmd.indices[i + 1], c = cmd.indices[i + 2];
    if (a >= pts.size() || b >= pts.size() || c >= pts.size()) continue;
    const Vertex* tv[3] = {&cmd.vertices[a], &cmd.vertices[b], &cmd.vertices[c]};
    const P pp[3] = {pts[a], pts[b], pts[c]};
    fillTriangle(tv, pp, cmd, target, sampling);
  }
}

void rasterize(const DrawList& list, Image& target, const Affine& toPixels, Sampling sampling) {
  for (const auto& cmd : list.commands()) rasterizeCommand(cmd, target, toPixels, sampling);
}

void fillImage(Image& img, Color4B c) {
  const size_t bytes = size_t(std::max(0, img.width)) * size_t(std::max(0, img.height)) * 4;
  if (c.r == c.g && c.g == c.b && c.b == c.a) {
    img.rgba.assign(bytes, c.r);  // transparent and white: one byte value
    return;
  }
  img.rgba.resize(bytes);
  const uint8_t px[4] = {c.r, c.g, c.b, c.a};
  for (size_t i = 0; i + 3 < bytes; i += 4) std::memcpy(&img.rgba[i], px, 4);
}

Image makeImage(int width, int height, Color4B color) {
  Image img;
  img.width = std::max(0, width);
  img.height = std::max(0, height);
  fillImage(img, color);
  return img;
}

Image unpremultiplied(const Image& img) {
  Image out = img;
  for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
    unsigned a = out.rgba[i + 3];
    if (a == 255) continue;
    if (a == 0) {
      out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 0;
      continue;
    }
    for (int k = 0; k < 3; ++k)
      out.rgba[i + k] = uint8_t(std::min(255u, (out.rgba[i + k] * 255u + a / 2) / a));
  }
  return out;
}

}  // namespace eng
