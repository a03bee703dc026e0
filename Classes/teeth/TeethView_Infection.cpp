// The infection close-up of the teeth level, opened by the magnifier: the
// throat under a light the child moves with a finger, where a laser, a
// tonsil machine, a paste tube and a suction pipe work only inside the lit
// area. When its four jobs are done it closes and the cracked tooth of the
// main view lights up.
//
// Today the close-up is an empty layer kept closed (scale 0); its scene, its
// tools and their touches come with the close-up itself.
#include "engine/core/layer.h"
#include "teeth/TeethView.h"

void TeethView::BuildInjuryZoomView() {
  auto layer = eng::Layer::create();
  injuryZoomLayer = layer.get();
  layer->setScale(0);
  addChild(layer, 10000);
}

// Called 1 s after the magnifier lands on its spot. The close-up's opening
// ("THERE IS SOME INFECTION EXTRACT IT NOW .mp3", the pop, touches back
// after 2 s) comes with the close-up; until then the level ends here.
void TeethView::show_Injury_ZoomView() {}

void TeethView::InfectionTouchBegan(eng::Vec2) {}
void TeethView::InfectionTouchMoved(eng::Vec2) {}
void TeethView::InfectionTouchEnded(eng::Vec2) {}
