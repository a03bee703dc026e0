// Text layout and rasterising with TrueType fonts from the asset pack.
// Lines break at '\n' and, inside a box of a given width, at word
// boundaries (a word wider than the box is split between letters). In a box
// of a given width and height, text too long for it is laid out smaller until
// its lines fit with every word whole, so nothing is cut off.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/texture.h"
#include "engine/nodes/label.h"

namespace eng {

struct TextLayout {
  std::vector<std::string> lines;  // UTF-8, after wrapping
  std::vector<float> lineWidths;   // pixels
  float lineHeight = 0;            // pixels
  float fontSize = 0;              // the size laid out: smaller than asked when a box made it so
  Size size;                       // the image size: the box, or what the text needs
  bool fontLoaded = false;
};

// Lays the text out. Without a readable font the widths are estimated from
// the font size so that a label keeps a plausible size.
TextLayout layoutText(const std::string& text, const std::string& fontFile, float fontSize,
                      Size box);

// Renders the text in `color` into a premultiplied RGBA image of the layout
// size. False (and an empty image) when the font cannot be read or the
// layout is empty. A font file that cannot be read is logged once.
bool renderText(const std::string& text, const std::string& fontFile, float fontSize, Size box,
                TextHAlign h, TextVAlign v, Color4B color, Image& out,
                TextLayout* layout = nullptr);

// The same picture as renderText as a texture whose glyphs are drawn the
// first time its pixels are read (the size is known at once); null when
// renderText would give false. `layout` gets the layout either way.
std::shared_ptr<Texture> makeTextTexture(const std::string& text, const std::string& fontFile,
                                         float fontSize, Size box, TextHAlign h, TextVAlign v,
                                         Color4B color, TextLayout* layout = nullptr);

// Forgets the loaded fonts (tests, asset pack changes).
void clearFontCache();

}  // namespace eng
