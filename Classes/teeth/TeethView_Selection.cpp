// The tooth-selection panel of the teeth level: it pops up each time the
// plier has taken the dirty teeth out of a jaw, and the child picks one of
// ten designs for the jaw's new teeth (`DesignPhase`).
//
// The dirty jaws say which jaw waits for new teeth (`JawPhase`: pulled out
// and waiting, or renewed). Once both are renewed the plier is put away and
// the magnifier comes next.
#include <cstdio>
#include <string>

#include "engine/actions/actions.h"
#include "engine/base/random.h"
#include "engine/core/layer.h"
#include "engine/services/services.h"
#include "teeth/TeethSteps.h"
#include "teeth/TeethView.h"
#include "toolkit/CustomActions.h"
#include "toolkit/SceneHelpers.h"

using namespace teeth;

namespace {

// The ten designs on the panel: the upper row, then the lower one.
const eng::Vec2 kPanelTeeth[10] = {{156, 600}, {261, 600}, {380, 600}, {484, 600}, {603, 600},
                                   {169, 440}, {248, 468}, {375, 445}, {491, 448}, {606, 460}};

}  // namespace

void TeethView::BuildToothSelection() {
  auto layer = TeethOverlay::create<ToothSelectionPanel>(
      {.began = [this](eng::Vec2 p) { SelectionTouchBegan(p); },
       .moved = nullptr,
       .ended = nullptr});
  toothSelectionLayer = layer.get();
  addChild(layer, 100000);
  createSprite(toothSelectionLayer, "ZoomView_iPad_Bg.png", 384, 512, 0);
  createSprite(toothSelectionLayer, "TeethView_Teeth_Panel.png", 384, 512, 0);
  for (int i = 0; i < 10; ++i)
    toothSelectionLayer->panelTeeth[i] =
        createSprite(toothSelectionLayer, Numbered("TeethView_TeethPanel_Teeth%d.png", i + 1),
                     kPanelTeeth[i], 0);
}

// Opens the panel over the mouth (0.4 s after a jaw lands on the plate),
// every design choosable again.
void TeethView::scale_In_Teeth_Selection_Layer() {
  hintHand->setVisible(false);
  eng::audio().playEffect("pop up open.mp3");
  toothSelectionLayer->Open(0.3f, 0.2f);
  for (eng::Sprite* tooth : toothSelectionLayer->panelTeeth)
    if (tooth) SetOpacityPhase(tooth, DesignPhase::kChoosable);
}

// A touch on a design while the panel stands still (not opening, not
// closing, its prompt done) chooses it for the jaw that waits.
void TeethView::SelectionTouchBegan(eng::Vec2 p) {
  ToothSelectionPanel* const panel = toothSelectionLayer;
  if (panel->IsBusy()) return;
  int chosen = 0;
  for (int i = 0; i < 10 && !chosen; ++i) {
    eng::Sprite* tooth = panel->panelTeeth[i];
    if (tooth && InOpacityPhase(tooth, DesignPhase::kChoosable) && InBox(tooth, p)) chosen = i + 1;
  }
  if (!chosen) return;
  eng::Sprite* tooth = panel->panelTeeth[chosen - 1];
  hintHand->setVisible(true);
  SetOpacityPhase(tooth, DesignPhase::kChosen);
  const float s = tooth->getScaleX();
  tooth->runAction(
      eng::Sequence::create({eng::ScaleTo::create(0.1f, s + 0.2f), eng::ScaleTo::create(0.1f, s)}));
  panel->Close({eng::DelayTime::create(0.2f), eng::ScaleTo::create(0.2f, 1.1f),
                eng::ScaleTo::create(0.3f, 0.0f)});

  // The jaw that waits gets the chosen design.
  if (InOpacityPhase(lowerJaw, JawPhase::kOut)) {
    SetOpacityPhase(lowerJaw, JawPhase::kRenewed);
    newLowerTeeth->setTexture(Numbered("Tooth_Fit_Lower%d.png", chosen));
    newLowerTeeth->setVisible(true);
  }
  if (InOpacityPhase(upperJaw, JawPhase::kOut)) {
    SetOpacityPhase(upperJaw, JawPhase::kRenewed);
    newUpperTeeth->setTexture(Numbered("Tooth_Fit_Upper%d.png", chosen));
    newUpperTeeth->setVisible(true);
  }
  eng::audio().playEffect(eng::random().next() % 2 ? "GOOD CHOICE .mp3" : "GOOD SELECTION .mp3");

  const bool bothRenewed = lowerJaw && upperJaw && PulledOut(lowerJaw) && PulledOut(upperJaw);
  if (bothRenewed) {
    // Both jaws have new teeth: the plier is done, the magnifier comes next.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f), SoundAction::create("USE THE MAGNIFIES .mp3", 1.4f)}));
    SetOpacityPhase(plierTray, TrayPhase::kDimmed);
    handIndicationIndex = 7;
    After(0.6f, [this] { show_MainView_Tool_Hand_Indication(); });
    SetOpacityPhase(magnifierTray, TrayPhase::kReady);
    magnifierTray->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.1f, 1.0f)})));
  } else {
    // The other jaw's turn.
    handIndicationIndex = 6;
    After(0.6f, [this] { show_MainView_Tool_Hand_Indication(); });
  }
}
