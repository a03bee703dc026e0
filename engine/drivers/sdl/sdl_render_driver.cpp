#include "engine/drivers/sdl/sdl_render_driver.h"

#include <SDL.h>

#include <cstddef>
#include <set>
#include <unordered_set>

#include "engine/base/log.h"

namespace eng {

// The colour and texture coordinates go to the renderer straight from the
// draw list's vertices; only positions are converted.
static_assert(sizeof(Color4B) == sizeof(SDL_Color));
static_assert(offsetof(Color4B, r) == offsetof(SDL_Color, r));
static_assert(offsetof(Color4B, a) == offsetof(SDL_Color, a));
static_assert(offsetof(Vertex, v) == offsetof(Vertex, u) + sizeof(float));

// What the driver shares with the handles it stores in textures: a texture
// released after the driver is gone must not touch the renderer again.
struct SdlRenderDriver::State {
  std::unordered_set<SDL_Texture*> live;
  std::set<std::string> reported;  // textures that could not be uploaded
  bool blendReported = false;
};

namespace {

struct Handle {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  std::weak_ptr<void> owner;
};

SDL_BlendFactor sdlFactor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero:
      return SDL_BLENDFACTOR_ZERO;
    case BlendFactor::One:
      return SDL_BLENDFACTOR_ONE;
    case BlendFactor::SrcAlpha:
      return SDL_BLENDFACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
      return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha:
      return SDL_BLENDFACTOR_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
      return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcColor:
      return SDL_BLENDFACTOR_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor:
      return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstColor:
      return SDL_BLENDFACTOR_DST_COLOR;
    case BlendFactor::OneMinusDstColor:
      return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
  }
  return SDL_BLENDFACTOR_ONE;
}

SDL_Texture* makeTexture(SDL_Renderer* r, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  // Sprites are scaled and rotated: sample between texels as the software
  // rasteriser does.
  if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

}  // namespace

int sdlBlendMode(BlendFunc b) {
  SDL_BlendFactor s = sdlFactor(b.src), d = sdlFactor(b.dst);
  return static_cast<int>(
      SDL_ComposeCustomBlendMode(s, d, SDL_BLENDOPERATION_ADD, s, d, SDL_BLENDOPERATION_ADD));
}

SdlRenderDriver::SdlRenderDriver(SDL_Renderer* renderer)
    : renderer_(renderer), state_(std::make_shared<State>()) {
  Image white;
  white.width = white.height = 1;
  white.rgba = {255, 255, 255, 255};
  white_ = createTexture(white);
}

SdlRenderDriver::~SdlRenderDriver() {
  // Textures still holding a handle keep it, but it no longer points at
  // anything: the next driver uploads them again.
  for (SDL_Texture* t : state_->live) SDL_DestroyTexture(t);
  state_.reset();
  if (white_) SDL_DestroyTexture(white_);
}

SDL_Texture* SdlRenderDriver::createTexture(const Image& img) const {
  if (img.empty() || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4) return nullptr;
  SDL_Texture* t = makeTexture(renderer_, img.width, img.height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
  return t;
}

SDL_Texture* SdlRenderDriver::textureFor(Texture& tex) {
  const Image& img = tex.image();
  if (img.empty() || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4) return nullptr;
  auto* h = static_cast<Handle*>(tex.driverHandle.get());
  bool mine = h && h->owner.lock().get() == state_.get();
  if (mine && tex.driverRevision == tex.revision() && h->w == img.width && h->h == img.height)
    return h->tex;

  if (!mine || h->w != img.width || h->h != img.height) {
    SDL_Texture* t = makeTexture(renderer_, img.width, img.height);
    if (!t) {
      if (state_->reported.insert(tex.key()).second)
        log("Window: cannot upload texture \"%s\" (%dx%d): %s", tex.key().c_str(), img.width,
            img.height, SDL_GetError());
      tex.driverHandle.reset();
      return nullptr;
    }
    state_->live.insert(t);
    auto* nh = new Handle{t, img.width, img.height, std::weak_ptr<void>(state_)};
    tex.driverHandle = std::shared_ptr<void>(nh, [](void* p) {
      auto* hp = static_cast<Handle*>(p);
      if (auto owner = hp->owner.lock()) {
        static_cast<State*>(owner.get())->live.erase(hp->tex);
        SDL_DestroyTexture(hp->tex);
      }
      delete hp;
    });
    h = nh;
  }
  SDL_UpdateTexture(h->tex, nullptr, img.rgba.data(), img.width * 4);
  tex.driverRevision = tex.revision();
  ++uploads_;
  return h->tex;
}

void SdlRenderDriver::presentFrame(const DrawList& frame, Size canvas) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  drawCalls_ = 0;
  drawn_ = true;
  if (canvas.width <= 0 || canvas.height <= 0 || w <= 0 || h <= 0) return;
  // Canvas units (origin bottom-left) -> output pixels (origin top-left).
  const float sx = float(w) / canvas.width, sy = float(h) / canvas.height;
  const float top = canvas.height;

  for (const DrawCommand& cmd : frame.commands()) {
    if (cmd.vertices.empty() || cmd.indices.size() < 3) continue;
    SDL_Texture* t = cmd.texture ? textureFor(*cmd.texture) : white_;
    if (!t) continue;
    auto mode = static_cast<SDL_BlendMode>(sdlBlendMode(cmd.blend));
    if (SDL_SetTextureBlendMode(t, mode) != 0 && !state_->blendReported) {
      state_->blendReported = true;
      log("Window: this renderer cannot blend as the game needs (%s); use the opengl renderer",
          SDL_GetError());
    }
    const size_t n = cmd.vertices.size();
    xy_.resize(n * 2);
    for (size_t i = 0; i < n; ++i) {
      xy_[2 * i] = cmd.vertices[i].pos.x * sx;
      xy_[2 * i + 1] = (top - cmd.vertices[i].pos.y) * sy;
    }
    const Vertex& v0 = cmd.vertices[0];
    SDL_RenderGeometryRaw(renderer_, t, xy_.data(), int(2 * sizeof(float)),
                          reinterpret_cast<const SDL_Color*>(&v0.color), int(sizeof(Vertex)), &v0.u,
                          int(sizeof(Vertex)), int(n), cmd.indices.data(), int(cmd.indices.size()),
                          int(sizeof(uint16_t)));
    ++drawCalls_;
  }
}

void SdlRenderDriver::present() {
  SDL_RenderPresent(renderer_);
  drawn_ = false;
}

int SdlRenderDriver::outputWidth() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlRenderDriver::outputHeight() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

Image SdlRenderDriver::readPixels() const {
  Image img;
  int w = outputWidth(), h = outputHeight();
  if (w <= 0 || h <= 0) return img;
  img.width = w;
  img.height = h;
  img.rgba.assign(size_t(w) * size_t(h) * 4, 0);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) !=
      0) {
    log("Window: cannot read the picture back: %s", SDL_GetError());
    return Image{};
  }
  // What the window shows is opaque, whatever alpha the blending left.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace eng
