// The teeth level's main view played from the board's tap on the mouth
// picture, for each of the four patients: the lamp, the watering can, the
// suction pipe, the cleaner, the tissue, the cotton buds and the plier for
// both dirty jaws, as far as the level goes today (the tooth-selection panel
// that renews the jaws and makes the magnifier usable comes next). Then the
// edge cases that can hide a real fault in these steps, and the patient.
#include "teeth_support.h"

namespace teethtest {
namespace {

class TeethMain : public TeethTest, public ::testing::WithParamInterface<Patient> {};

TEST_P(TeethMain, EveryMainViewStepInOrderUpToBothJawsOnThePlate) {
  const Patient& p = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(p.who));
  EXPECT_EQ(L->face->imageFile(), p.face);
  EXPECT_EQ(L->facePart->imageFile(), p.facePart);
  EXPECT_EQ(L->hairFront->imageFile(), p.hairFront);
  EXPECT_EQ(L->hairFront->getLocalZOrder(), p.hairFrontZ);
  EXPECT_EQ(L->hairBack != nullptr, p.hairBack);
  EXPECT_TRUE(Heard("OH I AM IN TROUBLE CAN YOU HELP ME.mp3", 0));
  EXPECT_FALSE(L->patientSkeleton->isVisible()) << "the skeletal patient waits for the end";

  ASSERT_NO_FATAL_FAILURE(PlayLamp());
  ASSERT_NO_FATAL_FAILURE(PlayWatering(p));
  ASSERT_NO_FATAL_FAILURE(PlaySuction());
  ASSERT_NO_FATAL_FAILURE(PlayCleaner(p));
  ASSERT_NO_FATAL_FAILURE(PlayTissue());
  ASSERT_NO_FATAL_FAILURE(PlayBuds());
  ASSERT_NO_FATAL_FAILURE(PlayJaw(p, true));
  // The plier comes back for the other jaw.
  ASSERT_NO_FATAL_FAILURE(UntilOnTray(L->plierTray));
  ASSERT_NO_FATAL_FAILURE(PlayJaw(p, false));
  EXPECT_EQ(L->lowerJaw->getOpacity(), 245);
  EXPECT_EQ(L->upperJaw->getOpacity(), 245);
  EXPECT_EQ(L->mainViewToolCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Patients, TeethMain, ::testing::ValuesIn(kPatients), [](const auto& info) {
  return "Patient" + std::to_string(info.param.who);
});

}  // namespace
}  // namespace teethtest
