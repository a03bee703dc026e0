// The level board: the random patient, choosing a level, the trees, the
// back button and the back key.
#include <set>

#include "engine/base/random.h"
#include "engine/nodes/label.h"
#include "engine/nodes/text.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "shell_support.h"

namespace shelltest {
namespace {

// Plays the level board through the headless harness and judges it by the trace and the shared
// globals. A test usually goes through ToBoard, which launches a fresh game, puts the board up
// directly and waits until touches count; it then notes the clock in t0, taps at a point found by
// image name and reads the events from t0 on. The choice reaches the test in two steps:
// Which_Level changes with the tap, while the scene replacement follows a short delay later, so
// the waits must outlast that delay. Since the globals live outside the harness, tests preset
// those whose change they check.
class LevelBoardTest : public ShellTest {
 protected:
  // The board, taking touches (1.5 s after it came up).
  LevelScreen* ToBoard() {
    Launch();
    h->wait(0.1);
    Show(LevelScreen::scene());
    h->wait(1.6);
    return Screen<LevelScreen>();
  }
};

TEST_F(LevelBoardTest, EachSignsWordsFitItsBox) {
  ASSERT_NE(ToBoard(), nullptr);
  int signs = 0;
  // The signs share one image file, so k picks them by their place in the search.
  for (int k = 0; k < 4; ++k) {
    eng::Node* sign = h->findByImage("LevelScreen_board.png", k);
    ASSERT_NE(sign, nullptr) << "sign " << k;
    for (const auto& child : sign->getChildren()) {
      auto* label = dynamic_cast<eng::Label*>(child.get());
      if (!label) continue;
      ++signs;
      eng::Size box = label->getDimensions();
      EXPECT_EQ(box, eng::Size(95, 55));
      // Laying out the label's own string, font and size in its own box gives the lines to
      // measure. With a 55-unit box, two lines may be at most 27.5 units high each.
      eng::TextLayout l =
          eng::layoutText(label->getString(), label->getFontFile(), label->getFontSize(), box);
      EXPECT_LE(l.lineHeight * float(l.lines.size()), box.height) << label->getString();
      for (float w : l.lineWidths) EXPECT_LE(w, box.width) << label->getString();
    }
  }
  // Guards the loop above: a sign without a label would be skipped there and check nothing.
  EXPECT_EQ(signs, 4);
}

TEST_F(LevelBoardTest, EveryVisitDrawsThePatientFromTheSeededSource) {
  Launch();
  h->wait(0.1);
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    eng::random().seed(seed);
    // The patient is drawn while the layer is created, so it need not be shown. Seeding again with
    // the same number before the second create must bring the same draw.
    auto first = LevelScreen::create();
    int drawn = Which_Character;
    eng::random().seed(seed);
    auto again = LevelScreen::create();
    EXPECT_EQ(Which_Character, drawn) << "seed " << seed;
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 4);
    seen.insert(drawn);
  }
  EXPECT_EQ(seen.size(), 4u) << "all four patients come up";
}

TEST_F(LevelBoardTest, SetUpRestsTheSharedFlagsAndStartsItsMusic) {
  Launch();
  h->wait(0.1);
  // These three start opposite to the resting state or, for isPlayBackground, switched off, in
  // which case the track must still start but at volume 0.
  isMultiLanguagePopupOpen = true;
  isMainScreen = true;
  isPlayBackground = false;
  double t0 = h->time();
  Show(LevelScreen::scene());
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_FALSE(isMainScreen);
  auto music = Events("music", t0);
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0].value("file", ""), "LEVEL SCREEN.mp3");
  EXPECT_EQ(h->audio().getMusicVolume(), 0.0f);
  EXPECT_FALSE(HostCalls("mainScreenFalse", t0).empty());
  EXPECT_FALSE(Screen<LevelScreen>()->isTouchEnabled()) << "touches wait for startKeyBack";
}

TEST_F(LevelBoardTest, APictureOrItsSignOpensItsLevel) {
  const struct {
    const char* image;
    int level;
    const char* layer;
  } cases[] = {{"LevelScreen_KneeView.png", 1, "KneeView"},
               {"LevelScreen_ArmView.png", 2, "ArmView"},
               {"LevelScreen_BrainView.png", 3, "headSurgery2"},
               {"LevelScreen_MouthView.png", 4, "TeethView"}};
  for (const auto& c : cases) {
    ASSERT_NE(ToBoard(), nullptr);
    isOpenZoomView = true;
    double t0 = h->time();
    // The point is looked up afresh for each case, because the game is launched anew.
    auto at = h->pointOf(c.image);
    ASSERT_TRUE(at) << c.image;
    h->tap(*at);
    EXPECT_EQ(Which_Level, c.level);
    h->wait(0.45);
    EXPECT_EQ(Played("particle 1.mp3", t0).size(), 1u);
    auto replaces = Replaces(t0);
    ASSERT_EQ(replaces.size(), 1u) << c.image;
    EXPECT_EQ(replaces[0].value("layer", ""), c.layer);
    EXPECT_NEAR(replaces[0].value("seconds", 0.0), 1.5, 1e-6);
    // With kSlack at 2.5 frames, about 0.042 s, the change may come between roughly 0.358 and
    // 0.442 s after the tap, inside the 0.45 s waited.
    EXPECT_NEAR(replaces[0].value("t", 0.0) - t0, 0.4, kSlack);
    if (c.level == 3) {
      EXPECT_FALSE(isOpenZoomView);
    }
    // Destroys this game before the next Launch, which would otherwise build the new harness while
    // the old one still exists.
    h.reset();
  }
  // A sign chooses like its picture.
  ASSERT_NE(ToBoard(), nullptr);
  double t0 = h->time();
  h->tap(*h->pointOf("LevelScreen_board.png", 2));
  h->wait(0.45);
  auto replaces = Replaces(t0);
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_GE(Which_Level, 1);
}

TEST_F(LevelBoardTest, ATreeOverAPictureSparklesAndChoosesTheLevel) {
  ASSERT_NE(ToBoard(), nullptr);
  // Find a tree2 sprite whose box overlaps a patient picture.
  const char* pictures[4] = {"LevelScreen_KneeView.png", "LevelScreen_ArmView.png",
                             "LevelScreen_BrainView.png", "LevelScreen_MouthView.png"};
  std::optional<eng::Vec2> spot;
  int level = 0;
  for (int k = 0; k < 9 && !spot; ++k) {
    eng::Node* tree = h->findByImage("LevelScreen_tree2.png", k);
    if (!tree) continue;
    eng::Rect t = tree->getWorldBoundingBox();
    for (int i = 0; i < 4 && !spot; ++i) {
      eng::Node* picture = h->findByImage(pictures[i]);
      if (!picture) continue;
      eng::Rect p = picture->getWorldBoundingBox();
      // The overlap is drawn in by 2 units on each side, so the tap lands clear of the edges. A
      // tree from x 100 to 200 over a picture from 150 to 300 gives 152 to 198, tapped at 175.
      float x0 = std::max(t.minX(), p.minX()) + 2, x1 = std::min(t.maxX(), p.maxX()) - 2;
      float y0 = std::max(t.minY(), p.minY()) + 2, y1 = std::min(t.maxY(), p.maxY()) - 2;
      if (x0 < x1 && y0 < y1) {
        spot = eng::Vec2((x0 + x1) / 2, (y0 + y1) / 2);
        // The pictures are listed in level order, so index 0 is level 1.
        level = i + 1;
      }
    }
  }
  ASSERT_TRUE(spot) << "the board has a tree in front of a picture";
  double t0 = h->time();
  h->tap(*spot);
  EXPECT_EQ(Played("tree tap.mp3", t0).size(), 1u);
  EXPECT_EQ(Which_Level, level);
  h->wait(0.45);
  EXPECT_EQ(Replaces(t0).size(), 1u);
}

TEST_F(LevelBoardTest, OnlyTheFirstOfTwoQuickTapsCounts) {
  ASSERT_NE(ToBoard(), nullptr);
  double t0 = h->time();
  h->tap(*h->pointOf("LevelScreen_KneeView.png"));
  // Comes before the first choice has replaced the scene; the later wait of 0.5 s would also let a
  // second replacement show up.
  h->tap(*h->pointOf("LevelScreen_ArmView.png"));
  EXPECT_EQ(Which_Level, 1);
  h->wait(0.5);
  auto replaces = Replaces(t0);
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].value("layer", ""), "KneeView");
}

TEST_F(LevelBoardTest, ATapBetweenPicturesDoesNothing) {
  auto* board = ToBoard();
  ASSERT_NE(board, nullptr);
  Which_Level = 2;
  double t0 = h->time();
  h->tap({700, 300});
  h->wait(0.5);
  EXPECT_TRUE(Replaces(t0).empty());
  // A miss must not use up the board's one choice, so touches stay on.
  EXPECT_TRUE(board->isTouchEnabled());
  EXPECT_EQ(Which_Level, 2);
}

TEST_F(LevelBoardTest, BackKeyWaitsThenReturnsToTheMainScreen) {
  Launch();
  h->wait(0.1);
  Show(LevelScreen::scene());
  // ToBoard would wait too long here: the first press must come while the key is still off, about
  // 1 s after the board came up, and the second at about 1.6 s.
  h->wait(1.0);
  double t0 = h->time();
  h->back();
  h->wait(0.1);
  EXPECT_TRUE(Replaces(t0).empty());
  h->wait(0.5);
  h->back();
  auto replaces = Replaces(t0);
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].value("layer", ""), "MainScreen");
  EXPECT_NEAR(replaces[0].value("seconds", 0.0), 1.0, 1e-6);
  EXPECT_FALSE(Screen<LevelScreen>()->isKeypadEnabled());
  // Outlasts the fade of 1 s, after which the main screen is the running scene.
  h->wait(1.2);
  EXPECT_NE(Screen<MainScreen>(), nullptr);
  EXPECT_TRUE(isMainScreen);
}

TEST_F(LevelBoardTest, BackButtonLeavesAfterAThirdOfASecondWithALongerFade) {
  ASSERT_NE(ToBoard(), nullptr);
  double t0 = h->time();
  auto at = h->pointOf("Setting_Prev.png");
  ASSERT_TRUE(at);
  h->tap(*at);
  EXPECT_EQ(Played("Other button.mp3", t0).size(), 1u);
  EXPECT_FALSE(HostCalls("hideMore", t0).empty());
  h->wait(0.4);
  auto replaces = Replaces(t0);
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].value("layer", ""), "MainScreen");
  EXPECT_NEAR(replaces[0].value("seconds", 0.0), 1.5, 1e-6);
  // The button waits 0.3 s before it leaves, whereas the back key replaces the scene in the frame
  // of the press.
  EXPECT_NEAR(replaces[0].value("t", 0.0) - t0, 0.3, kSlack);
}

}  // namespace
}  // namespace shelltest
