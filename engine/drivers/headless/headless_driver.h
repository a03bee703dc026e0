// The headless render back end: counts the frames the director presents and
// keeps the last one (its draw list) so a run can be inspected or turned
// into a picture with the software rasteriser.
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

  uint64_t frameCount() const { return frames_; }
  void resetFrameCount() { frames_ = 0; }
  // Keeping the last frame costs one copy of its draw list per frame; a
  // benchmark or a long run may switch it off (the count still runs).
  void setKeepLastFrame(bool on) { keepLast_ = on; }
  bool keepsLastFrame() const { return keepLast_; }
  const DrawList& lastFrame() const { return last_; }
  Size lastCanvas() const { return canvas_; }
  // Quads of the last frame (0 before the first frame).
  size_t lastQuadCount() const { return last_.quadCount(); }

  // The last frame (straight alpha) as a picture of widthPx x heightPx (0 = the canvas
  // size), stretched from the canvas the way the window shows it. Empty
  // when no frame was kept.
  Image screenshot(int widthPx = 0, int heightPx = 0) const;
  // Writes the screenshot as PNG; false when there is no frame or the file
  // cannot be written.
  bool saveScreenshot(const std::string& path, int widthPx = 0, int heightPx = 0) const;

 private:
  uint64_t frames_ = 0;
  bool keepLast_ = true;
  bool haveFrame_ = false;
  DrawList last_;
  Size canvas_{768, 1024};
};

}  // namespace eng
