// The surgery popup of the teeth level, opened by a tap on the cracked
// tooth: a close-up of one side of the mouth with its own tool panel, where
// the bad tooth is taken out and the gap repaired with a new tooth.
//
// Today the popup is an empty layer kept closed (scale 0) holding only its
// arrow hint; its scene, tool groups and steps come with the popup itself.
#include "engine/core/layer.h"
#include "teeth/TeethView.h"
#include "toolkit/SceneHelpers.h"

void TeethView::BuildSurgeryPopup() {
  auto layer = eng::Layer::create();
  surgeryPopupLayer = layer.get();
  layer->setScale(0);
  addChild(layer, 10000);
  popupArrow = createSprite(layer.get(), "ArrowIndication.png", 274, 450, 100);
  if (popupArrow) popupArrow->setVisible(false);
}

// Opens the popup (after the infection close-up, on the cracked tooth).
void TeethView::show_surgery_ZoomView() {}

void TeethView::PopupTouchBegan(eng::Vec2) {}
void TeethView::PopupTouchMoved(eng::Vec2) {}
void TeethView::PopupTouchEnded(eng::Vec2) {}
