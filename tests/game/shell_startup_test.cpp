// Start-up, surfaces, languages, and the background / foreground rules.
#include <unistd.h>

#include <filesystem>

#include "engine/nodes/menu.h"
#include "engine/services/audio.h"
#include "engine/services/services.h"
#include "shell/AppDelegate.h"
#include "shell/LanguageSelection.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "shell/VeskMultiLanguageString.h"
#include "shell_support.h"

namespace shelltest {
namespace {

// Starts the game under different stores, languages, surfaces and switch settings and checks the
// state it settles into. StoredValue replays the log of store writes and keeps the last value for
// a key, or a null Json if the key was not written, so a test sees what a later start would read.
// Tests that go through several cases reset the harness after each one, because start-up runs once
// per launch. A data directory named in the options carries stored values from one launch to the
// next.
Json StoredValue(const mm::Harness& h, const std::string& key) {
  Json last;
  for (auto& e : h.events("store"))
    if (e.value("key", "") == key) last = e["value"];
  return last;
}

class StartupTest : public ShellTest {};

TEST_F(StartupTest, FreshStoreResetsTheCacheBookkeepingAndRunsTheSplash) {
  Launch();
  EXPECT_EQ(StoredValue(*h, "SpineResetData"), Json(1000));
  EXPECT_EQ(StoredValue(*h, "SpineIndex"), Json(1));
  EXPECT_EQ(StoredValue(*h, "IsAppOpenFirsTime_Spine"), Json(false));
  for (auto& e : Events("store"))
    EXPECT_NE(e.value("key", "").rfind("SpineDataFlag_", 0), 0u) << "nothing recorded yet";

  auto music = Events("music");
  ASSERT_FALSE(music.empty());
  EXPECT_EQ(music.front().value("file", ""), "LEVEL SCREEN MUSIC.mp3");
  EXPECT_TRUE(music.front().value("loop", false));
  // The language is reported to the host once at start-up, as text.
  auto language = HostCalls("call_multilang");
  ASSERT_EQ(language.size(), 1u);
  EXPECT_EQ(language[0].value("arg", ""), "13");
  EXPECT_EQ(std::string(StoryText[6]), "She slipped in the garden and her arm got injured.");
  EXPECT_TRUE(isIphone5);
  EXPECT_EQ(I5_Height, 44);
  EXPECT_EQ(My_ScreenSize, eng::Size(768, 1024));

  // The splash hands over to the main screen after 1.5 s, without a fade.
  h->wait(1.4);
  // Looked at 1.4 s and again at 1.6 s, which brackets the hand-over at 1.5 s.
  EXPECT_TRUE(Replaces().empty());
  h->wait(0.2);
  auto replaces = Replaces();
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].value("layer", ""), "MainScreen");
  EXPECT_EQ(replaces[0].value("transition", ""), "none");
  EXPECT_NEAR(replaces[0].value("t", 0.0), 1.5, kSlack);
  EXPECT_TRUE(HostCalls("hideMore").size() >= 1u) << "the splash hides the more-apps button";
}

TEST_F(StartupTest, DeviceLanguageChoosesTheIndexUntilTheMainScreenResetsIt) {
  const struct {
    // Unknown and empty codes fall back to 13, while "ad" maps to 0, so an index of 0 is a real
    // language and not a sign of failure.
    const char* code;
    int index;
  } cases[] = {{"en", 13}, {"fr", 19}, {"zh", 54}, {"ad", 0}, {"xx", 13}, {"", 13}};
  for (const auto& c : cases) {
    auto o = Options();
    o.language = c.code;
    Launch(o);
    // Must be read before the wait: the main screen overwrites the index when it comes up at 1.5
    // s.
    EXPECT_EQ(LanguageID, c.index) << c.code;
    h->wait(1.6);
    EXPECT_EQ(LanguageID, 13) << c.code << ": the main screen shows English";
    h.reset();
  }
}

TEST_F(StartupTest, ALanguagePickedOnThePopupWinsOnEveryLaterStart) {
  // The process id keeps runs at the same time out of each other's directory, and removing it
  // first guarantees that the first launch finds no stored pick.
  auto dir =
      std::filesystem::temp_directory_path() / ("mm_shell_lang_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto o = Options();
  o.dataDir = dir.string();
  o.language = "fr";
  Launch(o);
  h->wait(0.1);
  Show(LevelScreen::scene());
  h->wait(1.6);
  auto* board = Screen<LevelScreen>();
  ASSERT_NE(board, nullptr);
  board->multi_Lang_Clicked(nullptr);
  EXPECT_TRUE(isMultiLanguagePopupOpen);
  board->multi_Lang_Clicked(nullptr);  // refused while open
  int popups = 0;
  // Children are counted by type because a lookup by tag returns a single node and would hide a
  // second popup.
  for (auto& c : board->getChildren())
    if (dynamic_cast<LanguageSelection*>(c.get())) ++popups;
  ASSERT_EQ(popups, 1);
  auto* popup =
      dynamic_cast<LanguageSelection*>(board->getChildByTag(LanguageSelection::kPopupTag));
  ASSERT_NE(popup, nullptr);

  // The flag with tag 6 is the language 26.
  double t0 = h->time();
  eng::MenuItem* flag6 = nullptr;
  // The flags sit two levels down, as items of the popup's menus, so both levels are walked to
  // find the tag.
  for (auto& menu : popup->getChildren())
    for (auto& item : menu->getChildren())
      if (item->getTag() == 6) flag6 = dynamic_cast<eng::MenuItem*>(item.get());
  ASSERT_NE(flag6, nullptr);
  // The handler is called directly with the item, so the pick does not depend on where the flag is
  // drawn. It must close the popup, store the choice and tell the host before returning; the main
  // screen follows 0.2 s later.
  popup->button_Clicked(flag6);
  EXPECT_FALSE(isMultiLanguagePopupOpen);
  EXPECT_EQ(LanguageID, 26);
  EXPECT_EQ(StoredValue(*h, "IsLocalAppLanguage"), Json(true));
  EXPECT_EQ(StoredValue(*h, "MyMultiLanguageID"), Json(26));
  auto call = HostCalls("call_multilang", t0);
  ASSERT_EQ(call.size(), 1u);
  EXPECT_EQ(call[0].value("arg", ""), "26");
  h->wait(0.3);
  auto replaces = Replaces(t0);
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].value("layer", ""), "MainScreen");
  EXPECT_EQ(replaces[0].value("transition", ""), "none");
  EXPECT_NEAR(replaces[0].value("t", 0.0) - t0, 0.2, kSlack);
  h.reset();

  // Another start, another device language: the pick stays, and every
  // lookup restores it while still showing the English entry.
  o.language = "de";
  Launch(o);
  EXPECT_EQ(LanguageID, 26);
  // Changed by hand so that the next lookup has to bring back 26 from the store. A text that is
  // not in the table gives an empty string.
  LanguageID = 13;
  EXPECT_EQ(VeskMultiLanguageString("knee surgery"), "knee surgery");
  EXPECT_EQ(LanguageID, 26);
  EXPECT_EQ(VeskMultiLanguageString("no such text"), "");
  h.reset();
  std::filesystem::remove_all(dir);
}

TEST_F(StartupTest, AnySurfaceGivesTheTallCanvas) {
  const struct {
    // Here 44 goes with certain landscape sizes: 1136x640 has it, while the same size upright,
    // 1024x768 and 1280x720 have 0. The canvas is 768x1024 for each of them.
    int w, h, inset;
  } cases[] = {{768, 1024, 0},   {640, 1136, 0},  {1136, 640, 44}, {568, 320, 44},
               {2208, 1242, 44}, {1334, 750, 44}, {1024, 768, 0},  {1280, 720, 0}};
  for (const auto& c : cases) {
    auto o = Options();
    o.surfaceW = c.w;
    o.surfaceH = c.h;
    Launch(o);
    EXPECT_EQ(I5_Width, c.inset) << c.w << "x" << c.h;
    EXPECT_EQ(My_ScreenSize, eng::Size(768, 1024));
    EXPECT_EQ(eng::Director::instance().getWinSize(), eng::Size(768, 1024));
    EXPECT_TRUE(isIphone5);
    EXPECT_EQ(I5_Height, 44);
    h.reset();
  }
}

TEST_F(StartupTest, ARecreatedSurfaceKeepsTheGameAsItIs) {
  Launch();
  h->wait(2.0);
  // Counted before the surface changes; an equal count afterwards means no scene was run again.
  size_t scenes = Events("scene").size();
  h->surface(1024, 768);
  h->wait(0.2);
  EXPECT_EQ(Events("scene").size(), scenes);
  EXPECT_NE(Screen<MainScreen>(), nullptr);
  // Both the splash track and the main screen's track began before 1.9 s, so music found here
  // would mean start-up had been repeated.
  EXPECT_EQ(Events("music", 1.9).size(), 0u) << "no start-up step runs again";
}

TEST_F(StartupTest, BackgroundSilencesAndForegroundFollowsTheSwitches) {
  const struct {
    bool music, effects;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    Launch();
    h->wait(0.5);
    isPlayBackground = c.music;
    isPlaySFX = c.effects;
    // The switches are written directly here, so the volumes are set to match them.
    eng::audio().setEffectsVolume(c.effects ? 1.0f : 0.0f);
    eng::audio().setMusicVolume(c.music ? 1.0f : 0.0f);
    // A looping effect is still playing when the game goes to the background, which gives the
    // pause count something to show.
    unsigned looping = eng::audio().playEffect("tree tap.mp3", true);
    (void)looping;
    h->background();
    EXPECT_EQ(h->audio().getMusicVolume(), 0.0f);
    EXPECT_EQ(h->audio().getEffectsVolume(), 0.0f);
    EXPECT_EQ(h->audio().pausedEffectCount(), 1u);
    EXPECT_TRUE(h->audio().isMusicPlaying()) << "the music plays on silently";
    EXPECT_FALSE(eng::Director::instance().isAnimating());
    // Time passes while the director is stopped, and a layer must still be there to come back to.
    h->wait(1.0);
    EXPECT_NE(Screen<eng::Layer>(), nullptr);
    h->foreground();
    EXPECT_TRUE(eng::Director::instance().isAnimating());
    EXPECT_EQ(h->audio().getMusicVolume(), c.music ? 1.0f : 0.0f) << c.music << c.effects;
    EXPECT_EQ(h->audio().getEffectsVolume(), c.effects ? 1.0f : 0.0f) << c.music << c.effects;
    // With effects switched off, the looping effect stays paused after the return, so the count
    // remains 1. Otherwise it resumes and the count drops to 0.
    EXPECT_EQ(h->audio().pausedEffectCount(), c.effects ? 0u : 1u) << c.music << c.effects;
    h.reset();
  }
}

TEST(ShellStartupHelpers, HorizontalInsetOnlyOnTheWideLandscapeSurfaces) {
  EXPECT_EQ(HorizontalInsetFor(1136, 640), 44);
  EXPECT_EQ(HorizontalInsetFor(640, 1136), 0);
  // A height one pixel off already gives no inset.
  EXPECT_EQ(HorizontalInsetFor(1136, 641), 0);
}

TEST(ShellStartupHelpers, LanguageCodesMapByPosition) {
  EXPECT_EQ(LanguageIndexForCode("en"), 13);
  EXPECT_EQ(LanguageIndexForCode("fr"), 19);
  EXPECT_EQ(LanguageIndexForCode("zh"), 54);
  EXPECT_EQ(LanguageIndexForCode("ja"), 26);
  // The lookup is case-sensitive.
  EXPECT_EQ(LanguageIndexForCode("EN"), 13) << "unknown (upper case) falls back to English";
  EXPECT_EQ(LanguageSelection::LanguageForFlag(0), 54);
  EXPECT_EQ(LanguageSelection::LanguageForFlag(10), 13);
  // Flag numbers have their own mapping to language indices, and 11 has no language, which is
  // reported as -1.
  EXPECT_EQ(LanguageSelection::LanguageForFlag(11), -1);
}

}  // namespace
}  // namespace shelltest
