// Render textures: nodes are rasterised into the texture's pixels (1 canvas
// unit = 1 pixel, the canvas origin at the image's bottom-left corner), the
// texture is shown by the node's own sprite and can be saved as PNG.
#include "engine/nodes/render_texture.h"

#include <algorithm>

#include "engine/core/raster.h"
#include "engine/services/services.h"

namespace eng {

namespace {

Affine canvasToPixels(int heightPx) {
  Affine m;
  m.d = -1;
  m.ty = float(heightPx);
  return m;
}

}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::create(int widthPx, int heightPx) {
  auto rt = std::make_shared<RenderTexture>();
  widthPx = std::max(1, widthPx);
  heightPx = std::max(1, heightPx);
  rt->texture_ = std::make_shared<Texture>("", makeImage(widthPx, heightPx));
  auto sprite = Sprite::createWithTexture(rt->texture_);
  rt->sprite_ = sprite.get();
  rt->addChild(sprite);
  return rt;
}

void RenderTexture::clear(float r, float g, float b, float a) {
  auto to8 = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  float al = std::clamp(a, 0.f, 1.f);
  fillImage(texture_->mutableImage(), Color4B{to8(r * al), to8(g * al), to8(b * al), to8(al)});
}

void RenderTexture::begin() {
  drawing_ = true;
  pending_.clear();
}

void RenderTexture::visit(Node* node) {
  if (!node) return;
  // The node is drawn where it stands in the canvas, with what its parent
  // passes on of opacity and colour.
  Affine parentToWorld;
  uint8_t opacity = 255;
  Color3B color{255, 255, 255};
  if (Node* p = node->getParent()) {
    parentToWorld = p->nodeToWorldTransform();
    if (p->isCascadeOpacityEnabled()) opacity = p->getDisplayedOpacity();
  }
  if (space_) parentToWorld = space_->worldToNodeTransform() * parentToWorld;
  DrawList list;
  node->visit(drawing_ ? pending_ : list, parentToWorld, opacity, color);
  if (!drawing_) {
    rasterize(list, texture_->mutableImage(), canvasToPixels(texture_->pixelsHigh()));
  }
}

void RenderTexture::end() {
  if (!drawing_) return;
  drawing_ = false;
  rasterize(pending_, texture_->mutableImage(), canvasToPixels(texture_->pixelsHigh()));
  pending_.clear();
}

void RenderTexture::drawNode(Node* node) {
  begin();
  visit(node);
  end();
}

Image RenderTexture::readPixels() const { return unpremultiplied(texture_->image()); }

Image RenderTexture::pixels() const { return texture_->image(); }

void RenderTexture::setPixels(const Image& image) {
  const Image& now = texture_->image();
  if (image.width != now.width || image.height != now.height) return;
  texture_->mutableImage().rgba = image.rgba;
}

bool RenderTexture::saveToFile(const std::string& path) const {
  if (path.empty()) return false;
  std::string full = path;
  if (path[0] != '/') {
    const std::string& dir = writablePath();
    if (!dir.empty()) full = dir.back() == '/' ? dir + path : dir + "/" + path;
  }
  return writePng(full, readPixels());
}

}  // namespace eng
