// Progress node of bar type: reveals a sprite's image gradually. The
// midpoint is where the bar grows from (0..1 in each axis) and the change
// rate says which axes grow ((1,0) horizontal, (0,1) vertical). Percentage
// 0 shows nothing, 100 the whole image.
#pragma once

#include <memory>
#include <string>

#include "engine/nodes/sprite.h"

namespace eng {

class ProgressTimer : public Node {
 public:
  static std::shared_ptr<ProgressTimer> create(const std::shared_ptr<Sprite>& sprite);
  std::string typeName() const override { return "ProgressTimer"; }
  std::string imageFile() const override { return sprite_ ? sprite_->imageFile() : ""; }

  void setPercentage(float p);
  float getPercentage() const { return percent_; }
  void setMidpoint(Vec2 m) { midpoint_ = m; }
  Vec2 getMidpoint() const { return midpoint_; }
  void setBarChangeRate(Vec2 r) { rate_ = r; }
  Vec2 getBarChangeRate() const { return rate_; }
  void setReverseDirection(bool r) { reverse_ = r; }
  Sprite* getSprite() const { return sprite_.get(); }
  // The shown part of the image, in node space.
  Rect visibleRect() const;

  void draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  float percent_ = 0;
  Vec2 midpoint_{0, 0};
  Vec2 rate_{1, 0};
  bool reverse_ = false;
};

}  // namespace eng
