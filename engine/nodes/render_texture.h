// Render texture: an off-screen RGBA image that nodes are drawn into with
// their blend functions (an erase blend removes pixels), shown in the scene
// through its own sprite, and savable as PNG. The drawing itself is done by
// the active driver (the window's GPU target or the headless rasteriser);
// the pixels are kept in the texture so both back ends can read them.
#pragma once

#include <memory>
#include <string>

#include "engine/nodes/sprite.h"

namespace eng {

class RenderTexture : public Node {
 public:
  static std::shared_ptr<RenderTexture> create(int widthPx, int heightPx);
  std::string typeName() const override { return "RenderTexture"; }

  // Fills with a colour (components 0..1).
  void clear(float r, float g, float b, float a);
  // Between begin and end, `visit(node)` draws that node (with its
  // children) into the texture, placed as it is in canvas space.
  void begin();
  void visit(Node* node);
  void end();
  // Convenience: begin, visit, end.
  void drawNode(Node* node);
  // Nodes are drawn where they stand in `space` (null: the canvas), so a
  // texture shown inside a moved or scaled layer lines up with that layer's
  // own nodes. The node must outlive its use here.
  void setDrawSpace(const Node* space) { space_ = space; }

  // Writes a PNG (relative names go to the writable directory). Returns
  // false when the file cannot be written.
  bool saveToFile(const std::string& path) const;
  // Pixels as last drawn (rows top to bottom, straight alpha).
  Image readPixels() const;
  // The pixels as kept (premultiplied), and putting such a copy back: a
  // picture drawn again and again from unchanged nodes can be kept once and
  // restored instead of drawn. A copy of another size is ignored.
  Image pixels() const;
  void setPixels(const Image& image);

  Sprite* getSprite() const { return sprite_; }
  const std::shared_ptr<Texture>& getTexture() const { return texture_; }

 private:
  std::shared_ptr<Texture> texture_;
  Sprite* sprite_ = nullptr;
  DrawList pending_;
  bool drawing_ = false;
  const Node* space_ = nullptr;
};

}  // namespace eng
