// The frame loop, scene replacement with the round fade, view -> canvas
// conversion and the dispatch of touches and the back key.
#include "engine/core/director.h"

#include <algorithm>

#include "engine/core/texture.h"
#include "engine/services/services.h"

namespace eng {

namespace {

// Every node of a tree in drawing order (children with z < 0, the node,
// the other children). Shared pointers keep them alive while events run.
void collectInDrawingOrder(const NodePtr& n, std::vector<NodePtr>& out) {
  n->sortChildren();
  const auto children = n->getChildren();  // copy: handlers may change the tree later
  size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
    collectInDrawingOrder(children[i], out);
  out.push_back(n);
  for (; i < children.size(); ++i) collectInDrawingOrder(children[i], out);
}

// The old scene goes, and with it the pictures only it used: nothing else
// holds them, so they leave the texture cache (and the window's renderer)
// until a screen asks for them again.
void destroyScene(std::shared_ptr<Scene>& s) {
  if (!s) return;
  auto old = std::move(s);
  s.reset();
  if (old->isRunning()) old->onExit();
  old->cleanup();
  old.reset();
  TextureCache::instance().removeUnusedTextures();
}

}  // namespace

Director& Director::instance() {
  static Director d;
  return d;
}

void Director::reset() {
  // The driver is not told: it may be gone already, and it is let go here.
  destroyScene(next_);
  destroyScene(outgoing_);
  destroyScene(running_);
  touches_.clear();
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    posted_.clear();
  }
  scheduler_ = Scheduler();
  pendingFade_ = 0;
  fadeColor_ = Color3B{0, 0, 0};
  transitionLength_ = 0;
  transitionElapsed_ = 0;
  frameSize_ = Size(768, 1024);
  canvas_ = Size(768, 1024);
  interval_ = 1.0 / 60.0;
  displayStats_ = false;
  animating_ = true;
  totalTime_ = 0;
  frames_ = 0;
  driver_ = nullptr;
  frame_.clear();
  onReplaceRequested = nullptr;
  onSceneEntered = nullptr;
}

// ---- surface and canvas --------------------------------------------------------

Vec2 Director::convertToGL(Vec2 view) const {
  if (frameSize_.width <= 0 || frameSize_.height <= 0) return view;
  return {view.x * canvas_.width / frameSize_.width,
          (frameSize_.height - view.y) * canvas_.height / frameSize_.height};
}

Vec2 Director::convertToUI(Vec2 canvas) const {
  if (canvas_.width <= 0 || canvas_.height <= 0) return canvas;
  return {canvas.x * frameSize_.width / canvas_.width,
          frameSize_.height - canvas.y * frameSize_.height / canvas_.height};
}

// ---- scenes --------------------------------------------------------------------

void Director::runWithScene(const std::shared_ptr<Scene>& scene) {
  if (!scene) return;
  if (running_) {
    replaceScene(scene);
    return;
  }
  running_ = scene;
  running_->onEnter();
  if (onSceneEntered) onSceneEntered(running_->rootLayerName());
}

void Director::replaceScene(const std::shared_ptr<Scene>& scene) {
  if (!scene) return;
  if (onReplaceRequested) onReplaceRequested(scene->rootLayerName(), false, 0);
  // A later request before the next frame wins; the earlier scene never enters.
  destroyScene(next_);
  next_ = scene;
  pendingFade_ = 0;
}

void Director::replaceSceneWithFade(const std::shared_ptr<Scene>& scene, float seconds,
                                    Color3B color) {
  if (!scene) return;
  if (onReplaceRequested) onReplaceRequested(scene->rootLayerName(), true, seconds);
  destroyScene(next_);
  next_ = scene;
  pendingFade_ = seconds > 0 ? seconds : 0;
  fadeColor_ = color;
}

void Director::applyPendingScene() {
  if (!next_) return;
  // A fade still running ends now: its old scene goes first.
  if (outgoing_) finishTransition();
  auto incoming = std::move(next_);
  next_.reset();
  float fade = pendingFade_;
  pendingFade_ = 0;

  if (fade > 0 && running_) {
    outgoing_ = std::move(running_);
    running_ = incoming;
    transitionLength_ = fade;
    transitionElapsed_ = 0;
  } else {
    destroyScene(running_);
    running_ = incoming;
  }
  // No touch survives a scene change; a button still pressed lets go.
  for (auto& [id, at] : touches_) loseClaimedTouch(at);
  touches_.clear();
  running_->onEnter();
  if (onSceneEntered) onSceneEntered(running_->rootLayerName());
}

void Director::finishTransition() {
  transitionLength_ = 0;
  transitionElapsed_ = 0;
  destroyScene(outgoing_);
}

// ---- frame loop ------------------------------------------------------------------

void Director::postToFrameThread(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(fn));
}

void Director::runPostedWork() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    work.swap(posted_);
  }
  for (auto& fn : work) fn();
}

void Director::mainLoop() {
  if (!animating_) return;
  runPostedWork();

  applyPendingScene();

  auto dt = static_cast<float>(interval_);
  scheduler_.tick(dt);

  if (transitionLength_ > 0) {
    transitionElapsed_ += interval_;
    if (transitionElapsed_ + 1e-6 >= transitionLength_) finishTransition();
  }

  audio().update(dt);
  totalTime_ += interval_;
  ++frames_;

  if (driver_) {
    if (driver_->wantsFrame()) {
      buildFrame(frame_);
      driver_->presentFrame(frame_, canvas_);
      // Its textures go now (an unused texture may then leave the cache);
      // its storage stays for the next frame.
      frame_.clear();
    } else {
      // Drawing sorts the children it reaches; a frame not drawn sorts the
      // same ones, so the game sees the same order of children either way.
      Node::sortChildrenDrawnFrom(drawnScene());
      driver_->frameSkipped(canvas_);
    }
  }
}

double Director::transitionProgress() const {
  return std::clamp(transitionElapsed_ / transitionLength_, 0.0, 1.0);
}

Scene* Director::drawnScene() const {
  // During a fade: the old scene over the first half, the new one after.
  if (transitionLength_ > 0 && transitionProgress() < 0.5) return outgoing_.get();
  return running_.get();
}

void Director::buildFrame(DrawList& out) {
  out.clear();
  out.setView({0, 0, canvas_.width, canvas_.height});
  const Affine identity;
  const Color3B white{255, 255, 255};
  if (Scene* scene = drawnScene()) scene->visit(out, identity, 255, white);
  if (transitionLength_ <= 0) return;
  double p = transitionProgress();
  double overlay = p < 0.5 ? p * 2 : 1 - (p - 0.5) * 2;
  auto a = static_cast<uint8_t>(std::lround(std::clamp(overlay, 0.0, 1.0) * 255));
  if (a == 0) return;
  auto pm = [a](uint8_t c) { return uint8_t((unsigned(c) * a + 127) / 255); };
  Color4B c{pm(fadeColor_.r), pm(fadeColor_.g), pm(fadeColor_.b), a};
  Vertex q[4];
  const Vec2 corners[4] = {
      {0, 0}, {canvas_.width, 0}, {0, canvas_.height}, {canvas_.width, canvas_.height}};
  for (int i = 0; i < 4; ++i) {
    q[i].pos = corners[i];
    q[i].color = c;
  }
  out.addQuad(nullptr, BlendFunc::alphaPremultiplied(), q);
}

// ---- input -------------------------------------------------------------------------

namespace {

bool isInside(const Node* n, const Node* root) {
  for (; n; n = n->getParent())
    if (n == root) return true;
  return false;
}

// Whether `a` comes before `b` in drawing order (one tree, neither inside
// the other's subtree is needed): children with z < 0 before their parent,
// the others after it, siblings by z and then by arrival.
bool drawnBefore(const Node* a, const Node* b) {
  std::vector<const Node*> pa, pb;  // root first
  for (const Node* n = a; n; n = n->getParent()) pa.insert(pa.begin(), n);
  for (const Node* n = b; n; n = n->getParent()) pb.insert(pb.begin(), n);
  size_t i = 0;
  while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
  if (i == pa.size()) return i < pb.size() && pb[i]->getLocalZOrder() >= 0;  // a holds b
  if (i == pb.size()) return pa[i]->getLocalZOrder() < 0;                    // b holds a
  const Node* x = pa[i];
  const Node* y = pb[i];
  if (x->getLocalZOrder() != y->getLocalZOrder()) return x->getLocalZOrder() < y->getLocalZOrder();
  return x->orderOfArrival() < y->orderOfArrival();
}

}  // namespace

void Director::handleTouchesBegan(const std::vector<int>& ids,
                                  const std::vector<Vec2>& viewPoints) {
  dispatchTouches(TouchPhase::Began, ids, viewPoints);
}
void Director::handleTouchesMoved(const std::vector<int>& ids,
                                  const std::vector<Vec2>& viewPoints) {
  dispatchTouches(TouchPhase::Moved, ids, viewPoints);
}
void Director::handleTouchesEnded(const std::vector<int>& ids,
                                  const std::vector<Vec2>& viewPoints) {
  dispatchTouches(TouchPhase::Ended, ids, viewPoints);
}
void Director::handleTouchesCancelled(const std::vector<int>& ids,
                                      const std::vector<Vec2>& viewPoints) {
  dispatchTouches(TouchPhase::Cancelled, ids, viewPoints);
}

void Director::loseClaimedTouch(ActiveTouch& at) {
  if (!at.claimed || at.receivers.empty()) return;
  const Holder& h = at.receivers.back();
  if (auto keep = h.node.lock()) h.receiver->loseTouch(*at.touch);
}

bool Director::followsAFinger(const TouchReceiver* receiver) const {
  for (const auto& [id, at] : touches_)
    for (const auto& h : at.receivers)
      if (h.receiver == receiver && !h.node.expired()) return true;
  return false;
}

void Director::dispatchTouches(TouchPhase phase, const std::vector<int>& ids,
                               const std::vector<Vec2>& view) {
  size_t n = std::min(ids.size(), view.size());
  if (n == 0 || !running_) return;
  settleDriverFrame();
  if (isInTransition()) {
    // Nothing is delivered during a fade; fingers lifted now are forgotten.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
      for (size_t i = 0; i < n; ++i) {
        auto it = touches_.find(ids[i]);
        if (it == touches_.end()) continue;
        loseClaimedTouch(it->second);
        touches_.erase(it);
      }
    return;
  }
  std::shared_ptr<Scene> scene = running_;  // kept alive through the handlers

  // The modal layers that show in this scene, and what they cover now.
  std::vector<const Layer*> modals;
  for (const Layer* m : Layer::modalLayers())
    if (m->shutsOutBelow() && isInside(m, scene.get())) modals.push_back(m);
  auto isCovered = [&modals](TouchReceiver* r) {
    const Node& n = r->touchNode();
    for (const Layer* m : modals)
      if (!isInside(&n, m) && drawnBefore(&n, m)) return true;
    return false;
  };

  // Touches leaving the table stay alive here until every handler has run.
  std::vector<std::unique_ptr<Touch>> finished;
  // Deliveries, grouped per receiver in first-seen order: the claiming
  // round's receivers (buttons) first, then the layers.
  struct Delivery {
    NodePtr node;
    TouchReceiver* receiver;
    TouchList touches;
  };
  std::vector<Delivery> deliveries[2];
  auto deliverTo = [&deliveries](const NodePtr& node, TouchReceiver* r, Touch* t) {
    auto& group = deliveries[r->touchRound() == TouchReceiver::Round::Claiming ? 0 : 1];
    for (auto& d : group)
      if (d.receiver == r) {
        d.touches.push_back(t);
        return;
      }
    group.push_back({node, r, TouchList{t}});
  };

  if (phase == TouchPhase::Began) {
    // The scene's receivers, topmost first.
    std::vector<NodePtr> order;
    collectInDrawingOrder(scene, order);
    std::vector<std::pair<NodePtr, TouchReceiver*>> receivers;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if (TouchReceiver* r = (*it)->touchReceiver()) receivers.push_back({*it, r});
    std::vector<std::pair<NodePtr, TouchReceiver*>> claimers, sharers;
    for (auto& entry : receivers) {
      TouchReceiver* r = entry.second;
      if (!r->takesNewTouches()) continue;
      if (r->touchRound() == TouchReceiver::Round::Claiming) {
        if (!isCovered(r)) claimers.push_back(entry);
      } else {
        sharers.push_back(entry);
      }
    }
    for (size_t i = 0; i < n; ++i) {
      // A finger that never reported its end is replaced by the new one.
      auto old = touches_.find(ids[i]);
      if (old != touches_.end()) {
        loseClaimedTouch(old->second);
        finished.push_back(std::move(old->second.touch));
        touches_.erase(old);
      }
      Vec2 canvas = convertToGL(view[i]);
      ActiveTouch at;
      at.touch = std::make_unique<Touch>(ids[i], view[i], canvas);
      at.touch->setStart(canvas);
      Touch* t = at.touch.get();
      for (auto& [node, r] : claimers) {
        if (r->claimsTouch(*t)) {
          at.receivers.push_back({node, r});
          at.claimed = true;
          break;
        }
      }
      if (!at.claimed) {
        for (auto& [node, r] : sharers) {
          if (r->followsOneFinger() && followsAFinger(r)) continue;
          at.receivers.push_back({node, r});
          if (isCovered(r)) continue;
          deliverTo(node, r, t);
          if (r->claimsTouch(*t)) {
            at.claimed = true;
            break;
          }
        }
      }
      touches_[ids[i]] = std::move(at);
    }
  } else {
    for (size_t i = 0; i < n; ++i) {
      auto it = touches_.find(ids[i]);
      if (it == touches_.end()) continue;
      ActiveTouch& at = it->second;
      Touch* t = at.touch.get();
      t->update(view[i], convertToGL(view[i]));
      for (auto& h : at.receivers) {
        NodePtr node = h.node.lock();
        if (!node || !h.receiver->takesTouchEvents()) continue;
        if (!at.claimed && isCovered(h.receiver)) continue;
        deliverTo(node, h.receiver, t);
      }
      if (phase != TouchPhase::Moved) {
        finished.push_back(std::move(at.touch));
        touches_.erase(it);
      }
    }
  }

  for (auto& group : deliveries)
    for (auto& d : group) {
      // An earlier handler may have switched this receiver off.
      if (!d.receiver->takesTouchEvents()) continue;
      d.receiver->receiveTouches(phase, d.touches);
    }
}

void Director::handleKeyBack() {
  if (!running_ || isInTransition()) return;
  settleDriverFrame();
  std::shared_ptr<Scene> scene = running_;
  std::vector<NodePtr> order;
  collectInDrawingOrder(scene, order);
  std::vector<std::shared_ptr<Layer>> layers;
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (auto l = std::dynamic_pointer_cast<Layer>(*it))
      if (l->isKeypadEnabled() && !l->isPausedInTree()) layers.push_back(l);
  for (auto& l : layers) {
    // A handler may have switched a later layer off or taken it out.
    if (!l->isKeypadEnabled() || l->isPausedInTree() || !l->isRunning()) continue;
    l->onKeyBack();
  }
}

}  // namespace eng
