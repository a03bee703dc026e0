// Render texture: an off-screen RGBA image that nodes are drawn into with
// their blend functions (an erase blend removes pixels), shown in the scene
// through its own sprite, and savable as PNG. The software rasteriser draws
// into the pixels kept in the texture, so every back end reads the same
// picture. Drawing waits until someone reads the pixels (a screenshot, the
// window's upload, readPixels): a clear or a restored picture drops the
// draws still waiting before it, so a picture redrawn many times between two
// looks costs one drawing. What a draw shows is fixed when it is asked for:
// the nodes' places and colours then, and the pixels of the textures it
// draws, which do not change afterwards (a texture that can change, such as
// another render texture's, is drawn at once).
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
  // The node's own ways to be drawn into a frame stay in reach beside these.
  using Node::draw;
  using Node::visit;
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
  // The pixels as kept (premultiplied).
  Image pixels() const;
  // A picture drawn again and again from unchanged nodes is kept once and
  // restored instead of drawn: keepPixels() remembers the picture as the
  // draws so far leave it (without drawing them yet), restoreKeptPixels()
  // puts it back (nothing without a kept picture).
  void keepPixels();
  void restoreKeptPixels();
  bool hasKeptPixels() const { return kept_ != nullptr; }

  Sprite* getSprite() const { return sprite_; }
  const std::shared_ptr<Texture>& getTexture() const { return texture_; }

  struct Work;  // what the pixels start from and the draws on them still waiting

 private:
  // The work the texture has waiting, started afresh when there is none.
  Work& waiting();
  void startOver(std::shared_ptr<Work> work);
  void draw(DrawList list);

  std::shared_ptr<Texture> texture_;
  std::shared_ptr<Work> work_;
  std::shared_ptr<Texture> kept_;
  Sprite* sprite_ = nullptr;
  DrawList pending_;
  bool drawing_ = false;
  const Node* space_ = nullptr;
};

}  // namespace eng
