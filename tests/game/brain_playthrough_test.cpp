// The brain level played from the board's tap on the head picture to the
// end, as a child plays it: the eight main-view tools, the whole zoom view
// from the anaesthesia to the bandage, then the plasters and the spray, for
// each of the four patients; and the same play from launch with the default
// seed, recorded as the headless script that demo/brain.txt holds.
#include "brain_whole_level.h"

namespace braintest {
namespace {

class BrainPlaythrough : public BrainTest, public ::testing::WithParamInterface<int> {};

TEST_P(BrainPlaythrough, TheWholeTreatmentFromTheBandToTheSpray) {
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(GetParam()));
  WaitUntil([&] { return Heard("THERE IS INFECTION IN THE HEAD CAN YOU CURE IT.mp3", 0); }, 10,
            "the opening prompt");
  double sprayedAt = 0;
  ASSERT_NO_FATAL_FAILURE(PlayWholeLevel(*this, &sprayedAt));
  for (auto* piece : L->hairPieces) {
    if (piece) {
      EXPECT_EQ(piece->getOpacity(), 254) << "the hair grows back";
    }
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTheEnding(*this, sprayedAt));
}

INSTANTIATE_TEST_SUITE_P(Patients, BrainPlaythrough, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Patient" + std::to_string(info.param); });

// From launch with the default seed: splash, title, board, the whole level.
// The touches and waits are written out as a script for the headless runner
// (the checked-in demo/brain.txt is this file).
TEST_F(BrainTest, FromLaunchWithTheDefaultSeedAsARunnerScript) {
  recording = true;
  ASSERT_NO_FATAL_FAILURE(LaunchToBoard());
  ASSERT_NO_FATAL_FAILURE(TapPicture());
  double sprayedAt = 0;
  ASSERT_NO_FATAL_FAILURE(PlayWholeLevel(*this, &sprayedAt));
  // On to the level's last event: the fanfare and the closing words.
  ASSERT_NO_FATAL_FAILURE(ExpectTheEnding(*this, sprayedAt));
  WriteScript(
      "brain_demo.txt",
      "# The brain level from launch to its end: the settings panel opens, the fanfare and the\n"
      "# closing words (default seed), written by the test\n"
      "# BrainTest.FromLaunchWithTheDefaultSeedAsARunnerScript.\n");
}

// The same play from launch for each other patient, whom the runner's
// --patient gives every level visit: the hair lies elsewhere on each head,
// so each has its own script (demo/brain-1.txt, -2, -4), played back with
// `merrymend --headless --patient N`.
class BrainDemoForEachPatient : public BrainTest, public ::testing::WithParamInterface<int> {};

TEST_P(BrainDemoForEachPatient, FromLaunchAsARunnerScript) {
  recording = true;
  ASSERT_NO_FATAL_FAILURE(LaunchToBoard());
  Which_Character = GetParam();
  ASSERT_NO_FATAL_FAILURE(TapPicture());
  double sprayedAt = 0;
  ASSERT_NO_FATAL_FAILURE(PlayWholeLevel(*this, &sprayedAt));
  ASSERT_NO_FATAL_FAILURE(ExpectTheEnding(*this, sprayedAt));
  WriteScript("brain_demo_" + std::to_string(GetParam()) + ".txt",
              "# The brain level from launch to its end for patient " + std::to_string(GetParam()) +
                  " (play it with --patient " + std::to_string(GetParam()) +
                  "), written by the test\n"
                  "# BrainDemoForEachPatient.FromLaunchAsARunnerScript.\n");
}

INSTANTIATE_TEST_SUITE_P(Patients, BrainDemoForEachPatient, ::testing::Values(1, 2, 4),
                         [](const auto& info) { return "Patient" + std::to_string(info.param); });

}  // namespace
}  // namespace braintest
