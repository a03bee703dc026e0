#include "engine/drivers/webgl/webgl_driver.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <unordered_set>

#include "engine/base/log.h"

namespace eng {

namespace {

// A picture no frame has drawn for this many frames (two seconds) leaves the
// GPU when a new texture is about to be made.
constexpr uint64_t kColdFrames = 120;
// WebGL 1 indexes with 16 bits: a batch holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65535;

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

GLuint makeTexture(int w, int h, const uint8_t* rgba) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Sprites are scaled and rotated: sample between texels as the software
  // rasteriser does; pictures of any size, so no repeat and no mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return t;
}

struct Handle {
  GLuint tex = 0;
  int w = 0, h = 0;
  std::weak_ptr<void> owner;
  uint64_t lastDrawn = 0;
};

}  // namespace

// Shared with the handles stored in textures: a texture released after the
// driver is gone must not touch the context again.
struct WebGlDriver::State {
  GLuint program = 0, vbo = 0, ibo = 0, white = 0;
  GLint aPos = -1, aUv = -1, aColor = -1, uCanvas = -1, uTex = -1;
  std::unordered_set<Handle*> handles;
  std::set<std::string> reported;
  uint64_t frame = 0;

  void evictCold() {
    for (Handle* h : handles) {
      if (!h->tex || frame - h->lastDrawn < kColdFrames) continue;
      glDeleteTextures(1, &h->tex);
      h->tex = 0;
    }
  }
};

WebGlDriver::WebGlDriver() : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.program = glCreateProgram();
  glAttachShader(s.program, compile(GL_VERTEX_SHADER, kVertexShader));
  glAttachShader(s.program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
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
  for (Handle* h : s.handles)
    if (h->tex) glDeleteTextures(1, &h->tex);
  glDeleteTextures(1, &s.white);
  glDeleteBuffers(1, &s.vbo);
  glDeleteBuffers(1, &s.ibo);
  glDeleteProgram(s.program);
  state_.reset();
}

size_t WebGlDriver::liveTextures() const {
  size_t n = 0;
  for (Handle* h : state_->handles) n += h->tex != 0;
  return n;
}

void WebGlDriver::setOutputSize(int w, int h) {
  outW_ = std::max(1, w);
  outH_ = std::max(1, h);
}

unsigned WebGlDriver::textureOf(Texture& tex) {
  if (tex.pixelsWide() <= 0 || tex.pixelsHigh() <= 0) return 0;
  auto* h = static_cast<Handle*>(tex.driverHandle.get());
  const bool mine = h && h->owner.lock().get() == state_.get();
  if (mine && h->tex && tex.driverRevision == tex.revision()) {
    h->lastDrawn = state_->frame;
    return h->tex;
  }
  if (!mine || !h->tex) state_->evictCold();
  const Image& img = tex.image();
  if (img.empty() || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4) return 0;
  if (!mine) {
    auto* nh = new Handle{0, 0, 0, std::weak_ptr<void>(state_)};
    state_->handles.insert(nh);
    tex.driverHandle = std::shared_ptr<void>(nh, [](void* p) {
      auto* hp = static_cast<Handle*>(p);
      if (auto owner = hp->owner.lock()) {
        auto* st = static_cast<State*>(owner.get());
        st->handles.erase(hp);
        if (hp->tex) glDeleteTextures(1, &hp->tex);
      }
      delete hp;
    });
    h = nh;
  }
  if (h->tex && h->w == img.width && h->h == img.height) {
    glBindTexture(GL_TEXTURE_2D, h->tex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    img.rgba.data());
  } else {
    if (h->tex) glDeleteTextures(1, &h->tex);
    h->tex = makeTexture(img.width, img.height, img.rgba.data());
    h->w = img.width;
    h->h = img.height;
    if (!h->tex && state_->reported.insert(tex.key()).second)
      log("WebGL: cannot upload texture \"%s\" (%dx%d)", tex.key().c_str(), img.width, img.height);
  }
  h->lastDrawn = state_->frame;
  tex.driverRevision = tex.revision();
  ++uploads_;
  // The GPU has the picture now; a picture from a file is decoded again
  // should anyone read its pixels.
  tex.releasePixels();
  return h->tex;
}

void WebGlDriver::flush() {
  if (!batchTex_ || indices_.empty()) return;
  State& s = *state_;
  glBlendFunc(glFactor(batchBlend_.src), glFactor(batchBlend_.dst));
  glBindTexture(GL_TEXTURE_2D, batchTex_);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexData_.size() * sizeof(GpuVertex)),
               vertexData_.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)),
               indices_.data(), GL_STREAM_DRAW);
  const GLsizei stride = sizeof(GpuVertex);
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
  if (canvas.width <= 0 || canvas.height <= 0) return;
  glUseProgram(s.program);
  glUniform2f(s.uCanvas, canvas.width, canvas.height);
  glUniform1i(s.uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  glEnableVertexAttribArray(GLuint(s.aPos));
  glEnableVertexAttribArray(GLuint(s.aUv));
  glEnableVertexAttribArray(GLuint(s.aColor));

  batchTex_ = 0;
  for (const DrawCommand& cmd : frame.commands()) {
    if (cmd.vertices.empty() || cmd.indices.size() < 3) continue;
    GLuint tex = cmd.texture ? textureOf(*cmd.texture) : s.white;
    if (!tex) continue;
    const size_t base = vertexData_.size();
    if (tex != batchTex_ || !(cmd.blend == batchBlend_) ||
        base + cmd.vertices.size() > kMaxBatchVertices) {
      flush();
      batchTex_ = tex;
      batchBlend_ = cmd.blend;
    }
    const size_t first = vertexData_.size();
    for (const Vertex& v : cmd.vertices)
      vertexData_.push_back({v.pos.x, v.pos.y, v.u, v.v, v.color});
    for (uint16_t i : cmd.indices) indices_.push_back(uint16_t(first + i));
  }
  flush();
}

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
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace eng
