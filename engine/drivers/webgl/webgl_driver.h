// The browser's render back end: draws the director's frames with WebGL 1
// on the page's canvas (the context the host made current). Every texture's
// premultiplied pixels are uploaded once, and again only when the texture's
// revision changes; small pictures that do not change share page textures
// (engine/core/texture_pages.h), and draw commands that follow one another
// on the same texture with the same blend go to the GPU as one draw call,
// as in the window driver, so both make the same draw calls. A picture no
// frame has drawn for two seconds leaves the GPU when a new texture or page
// is made, and is uploaded again from its file when drawn again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/draw.h"
#include "engine/core/texture.h"

namespace eng {

class WebGlDriver : public RenderDriver {
 public:
  // The WebGL context must be current and outlive the driver.
  WebGlDriver();
  ~WebGlDriver() override;
  WebGlDriver(const WebGlDriver&) = delete;
  WebGlDriver& operator=(const WebGlDriver&) = delete;

  // Clears the drawing buffer and draws the frame over all of it.
  void presentFrame(const DrawList& frame, Size canvas) override;
  // Off, the director builds no frame (the test hook replays a script
  // without drawing every frame); settleFrame and drawNow draw on demand.
  bool wantsFrame() const override { return wantFrames_; }
  void setWantsFrames(bool on) { wantFrames_ = on; }
  // Draws the scene as it stands now.
  void drawNow();

  // The drawing buffer as it stands (opaque RGBA, rows top to bottom).
  Image readPixels() const;
  // Drawing buffer size in pixels.
  void setOutputSize(int w, int h);
  int outputWidth() const { return outW_; }
  int outputHeight() const { return outH_; }

  // What the last frame cost, and every upload so far.
  size_t lastDrawCalls() const { return drawCalls_; }
  uint64_t uploads() const { return uploads_; }
  uint64_t uploadedBytes() const { return uploadedBytes_; }
  size_t liveTextures() const;

 private:
  struct State;
  // Where `tex` is on the GPU (uploading or refreshing it): its texture
  // (its own or a shared page; 0 when it cannot be made) and its corners
  // there (0..1, v down).
  struct Place {
    unsigned texture = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  };
  Place placeOf(Texture& tex);
  void flush();

  std::shared_ptr<State> state_;
  struct GpuVertex {
    float x, y, u, v;
    Color4B color;
  };
  std::vector<GpuVertex> vertexData_;
  std::vector<uint16_t> indices_;
  unsigned batchTex_ = 0;
  BlendFunc batchBlend_;
  bool wantFrames_ = true;
  int outW_ = 768, outH_ = 1024;
  size_t drawCalls_ = 0;
  uint64_t uploads_ = 0, uploadedBytes_ = 0;
  DrawList scratch_;
};

}  // namespace eng
