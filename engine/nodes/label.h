// Text label drawn from a TrueType font file. The text is rasterised by the
// runtime itself (so the window and the headless runner agree on sizes);
// with a box size the text wraps at word boundaries inside the box and is
// aligned horizontally within it.
#pragma once

#include <memory>
#include <string>

#include "engine/nodes/sprite.h"

namespace eng {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class Label : public Sprite {
 public:
  // box 0 x 0 = size to the text. A missing font logs one line and gives a
  // label that shows nothing (its size is still estimated from the text).
  static std::shared_ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                              float fontSize, Size box = Size(),
                                              TextHAlign h = TextHAlign::Center,
                                              TextVAlign v = TextVAlign::Top);
  std::string typeName() const override { return "Label"; }
  std::string imageFile() const override { return ""; }

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setTextColor(Color4B c);
  Color4B getTextColor() const { return textColor_; }
  void setDimensions(Size box);
  Size getDimensions() const { return box_; }
  float getFontSize() const { return fontSize_; }
  const std::string& getFontFile() const { return font_; }

 private:
  void rebuild();
  std::string text_, font_;
  float fontSize_ = 12;
  Size box_;
  TextHAlign h_ = TextHAlign::Center;
  TextVAlign v_ = TextVAlign::Top;
  Color4B textColor_;
};

}  // namespace eng
