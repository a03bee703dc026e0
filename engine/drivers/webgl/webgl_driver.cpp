/*
 * Draws a list of textured triangles through WebGL, gathering neighbouring commands into batches.
 * presentFrame takes the commands in order, asks placeOf where the picture sits on the GPU,
 * rescales the texture coordinates to that spot and appends to a batch that flush sends out.
 * placeOf uploads what is new or changed, onto a shared page or into a texture of its own, and
 * evicts cold pictures first when room is needed. Textures own their handles, while the shared
 * State holds plain pointers to them; a handle's weak link to State tells whether the driver still
 * exists.
 */
#include "engine/drivers/webgl/webgl_driver.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <unordered_set>

#include "engine/base/log.h"
#include "engine/core/texture_pages.h"

namespace eng {

namespace {

// A picture no frame has drawn for this many frames (two seconds) leaves the
// GPU when a new texture is about to be made.
constexpr uint64_t kColdFrames = 120;
// WebGL 1 indexes with 16 bits: a batch holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65535;

// Maps canvas units to clip space with y pointing up: on a canvas 768 wide, x = 192 becomes 192 /
// 768 * 2 - 1 = -0.5.
const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uCanvas;
varying vec2 vUv;
varying vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uCanvas.x * 2.0 - 1.0, aPos.y / uCanvas.y * 2.0 - 1.0, 0.0, 1.0);
})";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTex;
varying vec2 vUv;
varying vec4 vColor;
void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; })";

// There is no default label, so compilers can warn when an enumerator lacks a case; the final
// return serves values outside the enum.
GLenum glFactor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero:
      return GL_ZERO;
    case BlendFactor::One:
      return GL_ONE;
    case BlendFactor::SrcAlpha:
      return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha:
      return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcColor:
      return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstColor:
      return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor:
      return GL_ONE_MINUS_DST_COLOR;
  }
  return GL_ONE;
}

// A failed compile is logged and the shader name is returned all the same, so callers get no error
// signal.
GLuint compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[512] = {};
    glGetShaderInfoLog(s, sizeof text - 1, nullptr, text);
    log("WebGL: shader does not compile: %s", text);
  }
  return s;
}

// Leaves the new texture bound. A null `rgba` allocates storage without supplying pixels, which is
// how an empty page is made.
GLuint makeTexture(int w, int h, const uint8_t* rgba) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Sprites are scaled and rotated: sample between texels as the software
  // rasteriser does; pictures of any size, so no repeat and no mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // WebGL 1 samples a texture whose sides are not powers of two as black unless both axes clamp
  // and the minifying filter uses no mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return t;
}

struct Page : TexturePage {
  GLuint tex = 0;
  int live = 0;  // pictures on it
  explicit Page(int s) : TexturePage(s) {}
};

// The driver's record of one picture, stored in the texture's driverHandle. `w` and `h` exclude
// the page border.
struct Handle {
  GLuint tex = 0;  // its own texture, or its page's
  int w = 0, h = 0;
  // Weak, so textures do not keep State alive. It also shows whether a handle belongs to this
  // driver or to another one.
  std::weak_ptr<void> owner;
  Page* page = nullptr;  // where it shares a page: its pixels start at (x, y)
  int x = 0, y = 0;
  uint64_t lastDrawn = 0;
  // Let go of for not being drawn; `wasShared`: it sat on a page.
  bool evicted = false, wasShared = false;
};

}  // namespace

// Shared with the handles stored in textures: a texture released after the
// driver is gone must not touch the context again.
struct WebGlDriver::State {
  GLuint program = 0, vbo = 0, ibo = 0, white = 0;
  GLint aPos = -1, aUv = -1, aColor = -1, uCanvas = -1, uTex = -1;
  // Not owned: the deleter set in placeOf removes a handle from here before freeing it.
  std::unordered_set<Handle*> handles;
  std::vector<std::unique_ptr<Page>> pages;
  // Keys of textures whose failed upload was logged, so a retry in each frame does not repeat the
  // message.
  std::set<std::string> reported;
  int pageSize = kPageSize;
  uint64_t frame = 0;

  // With lastDrawn 10, a picture stays at frame 129 and goes at frame 130. Pictures already placed
  // in this frame have age 0, so a pending batch keeps its texture. Handles stay in the set,
  // marked as evicted, which keeps this loop's iterator valid.
  void evictCold() {
    for (Handle* h : handles) {
      if (!h->tex || frame - h->lastDrawn < kColdFrames) continue;
      h->evicted = true;
      h->wasShared = h->page != nullptr;
      release(h);
    }
  }

  // The handle lets go of its texture or of its place on a page (the page
  // goes with its last picture).
  void release(Handle* h) {
    // An evicted handle arrives here again when its texture dies; by then both `page` and `tex`
    // are cleared, so nothing is deleted twice.
    if (!h->page) {
      if (h->tex) glDeleteTextures(1, &h->tex);
      h->tex = 0;
      return;
    }
    Page* page = h->page;
    h->page = nullptr;
    h->tex = 0;
    // placeOf moved x and y past the border after uploading; this undoes the shift to return the
    // padded rectangle.
    page->giveBack(h->x - kPageBorder, h->y - kPageBorder, h->w + 2 * kPageBorder,
                   h->h + 2 * kPageBorder);
    if (--page->live > 0) return;
    // The GL name must go first, because the erase destroys the Page that holds it.
    glDeleteTextures(1, &page->tex);
    pages.erase(std::find_if(pages.begin(), pages.end(),
                             [page](const std::unique_ptr<Page>& p) { return p.get() == page; }));
  }
};

WebGlDriver::WebGlDriver() : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.program = glCreateProgram();
  glAttachShader(s.program, compile(GL_VERTEX_SHADER, kVertexShader));
  glAttachShader(s.program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
  // Attribute locations take effect at link time, so they have to be bound before glLinkProgram.
  glBindAttribLocation(s.program, 0, "aPos");
  glBindAttribLocation(s.program, 1, "aUv");
  glBindAttribLocation(s.program, 2, "aColor");
  glLinkProgram(s.program);
  s.aPos = 0;
  s.aUv = 1;
  s.aColor = 2;
  s.uCanvas = glGetUniformLocation(s.program, "uCanvas");
  s.uTex = glGetUniformLocation(s.program, "uTex");
  glGenBuffers(1, &s.vbo);
  glGenBuffers(1, &s.ibo);
  const uint8_t white[4] = {255, 255, 255, 255};
  s.white = makeTexture(1, 1, white);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

WebGlDriver::~WebGlDriver() {
  State& s = *state_;
  // A handle on a page carries the page's texture name, so it is skipped here and the name is
  // deleted once, with the page.
  for (Handle* h : s.handles)
    if (h->tex && !h->page) glDeleteTextures(1, &h->tex);
  for (auto& page : s.pages) glDeleteTextures(1, &page->tex);
  glDeleteTextures(1, &s.white);
  glDeleteBuffers(1, &s.vbo);
  glDeleteBuffers(1, &s.ibo);
  glDeleteProgram(s.program);
  // Drops the driver's hold on State, so the weak owners expire and handles released later free
  // just their own memory.
  state_.reset();
}

// Three pictures on one page plus one with its own texture count as 2. Evicted pictures and the
// white texture are not counted.
size_t WebGlDriver::liveTextures() const {
  size_t n = 0;
  for (Handle* h : state_->handles) n += h->tex != 0 && !h->page;
  return n + state_->pages.size();
}

void WebGlDriver::setOutputSize(int w, int h) {
  outW_ = std::max(1, w);
  outH_ = std::max(1, h);
}

// Returns early for a current picture; otherwise it chooses page or own texture, makes room,
// uploads, and records the revision. An early exit leaves driverRevision as it was, so the next
// draw tries again.
WebGlDriver::Place WebGlDriver::placeOf(Texture& tex) {
  const int width = tex.pixelsWide(), height = tex.pixelsHigh();
  if (width <= 0 || height <= 0) return {};
  State& s = *state_;
  auto* h = static_cast<Handle*>(tex.driverHandle.get());
  bool mine = h && h->owner.lock().get() == state_.get();
  auto placeFor = [](const Handle* hp) {
    Place p{hp->tex, 0, 0, 1, 1};
    if (hp->page) {
      const float size = float(hp->page->size);
      // On a page 1024 wide, a picture at x = 256 with width 128 spans u from 0.25 to 0.375.
      p = {hp->tex, hp->x / size, hp->y / size, (hp->x + hp->w) / size, (hp->y + hp->h) / size};
    }
    return p;
  };
  if (mine && !h->evicted && tex.driverRevision == tex.revision() && h->w == width &&
      h->h == height) {
    h->lastDrawn = s.frame;
    return placeFor(h);
  }

  // A picture goes onto a page at its first upload, and again after it was
  // let go of from a page unchanged; one that changes after its first
  // upload (a label, a render texture) gets a texture of its own.
  const bool kept = mine && !h->evicted;
  const bool shareable = mine ? h->evicted && h->wasShared && tex.driverRevision == tex.revision()
                              : tex.driverRevision == 0;
  const int bw = width + 2 * kPageBorder, bh = height + 2 * kPageBorder;
  const bool onPage = !kept && shareable && width * height <= kLargestOnPage && bw <= s.pageSize &&
                      bh <= s.pageSize;
  // Before a new page or texture is made, the pictures not drawn lately make
  // room (before this one is decoded, so both are not held at once).
  const bool newTexture = !kept || h->page || h->w != width || h->h != height;
  if (newTexture && (!onPage || std::none_of(s.pages.begin(), s.pages.end(),
                                             [&](const auto& p) { return p->fits(bw, bh); })))
    s.evictCold();
  // Checked after evictCold, since that call may have evicted this very picture if it was cold.
  // The reset runs the deleter, so `h` must not be used afterwards.
  if (mine && h->evicted) {
    tex.driverHandle.reset();
    h = nullptr;
    mine = false;
  }

  const Image& img = tex.image();
  // GL reads width * height * 4 bytes from the pointer, so a shorter buffer must not reach it.
  if (img.empty() || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4) return {};

  // A changed picture gives up its place on the page and, as `onPage` is false for it, moves to
  // its own texture below.
  if (mine && h->page) {
    s.release(h);
    mine = false;
  }
  if (!mine || h->w != img.width || h->h != img.height) {
    auto* nh = new Handle{0, img.width, img.height, std::weak_ptr<void>(state_)};
    if (onPage) {
      for (auto& page : s.pages)
        if (page->place(bw, bh, nh->x, nh->y)) {
          nh->page = page.get();
          break;
        }
      if (!nh->page) {
        auto page = std::make_unique<Page>(s.pageSize);
        page->tex = makeTexture(page->size, page->size, nullptr);
        // If no page can be made or the picture does not fit, nh->page stays null and the picture
        // falls back to its own texture.
        if (page->tex && page->place(bw, bh, nh->x, nh->y)) {
          nh->page = page.get();
          s.pages.push_back(std::move(page));
        } else if (page->tex) {
          glDeleteTextures(1, &page->tex);
        }
      }
    }
    if (nh->page) {
      ++nh->page->live;
      nh->tex = nh->page->tex;
      std::vector<uint8_t> padded = pictureWithBorder(img, kPageBorder);
      glBindTexture(GL_TEXTURE_2D, nh->tex);
      glTexSubImage2D(GL_TEXTURE_2D, 0, nh->x, nh->y, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                      padded.data());
      nh->x += kPageBorder;
      nh->y += kPageBorder;
    } else {
      nh->tex = makeTexture(img.width, img.height, img.rgba.data());
      if (!nh->tex) {
        if (s.reported.insert(tex.key()).second)
          log("WebGL: cannot upload texture \"%s\" (%dx%d)", tex.key().c_str(), img.width,
              img.height);
        delete nh;
        tex.driverHandle.reset();
        return {};
      }
    }
    s.handles.insert(nh);
    // Assigning here destroys any previous handle, whose deleter frees the old texture. Locking
    // the owner keeps State alive throughout the release.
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
  } else if (!h->page) {
    glBindTexture(GL_TEXTURE_2D, h->tex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    img.rgba.data());
  }
  h->lastDrawn = s.frame;
  tex.driverRevision = tex.revision();
  ++uploads_;
  uploadedBytes_ += uint64_t(img.width) * uint64_t(img.height) * 4;
  // The GPU has the picture now; a picture from a file is decoded again
  // should anyone read its pixels.
  tex.releasePixels();
  return placeFor(h);
}

// Sends the gathered triangles as one draw call and empties both arrays. batchTex_ and batchBlend_
// are left for the caller to set.
void WebGlDriver::flush() {
  if (!batchTex_ || indices_.empty()) return;
  State& s = *state_;
  glBlendFunc(glFactor(batchBlend_.src), glFactor(batchBlend_.dst));
  // Uploads in placeOf bind other textures while a batch is being gathered, so the batch's own is
  // bound again here.
  glBindTexture(GL_TEXTURE_2D, batchTex_);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexData_.size() * sizeof(GpuVertex)),
               vertexData_.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)),
               indices_.data(), GL_STREAM_DRAW);
  const GLsizei stride = sizeof(GpuVertex);
  // The pointers refer to the buffer bound to GL_ARRAY_BUFFER at this moment. Colour bytes are
  // normalised, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(GLuint(s.aPos), 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribPointer(GLuint(s.aUv), 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(2 * sizeof(float)));
  glVertexAttribPointer(GLuint(s.aColor), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(GpuVertex, color)));
  glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
  ++drawCalls_;
  vertexData_.clear();
  indices_.clear();
}

void WebGlDriver::presentFrame(const DrawList& frame, Size canvas) {
  State& s = *state_;
  ++s.frame;
  drawCalls_ = 0;
  glViewport(0, 0, outW_, outH_);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The vertex shader divides by the canvas size, so an empty canvas gets just the black clear.
  if (canvas.width <= 0 || canvas.height <= 0) return;
  glUseProgram(s.program);
  glUniform2f(s.uCanvas, canvas.width, canvas.height);
  glUniform1i(s.uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  glEnableVertexAttribArray(GLuint(s.aPos));
  glEnableVertexAttribArray(GLuint(s.aUv));
  glEnableVertexAttribArray(GLuint(s.aColor));

  // Zero matches no drawable texture, so the first command opens a new batch whatever the last
  // frame left behind.
  batchTex_ = 0;
  for (const DrawCommand& cmd : frame.commands()) {
    if (cmd.vertices.empty() || cmd.indices.size() < 3) continue;
    Place place{s.white, 0, 0, 1, 1};
    if (cmd.texture) place = placeOf(*cmd.texture);
    const GLuint tex = place.texture;
    if (!tex) continue;
    const size_t base = vertexData_.size();
    // With 65000 vertices waiting, a command of 600 would make 65600, beyond 16-bit indices, so
    // the batch is flushed first.
    if (tex != batchTex_ || !(cmd.blend == batchBlend_) ||
        base + cmd.vertices.size() > kMaxBatchVertices) {
      flush();
      batchTex_ = tex;
      batchBlend_ = cmd.blend;
    }
    // Read again because flush may have emptied the array since `base` was taken.
    const size_t first = vertexData_.size();
    const float du = place.u1 - place.u0, dv = place.v1 - place.v0;
    for (const Vertex& v : cmd.vertices)
      vertexData_.push_back({v.pos.x, v.pos.y, place.u0 + v.u * du, place.v0 + v.v * dv, v.color});
    // Command indices count from 0; with 4 vertices already in the batch, index 2 becomes 6.
    for (uint16_t i : cmd.indices) indices_.push_back(uint16_t(first + i));
  }
  flush();
}

// Draws whatever wantsFrame says, and counts as a frame towards the age of undrawn pictures.
void WebGlDriver::drawNow() {
  Director::instance().buildFrame(scratch_);
  presentFrame(scratch_, Director::instance().getWinSize());
}

Image WebGlDriver::readPixels() const {
  Image img;
  img.width = outW_;
  img.height = outH_;
  std::vector<uint8_t> rows(size_t(outW_) * size_t(outH_) * 4);
  glReadPixels(0, 0, outW_, outH_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  img.rgba.resize(rows.size());
  const size_t stride = size_t(outW_) * 4;
  // GL's rows go bottom to top.
  for (int y = 0; y < outH_; ++y)
    std::memcpy(&img.rgba[size_t(y) * stride], &rows[size_t(outH_ - 1 - y) * stride], stride);
  // Blending can leave any alpha in the buffer, so it is overwritten to make the image opaque.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace eng
