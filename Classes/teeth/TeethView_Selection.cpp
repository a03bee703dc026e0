// The tooth-selection panel of the teeth level: it pops up each time the
// plier has taken the dirty teeth out of a jaw, and the child picks one of
// ten designs for the jaw's new teeth.
//
// Today the panel is an empty layer kept closed (scale 0): its background,
// its ten teeth and the choosing come with the panel itself. Until then the
// level goes on to the other jaw after the first, and stops once both jaws
// are on the plate: the choice that renews the second jaw is what makes the
// magnifier usable.
#include "engine/core/layer.h"
#include "teeth/TeethView.h"

void TeethView::BuildToothSelection() {
  auto layer = eng::Layer::create();
  toothSelectionLayer = layer.get();
  layer->setScale(0);
  addChild(layer, 100000);
}

// Opens the panel over the mouth (0.4 s after a jaw lands on the plate). The
// panel's pop, its teeth and "pop up open.mp3" come with the panel; it stays
// closed so that every touch still reaches the main view.
void TeethView::scale_In_Teeth_Selection_Layer() {}

// A touch on the open panel chooses a tooth design (comes with the panel).
void TeethView::SelectionTouchBegan(eng::Vec2) {}
