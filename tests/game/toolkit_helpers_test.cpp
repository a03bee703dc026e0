// Scene-building and feedback helpers, and the translation lookup.
#include "shell/VeskMultiLanguageString.h"
#include "toolkit/SceneHelpers.h"
#include "toolkit_support.h"

namespace {

using mmtest::ToolkitTest;

// Adds nothing to the fixture; it groups these tests under a suite name of their own.
class ToolkitSceneHelpersTest : public ToolkitTest {};

TEST_F(ToolkitSceneHelpersTest, SpritesAreAddedAtTheirPointAndZOrder) {
  auto* a = createSprite(layer, "a.png", 10, 20);
  auto* b = createSprite(layer, "a.png", eng::Vec2(30, 40));
  auto* c = createSprite(layer, "a.png", eng::Vec2(50, 60), 5);
  auto* d = createSprite(layer, "a.png", 70, 80, 6);
  // This overload takes a loaded texture instead of a file name, and the new sprite shares it with
  // the first one, as the last check shows.
  auto* e = createSprite(layer, a->getTexture(), 90, 100, 7);
  struct Want {
    eng::Sprite* s;
    eng::Vec2 p;
    int z;
  };
  // The overloads without a z-order must give 0. The points all differ, so a swapped x and y or a
  // mixed-up argument shows.
  for (auto w : {Want{a, {10, 20}, 0}, Want{b, {30, 40}, 0}, Want{c, {50, 60}, 5},
                 Want{d, {70, 80}, 6}, Want{e, {90, 100}, 7}}) {
    ASSERT_NE(w.s, nullptr);
    EXPECT_EQ(w.s->getParent(), layer);
    EXPECT_EQ(w.s->getPosition(), w.p);
    EXPECT_EQ(w.s->getLocalZOrder(), w.z);
    EXPECT_FLOAT_EQ(w.s->getScaleX(), 1);
  }
  EXPECT_EQ(e->getTexture(), a->getTexture());
}

// Nothing owns a sprite or button made without a parent: the helpers hand
// back null and say so in the log, rather than a pointer to a freed node.
TEST_F(ToolkitSceneHelpersTest, NoParentGivesNullAndALogLine) {
  // Lines logged by the setup must not enter the counts below.
  logs.clear();
  EXPECT_EQ(createSprite(nullptr, "a.png", 10, 20), nullptr);
  EXPECT_EQ(createSprite(nullptr, "a.png", eng::Vec2(1, 2), 3), nullptr);
  // The empty pointer is written with its type so that the call goes to the texture overload.
  EXPECT_EQ(createSprite(nullptr, std::shared_ptr<eng::Texture>(), 1, 2, 3), nullptr);
  EXPECT_EQ(createBackground(nullptr, "bg.png"), nullptr);
  EXPECT_EQ(createButton(
                nullptr, "btn.png", "btn_sel.png", [](eng::MenuItem*) {}, 1, 2),
            nullptr);
  // Two calls named a.png. The texture call has no file name to report and is not among them.
  EXPECT_EQ(countLogs("createSprite: no parent for \"a.png\""), 2u);
  // The background is made through createSprite, so the log line carries that name and not
  // createBackground.
  EXPECT_EQ(countLogs("createSprite: no parent for \"bg.png\""), 1u);
  EXPECT_EQ(countLogs("createButton: no parent for \"btn.png\""), 1u);
}

// The third argument is optional: when given, its image is used in place of the first, and without
// it the plain one stays.
TEST_F(ToolkitSceneHelpersTest, BackgroundPrefersTheTallImage) {
  auto* tall = createBackground(layer, "bg.png", "tall.png");
  auto* plain = createBackground(layer, "bg.png");
  EXPECT_EQ(tall->imageFile(), "tall.png");
  EXPECT_EQ(plain->imageFile(), "bg.png");
  EXPECT_EQ(tall->getPosition(), eng::Vec2(384, 512));
  EXPECT_EQ(tall->getLocalZOrder(), 0);
}

TEST_F(ToolkitSceneHelpersTest, ButtonSitsAloneInItsOwnMenu) {
  eng::MenuItem* pressed = nullptr;
  auto* button = createButton(
      layer, "btn.png", "btn_sel.png", [&](eng::MenuItem* item) { pressed = item; }, 200, 300);
  ASSERT_NE(button, nullptr);
  // The helper returns the item and not the menu. The position is set on the menu around it, so
  // code that wants to place the button again has to reach its parent.
  auto* menu = dynamic_cast<eng::Menu*>(button->getParent());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getParent(), layer);
  EXPECT_EQ(menu->getPosition(), eng::Vec2(200, 300));
  EXPECT_EQ(menu->getChildrenCount(), 1u);
  // Runs the callback without a touch; the item passed to it must be the very one the helper
  // returned.
  button->activate();
  EXPECT_EQ(pressed, button);
}

TEST_F(ToolkitSceneHelpersTest, LabelIsAnchoredTaggedAndColoured) {
  auto* label = createLabel(layer, "Hello", "cars.ttf", 100, 200, 30, eng::Color3B{10, 20, 30}, 9);
  EXPECT_EQ(label->getString(), "Hello");
  // The anchor lies above the middle of the text, so the point given is not the label's centre.
  EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0.5f, 0.7f));
  EXPECT_EQ(label->getTag(), 9);
  EXPECT_EQ(label->getLocalZOrder(), 1);
  // The colour goes in without an alpha and comes out fully opaque.
  EXPECT_EQ(label->getTextColor(), (eng::Color4B{10, 20, 30, 255}));
}

TEST_F(ToolkitSceneHelpersTest, StoppedParticleEmitsNothingUntilReset) {
  auto* p = AddParticle(layer, "ToolCompleteParticle.plist", {100, 100}, true, false, 4);
  // A file that failed to load would also give no particles, and the count of 0 below would then
  // prove nothing.
  ASSERT_TRUE(p->loaded());
  EXPECT_EQ(p->getLocalZOrder(), 4);
  runUntil(0.5);
  EXPECT_EQ(p->getParticleCount(), 0u);
  // Emission starts here and not on creation; 0.2 seconds more are enough for the first particles.
  p->resetSystem();
  runUntil(0.7);
  EXPECT_GT(p->getParticleCount(), 0u);
}

TEST_F(ToolkitSceneHelpersTest, ToolGlidesBackAndTheTrayReappearsInTheSameStep) {
  auto* tool = createSprite(layer, "tool.png", 500, 500);
  auto* tray = createSprite(layer, "tool.png", 100, 50);
  // Hidden as it is while its tool is out, so that the effect has to bring it back.
  tray->setVisible(false);
  ToolBackToPositionEffect(tool, tray, {100, 50}, 0.5f);
  // Still inside the wait of 0.5, so the tool must not have moved yet.
  runUntil(0.4);
  EXPECT_EQ(tool->getPosition(), eng::Vec2(500, 500));
  // Every frame: the tray shows exactly when the tool has left the canvas.
  double shownAt = -1;
  while (now() < 2.0) {
    frame();
    bool parked = tool->getPosition() == eng::Vec2(10000, 10000);
    // Comparing on each frame catches even a single one in which both the tool and its tray show,
    // or neither does.
    EXPECT_EQ(tray->isVisible(), parked) << "at " << now();
    if (tray->isVisible() && shownAt < 0) shownAt = now();
  }
  // The wait of 0.5 and a glide of 1 second end at 1.5. The change can come up to a frame or so
  // late, but the next check does not let it come early.
  EXPECT_NEAR(shownAt, 1.5, 1.5 * mmtest::kFrame);
  EXPECT_GE(shownAt, 1.5 - 1e-6);
}

TEST_F(ToolkitSceneHelpersTest, MoveToPositionWaitsThenSettlesOnThePoint) {
  auto* node = createSprite(layer, "tool.png", 0, 0);
  MoveToPositionEffect(node, {300, 200}, 0.5f);
  runUntil(0.45);
  // The wait of 0.5 is not over, so the node still stands at its start.
  EXPECT_EQ(node->getPosition(), eng::Vec2(0, 0));
  runUntil(1.6);
  mmtest::expectNear(node->getPosition(), {300, 200}, 1e-3f, "after the glide");
}

TEST_F(ToolkitSceneHelpersTest, SecondPulseLeavesTheFirstUnchanged) {
  auto* node = createSprite(layer, "tool.png", 0, 0);
  // The two scales differ so that each axis must keep its own: the pulse adds 0.1 to both, giving
  // 0.6 and 0.8 at the peak.
  node->setScale(0.5f, 0.7f);
  ScaleInOutEffect(node, 0);
  runUntil(0.1);
  // This call comes while the node is already growing. If it took the scale of that moment as its
  // new base, the later peaks and lows would end up too high.
  ScaleInOutEffect(node, 0);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  ASSERT_NE(node->getActionByTag(kScaleInOutTag), nullptr);
  runUntil(0.2);
  EXPECT_NEAR(node->getScaleX(), 0.6f, 0.01f);
  EXPECT_NEAR(node->getScaleY(), 0.8f, 0.01f);
  // One pulse lasts 0.4 seconds: the peak at 0.2, back at the start here, and the next peak at
  // 0.6.
  runUntil(0.4);
  EXPECT_NEAR(node->getScaleX(), 0.5f, 0.01f);
  runUntil(0.6);  // the pulse goes on
  EXPECT_NEAR(node->getScaleX(), 0.6f, 0.01f);
}

TEST_F(ToolkitSceneHelpersTest, AnimationDurationsAndSlots) {
  auto* skel = createSkeletonAnimation(layer, "Dr.json", "Dr.atlas", 0.6f, {300, 100}, 3);
  ASSERT_NE(skel->getSkeletonData(), nullptr);
  EXPECT_FLOAT_EQ(skel->getScaleX(), 0.6f);
  EXPECT_EQ(skel->getPosition(), eng::Vec2(300, 100));
  EXPECT_EQ(skel->getLocalZOrder(), 3);
  // Creating the skeleton starts no animation; track 0 is empty until the caller sets one.
  EXPECT_EQ(skel->getCurrent(0), nullptr);

  EXPECT_FLOAT_EQ(GetAnimationDuration(skel, "Idle"), 1.5f);
  EXPECT_FLOAT_EQ(GetAnimationDuration(skel, "Pain"), 0.5f);
  EXPECT_FLOAT_EQ(GetAnimationDuration(skel, "Happy_Left_Cross_Up"), 0.0f);

  HideSlot(skel, "mouth");
  // A slot is hidden through its alpha, so it can still be found and shown again.
  EXPECT_EQ(skel->findSlot("mouth")->a, 0);
  ShowSlot(skel, "mouth");
  EXPECT_EQ(skel->findSlot("mouth")->a, 1);
  HideSlot(skel, "no such slot");  // changes nothing

  logs.clear();
  // Matches on a part of the name, so one call hides both eyes and leaves the mouth as ShowSlot
  // set it.
  HideSlotSubStr(skel, "eye");
  EXPECT_EQ(skel->findSlot("eye_left")->a, 0);
  EXPECT_EQ(skel->findSlot("eye_right")->a, 0);
  EXPECT_EQ(skel->findSlot("mouth")->a, 1);
  // Each of the three slots is logged, matching or not, while the Hidden lines number only the two
  // matches, from 0.
  EXPECT_EQ(countLogs("Slot "), 3u);
  EXPECT_EQ(countLogs("Str eye"), 3u);
  EXPECT_EQ(countLogs("Hidden 0"), 1u);
  EXPECT_EQ(countLogs("Hidden 1"), 1u);
  EXPECT_EQ(countLogs("Hidden 2"), 0u);

  logs.clear();
  PrintAllAnimation(skel);
  EXPECT_EQ(countLogs("Idle,1.5"), 1u);
  EXPECT_EQ(countLogs("Pain,0.5"), 1u);
}

TEST_F(ToolkitSceneHelpersTest, TapButtonSoundPlaysTheTapOnce) {
  TapButtonSound();
  EXPECT_EQ(audio->played, std::vector<std::string>{"Tap Button.mp3"});
}

}  // namespace

namespace {

// A translation table whose key "knee surgery" shows `shown` (entry 13).
std::string translationTable(const std::string& shown) {
  // The list has 55 entries and puts the wanted text at index 13, the fourteenth. The others read
  // lang0, lang1 and so on, so a lookup at the wrong index gives a visibly wrong text.
  std::string xml = "<plist version=\"1.0\"><dict><key>knee surgery</key><array>";
  for (int i = 0; i < 55; ++i)
    xml += "<string>" + (i == 13 ? shown : "lang" + std::to_string(i)) + "</string>";
  return xml + "</array></dict></plist>";
}

using ToolkitTranslationTest = mmtest::ToolkitTest;

TEST_F(ToolkitTranslationTest, LookupsFollowTheTableFileAsItChanges) {
  const auto file = assets / "MultiLanguage.plist";
  mmtest::writeText(file, translationTable("knee surgery"));
  EXPECT_EQ(VeskMultiLanguageString("knee surgery"), "knee surgery");
  // A key the table lacks shows empty and is named once, however often asked.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(VeskMultiLanguageString("no such text"), "");
  EXPECT_EQ(countLogs("MultiLanguage.plist: text key \"no such text\" not found"), 1u);
  // Rewriting the file is enough: the next lookup must give the new text without a call to reload.
  mmtest::writeText(file, translationTable("knee operation"));
  EXPECT_EQ(VeskMultiLanguageString("knee surgery"), "knee operation");
  // Still the one line about the missing key: reading a changed table adds nothing to the log.
  EXPECT_EQ(countLogs("MultiLanguage.plist"), 1u);
  // Broken, then gone: each said once in the log, however many lookups.
  mmtest::writeText(file, "<plist><dict><key>knee surgery</key>");
  // The dict is not closed, so the table cannot be parsed, and a key that worked before must now
  // show empty rather than keep its old text.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(VeskMultiLanguageString("knee surgery"), "");
  std::filesystem::remove(file);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(VeskMultiLanguageString("knee surgery"), "");
  EXPECT_EQ(countLogs("MultiLanguage.plist: cannot read it, texts show empty"), 1u);
  size_t said = 0;
  // Counts the lines that begin with the file's name.
  for (auto& line : logs) said += line.rfind("MultiLanguage.plist", 0) == 0 ? 1 : 0;
  // One line each for the missing key, the broken table and the removed file.
  EXPECT_EQ(said, 3u);
  // A failed read is not final: once the file is back, the same key is found again.
  mmtest::writeText(file, translationTable("knee operation"));
  EXPECT_EQ(VeskMultiLanguageString("knee surgery"), "knee operation");
}

// A key whose list stops before the English entry shows empty, and the log
// says how many entries it has.
TEST_F(ToolkitTranslationTest, AShortListOfTranslationsIsNamedOnce) {
  std::string xml = "<plist version=\"1.0\"><dict><key>knee surgery</key><array>";
  // Five entries give the indexes 0 to 4, short of the 13 that the lookup reads.
  for (int i = 0; i < 5; ++i) xml += "<string>lang" + std::to_string(i) + "</string>";
  mmtest::writeText(assets / "MultiLanguage.plist", xml + "</array></dict></plist>");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(VeskMultiLanguageString("knee surgery"), "");
  // The message counts from one, so index 13 is named as entry 14.
  EXPECT_EQ(countLogs("text key \"knee surgery\" has 5 of its 55 languages, not entry 14"), 1u);
}

}  // namespace
