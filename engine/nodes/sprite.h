// Sprite: a textured quad showing a whole image (or a rectangle of it).
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/texture.h"

namespace eng {

class Sprite : public Node {
 public:
  // Image file through the texture cache. A missing file gives an empty
  // sprite (size 0 x 0, draws nothing) and one log line.
  static std::shared_ptr<Sprite> create(const std::string& file);
  static std::shared_ptr<Sprite> createWithTexture(const std::shared_ptr<Texture>& tex);
  static std::shared_ptr<Sprite> create();  // no texture
  Sprite();
  std::string typeName() const override { return "Sprite"; }
  std::string imageFile() const override { return file_; }

  // Shows the whole image of a file (texture swap); the content size becomes
  // the image size.
  void setTexture(const std::string& file);
  void setTexture(const std::shared_ptr<Texture>& tex);
  const std::shared_ptr<Texture>& getTexture() const { return texture_; }
  // Part of the texture, in pixels, origin top-left of the image.
  void setTextureRect(const Rect& pixels);
  Rect getTextureRect() const { return rect_; }

  void setBlendFunc(BlendFunc b) { blend_ = b; }
  BlendFunc getBlendFunc() const { return blend_; }

  void draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color) override;

 protected:
  std::shared_ptr<Texture> texture_;
  std::string file_;
  Rect rect_;
  BlendFunc blend_ = BlendFunc::alphaPremultiplied();
};

}  // namespace eng
