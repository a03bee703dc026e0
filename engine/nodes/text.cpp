// TrueType text: fonts are read from the asset pack once and kept; glyphs
// are rasterised with anti-aliasing straight into the label's image, when
// its pixels are first read.
#include "engine/nodes/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/base/log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace eng {

namespace {

struct Font {
  std::string bytes;
  stbtt_fontinfo info{};
  bool ok = false;
};

std::map<std::string, std::shared_ptr<Font>>& fonts() {
  static std::map<std::string, std::shared_ptr<Font>> f;
  return f;
}

// The loaded font, or null (logged on the first failure of each file).
std::shared_ptr<Font> loadFontShared(const std::string& file) {
  auto& all = fonts();
  auto it = all.find(file);
  if (it == all.end()) {
    auto f = std::make_shared<Font>();
    if (readAssetFile(file, f->bytes) && !f->bytes.empty()) {
      const auto* data = reinterpret_cast<const unsigned char*>(f->bytes.data());
      int offset = stbtt_GetFontOffsetForIndex(data, 0);
      f->ok = offset >= 0 && stbtt_InitFont(&f->info, data, offset) != 0;
    }
    if (!f->ok) log("Label: cannot load font \"%s\"", file.c_str());
    it = all.emplace(file, std::move(f)).first;
  }
  return it->second->ok ? it->second : nullptr;
}

Font* loadFont(const std::string& file) { return loadFontShared(file).get(); }

// Next code point of UTF-8 text (invalid bytes read as themselves).
uint32_t nextCodepoint(const std::string& s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
  if (extra == 0) return c;
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

std::vector<uint32_t> decode(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(nextCodepoint(s, i));
  return out;
}

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

struct Metrics {
  Font* font = nullptr;
  float size = 12;
  float scale = 0;
  float ascent = 0, lineHeight = 0;

  Metrics(Font* f, float fontSize) : font(f), size(std::max(1.f, fontSize)) {
    if (font) {
      scale = stbtt_ScaleForMappingEmToPixels(&font->info, size);
      int asc = 0, desc = 0, gap = 0;
      stbtt_GetFontVMetrics(&font->info, &asc, &desc, &gap);
      ascent = float(asc) * scale;
      lineHeight = float(asc - desc + gap) * scale;
    } else {
      ascent = size * 0.9f;
      lineHeight = size * 1.2f;
    }
  }
  float advance(uint32_t cp, uint32_t next) const {
    if (!font) return cp == ' ' ? size * 0.3f : size * 0.55f;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&font->info, int(cp), &adv, &lsb);
    float a = float(adv) * scale;
    if (next) a += float(stbtt_GetCodepointKernAdvance(&font->info, int(cp), int(next))) * scale;
    return a;
  }
  float width(const std::vector<uint32_t>& cps) const {
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i)
      w += advance(cps[i], i + 1 < cps.size() ? cps[i + 1] : 0);
    return w;
  }
};

void wrapParagraph(const std::vector<uint32_t>& para, const Metrics& m, float maxWidth,
                   std::vector<std::vector<uint32_t>>& out) {
  if (maxWidth <= 0 || m.width(para) <= maxWidth) {
    out.push_back(para);
    return;
  }
  // Words with the spaces that follow them.
  std::vector<uint32_t> line;
  size_t i = 0;
  while (i < para.size()) {
    std::vector<uint32_t> word;
    while (i < para.size() && para[i] != ' ') word.push_back(para[i++]);
    std::vector<uint32_t> spaces;
    while (i < para.size() && para[i] == ' ') spaces.push_back(para[i++]);

    std::vector<uint32_t> candidate = line;
    candidate.insert(candidate.end(), word.begin(), word.end());
    if (line.empty() || m.width(candidate) <= maxWidth) {
      line = std::move(candidate);
    } else {
      // Drop the trailing spaces of the finished line.
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back(line);
      line = word;
    }
    // A word wider than the box is split between letters.
    while (m.width(line) > maxWidth && line.size() > 1) {
      std::vector<uint32_t> head;
      size_t k = 0;
      while (k < line.size()) {
        head.push_back(line[k]);
        if (m.width(head) > maxWidth && head.size() > 1) {
          head.pop_back();
          break;
        }
        ++k;
      }
      out.push_back(head);
      line.erase(line.begin(), line.begin() + long(head.size()));
    }
    line.insert(line.end(), spaces.begin(), spaces.end());
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) out.push_back(line);
}

struct Laid {
  TextLayout layout;
  std::vector<std::vector<uint32_t>> lines;
};

Laid lay(const std::string& text, Font* font, float fontSize, Size box) {
  Laid r;
  Metrics m(font, fontSize);
  std::vector<uint32_t> cps = decode(text);
  std::vector<uint32_t> para;
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      wrapParagraph(para, m, box.width, r.lines);
      para.clear();
    } else if (cps[i] != '\r') {
      para.push_back(cps[i]);
    }
  }
  float maxW = 0;
  for (auto& l : r.lines) {
    std::string s;
    for (uint32_t cp : l) appendUtf8(s, cp);
    float w = m.width(l);
    maxW = std::max(maxW, w);
    r.layout.lines.push_back(std::move(s));
    r.layout.lineWidths.push_back(w);
  }
  r.layout.lineHeight = m.lineHeight;
  r.layout.fontLoaded = font != nullptr;
  float textH = m.lineHeight * float(r.lines.size());
  r.layout.size = Size(box.width > 0 ? box.width : std::ceil(maxW),
                       box.height > 0 ? box.height : std::ceil(textH));
  if (text.empty() && box.width <= 0) r.layout.size = Size(0, box.height > 0 ? box.height : 0);
  return r;
}

}  // namespace

TextLayout layoutText(const std::string& text, const std::string& fontFile, float fontSize,
                      Size box) {
  return lay(text, loadFont(fontFile), fontSize, box).layout;
}

namespace {

// The image size of a layout, or false when there is nothing to draw.
bool imageSize(const Font* font, const Laid& laid, int& W, int& H) {
  W = int(std::ceil(laid.layout.size.width));
  H = int(std::ceil(laid.layout.size.height));
  return font && W > 0 && H > 0 && W <= 8192 && H <= 8192;
}

// Draws laid-out text into a transparent W x H image.
void drawGlyphs(Font* font, float fontSize, const Laid& laid, int W, int H, TextHAlign h,
                TextVAlign v, Color4B color, Image& out) {
  out.width = W;
  out.height = H;
  out.rgba.assign(size_t(W) * size_t(H) * 4, 0);

  Metrics m(font, fontSize);
  float textH = m.lineHeight * float(laid.lines.size());
  float top = 0;
  if (v == TextVAlign::Center) top = (float(H) - textH) / 2;
  if (v == TextVAlign::Bottom) top = float(H) - textH;

  std::vector<unsigned char> glyph;
  for (size_t li = 0; li < laid.lines.size(); ++li) {
    const auto& line = laid.lines[li];
    float lw = laid.layout.lineWidths[li];
    float x = 0;
    if (h == TextHAlign::Center) x = (float(W) - lw) / 2;
    if (h == TextHAlign::Right) x = float(W) - lw;
    float baseline = top + m.ascent + m.lineHeight * float(li);
    for (size_t k = 0; k < line.size(); ++k) {
      uint32_t cp = line[k];
      float shiftX = x - std::floor(x);
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetCodepointBitmapBoxSubpixel(&font->info, int(cp), m.scale, m.scale, shiftX, 0, &x0,
                                          &y0, &x1, &y1);
      int gw = x1 - x0, gh = y1 - y0;
      if (gw > 0 && gh > 0) {
        glyph.assign(size_t(gw) * size_t(gh), 0);
        stbtt_MakeCodepointBitmapSubpixel(&font->info, glyph.data(), gw, gh, gw, m.scale, m.scale,
                                          shiftX, 0, int(cp));
        int ox = int(std::floor(x)) + x0, oy = int(std::lround(baseline)) + y0;
        for (int gy = 0; gy < gh; ++gy) {
          int py = oy + gy;
          if (py < 0 || py >= H) continue;
          for (int gx = 0; gx < gw; ++gx) {
            int px = ox + gx;
            if (px < 0 || px >= W) continue;
            unsigned cov = glyph[size_t(gy) * size_t(gw) + size_t(gx)];
            if (!cov) continue;
            unsigned a = cov * color.a / 255u;
            uint8_t* d = &out.rgba[(size_t(py) * size_t(W) + size_t(px)) * 4];
            // Source over, premultiplied.
            const unsigned src[4] = {color.r * a / 255u, color.g * a / 255u, color.b * a / 255u, a};
            for (int c = 0; c < 4; ++c)
              d[c] = uint8_t(std::min(255u, src[c] + d[c] * (255u - a) / 255u));
          }
        }
      }
      x += m.advance(cp, k + 1 < line.size() ? line[k + 1] : 0);
    }
  }
}

}  // namespace

bool renderText(const std::string& text, const std::string& fontFile, float fontSize, Size box,
                TextHAlign h, TextVAlign v, Color4B color, Image& out, TextLayout* layoutOut) {
  out = Image();
  Font* font = loadFont(fontFile);
  Laid laid = lay(text, font, fontSize, box);
  if (layoutOut) *layoutOut = laid.layout;
  int W = 0, H = 0;
  if (!imageSize(font, laid, W, H)) return false;
  drawGlyphs(font, fontSize, laid, W, H, h, v, color, out);
  return true;
}

std::shared_ptr<Texture> makeTextTexture(const std::string& text, const std::string& fontFile,
                                         float fontSize, Size box, TextHAlign h, TextVAlign v,
                                         Color4B color, TextLayout* layoutOut) {
  std::shared_ptr<Font> font = loadFontShared(fontFile);
  auto laid = std::make_shared<Laid>(lay(text, font.get(), fontSize, box));
  if (layoutOut) *layoutOut = laid->layout;
  int W = 0, H = 0;
  if (!imageSize(font.get(), *laid, W, H)) return nullptr;
  // The font and the layout stay with the texture until the glyphs are drawn.
  return std::make_shared<Texture>("", W, H, [font, laid, fontSize, W, H, h, v, color](Image& img) {
    drawGlyphs(font.get(), fontSize, *laid, W, H, h, v, color, img);
  });
}

void clearFontCache() { fonts().clear(); }

}  // namespace eng
