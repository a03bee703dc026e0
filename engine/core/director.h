// The director runs one scene at a time, drives the frame loop at a fixed
// step, replaces scenes (at once or through a fade), turns the host's view
// pixels into canvas units and dispatches touches and the back key.
//
// Scene replacement: the new scene is built by the caller when it asks for
// the replacement; it enters (its actions and schedules start counting) at
// the start of the next frame, which is the start of its transition; the
// old scene keeps running during a fade and is exited, cleaned up and
// destroyed when the transition ends. No touch or back key is delivered
// while a transition runs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/draw.h"
#include "engine/core/layer.h"
#include "engine/core/scheduler.h"

namespace eng {

// What a back end draws with. The headless driver may keep frames for
// screenshots; the window driver puts them on screen.
class RenderDriver {
 public:
  virtual ~RenderDriver() = default;
  // One frame of the canvas, already in drawing order.
  virtual void presentFrame(const DrawList& frame, Size canvas) = 0;
  // False when nobody will look at this frame: the director then skips
  // building it and calls frameSkipped instead of presentFrame.
  virtual bool wantsFrame() const { return true; }
  virtual void frameSkipped(Size /*canvas*/) {}
  // The director is about to change the scene from outside the frame loop
  // (input, the back key, stopping the loop) or to let this driver go for
  // another: a driver that skipped the last frame but promised to keep it
  // builds it now. Not called by reset().
  virtual void settleFrame() {}
};

class Director {
 public:
  static Director& instance();
  // Destroys the running scene and every pending work; leaves a clean
  // director (used between tests and at shutdown).
  void reset();

  // ---- surface and canvas ----------------------------------------------
  void setFrameSize(Size pixels) { frameSize_ = pixels; }
  Size getFrameSize() const { return frameSize_; }
  // Exact fit: the whole canvas is stretched to the surface in x and y.
  void setDesignResolutionSize(Size canvas) { canvas_ = canvas; }
  Size getWinSize() const { return canvas_; }
  Size getVisibleSize() const { return canvas_; }
  Vec2 getVisibleOrigin() const { return {0, 0}; }
  // View pixels (origin top-left) -> canvas units (origin bottom-left).
  Vec2 convertToGL(Vec2 view) const;
  Vec2 convertToUI(Vec2 canvas) const;

  // ---- scenes --------------------------------------------------------------
  void runWithScene(const std::shared_ptr<Scene>& scene);
  void replaceScene(const std::shared_ptr<Scene>& scene);
  // Round fade through `color`: the old scene fades out over the first half,
  // the new one in over the second.
  void replaceSceneWithFade(const std::shared_ptr<Scene>& scene, float seconds,
                            Color3B color = Color3B{0, 0, 0});
  Scene* getRunningScene() const { return running_.get(); }
  bool isInTransition() const { return transitionLength_ > 0; }
  // Observer for replacement requests and scene entries (the trace).
  std::function<void(const std::string& layer, bool fade, float seconds)> onReplaceRequested;
  std::function<void(const std::string& layer)> onSceneEntered;

  // ---- frame loop -----------------------------------------------------------
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double getAnimationInterval() const { return interval_; }
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }
  // Background / foreground: a stopped loop runs no actions, timers or
  // posted work until it is started again.
  void stopAnimation() {
    settleDriverFrame();
    animating_ = false;
  }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  // One frame: posted work, pending scene change, scheduler tick by the
  // frame interval, transition progress, then drawing through the driver
  // (when one is set).
  void mainLoop();
  // The work other threads posted (HTTP replies), run now, without a frame.
  void runPostedWork();
  // Game time: seconds of frames actually run.
  double getTotalTime() const { return totalTime_; }
  uint64_t getTotalFrames() const { return frames_; }

  Scheduler& getScheduler() { return scheduler_; }
  void setRenderDriver(RenderDriver* d) {
    if (driver_ && driver_ != d) driver_->settleFrame();
    driver_ = d;
  }
  RenderDriver* getRenderDriver() const { return driver_; }
  // The current frame's draw list (running scene plus transition overlay).
  void buildFrame(DrawList& out);

  // Any thread: runs `fn` on the frame-loop thread at the start of a frame.
  void postToFrameThread(std::function<void()> fn);

  // ---- input (host side, view pixels) ----------------------------------------
  void handleTouchesBegan(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
  void handleTouchesMoved(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
  void handleTouchesEnded(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
  void handleTouchesCancelled(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
  void handleKeyBack();

 private:
  Director() = default;
  void dispatchTouches(TouchPhase phase, const std::vector<int>& ids,
                       const std::vector<Vec2>& view);
  void applyPendingScene();
  void finishTransition();
  // Fade progress 0..1 (while a transition runs).
  double transitionProgress() const;
  // The scene the current frame shows.
  Scene* drawnScene() const;

  // Tells the driver that the scene may change before the next frame.
  void settleDriverFrame() {
    if (driver_) driver_->settleFrame();
  }

  Size frameSize_{768, 1024};
  Size canvas_{768, 1024};
  double interval_ = 1.0 / 60.0;
  bool displayStats_ = false;
  bool animating_ = true;
  double totalTime_ = 0;
  uint64_t frames_ = 0;
  Scheduler scheduler_;
  RenderDriver* driver_ = nullptr;
  DrawList frame_;  // reused every frame: clearing keeps its storage

  std::shared_ptr<Scene> running_;
  std::shared_ptr<Scene> next_;
  std::shared_ptr<Scene> outgoing_;
  float pendingFade_ = 0;
  Color3B fadeColor_{0, 0, 0};
  float transitionLength_ = 0;
  double transitionElapsed_ = 0;

  // A receiver a touch was given to; the node keeps it alive.
  struct Holder {
    std::weak_ptr<Node> node;
    TouchReceiver* receiver = nullptr;
  };
  struct ActiveTouch {
    std::unique_ptr<Touch> touch;
    // Everyone the touch was given to when it began, topmost first; when
    // one claimed it, that one is the last.
    std::vector<Holder> receivers;
    bool claimed = false;
  };
  // The claimer of a touch that goes without an end lets it go.
  static void loseClaimedTouch(ActiveTouch& at);
  // A finger still down that was given to `receiver` when it began.
  bool followsAFinger(const TouchReceiver* receiver) const;
  std::map<int, ActiveTouch> touches_;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace eng
