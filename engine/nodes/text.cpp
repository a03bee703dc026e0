// TrueType text: fonts are read from the asset pack once and kept; glyphs
// are rasterised with anti-aliasing (by FreeType, which holds up against
// damaged files) straight into the label's image, when its pixels are
// first read. A font that cannot be used is logged once and its labels
// show nothing.
#include "engine/nodes/text.h"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/base/log.h"
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

namespace eng {

namespace {

// The rasteriser, made on the first font read and kept for the whole run.
FT_Library fontLibrary() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

uint32_t readBig32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

// What is wrong with the table directory of a font file ("" when every
// table it lists lies inside the file). A file cut short or with a table
// pointing past its end is refused before the rasteriser sees it.
std::string tableDirectoryProblem(const std::string& b) {
  if (b.size() < 12) return "too short for a font";
  size_t dir = 0;
  if (b.compare(0, 4, "ttcf") == 0) {
    if (b.size() < 16) return "too short for a font collection";
    dir = readBig32(b, 12);
    if (dir > b.size() || b.size() - dir < 12) return "its first font lies past the end";
  }
  size_t tables = size_t(uint8_t(b[dir + 4])) << 8 | uint8_t(b[dir + 5]);
  if (tables == 0) return "it lists no tables";
  if ((b.size() - dir - 12) / 16 < tables) return "its table directory is cut short";
  for (size_t i = 0; i < tables; ++i) {
    size_t rec = dir + 12 + 16 * i;
    uint32_t offset = readBig32(b, rec + 8), length = readBig32(b, rec + 12);
    if (offset > b.size() || length > b.size() - offset) {
      std::string tag;
      for (size_t k = 0; k < 4; ++k) {
        char c = b[rec + k];
        tag += c >= 0x20 && c < 0x7f ? c : '?';
      }
      return "table '" + tag + "' runs past the end of the file";
    }
  }
  return "";
}

struct Font {
  std::string name;  // as the label names it, for the log
  std::string path;  // where it was read
  std::string bytes;
  FT_Face face = nullptr;
  float unitsPerEm = 0, ascent = 0, lineHeight = 0;  // font units
  // Glyph and advance of each character met so far.
  struct Glyph {
    FT_UInt index = 0;
    float advance = 0;  // font units
  };
  std::map<uint32_t, Glyph> glyphs;

  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font() {
    if (face) FT_Done_Face(face);
  }

  const Glyph& glyph(uint32_t cp) {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    g.index = FT_Get_Char_Index(face, FT_ULong(cp));
    FT_Fixed adv = 0;
    if (FT_Get_Advance(face, g.index, FT_LOAD_NO_SCALE, &adv) == 0 && adv >= 0 &&
        adv <= 4 * FT_Fixed(face->units_per_EM))
      g.advance = float(adv);
    return glyphs.emplace(cp, g).first->second;
  }
  float kerning(FT_UInt left, FT_UInt right) const {
    if (!FT_HAS_KERNING(face)) return 0;
    FT_Vector k{};
    if (FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &k) != 0) return 0;
    return float(k.x);
  }
  // Reads the file's faces; false with the reason when it cannot be used.
  bool open(std::string& why) {
    why = tableDirectoryProblem(bytes);
    if (!why.empty()) return false;
    FT_Library lib = fontLibrary();
    if (!lib) {
      why = "the rasteriser did not start";
      return false;
    }
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                           FT_Long(bytes.size()), 0, &face) != 0) {
      face = nullptr;
      why = "not a font the rasteriser reads";
      return false;
    }
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 || !face->charmap) {
      why = "no scalable outlines with a character map";
      return false;
    }
    unitsPerEm = float(face->units_per_EM);
    ascent = float(face->ascender);
    lineHeight = float(face->height);
    if (!(lineHeight > 0) || lineHeight > 8 * unitsPerEm || std::fabs(ascent) > 8 * unitsPerEm)
      lineHeight = unitsPerEm * 1.2f, ascent = unitsPerEm * 0.9f;
    return true;
  }
};

std::map<std::string, std::shared_ptr<Font>>& fonts() {
  static std::map<std::string, std::shared_ptr<Font>> f;
  return f;
}

// The loaded font, or null (a file that cannot be used is logged once).
std::shared_ptr<Font> loadFontShared(const std::string& file) {
  auto& all = fonts();
  auto it = all.find(file);
  if (it == all.end()) {
    auto f = std::make_shared<Font>();
    f->name = file;
    f->path = TextureCache::instance().fullPath(file);
    std::string why = "cannot read it";
    bool ok = readAssetFile(file, f->bytes) && f->open(why);
    if (ok) {
      fileIsFine(f->path);
    } else {
      logFileProblem(f->path, "Label: cannot load font \"" + file + "\": " + why);
      f.reset();
    }
    it = all.emplace(file, std::move(f)).first;
  }
  return it->second;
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
      scale = size / font->unitsPerEm;
      ascent = font->ascent * scale;
      lineHeight = font->lineHeight * scale;
    } else {
      ascent = size * 0.9f;
      lineHeight = size * 1.2f;
    }
  }
  float advance(uint32_t cp, uint32_t next) const {
    if (!font) return cp == ' ' ? size * 0.3f : size * 0.55f;
    const Font::Glyph& g = font->glyph(cp);
    float a = g.advance;
    if (next) a += font->kerning(g.index, font->glyph(next).index);
    return a * scale;
  }
  float width(const std::vector<uint32_t>& cps) const {
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i)
      w += advance(cps[i], i + 1 < cps.size() ? cps[i + 1] : 0);
    return w;
  }
};

// Returns false when a word had to be split between letters.
bool wrapParagraph(const std::vector<uint32_t>& para, const Metrics& m, float maxWidth,
                   std::vector<std::vector<uint32_t>>& out) {
  bool whole = true;
  if (maxWidth <= 0 || m.width(para) <= maxWidth) {
    out.push_back(para);
    return true;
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
      whole = false;
    }
    line.insert(line.end(), spaces.begin(), spaces.end());
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) out.push_back(line);
  return whole;
}

struct Laid {
  TextLayout layout;
  std::vector<std::vector<uint32_t>> lines;
};

// One layout at one size; `whole` tells whether every word stayed whole.
Laid layAt(const std::string& text, Font* font, float fontSize, Size box, bool& whole) {
  Laid r;
  Metrics m(font, fontSize);
  std::vector<uint32_t> cps = decode(text);
  std::vector<uint32_t> para;
  whole = true;
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      whole = wrapParagraph(para, m, box.width, r.lines) && whole;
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
  r.layout.fontSize = m.size;
  r.layout.fontLoaded = font != nullptr;
  float textH = m.lineHeight * float(r.lines.size());
  r.layout.size = Size(box.width > 0 ? box.width : std::ceil(maxW),
                       box.height > 0 ? box.height : std::ceil(textH));
  if (text.empty() && box.width <= 0) r.layout.size = Size(0, box.height > 0 ? box.height : 0);
  return r;
}

// In a box with both sides, text that would run past its bottom or split a
// word is laid out smaller: the largest size (down to 1 pixel) at which its
// lines fit the box's height with every word whole. So a label's text stays
// inside its box, in the window and headless alike.
Laid lay(const std::string& text, Font* font, float fontSize, Size box) {
  bool whole = true;
  Laid r = layAt(text, font, fontSize, box, whole);
  auto fits = [&](const Laid& l, bool w) {
    return w && l.layout.lineHeight * float(l.lines.size()) <= box.height + 1e-3f;
  };
  if (box.width <= 0 || box.height <= 0 || fits(r, whole)) return r;
  float lo = 1, hi = r.layout.fontSize;
  Laid best = layAt(text, font, lo, box, whole);
  if (!fits(best, whole)) return best;
  for (int k = 0; k < 14 && hi - lo > 0.05f; ++k) {
    float mid = (lo + hi) / 2;
    Laid l = layAt(text, font, mid, box, whole);
    if (fits(l, whole)) {
      lo = mid;
      best = std::move(l);
    } else {
      hi = mid;
    }
  }
  return best;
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

  // Outlines are drawn as designed (no hinting), at the label's exact size.
  FT_Face face = font->face;
  if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(double(m.size) * 64)), 72, 72) != 0) {
    logFileProblem(font->path, "Label: font \"" + font->name + "\" cannot be drawn at size " +
                                   std::to_string(int(m.size)));
    return;
  }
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
      FT_Error err =
          FT_Load_Glyph(face, font->glyph(cp).index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
      if (!err && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // A glyph far bigger than the label is a damaged one: drawing it
        // would only take memory.
        FT_BBox box{};
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        const FT_Pos most = FT_Pos(std::max({W, H, int(m.size)})) * 4 * 64;
        if (box.xMax - box.xMin > most || box.yMax - box.yMin > most) err = FT_Err_Invalid_Outline;
      }
      if (!err && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Translate(&face->glyph->outline, FT_Pos(std::lround(double(shiftX) * 64)), 0);
        err = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      }
      if (err) {
        // The file lets characters be measured but not drawn: it is damaged.
        logFileProblem(font->path, "Label: font \"" + font->name + "\" has glyphs it cannot draw");
      } else if (face->glyph->format == FT_GLYPH_FORMAT_BITMAP) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        int gw = int(bm.width), gh = int(bm.rows);
        int ox = int(std::floor(x)) + face->glyph->bitmap_left;
        int oy = int(std::lround(baseline)) - face->glyph->bitmap_top;
        for (int gy = 0; gy < gh && bm.pixel_mode == FT_PIXEL_MODE_GRAY; ++gy) {
          int py = oy + gy;
          if (py < 0 || py >= H) continue;
          const unsigned char* row = bm.buffer + long(gy) * bm.pitch;
          if (bm.pitch < 0) row = bm.buffer + long(gh - 1 - gy) * -long(bm.pitch);
          for (int gx = 0; gx < gw; ++gx) {
            int px = ox + gx;
            if (px < 0 || px >= W) continue;
            unsigned cov = row[gx];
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
  drawGlyphs(font, laid.layout.fontSize, laid, W, H, h, v, color, out);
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
  return std::make_shared<Texture>("", W, H, [font, laid, W, H, h, v, color](Image& img) {
    drawGlyphs(font.get(), laid->layout.fontSize, *laid, W, H, h, v, color, img);
  });
}

void clearFontCache() { fonts().clear(); }

}  // namespace eng
