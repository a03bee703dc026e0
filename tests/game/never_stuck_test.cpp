// Never stuck: after a random child has played in a level for a while,
// whatever it left behind (a half-rubbed bruise, a tool lying beside the
// wound, a syringe waiting for its tap, a view left open), the level can
// still be finished, and the patient's thanks come. Each level is entered
// as its playthroughs do, the monkey plays in it without leaving, and the
// level's state-aware steps play what is left.
#include "never_stuck_arm.h"

namespace {

class ArmNeverStuck : public armtest::ArmFinish, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(ArmNeverStuck, TheThanksComeAfterTheNoise) {
  ASSERT_NO_FATAL_FAILURE(Enter(1));
  ASSERT_NO_FATAL_FAILURE(Noise(GetParam(), neverstuck::kNoiseSeconds));
  ASSERT_EQ(Level(), L) << "the monkey stayed in the level";
  const std::string after = State();
  ASSERT_NO_FATAL_FAILURE(FinishLevel()) << "after the noise: " << after << "; now: " << State();
  EXPECT_EQ(Played(armtest::kEndingVocal).size(), 1u) << "the thanks come once";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ArmNeverStuck, ::testing::ValuesIn(neverstuck::kSeeds),
                         neverstuck::SeedName);

}  // namespace
