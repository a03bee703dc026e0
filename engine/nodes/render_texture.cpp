// Render textures: nodes are rasterised into the texture's pixels (1 canvas
// unit = 1 pixel, the canvas origin at the image's bottom-left corner) when
// the pixels are next read, the texture is shown by the node's own sprite
// and can be saved as PNG.
#include "engine/nodes/render_texture.h"

#include <algorithm>

#include "engine/core/raster.h"
#include "engine/services/services.h"

namespace eng {

namespace {

// A picture drawn on again and again without a clear and without a look
// (a mask a tool erases stroke by stroke) is drawn once this many quads
// wait (about a megabyte and a half of vertices), so what waits stays
// small. Until then a clear drops the waiting draws unseen, and a headless
// run that never looks at the picture never rasterises them.
constexpr size_t kMostWaitingQuads = 16384;
constexpr size_t kMostWaitingDraws = 4096;  // draws that added nothing count too

Affine canvasToPixels(int heightPx) {
  Affine m;
  m.d = -1;
  m.ty = float(heightPx);
  return m;
}

}  // namespace

struct RenderTexture::Work {
  enum class Start { AsTheyAre, Fill, Copy };
  Start start = Start::AsTheyAre;
  Color4B fill{0, 0, 0, 0};
  std::shared_ptr<const Texture> from;  // Copy: its pixels, of the same size
  std::vector<DrawList> draws;
  size_t quads = 0;  // in `draws`
  Affine toPixels;

  void apply(Image& img) const {
    switch (start) {
      case Start::AsTheyAre:
        break;
      case Start::Fill:
        fillImage(img, fill);
        break;
      case Start::Copy:
        img.rgba = from->image().rgba;
        break;
    }
    for (const DrawList& list : draws) rasterize(list, img, toPixels);
  }
};

std::shared_ptr<RenderTexture> RenderTexture::create(int widthPx, int heightPx) {
  auto rt = std::make_shared<RenderTexture>();
  widthPx = std::max(1, widthPx);
  heightPx = std::max(1, heightPx);
  // Transparent, made when first read.
  rt->texture_ = std::make_shared<Texture>("", widthPx, heightPx, nullptr);
  rt->texture_->markChangeable();
  auto blank = std::make_shared<Work>();
  blank->start = Work::Start::Fill;
  rt->startOver(std::move(blank));
  auto sprite = Sprite::createWithTexture(rt->texture_);
  rt->sprite_ = sprite.get();
  rt->addChild(sprite);
  return rt;
}

void RenderTexture::startOver(std::shared_ptr<Work> work) {
  work->toPixels = canvasToPixels(texture_->pixelsHigh());
  work_ = std::move(work);
  texture_->setPending([work = work_](Image& img) { work->apply(img); }, true);
}

RenderTexture::Work& RenderTexture::waiting() {
  if (!work_ || !texture_->pixelsPending()) startOver(std::make_shared<Work>());
  return *work_;
}

void RenderTexture::clear(float r, float g, float b, float a) {
  auto to8 = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  float al = std::clamp(a, 0.f, 1.f);
  // Every pixel is overwritten: the draws still waiting are dropped.
  auto work = std::make_shared<Work>();
  work->start = Work::Start::Fill;
  work->fill = Color4B{to8(r * al), to8(g * al), to8(b * al), to8(al)};
  startOver(std::move(work));
}

void RenderTexture::draw(DrawList list) {
  bool now = false;
  for (const DrawCommand& cmd : list.commands())
    now = now || (cmd.texture && cmd.texture->changeable());
  Work& work = waiting();
  work.quads += list.quadCount();
  work.draws.push_back(std::move(list));
  texture_->bumpRevision();
  // A texture that may change is read while it still shows what it shows now.
  if (now || work.quads >= kMostWaitingQuads || work.draws.size() >= kMostWaitingDraws)
    texture_->image();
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
  if (drawing_) {
    node->visit(pending_, parentToWorld, opacity, color);
    return;
  }
  DrawList list;
  node->visit(list, parentToWorld, opacity, color);
  draw(std::move(list));
}

void RenderTexture::end() {
  if (!drawing_) return;
  drawing_ = false;
  DrawList list = std::move(pending_);
  pending_ = DrawList();
  draw(std::move(list));
}

void RenderTexture::drawNode(Node* node) {
  begin();
  visit(node);
  end();
}

Image RenderTexture::readPixels() const { return unpremultiplied(texture_->image()); }

Image RenderTexture::pixels() const { return texture_->image(); }

void RenderTexture::keepPixels() {
  const int w = texture_->pixelsWide(), h = texture_->pixelsHigh();
  if (texture_->pixelsPending() && work_ && work_->start != Work::Start::AsTheyAre) {
    // The picture is made from scratch by the waiting work: a copy of that
    // work makes the kept picture when it is first restored and read.
    auto kept = std::make_shared<Texture>("", w, h, nullptr);
    kept->setPending([work = std::make_shared<Work>(*work_)](Image& img) { work->apply(img); },
                     true);
    kept_ = std::move(kept);
  } else {
    kept_ = std::make_shared<Texture>("", texture_->image());
  }
}

void RenderTexture::restoreKeptPixels() {
  if (!kept_) return;
  auto work = std::make_shared<Work>();
  work->start = Work::Start::Copy;
  work->from = kept_;
  startOver(std::move(work));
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
