// Sprites: one textured quad per sprite, showing the whole image or a part.
#include "engine/nodes/sprite.h"

namespace eng {

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
  auto s = std::make_shared<Sprite>();
  s->setTexture(file);
  return s;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(const std::shared_ptr<Texture>& tex) {
  auto s = std::make_shared<Sprite>();
  s->setTexture(tex);
  return s;
}

std::shared_ptr<Sprite> Sprite::create() { return std::make_shared<Sprite>(); }

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

void Sprite::setTexture(const std::string& file) {
  // The cache logs a missing file once; the sprite keeps the name so the
  // scene still tells what it was meant to show.
  setTexture(TextureCache::instance().addImage(file));
  file_ = file;
}

void Sprite::setTexture(const std::shared_ptr<Texture>& tex) {
  texture_ = tex;
  file_ = tex ? tex->key() : "";
  Size s = tex ? tex->contentSize() : Size();
  rect_ = Rect(0, 0, s.width, s.height);
  setContentSize(s);
}

void Sprite::setTextureRect(const Rect& pixels) {
  rect_ = pixels;
  setContentSize(pixels.size);
}

void Sprite::draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color) {
  if (!texture_ || opacity == 0) return;
  float tw = float(texture_->pixelsWide()), th = float(texture_->pixelsHigh());
  if (tw <= 0 || th <= 0 || rect_.size.width <= 0 || rect_.size.height <= 0) return;
  Size s = getContentSize();
  float u0 = rect_.minX() / tw, u1 = rect_.maxX() / tw;
  float vTop = rect_.minY() / th, vBottom = rect_.maxY() / th;
  if (isFlippedX()) std::swap(u0, u1);
  if (isFlippedY()) std::swap(vTop, vBottom);
  auto pm = [opacity](uint8_t c) { return uint8_t((unsigned(c) * opacity + 127) / 255); };
  Color4B vc{pm(color.r), pm(color.g), pm(color.b), opacity};
  // Corners bl, br, tl, tr, each vertex written whole in one go.
  const Vec2 corner[4] = {{0, 0}, {s.width, 0}, {0, s.height}, {s.width, s.height}};
  const float u[4] = {u0, u1, u0, u1};
  const float v[4] = {vBottom, vBottom, vTop, vTop};
  Vertex q[4];
  for (int i = 0; i < 4; ++i) {
    q[i].pos = toWorld.apply(corner[i]);
    q[i].u = u[i];
    q[i].v = v[i];
    q[i].color = vc;
  }
  out.addQuad(texture_, blend_, q);
}

}  // namespace eng
