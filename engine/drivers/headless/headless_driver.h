// The headless render back end: counts the frames the director presents and
// keeps the last one (its draw list) so a run can be looked at or turned
// into a picture with the software rasteriser.
//
// Nobody looks at most frames of a headless run, so the driver does not ask
// the director to build them: it only counts them, and the kept frame is
// built when someone asks for it (lastFrame, lastQuadCount, screenshot) or
// when the director is about to change the scene from outside the frame
// loop (touches, the back key, stopping the loop, another driver).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/director.h"
#include "engine/core/draw.h"
#include "engine/core/texture.h"

namespace eng {

class HeadlessDriver : public RenderDriver {
 public:
  void presentFrame(const DrawList& frame, Size canvas) override;
  bool wantsFrame() const override { return false; }
  void frameSkipped(Size canvas) override;
  void settleFrame() override { buildPendingFrame(); }

  uint64_t frameCount() const { return frames_; }
  void resetFrameCount() { frames_ = 0; }
  // Switched off, no frame is kept any more (the count still runs); the
  // one kept so far stays.
  void setKeepLastFrame(bool on) {
    buildPendingFrame();
    keepLast_ = on;
  }
  bool keepsLastFrame() const { return keepLast_; }
  const DrawList& lastFrame() const {
    buildPendingFrame();
    return last_;
  }
  Size lastCanvas() const { return canvas_; }
  // Quads of the last frame (0 before the first frame).
  size_t lastQuadCount() const { return lastFrame().quadCount(); }

  // The last frame (straight alpha) as a picture of widthPx x heightPx (0 = the canvas
  // size), stretched from the canvas (the window's picture, which is always
  // the canvas' shape, shows it the same way). Empty
  // when no frame was kept.
  Image screenshot(int widthPx = 0, int heightPx = 0) const;
  // Writes the screenshot as PNG; false when there is no frame or the file
  // cannot be written.
  bool saveScreenshot(const std::string& path, int widthPx = 0, int heightPx = 0) const;

 private:
  // Builds the kept frame the loop skipped, from the scene as the last
  // frame left it.
  void buildPendingFrame() const;

  uint64_t frames_ = 0;
  bool keepLast_ = true;
  bool haveFrame_ = false;
  mutable bool pending_ = false;  // a kept frame was skipped and not built yet
  mutable DrawList last_;
  Size canvas_{768, 1024};
};

}  // namespace eng
