// Frame counting and the last frame for the headless runner.
#include "engine/drivers/headless/headless_driver.h"

#include "engine/core/raster.h"

namespace eng {

void HeadlessDriver::presentFrame(const DrawList& frame, Size canvas) {
  ++frames_;
  canvas_ = canvas;
  if (!keepLast_) return;
  // Copy-assignment reuses the vectors' storage from the previous frame.
  last_ = frame;
  pending_ = false;
  haveFrame_ = true;
}

void HeadlessDriver::frameSkipped(Size canvas) {
  ++frames_;
  canvas_ = canvas;
  if (!keepLast_) return;
  pending_ = true;
  haveFrame_ = true;
}

void HeadlessDriver::buildPendingFrame() const {
  if (!pending_) return;
  pending_ = false;
  Director::instance().buildFrame(last_);
}

Image HeadlessDriver::screenshot(int widthPx, int heightPx) const {
  buildPendingFrame();
  if (!haveFrame_) return {};
  if (widthPx <= 0) widthPx = static_cast<int>(canvas_.width);
  if (heightPx <= 0) heightPx = static_cast<int>(canvas_.height);
  // An opaque black surface, as the window clears to before each frame.
  Image img = makeImage(widthPx, heightPx, Color4B{0, 0, 0, 255});
  rasterize(last_, img, canvasToImageTransform(canvas_, widthPx, heightPx));
  // A screen shows colour only: where an erase blend took the alpha away,
  // the window shows what is left of the colour (black), and so does the
  // picture.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return unpremultiplied(img);
}

bool HeadlessDriver::saveScreenshot(const std::string& path, int widthPx, int heightPx) const {
  Image img = screenshot(widthPx, heightPx);
  if (img.empty()) return false;
  return writePng(path, img);
}

}  // namespace eng
