// Scene (the root of what the director runs) and Layer (a node that takes
// multi-touch sets and the back key, each switchable on and off).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/touch_receiver.h"

namespace eng {

// One finger. Locations are in canvas space (origin bottom-left); the view
// location is the pixel the host reported (origin top-left).
class Touch {
 public:
  Touch(int id, Vec2 view, Vec2 canvas) : id_(id), view_(view), location_(canvas) {}
  int getId() const { return id_; }
  Vec2 getLocation() const { return location_; }
  Vec2 getLocationInView() const { return view_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  void update(Vec2 view, Vec2 canvas) {
    previous_ = location_;
    view_ = view;
    location_ = canvas;
  }
  void setStart(Vec2 p) { start_ = previous_ = p; }

 private:
  int id_;
  Vec2 view_, location_, previous_, start_;
};

class Scene : public Node {
 public:
  static std::shared_ptr<Scene> create();
  std::string typeName() const override { return "Scene"; }
  // Class name of the first child layer (the screen), "" when none.
  std::string rootLayerName() const;
};

class Layer : public Node, public TouchReceiver {
 public:
  static std::shared_ptr<Layer> create();
  Layer();
  ~Layer() override;
  std::string typeName() const override { return "Layer"; }

  void setTouchEnabled(bool on) { touchEnabled_ = on; }
  bool isTouchEnabled() const { return touchEnabled_; }
  void setKeypadEnabled(bool on) { keypadEnabled_ = on; }
  bool isKeypadEnabled() const { return keypadEnabled_; }
  // A one-finger layer follows the first finger that touches it, from its
  // start to its end or cancel; fingers that come down meanwhile never reach
  // it (not even after the first one lifts). A child dragging a tool with a
  // second hand resting on the screen then moves only the tool in hand.
  void setSingleTouch(bool on) { singleTouch_ = on; }
  bool isSingleTouch() const { return singleTouch_; }
  // A modal layer takes the touches while it shows: nothing drawn below it
  // (outside its own children) hears a touch until it is hidden or gone,
  // even while its own touches are switched off (see touch_receiver.h). A
  // close-up or a popup over a screen.
  void setModal(bool on);
  // Every layer that is modal now (shown or not), in no particular order.
  static const std::vector<Layer*>& modalLayers() { return modalLayers_; }

  // Whoever opened the layer (a close-up, a popup) hears once that it has
  // closed, so nobody has to watch for it.
  void setOnClosed(std::function<void()> cb) { onClosed_ = std::move(cb); }
  // Tells the opener, once; the layer may already be off its parent.
  void notifyClosed();

  // Multi-touch set delegate.
  virtual void onTouchesBegan(const TouchList& touches) { (void)touches; }
  virtual void onTouchesMoved(const TouchList& touches) { (void)touches; }
  virtual void onTouchesEnded(const TouchList& touches) { (void)touches; }
  virtual void onTouchesCancelled(const TouchList& touches) { onTouchesEnded(touches); }
  // Back-key delegate.
  virtual void onKeyBack() {}

  // ---- as a touch receiver (used by the director) ----
  TouchReceiver* touchReceiver() override { return this; }
  Node& touchNode() override { return *this; }
  // Switched on, in the running scene, unpaused and shown.
  bool takesNewTouches() const override;
  // Switched on, in the running scene and unpaused.
  bool takesTouchEvents() const override;
  // Modal, in the running scene and shown.
  bool shutsOutBelow() const;
  bool followsOneFinger() const override { return singleTouch_; }
  // Hands the touches to onTouchesBegan, ...Moved, ...Ended or ...Cancelled.
  void receiveTouches(TouchPhase phase, const TouchList& touches) override;

 private:
  bool touchEnabled_ = false;
  bool keypadEnabled_ = false;
  bool singleTouch_ = false;
  bool modal_ = false;
  std::function<void()> onClosed_;
  static inline std::vector<Layer*> modalLayers_;
};

// A layer filled with one colour (used by transitions and popups' dimming).
class LayerColor : public Layer {
 public:
  static std::shared_ptr<LayerColor> create(Color4B color, float w, float h);
  std::string typeName() const override { return "LayerColor"; }
  void draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color) override;
};

}  // namespace eng
