// Menus and image buttons. A menu follows at most one finger at a time: the
// item under it is shown selected, and the item under it when it lifts is
// activated.
#include "engine/nodes/menu.h"

#include <algorithm>

#include "engine/core/director.h"

namespace eng {

// ---- items ----------------------------------------------------------------------

MenuItem::MenuItem() {
  setAnchorPoint({0.5f, 0.5f});
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may drop the item (or its whole screen); keep it alive.
  auto keep = sharedFromThis();
  auto cb = callback_;
  cb(this);
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normalImage,
                                                     const std::string& selectedImage,
                                                     MenuCallback cb) {
  std::shared_ptr<MenuItemImage> item(new MenuItemImage());
  item->setNormalImage(normalImage);
  item->setSelectedImage(selectedImage);
  item->setCallback(std::move(cb));
  return item;
}

std::string MenuItemImage::imageFile() const {
  if (selected_ && selectedImg_ && selectedImg_->getTexture()) return selectedImg_->imageFile();
  return normal_ ? normal_->imageFile() : "";
}

void MenuItemImage::setNormalImage(const std::string& file) {
  if (!normal_) {
    auto s = Sprite::create(file);
    s->setAnchorPoint({0, 0});
    s->setPosition(0, 0);
    addChild(s);
    normal_ = s.get();
  } else {
    normal_->setTexture(file);
  }
  setContentSize(normal_->getContentSize());
  normal_->setVisible(!(selected_ && selectedImg_ && selectedImg_->getTexture()));
}

void MenuItemImage::setSelectedImage(const std::string& file) {
  if (file.empty()) {
    if (selectedImg_) {
      removeChild(selectedImg_);
      selectedImg_ = nullptr;
    }
    if (normal_) normal_->setVisible(true);
    return;
  }
  if (!selectedImg_) {
    auto s = Sprite::create(file);
    s->setAnchorPoint({0, 0});
    s->setPosition(0, 0);
    addChild(s);
    selectedImg_ = s.get();
  } else {
    selectedImg_->setTexture(file);
  }
  if (selected_)
    selected();
  else
    unselected();
}

void MenuItemImage::selected() {
  MenuItem::selected();
  bool haveSelected = selectedImg_ && selectedImg_->getTexture();
  if (selectedImg_) selectedImg_->setVisible(haveSelected);
  if (normal_) normal_->setVisible(!haveSelected);
}

void MenuItemImage::unselected() {
  MenuItem::unselected();
  if (selectedImg_) selectedImg_->setVisible(false);
  if (normal_) normal_->setVisible(true);
}

// ---- menu -----------------------------------------------------------------------

std::shared_ptr<Menu> Menu::create() { return std::make_shared<Menu>(); }

std::shared_ptr<Menu> Menu::create(std::vector<std::shared_ptr<MenuItem>> items) {
  auto m = std::make_shared<Menu>();
  for (auto& it : items)
    if (it) m->addChild(it);
  return m;
}

Menu::Menu() {
  // Items are placed relative to the canvas centre, where the menu sits.
  Size win = Director::instance().getWinSize();
  setPosition(win.width / 2, win.height / 2);
  setCascadeOpacityEnabled(true);
  setTouchEnabled(true);
}

MenuItem* Menu::itemAt(Vec2 canvas) const {
  // Copy and sort like drawing does, then look from the top down.
  std::vector<Node*> kids;
  for (auto& c : getChildren()) kids.push_back(c.get());
  std::stable_sort(kids.begin(), kids.end(), [](Node* a, Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder())
      return a->getLocalZOrder() < b->getLocalZOrder();
    return a->orderOfArrival() < b->orderOfArrival();
  });
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isEnabled() || !item->isVisibleInTree()) continue;
    Rect r = item->hitRect();
    // A button scaled to nothing cannot be hit.
    if (r.size.width <= 0 || r.size.height <= 0) continue;
    if (r.containsPoint(canvas)) return item;
  }
  return nullptr;
}

namespace {

// The tracked item is only used while it is still one of the menu's items.
bool isChildOf(const Node* parent, const MenuItem* item) {
  if (!item) return false;
  for (auto& c : parent->getChildren())
    if (c.get() == item) return true;
  return false;
}

}  // namespace

bool Menu::takesNewTouches() const {
  return isTouchEnabled() && isVisibleInTree() && !isPausedInTree();
}

void Menu::receiveTouches(TouchPhase phase, const TouchList& touches) {
  for (Touch* t : touches) {
    switch (phase) {
      case TouchPhase::Began:
        break;  // the claim has selected the item already
      case TouchPhase::Moved:
        trackTouchMoved(t);
        break;
      case TouchPhase::Ended:
        trackTouchEnded(t);
        break;
      case TouchPhase::Cancelled:
        trackTouchCancelled(t);
        break;
    }
  }
}

bool Menu::claimTouch(Touch* t) {
  if (!t || trackedTouch_ != -1) return false;
  if (!isTouchEnabled() || !isVisibleInTree() || isPausedInTree()) return false;
  MenuItem* item = itemAt(t->getLocation());
  if (!item) return false;
  trackedTouch_ = t->getId();
  selectedItem_ = item;
  item->selected();
  return true;
}

void Menu::trackTouchMoved(Touch* t) {
  if (!t || t->getId() != trackedTouch_) return;
  MenuItem* item = itemAt(t->getLocation());
  if (!isChildOf(this, selectedItem_)) selectedItem_ = nullptr;
  if (item == selectedItem_) return;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = item;
  if (selectedItem_) selectedItem_->selected();
}

void Menu::trackTouchEnded(Touch* t) {
  if (!t || t->getId() != trackedTouch_) return;
  MenuItem* item = isChildOf(this, selectedItem_) ? selectedItem_ : nullptr;
  trackedTouch_ = -1;
  selectedItem_ = nullptr;
  if (!item) return;
  auto keep = item->sharedFromThis();
  item->unselected();
  // Only a finger lifted over the item presses it.
  if (itemAt(t->getLocation()) == item) item->activate();
}

void Menu::trackTouchCancelled(Touch* t) {
  if (!t || t->getId() != trackedTouch_) return;
  if (isChildOf(this, selectedItem_)) selectedItem_->unselected();
  trackedTouch_ = -1;
  selectedItem_ = nullptr;
}

}  // namespace eng
