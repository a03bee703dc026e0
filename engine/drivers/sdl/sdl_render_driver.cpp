#include "engine/drivers/sdl/sdl_render_driver.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <unordered_set>

#include "engine/base/log.h"
#include "engine/core/overdraw.h"
#include "engine/core/quad_cut.h"
#include "engine/core/texture_pages.h"

namespace eng {

// The colour and texture coordinates go to the renderer straight from the
// draw list's vertices; only positions are converted.
static_assert(sizeof(Color4B) == sizeof(SDL_Color));
static_assert(offsetof(Color4B, r) == offsetof(SDL_Color, r));
static_assert(offsetof(Color4B, a) == offsetof(SDL_Color, a));
static_assert(offsetof(Vertex, v) == offsetof(Vertex, u) + sizeof(float));

namespace {

// Pictures share large page textures (engine/core/texture_pages.h), so that
// a screen's sprites drawn one after another from different pictures go to
// the renderer in one call.
constexpr int kBorder = kPageBorder;
constexpr int kLargestShared = kLargestOnPage;
// A picture no frame has drawn for this many frames (two seconds) leaves the
// renderer when a new texture or page would otherwise be made: what a screen
// loaded but shows no more (a view left for a zoom view, a popup closed, a
// finished step's tools) stops holding memory, and its place on a page goes
// to the new picture. It is uploaded again, from the same pixels, when a
// frame draws it again.
constexpr uint64_t kColdFrames = 120;

// What the renderer's copies of the pictures may hold (their own textures and
// the pages) before a frame's new pictures push out those the frame does not
// draw, least lately drawn first. The pictures a frame draws always stay.
constexpr size_t kDefaultTextureBudget = size_t(24) << 20;

// The pixels of pictures not on the renderer yet a frame's plan keeps decoded
// (to measure them) until they are uploaded; past this, they are decoded
// again at upload.
constexpr size_t kDecodedWhilePlanning = size_t(8) << 20;

struct Page : TexturePage {
  SDL_Texture* tex = nullptr;
  int live = 0;  // pictures on it
  explicit Page(int s) : TexturePage(s) {}
};

struct Handle {
  SDL_Texture* tex = nullptr;  // its own texture, or its page's
  int w = 0, h = 0;
  std::weak_ptr<void> owner;
  Page* page = nullptr;  // where it shares a page: its pixels start at (x, y)
  int x = 0, y = 0;
  uint64_t lastDrawn = 0;  // the frame that last drew it
  uint64_t wanted = 0;     // the frame that is to draw it
  // Let go of for not being drawn; `wasShared`: it sat on a page.
  bool evicted = false, wasShared = false;
  // Its texels, measured at upload: the box of those that are not fully
  // clear, and which cells are clear or opaque.
  TexelCells cells;
  // The part of the picture the renderer holds (its own texture, or its place
  // on a page), from (ox, oy), tw x th texels: all of it, or the texels that
  // are not fully clear and one clear texel round them (what sampling at
  // their edge reads).
  int ox = 0, oy = 0, tw = 0, th = 0;
  bool whole = false;  // held whole from now on
  size_t ownBytes() const { return page ? 0 : size_t(tw) * size_t(th) * 4; }
};

}  // namespace

// What the driver shares with the handles it stores in textures: a texture
// released after the driver is gone must not touch the renderer again.
struct SdlRenderDriver::State {
  std::unordered_set<SDL_Texture*> live;
  std::vector<std::unique_ptr<Page>> pages;
  std::set<std::string> reported;  // textures that could not be uploaded
  bool blendReported = false;
  int pageSize = kPageSize;
  std::unordered_set<Handle*> handles;  // every picture the renderer holds
  uint64_t frame = 0;                   // frames drawn so far
  size_t budget = kDefaultTextureBudget;

  // Lets go of every picture no frame has drawn for kColdFrames.
  void evictCold() {
    for (Handle* h : handles)
      if (h->tex && frame - h->lastDrawn >= kColdFrames) evict(h);
  }

  void evict(Handle* h) {
    h->evicted = true;
    h->wasShared = h->page != nullptr;
    release(h);
  }

  // Bytes of the pictures on the renderer: their own textures and the pages.
  size_t residentBytes() const {
    size_t bytes = 0;
    for (const Handle* h : handles)
      if (h->tex) bytes += h->ownBytes();
    for (const auto& page : pages) bytes += size_t(page->size) * size_t(page->size) * 4;
    return bytes;
  }

  // Makes room for `incoming` bytes of pictures the frame draws that are not
  // on the renderer yet, within the budget: the pictures the frame does not
  // draw go, least lately drawn first; a page goes whole, once none of its
  // pictures is drawn. Returns the bytes let go of.
  size_t makeRoom(size_t incoming) {
    size_t held = residentBytes();
    if (held + incoming <= budget) return 0;
    struct Unit {
      uint64_t lastDrawn;
      size_t bytes;
      Handle* own;  // or the page's
      Page* page;
    };
    std::vector<Unit> units;
    std::vector<std::pair<Page*, Unit>> onPages;
    for (const auto& page : pages)
      onPages.push_back(
          {page.get(), {0, size_t(page->size) * size_t(page->size) * 4, nullptr, page.get()}});
    auto unitOf = [&](Page* page) -> Unit* {
      for (auto& [p, u] : onPages)
        if (p == page) return &u;
      return nullptr;
    };
    for (Handle* h : handles) {
      if (!h->tex) continue;
      if (!h->page) {
        if (h->wanted != frame) units.push_back({h->lastDrawn, h->ownBytes(), h, nullptr});
        continue;
      }
      Unit* u = unitOf(h->page);
      if (!u) continue;
      if (h->wanted == frame) u->bytes = 0;  // the page stays
      u->lastDrawn = std::max(u->lastDrawn, h->lastDrawn);
    }
    for (auto& [p, u] : onPages)
      if (u.bytes > 0) units.push_back(u);
    // Least lately drawn first; of those drawn last in the same frame, the
    // largest.
    std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
      return a.lastDrawn != b.lastDrawn ? a.lastDrawn < b.lastDrawn : a.bytes > b.bytes;
    });
    size_t freed = 0;
    for (const Unit& u : units) {
      if (held + incoming <= budget + freed) break;
      if (u.own) {
        evict(u.own);
      } else {
        // Its pictures go one by one; the last takes the page with it.
        std::vector<Handle*> on;
        for (Handle* h : handles)
          if (h->tex && h->page == u.page) on.push_back(h);
        for (Handle* h : on) evict(h);
      }
      freed += u.bytes;
    }
    return freed;
  }

  // The handle lets go of its texture or of its place on a page (the page
  // goes with its last picture).
  void release(Handle* h) {
    if (!h->page) {
      if (h->tex) {
        live.erase(h->tex);
        SDL_DestroyTexture(h->tex);
      }
      h->tex = nullptr;
      return;
    }
    Page* page = h->page;
    h->page = nullptr;
    h->tex = nullptr;
    page->giveBack(h->x - kBorder, h->y - kBorder, h->tw + 2 * kBorder, h->th + 2 * kBorder);
    if (--page->live > 0) return;
    live.erase(page->tex);
    SDL_DestroyTexture(page->tex);
    pages.erase(std::find_if(pages.begin(), pages.end(),
                             [page](const std::unique_ptr<Page>& p) { return p.get() == page; }));
  }
};

namespace {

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

Letterbox letterbox(int outW, int outH, Size canvas) {
  if (outW <= 0 || outH <= 0) return {};
  if (canvas.width <= 0 || canvas.height <= 0) return {0, 0, outW, outH};
  Letterbox box{0, 0, outW, outH};
  const double aspect = double(canvas.width) / double(canvas.height);
  if (double(outW) > double(outH) * aspect) {
    // Wider than the canvas: bars left and right.
    box.w = std::clamp(int(std::lround(double(outH) * aspect)), 1, outW);
    box.x = (outW - box.w) / 2;
  } else {
    box.h = std::clamp(int(std::lround(double(outW) / aspect)), 1, outH);
    box.y = (outH - box.h) / 2;
  }
  return box;
}

int sdlBlendMode(BlendFunc b) {
  SDL_BlendFactor s = sdlFactor(b.src), d = sdlFactor(b.dst);
  return static_cast<int>(
      SDL_ComposeCustomBlendMode(s, d, SDL_BLENDOPERATION_ADD, s, d, SDL_BLENDOPERATION_ADD));
}

SdlRenderDriver::SdlRenderDriver(SDL_Renderer* renderer)
    : renderer_(renderer),
      state_(std::make_shared<State>()),
      planner_(std::make_unique<FramePlanner>()) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 &&
      info.max_texture_height > 0)
    state_->pageSize = std::min({kPageSize, info.max_texture_width, info.max_texture_height});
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

namespace {

// The handle is the picture on the renderer as it is now.
bool current(const Texture& tex, const Handle& h) {
  return !h.evicted && tex.driverRevision == tex.revision() && h.w == tex.pixelsWide() &&
         h.h == tex.pixelsHigh();
}

}  // namespace

void SdlRenderDriver::setTextureBudget(size_t bytes) { state_->budget = bytes; }

size_t SdlRenderDriver::textureBudget() const { return state_->budget; }

size_t SdlRenderDriver::residentBytes() const { return state_->residentBytes(); }

bool SdlRenderDriver::holds(const Texture& tex) const {
  auto* h = static_cast<const Handle*>(tex.driverHandle.get());
  return h && h->owner.lock().get() == state_.get() && current(tex, *h);
}

SdlRenderDriver::Place SdlRenderDriver::placeOf(Texture& tex) { return placeOf(tex, nullptr); }

SdlRenderDriver::Place SdlRenderDriver::placeOf(Texture& tex, TexelCells* measured) {
  const int width = tex.pixelsWide(), height = tex.pixelsHigh();
  if (width <= 0 || height <= 0) return {};
  auto* h = static_cast<Handle*>(tex.driverHandle.get());
  bool mine = h && h->owner.lock().get() == state_.get();
  auto placeFor = [](const Handle* hp) {
    Place p{hp->tex, 0, 0, 1, 1};
    if (hp->page || hp->tw != hp->w || hp->th != hp->h) {
      // Where the whole picture would lie, its held part at (x, y) of the
      // texture.
      const float sw = float(hp->page ? hp->page->size : hp->tw);
      const float sh = float(hp->page ? hp->page->size : hp->th);
      const int x = hp->x - hp->ox, y = hp->y - hp->oy;
      p = {hp->tex, float(x) / sw, float(y) / sh, float(x + hp->w) / sw, float(y + hp->h) / sh};
    }
    const TexelCells& c = hp->cells;
    p.cells = &c;
    p.blank = c.blank();
    p.opaque = c.opaque();
    if (!p.blank && hp->w > 0 && hp->h > 0) {
      p.cu0 = float(std::max(c.contentX0() - 1, 0)) / float(hp->w);
      p.cu1 = float(std::min(c.contentX1() + 1, hp->w)) / float(hp->w);
      p.cv0 = float(std::max(c.contentY0() - 1, 0)) / float(hp->h);
      p.cv1 = float(std::min(c.contentY1() + 1, hp->h)) / float(hp->h);
    }
    return p;
  };
  if (mine && current(tex, *h)) {
    h->lastDrawn = state_->frame;
    return placeFor(h);
  }

  // A picture goes onto a page at its first upload, and again after it was
  // let go of from a page unchanged.
  const bool kept = mine && !h->evicted;
  const bool shareable = mine ? h->evicted && h->wasShared && tex.driverRevision == tex.revision()
                              : tex.driverRevision == 0;
  const int bw = width + 2 * kBorder, bh = height + 2 * kBorder;
  const bool onPage = !kept && shareable && width * height <= kLargestShared &&
                      bw <= state_->pageSize && bh <= state_->pageSize;
  // Before a new page or texture is made, the pictures not drawn lately make
  // room; before the picture is decoded, too, so that its pixels and what it
  // replaces are not held at once.
  const bool newTexture = !kept || h->page || h->w != width || h->h != height;
  if (newTexture && (!onPage || std::none_of(state_->pages.begin(), state_->pages.end(),
                                             [&](const auto& page) { return page->fits(bw, bh); })))
    state_->evictCold();
  // Let go of (now or earlier): uploaded anew below.
  bool whole = tex.changeable() || wholeNow_.count(&tex) > 0;
  if (mine && h->evicted) {
    whole = whole || h->whole;
    tex.driverHandle.reset();
    h = nullptr;
    mine = false;
  }

  const Image& img = tex.image();
  if (img.empty() || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4) return {};

  // A picture that changes after its first upload (a label, a render
  // texture) gets a texture of its own from then on.
  if (mine && h->page) {
    state_->release(h);
    mine = false;
  }
  // Measured already when the frame was planned, from these same pixels.
  TexelCells cells = measured && measured->width() == img.width && measured->height() == img.height
                         ? std::move(*measured)
                         : TexelCells(img);
  // A picture that may change keeps all its texels on the renderer; one that
  // does not, only those that show (and all, once a frame draws more of it).
  const bool crop = !whole;
  const bool fresh =
      !mine || h->w != img.width || h->h != img.height || h->tw != h->w || h->th != h->h;
  if (fresh) {
    auto* nh = new Handle{};
    nh->w = img.width, nh->h = img.height, nh->owner = state_, nh->whole = whole;
    nh->tw = img.width, nh->th = img.height;
    if (crop && !cells.blank()) {
      nh->ox = std::max(cells.contentX0() - 1, 0), nh->oy = std::max(cells.contentY0() - 1, 0);
      nh->tw = std::min(cells.contentX1() + 1, img.width) - nh->ox;
      nh->th = std::min(cells.contentY1() + 1, img.height) - nh->oy;
    } else if (crop) {
      nh->tw = nh->th = 1;  // one clear texel shows what a blank picture shows
    }
    const int pw = nh->tw + 2 * kBorder, ph = nh->th + 2 * kBorder;
    if (onPage) {
      for (auto& page : state_->pages)
        if (page->place(pw, ph, nh->x, nh->y)) {
          nh->page = page.get();
          break;
        }
      if (!nh->page) {
        auto page = std::make_unique<Page>(state_->pageSize);
        page->tex = makeTexture(renderer_, page->size, page->size);
        if (page->tex && page->place(pw, ph, nh->x, nh->y)) {
          state_->live.insert(page->tex);
          nh->page = page.get();
          state_->pages.push_back(std::move(page));
        } else if (page->tex) {
          SDL_DestroyTexture(page->tex);
        }
      }
    }
    if (nh->page) {
      ++nh->page->live;
      nh->tex = nh->page->tex;
      std::vector<uint8_t> padded =
          pictureWithBorder(img, kBorder, {nh->ox, nh->oy, nh->tw, nh->th});
      SDL_Rect at{nh->x, nh->y, pw, ph};
      SDL_UpdateTexture(nh->tex, &at, padded.data(), pw * 4);
      nh->x += kBorder;
      nh->y += kBorder;
    } else {
      nh->tex = makeTexture(renderer_, nh->tw, nh->th);
      if (!nh->tex) {
        if (state_->reported.insert(tex.key()).second)
          log("Window: cannot upload texture \"%s\" (%dx%d): %s", tex.key().c_str(), img.width,
              img.height, SDL_GetError());
        delete nh;
        tex.driverHandle.reset();
        return {};
      }
      state_->live.insert(nh->tex);
    }
    state_->handles.insert(nh);
    tex.driverHandle = std::shared_ptr<void>(nh, [](void* p) {
      auto* hp = static_cast<Handle*>(p);
      if (auto owner = hp->owner.lock()) {
        auto* st = static_cast<State*>(owner.get());
        st->handles.erase(hp);
        st->release(hp);
      }
      delete hp;
    });
    h = nh;
  }
  if (!h->page) {
    const uint8_t* from = &img.rgba[(size_t(h->oy) * size_t(img.width) + size_t(h->ox)) * 4];
    SDL_UpdateTexture(h->tex, nullptr, from, img.width * 4);
  }
  h->cells = std::move(cells);
  h->lastDrawn = state_->frame;
  tex.driverRevision = tex.revision();
  ++uploads_;
  // The renderer has the picture now; a picture from a file is decoded again
  // should anyone read its pixels.
  tex.releasePixels();
  return placeFor(h);
}

namespace {

// Whether drawing the command reads only the part of its picture the renderer
// holds (`h` null: a part not known yet): each quad maps no more of the
// picture than that part, or (`cutToContent`: the frame is planned) is one
// the planner cuts down to what of its picture is not clear. (The renderer
// draws nothing of a call that reaches past its texture's edges, and a page
// holds other pictures there.)
bool readsOnlyItsPart(const DrawCommand& cmd, const Handle* h, bool cutToContent) {
  if (!isQuadList(cmd) || !blendKeepsBelowClear(cmd.blend)) return false;
  float pu0 = 0, pu1 = -1, pv0 = 0, pv1 = -1;
  if (h) {
    pu0 = float(h->ox) / float(h->w), pu1 = float(h->ox + h->tw) / float(h->w);
    pv0 = float(h->oy) / float(h->h), pv1 = float(h->oy + h->th) / float(h->h);
  }
  for (size_t q = 0; q < cmd.vertices.size() / 4; ++q) {
    const Vertex* v = &cmd.vertices[q * 4];
    float u0 = v[0].u, u1 = v[0].u, v0 = v[0].v, v1 = v[0].v;
    bool oneColour = true;
    for (int k = 1; k < 4; ++k) {
      u0 = std::min(u0, v[k].u), u1 = std::max(u1, v[k].u);
      v0 = std::min(v0, v[k].v), v1 = std::max(v1, v[k].v);
      oneColour = oneColour && v[k].color == v[0].color;
    }
    if (u0 >= pu0 && u1 <= pu1 && v0 >= pv0 && v1 <= pv1) continue;
    if (!cutToContent) return false;
    const float det = (v[1].u - v[0].u) * (v[2].v - v[0].v) - (v[2].u - v[0].u) * (v[1].v - v[0].v);
    if (!oneColour || !isParallelogram(v) || std::fabs(det) < 1e-9f) return false;
  }
  return true;
}

}  // namespace

void SdlRenderDriver::wantPictures(const std::vector<const DrawCommand*>& shown) {
  size_t incoming = 0;
  std::unordered_set<const Texture*> counted;
  wholeNow_.clear();
  const bool planned = planner_->planning();
  for (const DrawCommand* cmd : shown) {
    const Texture& tex = *cmd->texture;
    const int w = tex.pixelsWide(), h = tex.pixelsHigh();
    if (w <= 0 || h <= 0) continue;
    auto* hp = static_cast<Handle*>(tex.driverHandle.get());
    if (hp && hp->owner.lock().get() == state_.get() && current(tex, *hp)) {
      const bool part = hp->tw != hp->w || hp->th != hp->h;
      if (!part || readsOnlyItsPart(*cmd, hp, planned)) {
        hp->wanted = state_->frame;
        continue;
      }
      // Drawn where more than the part held shows: it is held whole from
      // now on.
      hp->whole = true;
      state_->evict(hp);
    } else if (!readsOnlyItsPart(*cmd, nullptr, planned)) {
      wholeNow_.insert(&tex);  // uploaded whole
    }
    if (!counted.insert(&tex).second) continue;
    incoming += size_t(w) * size_t(h) <= size_t(kLargestShared)
                    ? size_t(w + 2 * kBorder) * size_t(h + 2 * kBorder) * 4
                    : size_t(w) * size_t(h) * 4;
  }
  evictedBytes_ += state_->makeRoom(incoming);
}

void SdlRenderDriver::presentFrame(const DrawList& frame, Size canvas) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // The whole output, as it is now: a window resized (or made fullscreen)
  // before its resize event reached the renderer would otherwise be drawn
  // into the size it had.
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  drawCalls_ = 0;
  drawn_ = true;
  ++state_->frame;
  if (canvas.width <= 0 || canvas.height <= 0 || w <= 0 || h <= 0) return;
  // Canvas units (origin bottom-left) -> output pixels (origin top-left),
  // inside the letterbox; what the scene draws past the canvas' edges stays
  // out of the bars.
  const Letterbox box = letterbox(w, h, canvas);
  picture_ = box;
  const SDL_Rect clip{box.x, box.y, box.w, box.h};
  SDL_RenderSetClipRect(renderer_, &clip);
  const float sx = float(box.w) / canvas.width, sy = float(box.h) / canvas.height;
  const float ox = float(box.x), oy = float(box.y);
  const float top = canvas.height;

  // Each command's picture, placed once a frame, and only when some of it
  // shows.
  const std::vector<DrawCommand>& cmds = frame.commands();
  places_.assign(cmds.size(), Place{});
  placed_.assign(cmds.size(), 0);
  auto placeFor = [&](size_t c) -> const Place& {
    if (!placed_[c]) {
      placed_[c] = 1;
      places_[c] =
          cmds[c].texture ? placeOf(*cmds[c].texture, &measured_[c]) : Place{white_, 0, 0, 1, 1};
    }
    return places_[c];
  };
  // A picture the renderer does not hold yet is measured while the frame
  // is planned (from the top down) and uploaded when it is drawn (from the
  // bottom up), so the pictures of a screen go onto the pages in the order
  // they are drawn, and one the frame hides is not uploaded at all.
  measured_.assign(cmds.size(), TexelCells{});
  size_t decodedForPlan = 0;
  const std::vector<DrawPiece>& pieces =
      planner_->plan(frame, {box.x, box.y, box.w, box.h, canvas}, [&](size_t c) {
        Texture& tex = *cmds[c].texture;
        if (!holds(tex) && !placed_[c]) {
          const Image& img = tex.image();
          if (img.empty() || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4)
            return static_cast<const TexelCells*>(nullptr);
          measured_[c] = TexelCells(img);
          // Past a few pictures' worth, a picture measured lets go of its
          // pixels until it is uploaded, so that a frame of many new
          // pictures does not hold them all at once before room is made.
          const size_t bytes = img.rgba.size();
          if (decodedForPlan + bytes > kDecodedWhilePlanning)
            tex.releasePixels();
          else
            decodedForPlan += bytes;
          return static_cast<const TexelCells*>(&measured_[c]);
        }
        const Place& p = placeFor(c);
        return p.texture ? p.cells : nullptr;
      });
  hiddenQuads_ = planner_->hiddenQuads();
  trimmedQuads_ = planner_->cutQuads();
  pieces_ = pieces.size();
  // The pictures this frame draws (those the plan keeps pieces of) stay on
  // the renderer; those it does not make room for its new ones when the
  // budget is reached.
  {
    std::vector<const DrawCommand*> shown;
    std::vector<uint8_t> listed(cmds.size(), 0);
    for (const DrawPiece& piece : pieces)
      if (cmds[piece.command].texture && !listed[piece.command]) {
        listed[piece.command] = 1;
        shown.push_back(&cmds[piece.command]);
      }
    wantPictures(shown);
    // A picture measured for the plan and hidden by it lets go of its
    // pixels: it is not uploaded.
    std::unordered_set<const Texture*> drawn;
    for (const DrawCommand* cmd : shown) drawn.insert(cmd->texture.get());
    for (size_t c = 0; c < cmds.size(); ++c)
      if (measured_[c].width() > 0 && !drawn.count(cmds[c].texture.get()) &&
          !holds(*cmds[c].texture))
        cmds[c].texture->releasePixels();
    // A picture let go of to be held whole is placed again when drawn.
    for (size_t c = 0; c < cmds.size(); ++c)
      if (placed_[c] && cmds[c].texture && !holds(*cmds[c].texture)) placed_[c] = 0;
  }

  // Pieces on the same texture (a shared page) with the same blend go to
  // the renderer in one call, in runs that keep the frame's pixels.
  const std::vector<FramePlanner::Run>& runs =
      planner_->group(frame, [&](size_t c) -> const void* { return placeFor(c).texture; });
  SDL_Texture* batchTex = nullptr;
  BlendFunc batchBlend;
  auto flush = [&] {
    if (!batchTex || idx_.empty()) return;
    auto mode = static_cast<SDL_BlendMode>(sdlBlendMode(batchBlend));
    if (SDL_SetTextureBlendMode(batchTex, mode) != 0 && !state_->blendReported) {
      state_->blendReported = true;
      log("Window: this renderer cannot blend as the game needs (%s); use the opengl renderer",
          SDL_GetError());
    }
    SDL_RenderGeometryRaw(renderer_, batchTex, xy_.data(), int(2 * sizeof(float)),
                          reinterpret_cast<const SDL_Color*>(colors_.data()),
                          int(sizeof(SDL_Color)), uv_.data(), int(2 * sizeof(float)),
                          int(colors_.size()), idx_.data(), int(idx_.size()), int(sizeof(int)));
    ++drawCalls_;
    xy_.clear();
    uv_.clear();
    colors_.clear();
    idx_.clear();
  };
  // `first`: the index the vertices' own indices count from.
  auto emit = [&](const Place& place, const Vertex* v, size_t n, const uint16_t* idx, size_t ni,
                  int first) {
    const int base = int(colors_.size()) - first;
    const float du = place.u1 - place.u0, dv = place.v1 - place.v0;
    for (size_t k = 0; k < n; ++k) {
      xy_.push_back(ox + v[k].pos.x * sx);
      xy_.push_back(oy + (top - v[k].pos.y) * sy);
      // Within the texture: the renderer refuses a call reaching past its
      // edges by a rounding error.
      uv_.push_back(std::clamp(place.u0 + v[k].u * du, 0.0f, 1.0f));
      uv_.push_back(std::clamp(place.v0 + v[k].v * dv, 0.0f, 1.0f));
      colors_.push_back(v[k].color);
    }
    for (size_t k = 0; k < ni; ++k) idx_.push_back(base + idx[k]);
  };
  static const uint16_t kQuadIdx[6] = {0, 1, 2, 1, 3, 2};
  // What the pieces fill, in output pixels: a quad's area, the share of it
  // its box keeps inside the picture.
  filledBy_.assign(cmds.size(), 0);
  size_t current = 0;
  auto fills = [&](const Vertex* v, size_t n, const uint16_t* idx, size_t ni) {
    double area = 0;
    float x0 = v[0].pos.x, x1 = x0, y0 = v[0].pos.y, y1 = y0;
    for (size_t k = 1; k < n; ++k) {
      x0 = std::min(x0, v[k].pos.x), x1 = std::max(x1, v[k].pos.x);
      y0 = std::min(y0, v[k].pos.y), y1 = std::max(y1, v[k].pos.y);
    }
    for (size_t i = 0; i + 2 < ni; i += 3) {
      const Vec2 a = v[idx[i]].pos, b = v[idx[i + 1]].pos, c = v[idx[i + 2]].pos;
      area += std::fabs(double((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x))) / 2;
    }
    const double box = double(x1 - x0) * double(y1 - y0);
    const double inside = double(std::max(0.0f, std::min(x1, canvas.width) - std::max(x0, 0.0f))) *
                          double(std::max(0.0f, std::min(y1, canvas.height) - std::max(y0, 0.0f)));
    if (box > 0) filledBy_[current] += area * inside / box * double(sx) * double(sy);
  };
  for (const FramePlanner::Run& run : runs) {
    flush();
    batchTex = placeFor(pieces[run.first].command).texture;
    batchBlend = cmds[pieces[run.first].command].blend;
    for (size_t i = run.first; i < run.first + run.count; ++i) {
      const DrawPiece& piece = pieces[i];
      const DrawCommand& cmd = cmds[piece.command];
      const Place& place = placeFor(piece.command);
      current = piece.command;
      switch (piece.kind) {
        case DrawPiece::Kind::Command:
          emit(place, cmd.vertices.data(), cmd.vertices.size(), cmd.indices.data(),
               cmd.indices.size(), 0);
          fills(cmd.vertices.data(), cmd.vertices.size(), cmd.indices.data(), cmd.indices.size());
          break;
        case DrawPiece::Kind::Quad:
          emit(place, &cmd.vertices[size_t(piece.quad) * 4], 4,
               &cmd.indices[size_t(piece.quad) * 6], 6, int(piece.quad) * 4);
          fills(&cmd.vertices[size_t(piece.quad) * 4], 4, kQuadIdx, 6);
          break;
        case DrawPiece::Kind::Cut:
          emit(place, piece.cut, 4, kQuadIdx, 6, 0);
          fills(piece.cut, 4, kQuadIdx, 6);
          break;
      }
    }
  }
  flush();
  filled_ = 0;
  for (double f : filledBy_) filled_ += f;
  // The host's overlay (the badge) and the next clear see the whole output.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderDriver::setPlanning(bool on) { planner_->setPlanning(on); }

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
