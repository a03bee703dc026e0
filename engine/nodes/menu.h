// Menu and image buttons. A touch that begins on an enabled, visible item
// of an enabled, visible, unpaused menu belongs to that menu: the item shows
// its selected image while the finger is on it, and its callback runs when
// the touch ends on it. Such a touch reaches no layer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/nodes/sprite.h"

namespace eng {

class MenuItem;
using MenuCallback = std::function<void(MenuItem*)>;

class MenuItem : public Node {
 public:
  std::string typeName() const override { return "MenuItem"; }
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  bool isSelected() const { return selected_; }
  virtual void activate();
  // The item's box in canvas space (for hit tests).
  Rect hitRect() const { return getWorldBoundingBox(); }

 protected:
  MenuItem();
  MenuCallback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

// An item drawn with a normal image and, while pressed, a selected image.
class MenuItemImage : public MenuItem {
 public:
  static std::shared_ptr<MenuItemImage> create(const std::string& normalImage,
                                               const std::string& selectedImage, MenuCallback cb);
  std::string typeName() const override { return "MenuItemImage"; }
  std::string imageFile() const override;
  void selected() override;
  void unselected() override;
  void setNormalImage(const std::string& file);
  void setSelectedImage(const std::string& file);
  Sprite* getNormalImage() const { return normal_; }
  Sprite* getSelectedImage() const { return selectedImg_; }

 private:
  Sprite* normal_ = nullptr;
  Sprite* selectedImg_ = nullptr;
};

class Menu : public Layer {
 public:
  static std::shared_ptr<Menu> create();
  static std::shared_ptr<Menu> create(std::vector<std::shared_ptr<MenuItem>> items);
  Menu();
  std::string typeName() const override { return "Menu"; }
  void setEnabled(bool on) { setTouchEnabled(on); }
  bool isEnabled() const { return isTouchEnabled(); }
  // Item under a canvas point, or null (the topmost by z wins).
  MenuItem* itemAt(Vec2 canvas) const;

  // As a touch receiver: asked before any layer, it claims a touch that
  // begins on one of its items and follows it to its end.
  Round touchRound() const override { return Round::Claiming; }
  bool takesNewTouches() const override;
  bool takesTouchEvents() const override { return true; }
  bool claimsTouch(Touch& t) override { return claimTouch(&t); }
  void receiveTouches(TouchPhase phase, const TouchList& touches) override;
  void loseTouch(Touch& t) override { trackTouchCancelled(&t); }

  // Touch tracking.
  bool claimTouch(Touch* t);
  void trackTouchMoved(Touch* t);
  void trackTouchEnded(Touch* t);
  void trackTouchCancelled(Touch* t);
  int trackedTouchId() const { return trackedTouch_; }

 private:
  int trackedTouch_ = -1;
  MenuItem* selectedItem_ = nullptr;
};

}  // namespace eng
