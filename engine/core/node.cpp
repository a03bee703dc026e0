// Scene-graph node: transforms, the child list with stable z-order, the
// enter / exit lifecycle and the node's share of the scheduler.
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scheduler.h"

namespace eng {

namespace {

// Arrival numbers are global so that any two siblings compare correctly,
// whichever parent they were added to first.
uint64_t gNextArrival = 1;

// Set at program exit before the director goes away, so that nodes held by
// objects destroyed later do not reach into a destroyed scheduler.
bool gSchedulerGone = false;

// Parents whose children are out of drawing order (see sortChildrenDrawnFrom).
// Never destroyed, so nodes that outlive static destruction can still leave.
std::vector<Node*>& unsortedParents() {
  static auto* list = new std::vector<Node*>();
  return *list;
}

Scheduler& scheduler() {
  static Scheduler& s = []() -> Scheduler& {
    Scheduler& r = Director::instance().getScheduler();
    std::atexit([] { gSchedulerGone = true; });
    return r;
  }();
  return s;
}

}  // namespace

std::shared_ptr<Node> Node::create() { return std::make_shared<Node>(); }

Node::Node() : arrival_(gNextArrival++) {}

Node::~Node() {
  // Children that outlive this node (someone else holds them) must not
  // point at a destroyed parent.
  for (auto& c : children_) c->parent_ = nullptr;
  if (!childrenSorted_) leaveSortQueue();
  if (!gSchedulerGone) scheduler().forgetTarget(this);
}

// ---- transform ---------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
  if (!transformDirty_ && cachedIgnoreAnchor_ == ignoreAnchorForPosition_) return parentTransform_;
  // translate(position) * rotate * skew * scale * translate(-anchor in points)
  Affine t;
  t.tx = position_.x;
  t.ty = position_.y;
  // Layers and scenes: the position places the origin, the anchor is only
  // the pivot (added for the director/layer code, see node.h).
  if (ignoreAnchorForPosition_) {
    t.tx += anchor_.x * contentSize_.width;
    t.ty += anchor_.y * contentSize_.height;
  }

  Affine r;
  if (rotation_ != 0) {
    // Clockwise degrees with y up: the mathematical angle is -rotation.
    float rad = degToRad(rotation_);
    float cs = std::cos(rad), sn = std::sin(rad);
    r.a = cs;
    r.b = -sn;
    r.c = sn;
    r.d = cs;
  }

  Affine k;
  if (skewX_ != 0 || skewY_ != 0) {
    k.c = std::tan(degToRad(skewX_));
    k.b = std::tan(degToRad(skewY_));
  }

  Affine s;
  s.a = scaleX_;
  s.d = scaleY_;

  Affine a;
  a.tx = -anchor_.x * contentSize_.width;
  a.ty = -anchor_.y * contentSize_.height;

  // Returned from the local, not read back from the cache just written.
  const Affine m = t * r * k * s * a;
  parentTransform_ = m;
  transformDirty_ = false;
  cachedIgnoreAnchor_ = ignoreAnchorForPosition_;
  return m;
}

Affine Node::nodeToWorldTransform() const {
  Affine m = nodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
  return m;
}

Rect Node::getBoundingBox() const {
  return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::getWorldBoundingBox() const {
  return nodeToWorldTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- appearance ----------------------------------------------------------------

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

uint8_t Node::getDisplayedOpacity() const {
  if (parent_ && parent_->cascadeOpacity_)
    return static_cast<uint8_t>(unsigned(opacity_) * parent_->getDisplayedOpacity() / 255u);
  return opacity_;
}

Color3B Node::getDisplayedColor() const {
  if (parent_ && parent_->cascadeColor_) {
    Color3B p = parent_->getDisplayedColor();
    return Color3B{static_cast<uint8_t>(unsigned(color_.r) * p.r / 255u),
                   static_cast<uint8_t>(unsigned(color_.g) * p.g / 255u),
                   static_cast<uint8_t>(unsigned(color_.b) * p.b / 255u)};
  }
  return color_;
}

// ---- tree ------------------------------------------------------------------------

void Node::addChild(const NodePtr& child) {
  if (child) addChild(child, child->z_, child->tag_);
}

void Node::addChild(const NodePtr& child, int z) {
  if (child) addChild(child, z, child->tag_);
}

void Node::addChild(const NodePtr& child, int z, int tag) {
  if (!child || child.get() == this) return;
  if (child->parent_) {
    logLine("addChild: node already has a parent; ignored");
    return;
  }
  child->z_ = z;
  child->tag_ = tag;
  child->arrival_ = gNextArrival++;
  child->parent_ = this;
  children_.push_back(child);
  markChildrenUnsorted();
  if (running_) child->onEnter();
}

Node* Node::getChildByTag(int tag) const {
  for (auto& c : children_)
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) return;
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const NodePtr& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // Keep the child alive until it has been detached completely; it may be
  // destroyed when this reference goes.
  NodePtr keep = *it;
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  // onExit / cleanup may have changed the list; look the child up again.
  it = std::find_if(children_.begin(), children_.end(),
                    [child](const NodePtr& c) { return c.get() == child; });
  if (it != children_.end()) children_.erase(it);
  child->parent_ = nullptr;
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
  std::vector<NodePtr> old;
  old.swap(children_);
  for (auto& c : old) {
    if (c->running_) c->onExit();
    if (cleanup) c->cleanup();
    c->parent_ = nullptr;
  }
}

void Node::removeFromParent(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::setLocalZOrder(int z) {
  z_ = z;
  // The last changed node goes after its equals.
  arrival_ = gNextArrival++;
  if (parent_) parent_->markChildrenUnsorted();
}

void Node::reorderChild(Node* child, int z) {
  if (child && child->parent_ == this) child->setLocalZOrder(z);
}

void Node::sortChildren() {
  if (childrenSorted_) return;
  std::stable_sort(children_.begin(), children_.end(), [](const NodePtr& l, const NodePtr& r) {
    if (l->z_ != r->z_) return l->z_ < r->z_;
    return l->arrival_ < r->arrival_;
  });
  childrenSorted_ = true;
  leaveSortQueue();
}

void Node::markChildrenUnsorted() {
  if (!childrenSorted_) return;
  childrenSorted_ = false;
  auto& list = unsortedParents();
  sortSlot_ = list.size();
  list.push_back(this);
}

void Node::leaveSortQueue() {
  auto& list = unsortedParents();
  if (sortSlot_ >= list.size() || list[sortSlot_] != this) return;
  Node* last = list.back();
  list[sortSlot_] = last;
  last->sortSlot_ = sortSlot_;
  list.pop_back();
}

void Node::sortChildrenDrawnFrom(const Node* root) {
  if (!root) return;
  auto& list = unsortedParents();
  // Sorting takes a parent out of the list (the last one moves into its
  // place), so the index only moves on past parents left waiting.
  size_t i = 0;
  while (i < list.size()) {
    Node* n = list[i];
    // Drawing reaches a node when it and all its ancestors are visible and
    // the top one is the scene drawn.
    const Node* top = n;
    bool reached = n->visible_;
    for (const Node* p = n->parent_; reached && p; p = p->parent_) {
      reached = p->visible_;
      top = p;
    }
    if (reached && top == root)
      n->sortChildren();
    else
      ++i;
  }
}

// ---- lifecycle ---------------------------------------------------------------------

void Node::onEnter() {
  if (running_) return;
  running_ = true;
  if (!paused_) scheduler().resumeTarget(this);
  // A child's onEnter may add or remove siblings; walk a snapshot.
  std::vector<NodePtr> snapshot = children_;
  for (auto& c : snapshot)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
  if (!running_) return;
  running_ = false;
  scheduler().pauseTarget(this);
  std::vector<NodePtr> snapshot = children_;
  for (auto& c : snapshot)
    if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  std::vector<NodePtr> snapshot = children_;
  for (auto& c : snapshot) c->cleanup();
}

// ---- actions -------------------------------------------------------------------------

Action* Node::runAction(const std::shared_ptr<Action>& action) {
  if (!action) return nullptr;
  scheduler().addAction(action, this, !running_ || paused_);
  return action.get();
}

void Node::stopAllActions() { scheduler().removeAllActions(this); }

void Node::stopAction(Action* action) {
  if (action && action->getTarget() == this) scheduler().removeAction(action);
}

void Node::stopActionByTag(int tag) { scheduler().removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { scheduler().removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return scheduler().getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return scheduler().numberOfRunningActions(this); }

// ---- scheduling ----------------------------------------------------------------------

void Node::scheduleUpdate(Callback cb, const std::string& key) {
  schedule(std::move(cb), key, 0, kRepeatForever, 0);
}

void Node::schedule(Callback cb, const std::string& key, float interval, unsigned repeat,
                    float delay) {
  scheduler().schedule(this, key, std::move(cb), interval, repeat, delay, !running_ || paused_);
}

void Node::scheduleOnce(Callback cb, float delay, const std::string& key) {
  scheduler().schedule(this, key, std::move(cb), 0, 0, delay, !running_ || paused_);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }

void Node::unscheduleAllCallbacks() { scheduler().unscheduleAll(this); }

bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }

void Node::pause() {
  paused_ = true;
  scheduler().pauseTarget(this);
}

void Node::resume() {
  paused_ = false;
  if (running_) scheduler().resumeTarget(this);
}

bool Node::isPausedInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (n->paused_) return true;
  return false;
}

// ---- drawing ---------------------------------------------------------------------------

void Node::visit(DrawList& out, const Affine& parentToWorld, uint8_t parentOpacity,
                 Color3B parentColor) {
  if (!visible_) return;
  sortChildren();
  Affine toWorld = parentToWorld * nodeToParentTransform();
  uint8_t opacity = static_cast<uint8_t>(unsigned(opacity_) * parentOpacity / 255u);
  Color3B color{static_cast<uint8_t>(unsigned(color_.r) * parentColor.r / 255u),
                static_cast<uint8_t>(unsigned(color_.g) * parentColor.g / 255u),
                static_cast<uint8_t>(unsigned(color_.b) * parentColor.b / 255u)};
  // What the children inherit: this node's displayed values only when it
  // cascades them.
  uint8_t passOpacity = cascadeOpacity_ ? opacity : 255;
  Color3B passColor = cascadeColor_ ? color : Color3B{};

  // Index walk holding each child: a custom draw that changes the list can
  // make the walk skip a node this frame but never touch a freed one.
  size_t i = 0;
  for (; i < children_.size() && children_[i]->z_ < 0; ++i) {
    NodePtr c = children_[i];
    c->visit(out, toWorld, passOpacity, passColor);
  }
  draw(out, toWorld, opacity, color);
  for (; i < children_.size(); ++i) {
    NodePtr c = children_[i];
    c->visit(out, toWorld, passOpacity, passColor);
  }
}

void Node::draw(DrawList&, const Affine&, uint8_t, Color3B) {}

}  // namespace eng
