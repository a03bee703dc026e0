// The window render back end: draws the director's frames with an SDL
// renderer. Every texture's premultiplied pixels are uploaded once (and
// again when their revision changes), pictures that do not change onto
// shared page textures. A frame is drawn only where it shows (what later
// opaque pictures cover and what is clear is left out, engine/core/overdraw.h),
// and its pieces on the same page with the same blend become one geometry
// call wherever nothing drawn between them overlaps them. The canvas keeps
// its shape: it fills the largest centred rectangle of its proportions the
// output holds, and the rest of the output stays plain black bars.
//
// Render textures and labels are rasterised by the runtime itself and only
// shown here as textures, so the window and the headless runner agree.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/draw.h"
#include "engine/core/overdraw.h"
#include "engine/core/texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

// Where a canvas of `canvas`'s proportions shows on an output of outW x outH
// pixels: the largest centred rectangle of that shape (the whole output when
// the shapes agree); what is left either side is bars.
struct Letterbox {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const {
    return px >= float(x) && py >= float(y) && px <= float(x + w) && py <= float(y + h);
  }
};
Letterbox letterbox(int outW, int outH, Size canvas);

class SdlRenderDriver : public RenderDriver {
 public:
  // The renderer must outlive the driver.
  explicit SdlRenderDriver(SDL_Renderer* renderer);
  ~SdlRenderDriver() override;
  SdlRenderDriver(const SdlRenderDriver&) = delete;
  SdlRenderDriver& operator=(const SdlRenderDriver&) = delete;

  // Clears the output and draws the frame; does not present, so the host
  // may draw its own overlay and read the picture back first.
  void presentFrame(const DrawList& frame, Size canvas) override;
  // Frames the host will not show (catching up after a stall) are not
  // built or drawn; the director still keeps the game's state as if.
  bool wantsFrame() const override { return wantFrames_; }
  void setWantsFrames(bool on) { wantFrames_ = on; }
  // True once a frame was drawn since the last present().
  bool hasFrame() const { return drawn_; }
  void present();

  // The output as it stands (opaque RGBA, rows top to bottom).
  Image readPixels() const;
  // Where the last frame's canvas shows on the output (output pixels).
  const Letterbox& picture() const { return picture_; }
  // Output size in pixels.
  int outputWidth() const;
  int outputHeight() const;

  SDL_Renderer* renderer() const { return renderer_; }
  // Where `tex` is on the renderer (uploading or refreshing it): the SDL
  // texture (its own or a shared page; null when it cannot be made) and the
  // picture's corners in that texture's coordinates (0..1, v down).
  struct Place {
    SDL_Texture* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // Where the picture has anything but fully clear texels, in its own
    // 0..1 coordinates, a texel wider all round (what sampling between
    // texels reaches); `blank`: nowhere. `opaque`: every texel opaque.
    float cu0 = 0, cv0 = 0, cu1 = 1, cv1 = 1;
    bool blank = false, opaque = false;
    // The picture's texels, cell by cell (engine/core/overdraw.h); null for
    // a texture the driver did not place.
    const TexelCells* cells = nullptr;
  };
  Place placeOf(Texture& tex);
  // Whether the renderer holds `tex` as it is now (placeOf would upload
  // nothing).
  bool holds(const Texture& tex) const;
  // An SDL texture of an image the host owns (premultiplied pixels); the
  // caller destroys it. Null on failure.
  SDL_Texture* createTexture(const Image& premultiplied) const;

  // What the last frame cost: renderer calls, and the quads it left out
  // (hidden under opaque pictures drawn after them, or showing only clear
  // texels) or drew cut down to where they show.
  size_t lastDrawCalls() const { return drawCalls_; }
  size_t lastHiddenQuads() const { return hiddenQuads_; }
  size_t lastTrimmedQuads() const { return trimmedQuads_; }
  // The quads and pieces of quads the last frame drew.
  size_t lastPieces() const { return pieces_; }
  // The output pixels the last frame's pictures filled (each pixel as
  // often as it was drawn over, about).
  double lastFilledPixels() const { return filled_; }
  // The same, by command of the frame.
  const std::vector<double>& lastFilledByCommand() const { return filledBy_; }
  uint64_t uploads() const { return uploads_; }
  // Off: frames are drawn whole, every command in order, nothing left out
  // or cut (to compare the pixels with).
  void setPlanning(bool on);

  // The renderer's copies of the pictures (their own textures and the shared
  // pages) are kept within this many bytes: before a frame uploads pictures
  // past it, the pictures that frame does not draw go, least lately drawn
  // first, and are uploaded again when a frame draws them again. The
  // pictures one frame draws always stay, whatever they take.
  void setTextureBudget(size_t bytes);
  size_t textureBudget() const;
  // Bytes the renderer holds for pictures now, and let go of for the budget
  // so far.
  size_t residentBytes() const;
  size_t evictedBytes() const { return evictedBytes_; }

 private:
  struct State;
  // `measured`: the picture's cells, taken from its pixels as they are now
  // (moved into the handle at upload).
  Place placeOf(Texture& tex, TexelCells* measured);
  SDL_Renderer* renderer_;
  std::shared_ptr<State> state_;
  std::unique_ptr<FramePlanner> planner_;
  std::vector<Place> places_;         // this frame's, by command
  std::vector<uint8_t> placed_;       // whether places_ holds the command's
  std::vector<TexelCells> measured_;  // pictures measured before their upload
  SDL_Texture* white_ = nullptr;      // solid-colour commands draw with it
  std::vector<float> xy_, uv_;
  std::vector<Color4B> colors_;
  std::vector<int> idx_;
  Letterbox picture_;
  bool drawn_ = false;
  bool wantFrames_ = true;
  size_t drawCalls_ = 0, hiddenQuads_ = 0, trimmedQuads_ = 0, pieces_ = 0;
  double filled_ = 0;
  std::vector<double> filledBy_;
  uint64_t uploads_ = 0;
  size_t evictedBytes_ = 0;
  // Pictures the frame draws where a page would need all of them.
  std::unordered_set<const Texture*> wholeNow_;

  // The pictures the frame about to be drawn shows: they stay, and room is
  // made for those not on the renderer yet.
  void wantPictures(const std::vector<const DrawCommand*>& shown);
};

// The renderer's blend mode (an SDL_BlendMode value) for a blend function:
// the same factors for colour and alpha, added.
int sdlBlendMode(BlendFunc blend);

}  // namespace eng
