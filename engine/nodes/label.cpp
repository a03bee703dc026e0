// Labels: a sprite whose texture is the rendered text.
#include "engine/nodes/label.h"

#include "engine/nodes/text.h"

namespace eng {

std::shared_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile,
                                            float fontSize, Size box, TextHAlign h, TextVAlign v) {
  auto l = std::make_shared<Label>();
  l->text_ = text;
  l->font_ = fontFile;
  l->fontSize_ = fontSize;
  l->box_ = box;
  l->h_ = h;
  l->v_ = v;
  l->rebuild();
  return l;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  rebuild();
}

void Label::setTextColor(Color4B c) {
  if (c == textColor_) return;
  textColor_ = c;
  rebuild();
}

void Label::setDimensions(Size box) {
  if (box == box_) return;
  box_ = box;
  rebuild();
}

void Label::rebuild() {
  TextLayout layout;
  if (auto tex = makeTextTexture(text_, font_, fontSize_, box_, h_, v_, textColor_, &layout)) {
    Sprite::setTexture(std::move(tex));
  } else {
    // Nothing to show (no font, or no text), but the label keeps its size.
    Sprite::setTexture(std::shared_ptr<Texture>());
    setContentSize(layout.size);
  }
}

}  // namespace eng
