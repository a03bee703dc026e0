// Never stuck: after a random child has played in a level for a while,
// whatever it left behind (a half-rubbed bruise, a tool lying beside the
// wound, a syringe waiting for its tap, a view left open), the level can
// still be finished, and the patient's thanks come. Each probe enters the
// level as the playthroughs do, plays some of its steps cleanly, lets the
// monkey play without leaving, and then plays what is left with the level's
// state-aware steps.
#include "never_stuck_arm.h"
#include "never_stuck_brain.h"
#include "never_stuck_knee.h"
#include "never_stuck_teeth.h"

namespace {

using neverstuck::Probe;

class ArmNeverStuck : public armtest::ArmFinish, public ::testing::WithParamInterface<Probe> {};

TEST_P(ArmNeverStuck, TheThanksComeAfterTheNoise) {
  auto [stepsBefore, seed] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter(1));
  ASSERT_NO_FATAL_FAILURE(PlayFirst(stepsBefore));
  ASSERT_NO_FATAL_FAILURE(Noise(seed, neverstuck::kNoiseSeconds));
  ASSERT_EQ(Level(), L) << "the monkey stayed in the level";
  const std::string after = State();
  ASSERT_NO_FATAL_FAILURE(FinishLevel()) << "after the noise: " << after << "; now: " << State();
  EXPECT_EQ(Played(armtest::kEndingVocal).size(), 1u) << "the thanks come once";
}

INSTANTIATE_TEST_SUITE_P(Points, ArmNeverStuck, neverstuck::Probes(armtest::kArmSteps),
                         neverstuck::ProbeName);

class KneeNeverStuck : public kneetest::KneeFinish, public ::testing::WithParamInterface<Probe> {};

TEST_P(KneeNeverStuck, TheThanksComeAfterTheNoise) {
  auto [stepsBefore, seed] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter(1));
  ASSERT_NO_FATAL_FAILURE(PlayFirst(stepsBefore));
  ASSERT_NO_FATAL_FAILURE(Noise(seed, neverstuck::kNoiseSeconds));
  ASSERT_EQ(Level(), L) << "the monkey stayed in the level";
  const std::string after = State();
  ASSERT_NO_FATAL_FAILURE(FinishLevel()) << "after the noise: " << after << "; now: " << State();
  EXPECT_EQ(Played(kneetest::kEndingVocal).size(), 1u) << "the thanks come once";
}

INSTANTIATE_TEST_SUITE_P(Points, KneeNeverStuck, neverstuck::Probes(kneetest::kKneeSteps),
                         neverstuck::ProbeName);

class BrainNeverStuck : public braintest::BrainFinish,
                        public ::testing::WithParamInterface<Probe> {};

TEST_P(BrainNeverStuck, TheClosingWordsComeAfterTheNoise) {
  auto [stepsBefore, seed] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter(1));
  ASSERT_NO_FATAL_FAILURE(braintest::UntilPlaying(*this));
  ASSERT_NO_FATAL_FAILURE(PlayFirst(stepsBefore));
  ASSERT_NO_FATAL_FAILURE(NoiseOutsideTheZoom(seed, neverstuck::kNoiseSeconds));
  ASSERT_EQ(Level(), L) << "the monkey stayed in the level";
  const std::string after = State();
  ASSERT_NO_FATAL_FAILURE(FinishLevel()) << "after the noise: " << after << "; now: " << State();
  EXPECT_EQ(Played(braintest::kClosingWords).size(), 1u) << "the closing words come once";
}

INSTANTIATE_TEST_SUITE_P(Points, BrainNeverStuck, neverstuck::Probes(braintest::kBrainSteps),
                         neverstuck::ProbeName);

// Inside the head's zoom view: the first tools of the view played cleanly,
// the noise, then the rest of the view and the level.
class BrainZoomNeverStuck : public braintest::BrainFinish,
                            public ::testing::WithParamInterface<Probe> {};

TEST_P(BrainZoomNeverStuck, TheClosingWordsComeAfterTheNoise) {
  auto [toolsBefore, seed] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter(1));
  ASSERT_NO_FATAL_FAILURE(braintest::UntilPlaying(*this));
  ASSERT_NO_FATAL_FAILURE(PlayIntoTheZoom(toolsBefore));
  ASSERT_NO_FATAL_FAILURE(Noise(seed, neverstuck::kNoiseSeconds));
  ASSERT_EQ(Level(), L) << "the monkey stayed in the level";
  const std::string after = State() + "; " + brainzoom::ZoomState(*this);
  ASSERT_NO_FATAL_FAILURE(FinishFromTheZoom())
      << "after the noise: " << after << "; now: " << State();
  EXPECT_EQ(Played(braintest::kClosingWords).size(), 1u) << "the closing words come once";
}

INSTANTIATE_TEST_SUITE_P(Points, BrainZoomNeverStuck, braintest::ZoomProbes(),
                         neverstuck::ProbeName);

class TeethNeverStuck : public teethtest::TeethFinish,
                        public ::testing::WithParamInterface<Probe> {};

TEST_P(TeethNeverStuck, TheClosingWordsComeAfterTheNoise) {
  auto [stepsBefore, seed] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(PlayFirst(stepsBefore));
  ASSERT_NO_FATAL_FAILURE(NoiseInTheMainView(seed, neverstuck::kNoiseSeconds));
  ASSERT_EQ(Level(), L) << "the monkey stayed in the level";
  const std::string after = State();
  ASSERT_NO_FATAL_FAILURE(FinishLevel()) << "after the noise: " << after << "; now: " << State();
  EXPECT_EQ(Played(teethtest::kAwesome).size(), 1u) << "the closing words come once";
}

INSTANTIATE_TEST_SUITE_P(Points, TeethNeverStuck, neverstuck::Probes(teethtest::kTeethSteps),
                         neverstuck::ProbeName);

}  // namespace

namespace {

// Inside the teeth level's surgery popup: its first steps played cleanly,
// the noise, then the rest of the popup.
class TeethPopupNeverStuck : public teethtest::TeethFinish,
                             public ::testing::WithParamInterface<Probe> {};

TEST_P(TeethPopupNeverStuck, TheClosingWordsComeAfterTheNoise) {
  auto [stepsBefore, seed] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(PlayIntoThePopup(stepsBefore));
  ASSERT_NO_FATAL_FAILURE(Noise(seed, neverstuck::kNoiseSeconds, 1));
  ASSERT_EQ(Level(), L) << "the monkey stayed in the level";
  const std::string after = PopupState();
  ASSERT_NO_FATAL_FAILURE(FinishFromThePopup())
      << "after the noise: " << after << "; now: " << PopupState();
  EXPECT_EQ(Played(teethtest::kAwesome).size(), 1u) << "the closing words come once";
}

INSTANTIATE_TEST_SUITE_P(Points, TeethPopupNeverStuck, neverstuck::Probes(teethtest::kPopupSteps),
                         neverstuck::ProbeName);

}  // namespace

namespace {

// Inside the infection close-up: its first jobs played cleanly, the noise,
// then the rest of the level from wherever the noise left it.
class TeethCloseUpNeverStuck : public teethtest::TeethFinish,
                               public ::testing::WithParamInterface<Probe> {};

TEST_P(TeethCloseUpNeverStuck, TheClosingWordsComeAfterTheNoise) {
  auto [jobsBefore, seed] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(PlayIntoTheCloseUp(jobsBefore));
  ASSERT_NO_FATAL_FAILURE(Noise(seed, neverstuck::kNoiseSeconds));
  ASSERT_EQ(Level(), L) << "the monkey stayed in the level";
  const std::string after = State() + "; " + PopupState();
  ASSERT_NO_FATAL_FAILURE(FinishFromAnywhere())
      << "after the noise: " << after << "; now: " << State() << "; " << PopupState();
  EXPECT_EQ(Played(teethtest::kAwesome).size(), 1u) << "the closing words come once";
}

INSTANTIATE_TEST_SUITE_P(Points, TeethCloseUpNeverStuck, neverstuck::Probes(3),
                         neverstuck::ProbeName);

// With the tooth-selection panel open for the lower (0) or the upper (1)
// jaw's new teeth.
class TeethPanelNeverStuck : public teethtest::TeethFinish,
                             public ::testing::WithParamInterface<Probe> {};

TEST_P(TeethPanelNeverStuck, TheClosingWordsComeAfterTheNoise) {
  auto [upper, seed] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(PlayIntoThePanel(upper == 0));
  ASSERT_NO_FATAL_FAILURE(Noise(seed, neverstuck::kNoiseSeconds));
  ASSERT_EQ(Level(), L) << "the monkey stayed in the level";
  const std::string after = State() + "; " + PopupState();
  ASSERT_NO_FATAL_FAILURE(FinishFromAnywhere())
      << "after the noise: " << after << "; now: " << State() << "; " << PopupState();
  EXPECT_EQ(Played(teethtest::kAwesome).size(), 1u) << "the closing words come once";
}

INSTANTIATE_TEST_SUITE_P(Points, TeethPanelNeverStuck, neverstuck::Probes(1),
                         neverstuck::ProbeName);

}  // namespace
