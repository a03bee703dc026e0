// The host's "More apps" badge: a small label in the window's top-right
// corner, drawn over the game while the game asks for its more-apps button.
// It opens nothing.
#pragma once

struct SDL_Texture;

namespace eng {
class SdlRenderDriver;
}

namespace mm {

class MoreAppsBadge {
 public:
  explicit MoreAppsBadge(eng::SdlRenderDriver& driver) : driver_(driver) {}
  ~MoreAppsBadge();
  MoreAppsBadge(const MoreAppsBadge&) = delete;
  MoreAppsBadge& operator=(const MoreAppsBadge&) = delete;

  void setVisible(bool on) { visible_ = on; }
  bool visible() const { return visible_; }
  // Draws it (when visible) over what the driver has drawn this frame.
  void draw();

 private:
  eng::SdlRenderDriver& driver_;
  bool visible_ = false;
  bool textTried_ = false;
  SDL_Texture* text_ = nullptr;
  int textW_ = 0, textH_ = 0;
};

}  // namespace mm
