// The knee level played from the board's tap on the knee picture to the end,
// every step in order, for each of the four patients; and the same play from
// launch with the default seed, recorded as the headless script that
// demo/knee.txt holds.
#include <fstream>

#include "engine/nodes/menu.h"
#include "knee_support.h"

namespace kneetest {
namespace {

struct Patient {
  int who;
  const char* leg;
  const char* openedLeg;
  const char* liftedLeg;
  Vec2 brace;  // where the fitted brace settles
};

const Patient kPatients[] = {
    {1, "Kneeview_Leg.png", "Kneeview_Leg_Surgery.png", "Kneeview_Leg_Up_1.png", {414, 609}},
    {2,
     "KneeView_Leg_Black.png",
     "Kneeview_Leg_Surgery-Black.png",
     "Kneeview_Leg_Up_1Boy_Black.png",
     {414, 609}},
    {3, "KneeView_Leg_Girl.png", "Kneeview_Leg_Surgery.png", "Kneeview_Leg_Up_1.png", {414, 605}},
    {4, "KneeView_Leg_Girl.png", "Kneeview_Leg_Surgery.png", "Kneeview_Leg_Up_1.png", {414, 605}},
};

void PrintTo(const Patient& p, std::ostream* os) { *os << "patient " << p.who; }

class KneePlaythrough : public KneeTest, public ::testing::WithParamInterface<Patient> {};

TEST_P(KneePlaythrough, EveryStepInOrderToTheBraceAndTheEnding) {
  const Patient& p = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(p.who));
  EXPECT_EQ(L->leg->imageFile(), p.leg);
  EXPECT_EQ(L->openedLeg->imageFile(), p.openedLeg);
  EXPECT_EQ(L->liftedLeg->imageFile(), p.liftedLeg);
  WaitUntil([&] { return Heard("SWITCH ON THE LIGHT .mp3", 0); }, 2, "the starting vocal");

  ASSERT_NO_FATAL_FAILURE(PlayWholeLevel());

  // The brace settles on the knee, then the burst, the thanks and the
  // settings panel.
  Wait(0.6);
  EXPECT_TRUE(Near(L->kneeBrace->getPosition(), p.brace))
      << "the brace at (" << L->kneeBrace->getPositionX() << ", " << L->kneeBrace->getPositionY()
      << ")";
  EXPECT_NEAR(L->kneeBrace->getScaleX(), UniformScale(), 1e-5);
  ASSERT_NO_FATAL_FAILURE(ExpectTheEnding(braceFittedAt));
  eng::Node* menu = L->settingPanel->menuButton();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->getRotation() != 0 || menu->getScaleY() < 0.9f) << "the menu button flips";
  EXPECT_EQ(L->currentTool, -1);
}

INSTANTIATE_TEST_SUITE_P(Patients, KneePlaythrough, ::testing::ValuesIn(kPatients),
                         [](const auto& info) {
                           return "Patient" + std::to_string(info.param.who);
                         });

// From launch with the default seed: splash, title, board, the whole level.
// The touches and waits are written out as a script for the headless runner
// (the checked-in demo/knee.txt is this file).
TEST_F(KneeTest, FromLaunchWithTheDefaultSeedAsARunnerScript) {
  recording = true;
  ASSERT_NO_FATAL_FAILURE(LaunchToBoard());
  ASSERT_NO_FATAL_FAILURE(TapPicture());
  ASSERT_NO_FATAL_FAILURE(PlayWholeLevel());
  // On to the level's last event: the settings panel opens.
  ASSERT_NO_FATAL_FAILURE(ExpectTheEnding(braceFittedAt));
  FlushWait();
  auto sounds = Events("sfx");
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back().value("file", ""), kEndingVocal)
      << "the run's last sound is the thanks, after the fanfare of its frame";

  WriteScript(
      "knee_demo.txt",
      "# The knee level from launch to its end, where the settings panel opens (default\n"
      "# seed), written by the test KneeTest.FromLaunchWithTheDefaultSeedAsARunnerScript.\n");
}

}  // namespace
}  // namespace kneetest
