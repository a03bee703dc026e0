// Scene, Layer and LayerColor. Layers and scenes cover the whole canvas:
// their position places their bottom-left corner while scaling pivots about
// the anchor, so a screen can shrink towards its top or bottom edge.
#include "engine/core/layer.h"

#include <algorithm>

#include "engine/core/director.h"

namespace eng {

namespace {

// Takes the canvas size as it is at this call; a node sized here does not follow later changes.
void coverCanvas(Node& n) {
  n.setContentSize(Director::instance().getWinSize());
  n.setAnchorPoint({0.5f, 0.5f});
  n.setIgnoreAnchorPointForPosition(true);
}

}  // namespace

std::shared_ptr<Scene> Scene::create() {
  auto s = std::make_shared<Scene>();
  coverCanvas(*s);
  return s;
}

// Goes by list order, and any subclass of Layer matches, so the name is that of the concrete
// screen class.
std::string Scene::rootLayerName() const {
  for (const auto& c : getChildren())
    if (dynamic_cast<Layer*>(c.get())) return c->typeName();
  return "";
}

std::shared_ptr<Layer> Layer::create() { return std::make_shared<Layer>(); }

Layer::Layer() { coverCanvas(*this); }

// The list holds raw pointers, so a layer destroyed while modal must take itself out.
Layer::~Layer() { setModal(false); }

void Layer::setModal(bool on) {
  // Keeps each layer in the list at most once.
  if (on == modal_) return;
  modal_ = on;
  if (on)
    modalLayers_.push_back(this);
  else
    std::erase(modalLayers_, this);
}

void Layer::notifyClosed() {
  // The callback is moved to a local first, so it may destroy this layer or set a new callback; no
  // member is touched after the call.
  auto cb = std::move(onClosed_);
  onClosed_ = nullptr;
  if (cb) cb();
}

bool Layer::takesTouchEvents() const { return touchEnabled_ && isRunning() && !isPausedInTree(); }

bool Layer::takesNewTouches() const { return takesTouchEvents() && isVisibleInTree(); }

// Unlike the two tests above, this ignores touchEnabled_ and pausing.
bool Layer::shutsOutBelow() const { return modal_ && isRunning() && isVisibleInTree(); }

void Layer::receiveTouches(TouchPhase phase, const TouchList& touches) {
  switch (phase) {
    case TouchPhase::Began:
      onTouchesBegan(touches);
      break;
    case TouchPhase::Moved:
      onTouchesMoved(touches);
      break;
    case TouchPhase::Ended:
      onTouchesEnded(touches);
      break;
    case TouchPhase::Cancelled:
      onTouchesCancelled(touches);
      break;
  }
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color, float w, float h) {
  auto l = std::make_shared<LayerColor>();
  // Replaces the canvas size set by Layer's constructor; the centre pivot follows the new size.
  l->setContentSize(Size(w, h));
  l->setColor(Color3B{color.r, color.g, color.b});
  l->setOpacity(color.a);
  return l;
}

void LayerColor::draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color) {
  if (opacity == 0) return;
  Size s = getContentSize();
  // Adding 127 rounds to nearest: 3 at opacity 128 gives 511 / 255 = 2, where plain division gives
  // 1.
  auto pm = [opacity](uint8_t c) { return uint8_t((unsigned(c) * opacity + 127) / 255); };
  Color4B vc{pm(color.r), pm(color.g), pm(color.b), opacity};
  Vertex q[4];
  const Vec2 corners[4] = {{0, 0}, {s.width, 0}, {0, s.height}, {s.width, s.height}};
  for (int i = 0; i < 4; ++i) {
    q[i].pos = toWorld.apply(corners[i]);
    q[i].color = vc;
  }
  // The blend expects colours already multiplied by alpha, as done above.
  out.addQuad(nullptr, BlendFunc::alphaPremultiplied(), q);
}

}  // namespace eng
