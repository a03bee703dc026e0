// The brain level's zoom view: the whole operation for each patient, and the
// cases where a child's odd touch could hide a fault.
#include <gtest/gtest.h>

#include "brain_zoom_steps.h"
#include "engine/nodes/render_texture.h"
#include "shell/LevelScreen.h"

namespace {

using braintest::BrainTest;
using brainzoom::Z;
using eng::Vec2;

class BrainZoomTest : public BrainTest {
 protected:
  // The level from the board with the given patient, the zoom view opened.
  void Open(int character) {
    ASSERT_NO_FATAL_FAILURE(OpenFromBoard(character));
    ASSERT_NO_FATAL_FAILURE(brainzoom::OpenZoomDirectly(*this));
  }
  // Plays the steps from `first` (included) to `last` (excluded; null: to
  // the end).
  void Play(void (*first)(BrainTest&), void (*last)(BrainTest&) = nullptr) {
    bool on = false;
    for (auto step : kSteps) {
      on = on || step == first;
      if (step == last) return;
      if (!on) continue;
      step(*this);
      if (HasFatalFailure()) return;
    }
  }
  static constexpr void (*kSteps[])(BrainTest&) = {
      brainzoom::ZoomAnaesthesia,   brainzoom::ZoomDisinfectant,  brainzoom::ZoomSwab,
      brainzoom::ZoomMark,          brainzoom::ZoomCutScalp,      brainzoom::ZoomPeelScalp,
      brainzoom::ZoomCutBrainSkin,  brainzoom::ZoomPeelBrainSkin, brainzoom::ZoomLaser,
      brainzoom::ZoomThorns,        brainzoom::ZoomBubbles,       brainzoom::ZoomDirt,
      brainzoom::ZoomBoneLayerBack, brainzoom::ZoomScrews,        brainzoom::ZoomScrewdriver,
      brainzoom::ZoomScalpBack,     brainzoom::ZoomStitches,      brainzoom::ZoomBandage};
};

// ---- the whole operation, for each patient ---------------------------------------------

class BrainZoomPlaythrough : public BrainZoomTest, public ::testing::WithParamInterface<int> {};

TEST_P(BrainZoomPlaythrough, FromTheSyringeToTheBandage) {
  const int character = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(character));
  headSurgery* z = Zoom();
  const bool art4 = character == 2;
  EXPECT_EQ(z->artIndex, art4 ? 4 : (character == 1 ? 3 : character - 2));
  EXPECT_EQ(z->headCharacter->imageFile(), art4 ? "1_head_Character2.png" : "1_head_Character.png");
  EXPECT_EQ(z->scalpSkin->imageFile(), art4 ? "1_Head_Skin2.png" : "1_Head_Skin.png");
  ASSERT_NO_FATAL_FAILURE(Play(brainzoom::ZoomAnaesthesia));
  EXPECT_EQ(Zoom(), nullptr);
  EXPECT_FALSE(isOpenZoomView);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(EachPatient, BrainZoomPlaythrough, ::testing::Values(1, 2, 3, 4));
