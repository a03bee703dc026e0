// The levels' shared pieces: the story card, the level back key and the
// settings panel.
#include <filesystem>

#include "arm_knee/ArmView.h"
#include "arm_knee/KneeView.h"
#include "brain/headSurgery2.h"
#include "engine/actions/actions.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text.h"
#include "shell/LevelScreen.h"
#include "shell/SettingPanal.h"
#include "shell/Story.h"
#include "shell/VeskMultiLanguageString.h"
#include "shell_support.h"
#include "teeth/TeethView.h"

namespace shelltest {
namespace {

// Opens the four levels behind their story cards and checks how card, level and settings panel
// share control. OpenLevel sets the shared level and patient, shows the level's scene and returns
// the trace time at which the voice began, which is the zero point for most timings here. While
// the card is up the level's own clock stands still, so a test that needs the running level or its
// panel first closes the card with the back key. Results are read from the live layers and from
// trace events after a noted time. Tests that open several levels drop the harness between them.
class LevelTest : public ShellTest {
 protected:
  // Opens a level as the board does and returns the time its story card
  // started speaking.
  double OpenLevel(int level, int character = 1) {
    Launch();
    h->wait(0.1);
    // Both globals are set before the scene is built from them.
    Which_Level = level;
    Which_Character = character;
    Show(LevelScreen::SceneForLevel(level));
    std::string voice = Story::VoiceFile(level, character);
    // Steps frame by frame for up to 60 frames, one second, so the return comes close to the
    // voice's start. If it does not start, the result is -1, which callers check with ASSERT_GE.
    for (int i = 0; i < 60 && Played(voice).empty(); ++i) h->frame();
    auto played = Played(voice);
    return played.empty() ? -1 : played[0].value("t", 0.0);
  }

  // The arm level with its story card closed by the back key: its
  // settings panel (null when the level has none).
  SettingPanal* PanelWithTheCardClosed() {
    OpenLevel(2);
    // The card ignores the back key for its first 0.2 s. The level's own key is not on yet at this
    // point, so the press closes the card and does not leave the level.
    h->wait(0.3);
    h->back();
    h->wait(0.3);
    return Level() ? Level()->settingPanel : nullptr;
  }

  LevelLayer* Level() const { return Screen<LevelLayer>(); }
  Story* Card() const { return Level() ? Level()->story : nullptr; }
  unsigned VoiceId(int level, int character) const {
    auto played = Played(Story::VoiceFile(level, character));
    // Returns 0 when the voice has not played, and the first start when there are several.
    return played.empty() ? 0 : played[0].value("id", 0u);
  }
  bool Stopped(unsigned id, double t0 = -1) const {
    for (auto& e : Events("sfx_stop", t0))
      if (e.value("id", 0u) == id) return true;
    return false;
  }
};

TEST_F(LevelTest, EachLevelOpensWithItsCardAndItsReport) {
  const struct {
    int level;
    const char* layer;
    int storyZ;
  } cases[] = {{1, "KneeView", 4646},
               {2, "ArmView", 4646},
               {3, "headSurgery2", 100000},
               {4, "TeethView", 100000}};
  for (const auto& c : cases) {
    double spoken = OpenLevel(c.level, 3);
    ASSERT_GE(spoken, 0) << c.layer;
    LevelLayer* level = Level();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->typeName(), c.layer);
    ASSERT_NE(Card(), nullptr);
    EXPECT_EQ(Card()->getLocalZOrder(), c.storyZ);
    EXPECT_EQ(Card()->getTag(), Story::kStoryTag);
    ASSERT_NE(level->settingPanel, nullptr);
    EXPECT_FLOAT_EQ(level->settingPanel->getPositionY(), 44.0f);
    // This position lies far outside the canvas: the next and previous menus exist but cannot be
    // tapped.
    EXPECT_EQ(level->settingPanel->menuOfNext()->getPosition(), eng::Vec2(10000, 10000));
    EXPECT_EQ(level->settingPanel->menuOfPrev()->getPosition(), eng::Vec2(10000, 10000));
    // The sentence is the story text of this level and patient, as the
    // translation table words it.
    auto* text = dynamic_cast<eng::Label*>(Card()->getChildByTag(1));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->getString().empty());
    // The table holds four sentences per level, one per patient. Patient 3 is offset 2, so level 2
    // reads entry 4 * 1 + 2 = 6.
    EXPECT_EQ(text->getString(), VeskMultiLanguageString(StoryText[4 * (c.level - 1) + 2]));
    h->wait(0.6);
    EXPECT_FLOAT_EQ(Card()->getScaleY(), 1.0f) << "unfolded after 0.5 s";
    h.reset();
  }
  EXPECT_EQ(Story::StoryKey(4, 2), StoryText[13]);
  EXPECT_EQ(Story::StoryKey(2, 3), StoryText[6]);
}

// Every word of a sentence, its lines inside the box at the size it was laid out.
void ExpectTextFitsItsBox(const eng::Label& label, const std::string& text) {
  // The text comes in separately from the label, so a sentence the label does not hold can be
  // tried in its font, size and box.
  eng::Size box = label.getDimensions();
  eng::TextLayout l = eng::layoutText(text, label.getFontFile(), label.getFontSize(), box);
  std::string words;
  for (size_t i = 0; i < l.lines.size(); ++i) {
    EXPECT_LE(l.lineWidths[i], box.width) << l.lines[i];
    words += (i ? " " : "") + l.lines[i];
  }
  // The lines are joined by single spaces, so a word broken across two lines would gain a space
  // and a dropped word would be missing; either makes the strings differ.
  EXPECT_EQ(words, text) << "every word whole";
  EXPECT_LE(l.lineHeight * float(l.lines.size()), box.height) << text;
}

TEST_F(LevelTest, TheLongestStorySentenceFitsTheTextBoxAndTheCardCoversTheBox) {
  Launch();
  // The longest sentence the cards show, and a studio's longer wording of
  // it (the story keys of the design, as long as any card may be given).
  int longest = 0;
  // Compares the translated sentences by their length in bytes; on a tie the earlier one stays.
  for (int k = 1; k < 16; ++k)
    if (VeskMultiLanguageString(StoryText[k]).size() >
        VeskMultiLanguageString(StoryText[longest]).size())
      longest = k;
  h.reset();
  // Turns the table index back into level and patient: index 9 gives 9 / 4 + 1 = level 3 and 9 % 4
  // + 1 = patient 2.
  ASSERT_GE(OpenLevel(longest / 4 + 1, longest % 4 + 1), 0);
  h->wait(0.6);  // unfolded
  auto* text = dynamic_cast<eng::Label*>(Card()->getChildByTag(1));
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->getString(), VeskMultiLanguageString(StoryText[longest]));
  EXPECT_EQ(text->getDimensions(), eng::Size(470, 240));
  ExpectTextFitsItsBox(*text, text->getString());
  // The longest key is too long for the card's font size in its box: laid
  // out smaller, inside.
  size_t longestKey = 0;
  // This time the keys themselves are compared, not their translations, so the index may differ
  // from the one above.
  for (size_t k = 1; k < 16; ++k)
    if (StoryText[k].size() > StoryText[longestKey].size()) longestKey = k;
  text->setString(StoryText[longestKey]);
  eng::TextLayout l = eng::layoutText(text->getString(), text->getFontFile(), text->getFontSize(),
                                      text->getDimensions());
  // layoutText reports the font size it really used, which drops below the requested one when the
  // text would not fit.
  EXPECT_LT(l.fontSize, text->getFontSize());
  for (const auto& sentence : StoryText) ExpectTextFitsItsBox(*text, sentence);
  // The card's face lies under the whole box: its rim (about 20 units) is
  // outside the box on the left, right and bottom.
  eng::Node* card = h->findByImage("Complete_PopupBg.png");
  ASSERT_NE(card, nullptr);
  eng::Rect face = card->getWorldBoundingBox(), box = text->getWorldBoundingBox();
  EXPECT_GE(box.origin.x, face.origin.x + 20);
  EXPECT_LE(box.origin.x + box.size.width, face.origin.x + face.size.width - 20);
  EXPECT_GE(box.origin.y, face.origin.y + 20) << "the text box runs over the card's bottom rim";
}

TEST_F(LevelTest, ClosingAtOneSecondResumesTheLevelAtOnce) {
  double t0 = OpenLevel(2);
  ASSERT_GE(t0, 0);
  auto* arm = Level();
  // OpenLevel may return slightly after the voice began, so only the rest of the second is waited.
  h->wait(1.0 - (h->time() - t0));
  double closed = h->time();
  auto at = h->pointOf("Close_Story.png");
  ASSERT_TRUE(at);
  h->tap(*at);
  EXPECT_TRUE(Stopped(VoiceId(2, 1), closed)) << "the voice stops at once";
  EXPECT_EQ(Played("Other button.mp3", closed).size(), 1u);
  // The arm level takes touches 3.6 s of its own running time after set-up:
  // frozen for the second the card was up, so about 4.6 s after opening.
  h->wait(3.3);
  // About 4.3 s after opening, just short of the expected 4.6 s; the next wait goes to about 4.8
  // s, past it.
  EXPECT_FALSE(arm->isTouchEnabled());
  h->wait(0.5);
  EXPECT_TRUE(arm->isTouchEnabled());
  auto vocal = Played("StartingVocal.mp3", t0);
  ASSERT_EQ(vocal.size(), 1u);
  // The card closed at 1.0 s, so the level's first voice follows half a second after the close.
  EXPECT_NEAR(vocal[0].value("t", 0.0) - t0, 1.5, kSlack);
  EXPECT_FLOAT_EQ(Card()->getScaleY(), 0.0f);
}

TEST_F(LevelTest, TapsOnThePictureOrTheCardDoNothing) {
  double t0 = OpenLevel(2);
  // By now the card has finished unfolding, so a vertical scale below 1 afterwards would mean that
  // a tap had begun to close it.
  h->wait(1.0);
  h->tap(*h->pointOf(Story::PictureFile(2, 1)));
  h->tap({384, 150});
  EXPECT_FALSE(Stopped(VoiceId(2, 1), t0));
  EXPECT_FLOAT_EQ(Card()->getScaleY(), 1.0f);
}

TEST_F(LevelTest, TheCardTakesTheBackKeyAfterAFifthOfASecond) {
  double t0 = OpenLevel(4);
  ASSERT_GE(t0, 0);
  h->wait(0.1);
  h->back();
  EXPECT_FALSE(Stopped(VoiceId(4, 1), t0));
  // The two presses come about 0.1 and 0.25 s after the voice began, on either side of the 0.2 s
  // limit.
  h->wait(0.15);
  h->back();
  EXPECT_TRUE(Stopped(VoiceId(4, 1), t0));
  // The card gives up the key at the press, well before its folding has ended.
  EXPECT_FALSE(Card()->isKeypadEnabled());
  h->wait(0.6);
  EXPECT_FLOAT_EQ(Card()->getScaleY(), 0.0f);
  EXPECT_TRUE(Replaces(t0).empty()) << "only the card closed";
}

TEST_F(LevelTest, TheAutomaticCloseIsSilent) {
  double t0 = OpenLevel(1);
  ASSERT_GE(t0, 0);
  h->wait(5.1);
  auto clicks = Played("Other button.mp3", t0);
  ASSERT_EQ(clicks.size(), 1u);
  unsigned id = clicks[0].value("id", 0u);
  bool cut = false;
  // The click is matched to its stop by sound id. The defaults -1 and -2 differ, so two missing
  // times cannot pass as equal.
  for (auto& e : Events("sfx_stop", t0))
    if (e.value("id", 0u) == id) cut = e.value("t", -1.0) == clicks[0].value("t", -2.0);
  EXPECT_TRUE(cut) << "the click is stopped in the frame it started";
  EXPECT_NEAR(clicks[0].value("t", 0.0) - t0, 5.0, kSlack);
}

TEST_F(LevelTest, LevelBackKeyClosesAnOpenCardOtherwiseReturnsToTheBoard) {
  const int levels[] = {1, 2, 3, 4};
  for (int level : levels) {
    double t0 = OpenLevel(level);
    ASSERT_GE(t0, 0);
    h->wait(0.7);
    auto* layer = Level();
    // The level's own key comes on 1.5 s of its running time after set-up.
    layer->startKeyBack();
    ASSERT_TRUE(layer->IsStoryShowing());
    // With the card's key and the level's key both on, this press must close the card and leave
    // the scene alone.
    h->back();
    EXPECT_TRUE(Replaces(t0).empty()) << level;
    h->wait(0.6);
    EXPECT_FALSE(layer->IsStoryShowing());
    // A new start time keeps the first press out of the checks on the second.
    double t1 = h->time();
    h->back();
    auto replaces = Replaces(t1);
    ASSERT_EQ(replaces.size(), 1u) << level;
    EXPECT_EQ(replaces[0].value("layer", ""), "LevelScreen");
    EXPECT_NEAR(replaces[0].value("seconds", 0.0), 1.0, 1e-6);
    EXPECT_FALSE(layer->isKeypadEnabled());
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(Events("sfx_stop_all", t1).empty());
    h.reset();
  }
}

TEST_F(LevelTest, LevelBackKeyIsOffForTheFirstSecondAndAHalf) {
  double t0 = OpenLevel(3);
  h->wait(0.3);
  h->back();  // closes the card
  // The level's clock starts when the card closes: the next press comes about 0.6 s into it, too
  // early, and the last one at about 1.8 s, past the 1.5 s limit.
  h->wait(0.6);
  h->back();  // the level's own key is not on yet
  EXPECT_TRUE(Replaces(t0).empty());
  h->wait(1.2);
  h->back();
  EXPECT_EQ(Replaces(t0).size(), 1u);
}

TEST_F(LevelTest, MenuButtonLeavesMidStepWithNoFurtherCallbacks) {
  double t0 = OpenLevel(2);
  h->wait(0.3);
  h->back();  // card closed, level running
  h->wait(0.8);
  auto* arm = Level();
  ASSERT_NE(arm, nullptr);
  // A step in the middle of its animation: the level, one of its sprites
  // and a scheduled callback each still have a call to make.
  bool levelCalled = false, spriteCalled = false, timerCalled = false;
  // The three probes use different mechanisms: an action on the level, an action on a child sprite
  // and a scheduled callback. Each falls due 0.5 s from now, inside the 1.5 s fade, so a level
  // that stopped just one kind would be caught.
  arm->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.5f), eng::CallFunc::create([&] { levelCalled = true; })}));
  auto tool = eng::Sprite::create();
  arm->addChild(tool, 30);
  tool->runAction(eng::Sequence::create(
      {eng::MoveBy::create(0.5f, {10, 0}), eng::CallFunc::create([&] { spriteCalled = true; })}));
  arm->scheduleOnce([&](float) { timerCalled = true; }, 0.5f, "probe");

  double t1 = h->time();
  auto at = h->pointOf("Setting_Menu.png");
  ASSERT_TRUE(at);
  h->tap(*at);
  auto replaces = Replaces(t1);
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].value("layer", ""), "LevelScreen");
  EXPECT_NEAR(replaces[0].value("seconds", 0.0), 1.5, 1e-6);
  EXPECT_FALSE(Events("music_stop", t1).empty());
  EXPECT_EQ(Played("Other button.mp3", t1).size(), 1u);
  EXPECT_EQ(arm->settingPanel->panelState(), SettingPanal::kClosed);
  // Long enough for the fade to end and for any probe still alive to have fired. The flags are
  // locals captured by reference, so they must outlive this wait.
  h->wait(1.6);
  EXPECT_FALSE(levelCalled);
  EXPECT_FALSE(spriteCalled);
  EXPECT_FALSE(timerCalled);
  EXPECT_NE(Screen<LevelScreen>(), nullptr);
  (void)t0;
}

TEST_F(LevelTest, PanelHidesAndShowsItsControlsAndFlipsOnce) {
  SettingPanal* panel = PanelWithTheCardClosed();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(h->findByImage("Setting_Menu.png"), nullptr);
  panel->hideSettingPanal();
  EXPECT_EQ(h->findByImage("Setting_Menu.png"), nullptr);
  panel->showSettingPanal();
  EXPECT_NE(h->findByImage("Setting_Menu.png"), nullptr);

  double t0 = h->time();
  EXPECT_TRUE(Events("panel_open", t0).empty());
  panel->OpenSettingPanl();
  EXPECT_EQ(panel->panelState(), SettingPanal::kOpen);
  auto opened = Events("panel_open", t0);
  ASSERT_EQ(opened.size(), 1u) << "the opening is in the trace";
  EXPECT_EQ(opened[0].value("layer", ""), "SettingPanal");
  // No frame passes between the two counts, so a higher one could come only from a second flip
  // started by the repeated call.
  size_t running = panel->menuButton()->getNumberOfRunningActions();
  panel->OpenSettingPanl();
  EXPECT_EQ(panel->menuButton()->getNumberOfRunningActions(), running) << "no second flip";
  EXPECT_EQ(Events("panel_open", t0).size(), 1u) << "an open panel does not open again";
  // Lets the flip run out; the button must end upright again.
  h->wait(0.7);
  EXPECT_FLOAT_EQ(panel->menuButton()->getRotation(), 0.0f);
}

TEST_F(LevelTest, HiddenGearTogglesThePanelAndOnlyTheOpeningIsTraced) {
  SettingPanal* panel = PanelWithTheCardClosed();
  ASSERT_NE(panel, nullptr);
  double t0 = h->time();
  panel->Setting(nullptr);
  EXPECT_EQ(panel->panelState(), SettingPanal::kOpen);
  EXPECT_EQ(Events("panel_open", t0).size(), 1u);
  EXPECT_EQ(Played("Other button.mp3", t0).size(), 1u);
  // Separates the two presses, so the event of the opening lies before t1 and cannot be taken for
  // one from the closing.
  h->wait(1.0);
  double t1 = h->time();
  panel->Setting(nullptr);
  EXPECT_EQ(panel->panelState(), SettingPanal::kClosed);
  EXPECT_TRUE(Events("panel_open", t1).empty()) << "closing is not an opening";
}

TEST_F(LevelTest, HiddenShareControlSavesTheLevelPicture) {
  SettingPanal* panel = PanelWithTheCardClosed();
  double t0 = h->time();
  // Read before sharing, so the check holds whatever scale the level is shown at.
  float scaleY = Level()->getScaleY();
  panel->Share(nullptr);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(h->dataDir()) / "Image_Save.png"));
  EXPECT_TRUE(Logged("Image Captured Successfully", t0));
  auto share = HostCalls("SaveImageAndroidJNI", t0);
  ASSERT_EQ(share.size(), 1u);
  EXPECT_EQ(share[0].value("arg", ""), "Image_Save.png");
  EXPECT_FLOAT_EQ(Level()->getScaleY(), scaleY) << "the level's scale comes back";
  EXPECT_FALSE(Level()->isKeypadEnabled());
  h->wait(2.1);
  EXPECT_TRUE(Level()->isKeypadEnabled());
}

TEST_F(LevelTest, HiddenLevelButtonsStepThroughTheLevelsWithinBounds) {
  const struct {
    int from;
    bool next;
    const char* layer;  // "" = stays
  } cases[] = {{1, true, "ArmView"}, {2, true, "headSurgery2"}, {3, true, "TeethView"},
               {4, true, ""},        {2, false, "KneeView"},    {1, false, ""}};
  // Covers a step in both directions as well as the two ends, where level 4 has no next and level
  // 1 no previous.
  for (const auto& c : cases) {
    OpenLevel(c.from);
    h->wait(0.3);
    h->back();
    h->wait(0.5);
    SettingPanal* panel = Level()->settingPanel;
    double t0 = h->time();
    // The handlers are called directly because their menus are parked off the canvas, out of reach
    // of a tap.
    if (c.next)
      panel->Next(nullptr);
    else
      panel->Prev(nullptr);
    auto replaces = Replaces(t0);
    // At an end both the scene and Which_Level must stay as they were; otherwise the level moves
    // by one, as from 2 back to 1.
    if (std::string(c.layer).empty()) {
      EXPECT_TRUE(replaces.empty()) << c.from;
      EXPECT_EQ(Which_Level, c.from);
    } else {
      ASSERT_EQ(replaces.size(), 1u) << c.from;
      EXPECT_EQ(replaces[0].value("layer", ""), c.layer);
      EXPECT_NEAR(replaces[0].value("seconds", 0.0), 1.5, 1e-6);
      EXPECT_EQ(Which_Level, c.from + (c.next ? 1 : -1));
    }
    h.reset();
  }
}

}  // namespace
}  // namespace shelltest
