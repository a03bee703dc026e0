// Where the teeth level puts rows of teeth into the open mouth, the drawn
// mouth has its gums there: for each of the four patients, the dirty jaws
// and the new teeth picked for them stand in the mouth's opening on its edge
// (the lower rows on the bottom edge, the upper rows on the top edge),
// showing inside it and rooted at the gums, not on the lip or the chin. The
// opening's edges are what the lips' recipe recorded in the pack
// (PACK/.points/).
#include <fstream>
#include <nlohmann/json.hpp>

#include "teeth_support.h"

namespace teethtest {
namespace {

class MouthPlacement : public TeethTest, public ::testing::WithParamInterface<Patient> {};

TEST_P(MouthPlacement, EveryRowOfTeethStandsOnTheGumsInsideTheOpening) {
  const Patient& p = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenFromBoard(p.who));
  ASSERT_NE(L->mouthFront, nullptr);
  std::string lips = p.who == 2 ? "TeethView_Mouth_Front_Boy2.png" : "TeethView_Mouth_Front.png";
  std::ifstream in(std::string(MM_TEST_ASSET_DIR) + "/.points/" + lips + ".json");
  ASSERT_TRUE(in.good()) << lips << ": the lips' recipe recorded no opening";
  nlohmann::json drawn = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(drawn.contains("open_top") && drawn.contains("open_bottom")) << lips;
  // A point of the lips' picture (pixels, y down) in the level's space.
  Rect front = Box(L->mouthFront);
  eng::Size size = L->mouthFront->getContentSize();
  auto level = [&](const char* name) {
    const auto& q = drawn[name];
    return Vec2{front.minX() + q[0].get<float>() / size.width * front.size.width,
                front.maxY() - q[1].get<float>() / size.height * front.size.height};
  };
  float top = level("open_top").y, bottom = level("open_bottom").y;
  float left = level("open_left").x, right = level("open_right").x;

  struct Row {
    const char* what;
    eng::Sprite* sprite;
    bool lower;
  };
  const Row rows[] = {{"the dirty lower jaw", L->lowerJaw, true},
                      {"the new lower teeth", L->newLowerTeeth, true},
                      {"the dirty upper jaw", L->upperJaw, false},
                      {"the new upper teeth", L->newUpperTeeth, false}};
  for (const Row& r : rows) {
    ASSERT_NE(r.sprite, nullptr) << r.what;
    Rect b = Box(r.sprite);
    SCOPED_TRACE(std::string(r.what) + " of patient " + std::to_string(p.who));
    EXPECT_GT(b.center().x, left);
    EXPECT_LT(b.center().x, right);
    if (r.lower) {
      // inside the opening, its gums (the row's bottom) at the bottom edge
      EXPECT_GT(b.center().y, bottom) << "below the opening, on the lip or the chin";
      EXPECT_GE(b.minY(), bottom - 0.5f * b.size.height) << "its gums far below the opening";
    } else {
      EXPECT_LT(b.center().y, top) << "above the opening, on the upper lip";
      EXPECT_LE(b.maxY(), top + 0.5f * b.size.height) << "its gums far above the opening";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Patients, MouthPlacement, ::testing::ValuesIn(kPatients),
                         [](const auto& info) {
                           return "Patient" + std::to_string(info.param.who);
                         });

}  // namespace
}  // namespace teethtest
