// The teeth level played from the board's tap on the mouth picture to the
// end, as a child plays it: the lamp and the five cleaning tools, both dirty
// jaws pulled and renewed with chosen teeth, the infection close-up, the tap
// on the cracked tooth, the whole surgery popup and the ending, for each of
// the four patients; and the same play from launch with the default seed,
// recorded as the headless script that demo/teeth.txt holds.
#include "teeth_popup_steps.h"
#include "teeth_zoom_steps.h"

namespace teethtest {
namespace {

class TeethPlaythrough : public TeethPopupTest {
 protected:
  void PlayWholeLevel(const Patient& p, int firstDesign, int secondDesign, double* stitchedAt) {
    ASSERT_NO_FATAL_FAILURE(PlayUpTo(6, p));
    ASSERT_NO_FATAL_FAILURE(teethzoom::BothJaws(*this, p, firstDesign, secondDesign));
    ASSERT_NO_FATAL_FAILURE(teethzoom::WholeInfection(*this));
    double tapped = h->time();
    ASSERT_NO_FATAL_FAILURE(teethzoom::CrackTappable(*this));
    ASSERT_NO_FATAL_FAILURE(UntilPopupOpen(tapped));
    ASSERT_NO_FATAL_FAILURE(PlayWholePopup(stitchedAt));
  }
};

class TeethWholeLevel : public TeethPlaythrough, public ::testing::WithParamInterface<Patient> {};

TEST_P(TeethWholeLevel, FromTheLampToTheHappyPatient) {
  const Patient& p = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(p.who));
  double stitchedAt = 0;
  ASSERT_NO_FATAL_FAILURE(PlayWholeLevel(p, p.who, 11 - 2 * p.who, &stitchedAt));
  ASSERT_NO_FATAL_FAILURE(ExpectTheEnding(p, stitchedAt));
}

INSTANTIATE_TEST_SUITE_P(Patients, TeethWholeLevel, ::testing::ValuesIn(kPatients),
                         [](const auto& info) {
                           return "Patient" + std::to_string(info.param.who);
                         });

// From launch with the default seed: splash, title, board, the whole level.
// The touches and waits are written out as a script for the headless runner
// (the checked-in demo/teeth.txt is this file).
TEST_F(TeethPlaythrough, FromLaunchWithTheDefaultSeedAsARunnerScript) {
  recording = true;
  ASSERT_NO_FATAL_FAILURE(LaunchToBoard());
  ASSERT_NO_FATAL_FAILURE(TapPicture());
  const Patient& p = kPatients[Which_Character - 1];
  double stitchedAt = 0;
  ASSERT_NO_FATAL_FAILURE(PlayWholeLevel(p, 2, 8, &stitchedAt));
  ASSERT_NO_FATAL_FAILURE(ExpectTheEnding(p, stitchedAt));
  WriteScript(
      "teeth_demo.txt",
      "# The teeth level from launch to its end: the fanfare, the closing words, the curtains,\n"
      "# the happy patient and the settings panel (default seed), written by the test\n"
      "# TeethPlaythrough.FromLaunchWithTheDefaultSeedAsARunnerScript.\n");
}

}  // namespace
}  // namespace teethtest
