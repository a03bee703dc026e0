// The arm level played from the board's tap on the arm picture to the end,
// every step in order, for each of the four patients; and the same play
// from launch with the default seed, recorded as the headless script that
// demo/arm.txt holds.
#include <fstream>

#include "arm_support.h"
#include "engine/nodes/menu.h"
#include "engine/skeleton/skeleton.h"
#include "toolkit/ParticleSetup.h"

namespace armtest {
namespace {

class ArmPlaythrough : public ArmTest, public ::testing::WithParamInterface<int> {};

TEST_P(ArmPlaythrough, EveryStepInOrderToThePlasterAndTheEnding) {
  const int who = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(who));
  static const char* const kSkeletons[4] = {"Boy_1.json", "Boy_2.json", "girl_1.json",
                                            "girl_2.json"};
  ASSERT_NE(L->patient, nullptr);
  EXPECT_EQ(L->patient->jsonFile(), kSkeletons[who - 1]);
  EXPECT_EQ(L->bodyBack->imageFile(),
            who == 2 ? "Armview_Body_Back black.png" : "Armview_Body_Back.png");
  EXPECT_EQ(L->patientBack != nullptr, who == 4);
  EXPECT_TRUE(Heard("LET'S PERFORM A SURGERY.mp3", 0));

  ASSERT_NO_FATAL_FAILURE(PlayWholeLevel(who));

  // The chosen plaster sits on the arm and the patient thanks the player.
  EXPECT_TRUE(L->plasterOnArm->isVisible());
  char design[64];
  std::snprintf(design, sizeof design, "Armview_Plaster_On_Hand_%d.png", who);
  EXPECT_EQ(L->plasterOnArm->imageFile(), design);
  EXPECT_TRUE(Heard(who <= 2 ? "Boy_Happy.mp3" : "Girl_Happy.mp3", 0));
  auto vocal = Played(kEndingVocal);
  ASSERT_EQ(vocal.size(), 1u);
  double saidAt = vocal[0].value("t", 0.0);

  // Three seconds later: the fanfare after every effect is cut, and the
  // menu button flips.
  WaitUntil([&] { return L->settingPanel->panelState() == SettingPanal::kOpen; }, 2,
            "the settings panel to open");
  Wait(0.25);
  auto fanfare = Played("particle.mp3", saidAt);
  ASSERT_EQ(fanfare.size(), 1u);
  EXPECT_NEAR(fanfare[0].value("t", 0.0) - saidAt, 3.0, shelltest::kSlack);
  EXPECT_GE(IndexOf("sfx", "file", "particle.mp3", saidAt),
            IndexOf("sfx_stop_all", "", nullptr, saidAt));
  EXPECT_NE(h->findByImage("PhaseCompleteParticle.plist"), nullptr);
  eng::Node* menu = L->settingPanel->menuButton();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->getRotation() != 0 || menu->getScaleY() < 0.9f) << "the menu button flips";
  EXPECT_EQ(L->currentTool, -1);
  EXPECT_FLOAT_EQ(L->zoomLayer->getScaleX(), 0.0f) << "the zoom view has closed";
}

INSTANTIATE_TEST_SUITE_P(Patients, ArmPlaythrough, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Patient" + std::to_string(info.param); });

// From launch with the default seed: splash, title, board, the whole level.
// The touches and waits are written out as a script for the headless runner
// (the checked-in demo/arm.txt is this file).
TEST_F(ArmTest, FromLaunchWithTheDefaultSeedAsARunnerScript) {
  recording = true;
  ASSERT_NO_FATAL_FAILURE(LaunchToBoard());
  ASSERT_NO_FATAL_FAILURE(TapPicture());
  ASSERT_NO_FATAL_FAILURE(PlayWholeLevel(1));
  // On to the level's last event: the fanfare, then the menu button flips.
  WaitUntil([&] { return L->settingPanel->panelState() == SettingPanal::kOpen; }, 2,
            "the settings panel to open");
  Wait(0.25);
  FlushWait();
  auto vocal = Played(kEndingVocal);
  ASSERT_EQ(vocal.size(), 1u);
  double saidAt = vocal[0].value("t", 0.0);
  auto sounds = Events("sfx");
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back().value("file", ""), "particle.mp3") << "the run ends on the fanfare";
  auto fanfare = Played("particle.mp3", saidAt);
  ASSERT_EQ(fanfare.size(), 1u);
  auto opened = Events("panel_open", saidAt);
  ASSERT_EQ(opened.size(), 1u) << "the settings panel opens once";
  EXPECT_GE(opened[0].value("t", 0.0), fanfare[0].value("t", 0.0));

  WriteScript(
      "arm_demo.txt",
      "# The arm level from launch to its end, where the settings panel opens (default\n"
      "# seed), written by the test ArmTest.FromLaunchWithTheDefaultSeedAsARunnerScript.\n");
}

}  // namespace
}  // namespace armtest
