// The splash hand-over, the main screen's gating, switches and play button,
// and the view scale of the screens.
#include <algorithm>
#include <cmath>

#include "arm_knee/ArmView.h"
#include "engine/nodes/menu.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "shell_support.h"
#include "toolkit/SceneHelpers.h"

namespace shelltest {
namespace {

// Follows the main screen from the splash hand-over at 1.5 s through its music, title, characters,
// switches and play button, and then the scaling of several screens. Tests that care about the
// first moments call Launch and wait 1.6 s themselves; the others begin with ToMainScreen. Results
// are read from the event log, filtered by a start time so that sounds and host calls from earlier
// steps do not count. Several checks press once while something is busy and once after, to pin
// down both ends of the waiting period.
class MainScreenTest : public ShellTest {};

TEST_F(MainScreenTest, BackKeyIsIgnoredForTheFirstSecondAndAHalf) {
  Launch();
  h->wait(1.6);  // main screen up
  double shown = h->time();
  // The presses come about 1.1 s and 1.7 s after the main screen appeared, one on each side of the
  // 1.5 s limit.
  h->wait(1.0);
  h->back();
  // No start time is given, so this covers the whole run: the splash must not have made this call
  // either.
  EXPECT_TRUE(HostCalls("getInstance").empty());
  EXPECT_TRUE(Events("sfx_stop_all", shown).empty());
  h->wait(0.6);
  h->back();
  EXPECT_EQ(HostCalls("getInstance").size(), 1u);
  EXPECT_EQ(Events("sfx_stop_all", shown).size(), 1u);
  EXPECT_TRUE(Replaces(shown).empty()) << "the main screen's back key goes nowhere";
  // The key also brought the host's more-apps button and the home flag.
  EXPECT_FALSE(HostCalls("showMore", shown).empty());
  EXPECT_FALSE(HostCalls("mainScreenTrue", shown).empty());
}

TEST_F(MainScreenTest, MusicFadesInAndTheTitleIsSpoken) {
  Launch();
  h->wait(1.6);
  double shown = h->time();
  // Counting from 1.0 s leaves out the splash's own track, which starts at launch.
  auto music = Events("music", 1.0);
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0].value("file", ""), "MAIN SCREEN.mp3");
  EXPECT_EQ(h->audio().getMusicVolume(), 0.0f);
  h->wait(0.9);
  EXPECT_EQ(h->audio().getMusicVolume(), 1.0f);
  auto title = Played("MERRY MEND.mp3", shown - 0.5);
  ASSERT_EQ(title.size(), 1u);
  // The spoken title is timed from the scene replacement, not from launch: replaced at 1.5 s, it
  // is heard at about 2.3 s.
  double built = Replaces()[0].value("t", 0.0);
  EXPECT_NEAR(title[0].value("t", 0.0) - built, 0.8, kSlack);
}

TEST_F(MainScreenTest, TitleAnswersTapsOnlyWhenItsIntroAndSpinAreOver) {
  Launch();
  h->wait(1.6);
  double shown = h->time();
  h->wait(0.05);
  auto* title = h->findByImage("Language13_Title.png");
  ASSERT_NE(title, nullptr);
  h->wait(1.5);  // touches on, intro still running (tag 10)
  ASSERT_TRUE(Screen<MainScreen>()->isTouchEnabled());
  // The tag tells whether the title may be tapped: 10 while it is moving, 1 when it is free.
  EXPECT_EQ(title->getTag(), 10);
  h->tap(*h->pointOf("Language13_Title.png"));
  // The title is spoken by itself at about 2.3 s, before this window opens at 2.6 s, so a sound
  // found here could only come from the tap.
  EXPECT_EQ(Played("MERRY MEND.mp3", shown + 1.0).size(), 0u);

  // Waits for whatever remains until 2.4 s after shown. With 1.55 s already spent, that is 0.85 s.
  h->wait(2.4 - (h->time() - shown));
  ASSERT_EQ(title->getTag(), 1);
  title->stopAllActions();  // hold it still so the tap lands on it
  title->setScale(1.0f);
  title->setRotation(0);
  double t0 = h->time();
  h->tap(*h->pointOf("Language13_Title.png"));
  EXPECT_EQ(Played("MERRY MEND.mp3", t0).size(), 1u);
  EXPECT_EQ(title->getTag(), 10);
  h->wait(0.5);
  // The title is turning now, so the tap is aimed at the centre of its current box.
  h->tap(title->getWorldBoundingBox().center());
  EXPECT_EQ(Played("MERRY MEND.mp3", t0).size(), 1u) << "ignored during its tap spin";
  h->wait(1.0);
  EXPECT_EQ(title->getTag(), 1);
}

TEST_F(MainScreenTest, ACharacterReactsOnceUntilItsTapAndIdleAreOver) {
  ToMainScreen();
  const struct {
    const char* json;
    const char* sound;
  } cases[] = {{"MS_Boy_1.json", "Boy_Tap.mp3"}, {"Dr.json", "Dr._Tap.mp3"}};
  for (const auto& c : cases) {
    // Each character appears twice under the same file name; index 1 picks the second one found,
    // which is the one that takes the tap.
    auto* front = dynamic_cast<eng::SkeletonAnimation*>(h->findByImage(c.json, 1));
    ASSERT_NE(front, nullptr) << c.json;
    eng::Vec2 at = CharacterCentre(front);
    double t0 = h->time();
    h->tap(at);
    ASSERT_EQ(Played(c.sound, t0).size(), 1u) << c.json;
    // A tap keeps the character busy for its Tap animation plus one Idle. If these last 1 s and 2
    // s, the tap at 1.5 s is ignored and the one at 3.1 s is heard.
    double busy = GetAnimationDuration(front, "Tap") + GetAnimationDuration(front, "Idle");
    h->wait(busy * 0.5);
    h->tap(at);
    EXPECT_EQ(Played(c.sound, t0).size(), 1u) << c.json << ": still busy";
    h->wait(busy * 0.5 + 0.1);
    h->tap(at);
    EXPECT_EQ(Played(c.sound, t0).size(), 2u) << c.json << ": free again";
    h->wait(busy + 0.1);
  }
}

TEST_F(MainScreenTest, TheSquirrelComesInAndCanBeTapped) {
  ToMainScreen();
  auto* back = h->findByImage("Squirrel.json", 0);
  auto* front = h->findByImage("Squirrel.json", 1);
  ASSERT_NE(front, nullptr);
  ASSERT_NE(back, nullptr);
  // The resting heights come to -29 for the front copy and -32 for the back one.
  EXPECT_FLOAT_EQ(front->getPositionY(), -985 + 1000 - 44);
  EXPECT_FLOAT_EQ(back->getPositionY(), -988 + 1000 - 44);
  // The doctor stands partly in front of it and is tested first: tap the
  // squirrel where the doctor is not.
  auto box = [](eng::Node* n) {
    // skeletonBounds is in the node's own space; the transform brings it to world space, where the
    // two boxes can be compared.
    auto* s = dynamic_cast<eng::SkeletonAnimation*>(n);
    return s->nodeToWorldTransform().applyToRect(s->skeletonBounds());
  };
  eng::Rect squirrel = box(front);
  eng::Rect doctor = box(h->findByImage("Dr.json", 1));
  // The strip of the squirrel to the right of the doctor. If the squirrel spans x 500 to 700 and
  // the doctor ends at 600, x0 is 601 and the tap lands at 650.5.
  float x0 = std::max(squirrel.minX(), doctor.maxX()) + 1;
  ASSERT_LT(x0, squirrel.maxX() - 1) << "part of the squirrel is clear of the doctor";
  double t0 = h->time();
  h->tap({(x0 + squirrel.maxX()) / 2, squirrel.midY()});
  // Either sound may be played, so the two counts are added and must come to exactly one.
  size_t heard = Played("Squirrel_Tap_1.mp3", t0).size() + Played("Squirrel_Tap_2.mp3", t0).size();
  EXPECT_EQ(heard, 1u);
}

TEST_F(MainScreenTest, EffectsSwitchClicksBeforeTheVolumeDrops) {
  ToMainScreen();
  double t0 = h->time();
  auto at = h->pointOf("Setting_Micon.png");
  ASSERT_TRUE(at);
  h->tap(*at);
  EXPECT_FALSE(isPlaySFX);
  // Click and volume change belong to the same tap, so their order is read from positions in the
  // event log rather than from times. A negative position means the event was not found.
  long click = IndexOf("sfx", "file", "Other button.mp3", t0);
  long mute = IndexOf("sfx_volume", "v", 0.0, t0);
  ASSERT_GE(click, 0);
  ASSERT_GE(mute, 0);
  EXPECT_LT(click, mute);
  EXPECT_NE(h->findByImage("Setting_Micof.png"), nullptr);

  // Switching on plays the click while the volume is still 0.
  h->wait(0.5);
  double t1 = h->time();
  h->tap(*h->pointOf("Setting_Micof.png"));
  EXPECT_TRUE(isPlaySFX);
  long click2 = IndexOf("sfx", "file", "Other button.mp3", t1);
  long loud = IndexOf("sfx_volume", "v", 1.0, t1);
  ASSERT_GE(click2, 0);
  ASSERT_GE(loud, 0);
  EXPECT_LT(click2, loud);
  EXPECT_EQ(h->audio().getEffectsVolume(), 1.0f);
}

TEST_F(MainScreenTest, MusicSwitchTogglesTheMusicVolume) {
  ToMainScreen();
  h->tap(*h->pointOf("Setting_Soundon.png"));
  EXPECT_FALSE(isPlayBackground);
  EXPECT_EQ(h->audio().getMusicVolume(), 0.0f);
  ASSERT_NE(h->findByImage("Setting_Soundof.png"), nullptr);
  h->wait(0.5);
  h->tap(*h->pointOf("Setting_Soundof.png"));
  EXPECT_TRUE(isPlayBackground);
  EXPECT_EQ(h->audio().getMusicVolume(), 1.0f);
}

TEST_F(MainScreenTest, PlayButtonHandsOverToTheBoardAfterAThirdOfASecond) {
  ToMainScreen();
  double t0 = h->time();
  h->tap(*h->pointOf("MS_play.png"));
  // The main screen is still the running one, since the replacement follows 0.3 s after the tap.
  // Its touches and keys must be off during that gap.
  auto* screen = Screen<MainScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->isTouchEnabled());
  EXPECT_FALSE(screen->isKeypadEnabled());
  EXPECT_FALSE(HostCalls("hideMore", t0).empty());
  h->tap(*h->pointOf("MS_play.png"));  // menus are off: no second burst
  h->wait(0.4);
  auto replaces = Replaces(t0);
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].value("layer", ""), "LevelScreen");
  EXPECT_EQ(replaces[0].value("transition", ""), "fade");
  EXPECT_NEAR(replaces[0].value("seconds", 0.0), 1.0, 1e-6);
  EXPECT_NEAR(replaces[0].value("t", 0.0) - t0, 0.3, kSlack);
  EXPECT_EQ(Played("particle 1.mp3", t0).size(), 1u) << "one tool burst";
}

TEST_F(MainScreenTest, ViewScaleReportScalesTheScreensByTheirFamilies) {
  ToMainScreen();
  auto* main = Screen<MainScreen>();
  ASSERT_NE(main, nullptr);
  EXPECT_FLOAT_EQ(main->getScaleY(), 0.85f);
  EXPECT_EQ(main->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
  double t0 = h->time();
  // The report is stored plus one, so "-21" gives -20. A negative value moves the anchor from the
  // top edge to the bottom one, and the main screen shrinks from 0.85 to 0.05 in height while its
  // width stays at 1.
  h->viewScale("-21");
  EXPECT_FLOAT_EQ(ScalePixels, -20.0f);
  h->wait(0.55);
  EXPECT_EQ(main->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));
  EXPECT_NEAR(main->getScaleY(), 0.05f, 1e-5);
  EXPECT_FLOAT_EQ(main->getScaleX(), 1.0f);
  EXPECT_TRUE(Logged("SCALE :: 0.050000", t0));
  // The flag raised by the report has been lowered again once the screen has applied it.
  EXPECT_FALSE(IsScaleWithAnimation);

  // Screens made later take the current value at once.
  Show(LevelScreen::scene());
  auto* board = Screen<LevelScreen>();
  ASSERT_NE(board, nullptr);
  EXPECT_NEAR(board->getScaleY(), 0.05f, 1e-5);
  EXPECT_EQ(board->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));

  Show(ArmView::scene());
  auto* arm = Screen<ArmView>();
  ASSERT_NE(arm, nullptr);
  // The arm level belongs to another family: under the same -20 it keeps a height of 0.8 and takes
  // over only the anchor.
  EXPECT_FLOAT_EQ(arm->getScaleY(), 0.8f);
  EXPECT_EQ(arm->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));
  h->wait(0.3);
  h->back();  // closes the story card, which froze the level's scaling
  // Stored as 100. The positive value moves the anchor back to the top, and the height stays at
  // 0.8.
  h->viewScale("99");
  h->wait(0.6);
  EXPECT_FLOAT_EQ(arm->getScaleY(), 0.8f);
  EXPECT_EQ(arm->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
}

}  // namespace
}  // namespace shelltest
