// Bar-type progress node: shows the part of its sprite's image that the
// percentage has revealed, growing out of the midpoint along the axes the
// change rate names.
#include "engine/nodes/progress_timer.h"

#include <algorithm>

namespace eng {

std::shared_ptr<ProgressTimer> ProgressTimer::create(const std::shared_ptr<Sprite>& sprite) {
  auto p = std::make_shared<ProgressTimer>();
  p->sprite_ = sprite;
  p->setAnchorPoint({0.5f, 0.5f});
  if (sprite) p->setContentSize(sprite->getContentSize());
  return p;
}

void ProgressTimer::setPercentage(float p) { percent_ = std::clamp(p, 0.f, 100.f); }

Rect ProgressTimer::visibleRect() const {
  Size s = getContentSize();
  float alpha = percent_ / 100.f;
  if (alpha <= 0) return Rect(0, 0, 0, 0);
  Vec2 mid = midpoint_;
  // Reversed, the bar grows from the opposite side.
  if (reverse_) mid = Vec2(1 - mid.x, 1 - mid.y);
  // Half extent in each axis: a growing axis follows the percentage, a fixed
  // one is always whole.
  float hx = 0.5f * ((1 - rate_.x) + alpha * rate_.x);
  float hy = 0.5f * ((1 - rate_.y) + alpha * rate_.y);
  float x0 = mid.x - hx, x1 = mid.x + hx, y0 = mid.y - hy, y1 = mid.y + hy;
  // A box that sticks out on one side is slid back inside.
  if (x0 < 0) {
    x1 -= x0;
    x0 = 0;
  }
  if (x1 > 1) {
    x0 -= x1 - 1;
    x1 = 1;
  }
  if (y0 < 0) {
    y1 -= y0;
    y0 = 0;
  }
  if (y1 > 1) {
    y0 -= y1 - 1;
    y1 = 1;
  }
  x0 = std::clamp(x0, 0.f, 1.f);
  y0 = std::clamp(y0, 0.f, 1.f);
  x1 = std::clamp(x1, 0.f, 1.f);
  y1 = std::clamp(y1, 0.f, 1.f);
  return Rect(x0 * s.width, y0 * s.height, (x1 - x0) * s.width, (y1 - y0) * s.height);
}

void ProgressTimer::draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color) {
  if (!sprite_ || !sprite_->getTexture() || opacity == 0) return;
  const auto& tex = sprite_->getTexture();
  float tw = float(tex->pixelsWide()), th = float(tex->pixelsHigh());
  Size s = getContentSize();
  Rect vis = visibleRect();
  if (tw <= 0 || th <= 0 || s.width <= 0 || s.height <= 0 || vis.size.width <= 0 ||
      vis.size.height <= 0)
    return;
  // The sprite's own tint and opacity go along with the node's.
  Color3B sc = sprite_->getColor();
  unsigned op = unsigned(opacity) * sprite_->getOpacity() / 255u;
  Color3B c{uint8_t(unsigned(color.r) * sc.r / 255u), uint8_t(unsigned(color.g) * sc.g / 255u),
            uint8_t(unsigned(color.b) * sc.b / 255u)};
  auto pm = [op](uint8_t v) { return uint8_t((unsigned(v) * op + 127) / 255); };
  Color4B vc{pm(c.r), pm(c.g), pm(c.b), uint8_t(op)};

  Rect tr = sprite_->getTextureRect();
  bool fx = sprite_->isFlippedX(), fy = sprite_->isFlippedY();
  // Node-space point -> texture coordinates (v = 0 at the image's top row).
  auto uv = [&](float x, float y, float& u, float& v) {
    float fxr = x / s.width, fyr = y / s.height;
    if (fx) fxr = 1 - fxr;
    if (fy) fyr = 1 - fyr;
    u = (tr.minX() + fxr * tr.size.width) / tw;
    v = (tr.minY() + (1 - fyr) * tr.size.height) / th;
  };
  const Vec2 corners[4] = {{vis.minX(), vis.minY()},
                           {vis.maxX(), vis.minY()},
                           {vis.minX(), vis.maxY()},
                           {vis.maxX(), vis.maxY()}};
  Vertex q[4];
  for (int i = 0; i < 4; ++i) {
    q[i].pos = toWorld.apply(corners[i]);
    uv(corners[i].x, corners[i].y, q[i].u, q[i].v);
    q[i].color = vc;
  }
  out.addQuad(tex, sprite_->getBlendFunc(), q);
}

}  // namespace eng
