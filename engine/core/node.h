// The scene-graph node: transform, z-order, visibility, opacity and colour,
// children, lifecycle, and the node's actions and schedules.
//
// Ownership: a parent owns its children (shared_ptr); everything else (the
// game's members, the scheduler, the action manager) holds plain pointers
// that the node unregisters when it is destroyed or cleaned up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/draw.h"

namespace eng {

class Action;
class Scene;
class TouchReceiver;

using NodePtr = std::shared_ptr<class Node>;

class Node : public std::enable_shared_from_this<Node> {
 public:
  static constexpr int kInvalidTag = -1;

  static std::shared_ptr<Node> create();
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Runtime kind ("Node", "Sprite", "Layer", ...) and, for the game's own
  // classes, their class name; used by the trace's tree dump.
  virtual std::string typeName() const { return "Node"; }
  // Image file a node currently shows ("" when none); scripts find nodes by it.
  virtual std::string imageFile() const { return ""; }
  // The node as something that takes touches (layers and menus), else null.
  virtual TouchReceiver* touchReceiver() { return nullptr; }

  // ---- transform -------------------------------------------------------
  void setPosition(Vec2 p) {
    position_ = p;
    dirty();
  }
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(x, position_.y); }
  void setPositionY(float y) { setPosition(position_.x, y); }
  void setAnchorPoint(Vec2 a) {
    anchor_ = a;
    dirty();
  }
  Vec2 getAnchorPoint() const { return anchor_; }
  void setContentSize(Size s) {
    contentSize_ = s;
    dirty();
  }
  Size getContentSize() const { return contentSize_; }
  void setScale(float s) {
    scaleX_ = scaleY_ = s;
    dirty();
  }
  void setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    dirty();
  }
  void setScaleX(float s) {
    scaleX_ = s;
    dirty();
  }
  void setScaleY(float s) {
    scaleY_ = s;
    dirty();
  }
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees, clockwise.
  void setRotation(float deg) {
    rotation_ = deg;
    dirty();
  }
  float getRotation() const { return rotation_; }
  void setSkewX(float deg) {
    skewX_ = deg;
    dirty();
  }
  void setSkewY(float deg) {
    skewY_ = deg;
    dirty();
  }
  float getSkewX() const { return skewX_; }
  float getSkewY() const { return skewY_; }
  // Layers and scenes: the position places the node's origin (not its
  // anchor), while scale and rotation still pivot about the anchor. A layer
  // at (0,0) thus covers the canvas, and with anchor (0.5,1) a vertical
  // scale keeps its top edge in place. nodeToParentTransform honours it.
  void setIgnoreAnchorPointForPosition(bool on) {
    ignoreAnchorForPosition_ = on;
    dirty();
  }
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

  // Parent space <- node space (kept until a transform setter changes it).
  Affine nodeToParentTransform() const;
  // Canvas (world) space <- node space.
  Affine nodeToWorldTransform() const;
  Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
  Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
  // Content rectangle (0,0,w,h) through the node's own transform, as an
  // axis-aligned box in the parent's space.
  Rect getBoundingBox() const;
  // The same box in canvas space.
  Rect getWorldBoundingBox() const;

  // ---- appearance ------------------------------------------------------
  void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  // Visible itself and every ancestor visible.
  bool isVisibleInTree() const;
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  uint8_t getOpacity() const { return opacity_; }
  // Opacity used for drawing: own opacity times the parent's displayed
  // opacity when the parent cascades.
  uint8_t getDisplayedOpacity() const;
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  virtual void setColor(Color3B c) { color_ = c; }
  Color3B getColor() const { return color_; }
  Color3B getDisplayedColor() const;
  void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
  // Horizontal flip mirrors what the node draws (texture coordinates); it
  // does not change its bounding box.
  virtual void setFlippedX(bool f) { flippedX_ = f; }
  bool isFlippedX() const { return flippedX_; }
  virtual void setFlippedY(bool f) { flippedY_ = f; }
  bool isFlippedY() const { return flippedY_; }

  // ---- identity & tree ---------------------------------------------------
  void setTag(int t) { tag_ = t; }
  int getTag() const { return tag_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& getName() const { return name_; }

  void addChild(const NodePtr& child);
  void addChild(const NodePtr& child, int z);
  void addChild(const NodePtr& child, int z, int tag);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  const std::vector<NodePtr>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  // Removing cleans up (stops actions and schedules) unless told otherwise.
  void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  // z-order among siblings; ties keep the order of insertion (or of the
  // last z change).
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return z_; }
  void reorderChild(Node* child, int z);
  // Children sorted for drawing (z ascending, ties by arrival).
  void sortChildren();
  NodePtr sharedFromThis() { return shared_from_this(); }

  // ---- lifecycle ---------------------------------------------------------
  // Called when the node joins / leaves the running scene (recursively).
  virtual void onEnter();
  virtual void onExit();
  // Stops actions and schedules (recursively); called when removed with
  // cleanup and when a scene is destroyed.
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // ---- actions -----------------------------------------------------------
  Action* runAction(const std::shared_ptr<Action>& action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // ---- scheduling --------------------------------------------------------
  // Every callback is keyed; scheduling a key that is already pending keeps
  // the pending timer as it is (it is not restarted).
  using Callback = std::function<void(float dt)>;
  static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;
  // Every frame.
  void scheduleUpdate(Callback cb, const std::string& key = "update");
  // Every `interval` seconds (0 = every frame), first after `delay`,
  // running repeat + 1 times in all (kRepeatForever: without end).
  void schedule(Callback cb, const std::string& key, float interval = 0,
                unsigned repeat = kRepeatForever, float delay = 0);
  // Once after `delay` seconds (0 = the next frame).
  void scheduleOnce(Callback cb, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;

  // Pausing stops this node's actions, schedules and touch delivery (not
  // its children's).
  virtual void pause();
  virtual void resume();
  bool isPaused() const { return paused_; }
  // Paused itself or below a paused ancestor (used by touch dispatch).
  bool isPausedInTree() const;

  // ---- drawing -----------------------------------------------------------
  // Draws the node and its children into the list (children with z < 0
  // first, then the node itself, then the rest). Invisible nodes draw nothing.
  virtual void visit(DrawList& out, const Affine& parentToWorld, uint8_t parentOpacity,
                     Color3B parentColor);
  // The node's own content, in node space transformed by `toWorld`.
  virtual void draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color);

  // Arrival counter used to keep z ties stable.
  uint64_t orderOfArrival() const { return arrival_; }

 private:
  // First of the fields, beside the transform fields below: actions that
  // set a transform every frame then touch one cache line of the node.
  mutable bool transformDirty_ = true;

 protected:
  // Every transform setter calls this: the cached parent transform is
  // worked out again when next asked for.
  void dirty() { transformDirty_ = true; }
  bool ignoreAnchorForPosition_ = false;  // see setIgnoreAnchorPointForPosition

 private:
  friend class Director;
  void setParent(Node* p) { parent_ = p; }
  // Children out of drawing order wait in a list of their parents; drawing
  // sorts the parents it reaches. A frame that is not drawn calls this to
  // sort what its drawing would have (visible parents in `root`'s tree), so
  // the order of children never depends on whether frames are drawn.
  static void sortChildrenDrawnFrom(const Node* root);
  void markChildrenUnsorted();
  void leaveSortQueue();

  // What actions and drawing touch every frame comes first, so that it
  // shares as few cache lines as it can; the name comes last.
  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, skewX_ = 0, skewY_ = 0;
  mutable Affine parentTransform_;
  mutable bool cachedIgnoreAnchor_ = false;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_;
  bool cascadeOpacity_ = false, cascadeColor_ = false;
  bool flippedX_ = false, flippedY_ = false;
  bool childrenSorted_ = true;
  int z_ = 0;
  int tag_ = kInvalidTag;
  uint64_t arrival_ = 0;
  std::vector<NodePtr> children_;
  Node* parent_ = nullptr;
  size_t sortSlot_ = 0;  // place in the unsorted-parents list while unsorted
  bool running_ = false;
  bool paused_ = false;
  std::string name_;
};

}  // namespace eng
