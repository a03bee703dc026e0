// Touch and back-key dispatch: menus take the touches that begin on their
// items, everything else goes to the layers that take touches, topmost
// first, until one claims it; a modal layer shuts out what lies below it;
// nothing is delivered during a fade.
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/nodes/menu.h"
#include "render_fixtures.h"

using namespace eng;

namespace {

// Records every event it gets, into a log shared by all layers of a case.
class RecordingLayer : public Layer {
 public:
  RecordingLayer(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {
    setTouchEnabled(true);
  }
  void onTouchesBegan(const TouchList& t) override { record("began", t); }
  void onTouchesMoved(const TouchList& t) override { record("moved", t); }
  void onTouchesEnded(const TouchList& t) override { record("ended", t); }
  void onKeyBack() override { log_->push_back(name_ + " back"); }
  bool claimsTouch(Touch& t) override { return claims && claims(t); }
  Vec2 lastLocation;
  std::function<void()> onBegan;
  std::function<bool(const Touch&)> claims;

 private:
  // An entry holds the layer's name, the event and the number of touches in the set, so two
  // fingers landing together give "screen began 2". With several touches, only the first one's
  // location is kept.
  void record(const char* what, const TouchList& t) {
    log_->push_back(name_ + " " + what + " " + std::to_string(t.size()));
    if (!t.empty()) lastLocation = t[0]->getLocation();
    if (std::string(what) == "began" && onBegan) onBegan();
  }
  std::string name_;
  std::vector<std::string>* log_;
};

// A 100 x 100 button without images.
class Button : public MenuItem {
 public:
  Button() { setContentSize(Size(100, 100)); }
};

// Builds a scene with one recording layer, "screen", and a one-button menu as that layer's child.
// Button presses and layer events go into the same log, so one comparison checks both who got a
// touch and in what order.
class TouchTest : public fixtures::EngineTest {
 protected:
  // The table-driven tests call this again for each case, so it must rebuild every node and empty
  // the log, which is a member and would otherwise carry entries over.
  void SetUp() override {
    EngineTest::SetUp();
    log.clear();
    scene = Scene::create();
    layer = std::make_shared<RecordingLayer>("screen", &log);
    scene->addChild(layer);
    button = std::make_shared<Button>();
    button->setCallback([this](MenuItem*) { log.push_back("pressed"); });
    menu = Menu::create({button});
    menu->setPosition(200, 300);  // the button covers (150..250, 250..350)
    layer->addChild(menu, 10);
    Director::instance().runWithScene(scene);
  }
  // Canvas and view coincide in y-flipped form on a 768 x 1024 surface.
  static Vec2 view(float cx, float cy) { return {cx, 1024 - cy}; }
  // Takes canvas coordinates and flips them for the director: canvas (200, 300) is sent as view
  // (200, 724). This holds only while the surface keeps its full size.
  void began(int id, float x, float y) {
    Director::instance().handleTouchesBegan({id}, {view(x, y)});
  }
  void moved(int id, float x, float y) {
    Director::instance().handleTouchesMoved({id}, {view(x, y)});
  }
  void ended(int id, float x, float y) {
    Director::instance().handleTouchesEnded({id}, {view(x, y)});
  }
  void tap(float x, float y) {
    began(1, x, y);
    ended(1, x, y);
  }

 public:
  // Public because the case tables' lambdas reach these members through a TouchTest reference,
  // which protected access from a derived test class does not allow.
  std::vector<std::string> log;
  std::shared_ptr<Scene> scene;
  std::shared_ptr<RecordingLayer> layer;
  std::shared_ptr<Button> button;
  std::shared_ptr<Menu> menu;
};

TEST_F(TouchTest, MenuTakesTouchesThatBeginOnAnEnabledVisibleItem) {
  struct Case {
    const char* name;
    std::function<void(TouchTest&)> setup;
    bool menuTakesIt;
  };
  const Case cases[] = {
      {"plain", [](TouchTest&) {}, true},
      {"item disabled", [](TouchTest& t) { t.button->setEnabled(false); }, false},
      {"item hidden", [](TouchTest& t) { t.button->setVisible(false); }, false},
      {"item scaled to nothing", [](TouchTest& t) { t.button->setScale(0); }, false},
      {"menu hidden", [](TouchTest& t) { t.menu->setVisible(false); }, false},
      {"menu switched off", [](TouchTest& t) { t.menu->setEnabled(false); }, false},
      {"menu paused", [](TouchTest& t) { t.menu->pause(); }, false},
  };
  for (const auto& c : cases) {
    SetUp();
    c.setup(*this);
    // This is the centre of the button. When the menu declines the beginning, the layer below gets
    // both the beginning and the end; when it accepts, the layer gets neither.
    tap(200, 300);
    std::vector<std::string> want =
        c.menuTakesIt ? std::vector<std::string>{"pressed"}
                      : std::vector<std::string>{"screen began 1", "screen ended 1"};
    EXPECT_EQ(log, want) << c.name;
    TearDown();
  }
}

TEST_F(TouchTest, ItemIsSelectedWhileTheFingerIsOnItAndPressedOnlyWhenLiftedOverIt) {
  began(1, 200, 300);
  EXPECT_TRUE(button->isSelected());
  // Outside 150..250 by 250..350, so the selection drops, but the menu keeps the touch: coming
  // back to (210, 310) selects the button again.
  moved(1, 500, 500);
  EXPECT_FALSE(button->isSelected());
  moved(1, 210, 310);
  EXPECT_TRUE(button->isSelected());
  // No move comes before this end, so the button is still selected when it arrives. The position
  // of the end itself must decide whether it counts as a press.
  ended(1, 600, 600);  // slid off in the last step
  EXPECT_FALSE(button->isSelected());
  EXPECT_TRUE(log.empty()) << "neither a press nor any layer event";

  began(2, 200, 300);
  moved(2, 500, 500);
  ended(2, 500, 500);
  EXPECT_TRUE(log.empty());
  // -1 means the menu follows no finger and is free to take a new one.
  EXPECT_EQ(menu->trackedTouchId(), -1);
}

TEST_F(TouchTest, AFingerThatNeverEndedDoesNotLockTheMenu) {
  began(1, 200, 300);
  began(1, 200, 300);  // the host lost the first end
  ended(1, 200, 300);
  // A single entry shows that the repeated beginning neither blocks the menu nor leads to a second
  // press.
  EXPECT_EQ(log, std::vector<std::string>{"pressed"});
  EXPECT_EQ(menu->trackedTouchId(), -1);
  EXPECT_FALSE(button->isSelected());
}

TEST_F(TouchTest, LayersGetTouchesTopmostFirstInCanvasUnits) {
  auto top = std::make_shared<RecordingLayer>("popup", &log);
  scene->addChild(top, 5);
  auto& d = Director::instance();
  d.setFrameSize(Size(384, 512));  // half-size surface
  // The view is flipped at its own height and then scaled by two: (100, 512 - 412) becomes (200,
  // 200). That lies below the button, so the menu leaves the touch to the layers.
  d.handleTouchesBegan({7}, {Vec2(100, 412)});
  EXPECT_EQ(top->lastLocation, Vec2(200, 200));
  d.handleTouchesMoved({7}, {Vec2(110, 402)});
  d.handleTouchesEnded({7}, {Vec2(110, 402)});
  const std::vector<std::string> want = {"popup began 1",  "screen began 1", "popup moved 1",
                                         "screen moved 1", "popup ended 1",  "screen ended 1"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(layer->lastLocation, Vec2(220, 220));
}

TEST_F(TouchTest, SeveralFingersInOneEventArriveAsOneSet) {
  Director::instance().handleTouchesBegan({1, 2}, {view(10, 10), view(20, 20)});
  Director::instance().handleTouchesEnded({2}, {view(20, 20)});
  Director::instance().handleTouchesEnded({1}, {view(10, 10)});
  const std::vector<std::string> want = {"screen began 2", "screen ended 1", "screen ended 1"};
  EXPECT_EQ(log, want);
}

// A one-finger layer follows the first finger from its start to its end;
// a second hand never reaches it, not even once the first has lifted. A
// layer beside it that takes every finger still gets them all.
TEST_F(TouchTest, AOneFingerLayerFollowsOnlyTheFirstFinger) {
  // Added after "screen" without a z-order of its own, this layer is expected first in each pair
  // of entries.
  auto all = std::make_shared<RecordingLayer>("all", &log);
  scene->addChild(all);
  layer->setSingleTouch(true);
  auto& d = Director::instance();
  d.handleTouchesBegan({1, 2}, {view(10, 10), view(20, 20)});  // both at once
  moved(2, 25, 25);
  moved(1, 15, 15);
  began(3, 30, 30);  // a third, while the first is down
  ended(1, 15, 15);
  moved(2, 26, 26);  // the second goes on after the first lifted
  ended(2, 26, 26);
  ended(3, 30, 30);
  began(4, 40, 40);  // a new touch once every finger is up
  d.handleTouchesCancelled({4}, {view(41, 41)});
  // Finger 1 is the one "screen" follows, so the events of fingers 2 and 3 appear for "all" alone.
  // Finger 4 is followed again because no finger was down when it began.
  const std::vector<std::string> want = {
      "all began 2", "screen began 1", "all moved 1",    "all moved 1", "screen moved 1",
      "all began 1", "all ended 1",    "screen ended 1", "all moved 1", "all ended 1",
      "all ended 1", "all began 1",    "screen began 1", "all ended 1", "screen ended 1"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(layer->lastLocation, Vec2(41, 41)) << "the cancel came to the layer as an end";
}

TEST_F(TouchTest, LayersThatDoNotTakeTouchesGetNothing) {
  struct Case {
    const char* name;
    std::function<void(TouchTest&)> setup;
  };
  const Case cases[] = {
      {"touch off", [](TouchTest& t) { t.layer->setTouchEnabled(false); }},
      {"paused", [](TouchTest& t) { t.layer->pause(); }},
      {"parent paused", [](TouchTest& t) { t.scene->pause(); }},
      {"hidden", [](TouchTest& t) { t.layer->setVisible(false); }},
  };
  for (const auto& c : cases) {
    SetUp();
    c.setup(*this);
    // Well away from the button, so an empty log cannot be explained by the menu having taken the
    // touch.
    tap(600, 600);
    EXPECT_TRUE(log.empty()) << c.name;
    TearDown();
  }
}

TEST_F(TouchTest, LaterEventsOfATouchSkipLayersSwitchedOffOrGone) {
  auto popup = std::make_shared<RecordingLayer>("popup", &log);
  scene->addChild(popup, 5);
  began(1, 600, 600);
  layer->setTouchEnabled(false);
  popup->removeFromParent();
  // Drops the test's own reference too, so the later events arrive when the test no longer keeps
  // the popup alive.
  popup.reset();
  moved(1, 610, 610);
  ended(1, 610, 610);
  const std::vector<std::string> want = {"popup began 1", "screen began 1"};
  EXPECT_EQ(log, want);
}

TEST_F(TouchTest, NothingIsDeliveredDuringAFade) {
  auto next = Scene::create();
  auto nextLayer = std::make_shared<RecordingLayer>("next", &log);
  nextLayer->setKeypadEnabled(true);
  next->addChild(nextLayer);
  // Both layers listen for the back key, so silence during the fade comes from the fade and not
  // from a keypad left off.
  layer->setKeypadEnabled(true);
  Director::instance().replaceSceneWithFade(next, 1.0f);
  frames(1);
  ASSERT_TRUE(Director::instance().isInTransition());
  tap(600, 600);
  tap(200, 300);
  Director::instance().handleKeyBack();
  // This finger is still down when the fade finishes, which sets up the orphaned end sent
  // afterwards.
  began(3, 600, 600);
  EXPECT_TRUE(log.empty());
  frames(60);
  ASSERT_FALSE(Director::instance().isInTransition());
  ended(3, 600, 600);  // began during the fade: forgotten
  EXPECT_TRUE(log.empty());
  tap(600, 600);
  Director::instance().handleKeyBack();
  const std::vector<std::string> want = {"next began 1", "next ended 1", "next back"};
  EXPECT_EQ(log, want);
}

TEST_F(TouchTest, HandlersMayReplaceTheSceneAndDropTheirOwnNodes) {
  button->setCallback([this](MenuItem*) {
    log.push_back("pressed");
    menu->removeFromParent();
    menu.reset();
    button.reset();
    Director::instance().replaceScene(Scene::create());
  });
  // Taken before the callback drops the strong references; its expiry after the tap shows that
  // nothing keeps the menu alive once dispatch is over.
  std::weak_ptr<Node> menuRef = menu;
  tap(200, 300);
  EXPECT_TRUE(menuRef.expired());
  layer->onBegan = [this] {
    layer->removeFromParent();
    Director::instance().replaceScene(Scene::create());
  };
  // The old scene still gets this touch although the button's callback has already asked for a new
  // one: no frame has run since. The hook then removes the layer, so the move that follows finds
  // no receiver.
  began(4, 600, 600);
  moved(4, 600, 600);
  frames(1);
  ended(4, 600, 600);
  const std::vector<std::string> want = {"pressed", "screen began 1"};
  EXPECT_EQ(log, want);
}

TEST_F(TouchTest, BackKeyReachesEveryKeypadLayerTopmostFirstUnlessPaused) {
  auto popup = std::make_shared<RecordingLayer>("popup", &log);
  auto paused = std::make_shared<RecordingLayer>("paused", &log);
  auto quiet = std::make_shared<RecordingLayer>("quiet", &log);
  scene->addChild(popup, 5);
  scene->addChild(paused, 6);
  // On top of the others and taking touches, but its keypad stays off, so it must log nothing. The
  // paused layer has its keypad on and is skipped for being paused.
  scene->addChild(quiet, 7);
  layer->setKeypadEnabled(true);
  popup->setKeypadEnabled(true);
  paused->setKeypadEnabled(true);
  paused->pause();
  Director::instance().handleKeyBack();
  // The popup does not use up the key: the screen layer beneath it gets the same press.
  const std::vector<std::string> want = {"popup back", "screen back"};
  EXPECT_EQ(log, want);
}

// Buttons come first wherever they are drawn: a layer over the whole
// screen does not hide the button below it from the finger.
TEST_F(TouchTest, MenusComeBeforeEveryLayerEvenOneDrawnOverThem) {
  auto popup = std::make_shared<RecordingLayer>("popup", &log);
  scene->addChild(popup, 50);
  tap(200, 300);
  tap(600, 600);
  const std::vector<std::string> want = {"pressed", "popup began 1", "screen began 1",
                                         "popup ended 1", "screen ended 1"};
  EXPECT_EQ(log, want);
}

// The popup at z 5 claims the touches on its left half. A claimed touch
// stays with the popup (and with the layer drawn over it) to its end, even
// once the popup no longer claims or is hidden; the screen below never
// hears it. Other touches still reach everyone.
TEST_F(TouchTest, ALayerThatClaimsATouchKeepsItAndNothingBelowHearsIt) {
  auto popup = std::make_shared<RecordingLayer>("popup", &log);
  auto over = std::make_shared<RecordingLayer>("over", &log);
  scene->addChild(popup, 5);
  scene->addChild(over, 6);
  bool claiming = true;
  popup->claims = [&claiming](const Touch& t) { return claiming && t.getLocation().x < 384; };
  began(1, 100, 600);
  claiming = false;
  popup->setVisible(false);
  moved(1, 600, 600);
  ended(1, 600, 600);
  std::vector<std::string> want = {"over began 1",  "popup began 1", "over moved 1",
                                   "popup moved 1", "over ended 1",  "popup ended 1"};
  EXPECT_EQ(log, want);

  log.clear();
  popup->setVisible(true);
  claiming = true;
  tap(600, 600);  // the right half: shared
  want = {"over began 1", "popup began 1", "screen began 1",
          "over ended 1", "popup ended 1", "screen ended 1"};
  EXPECT_EQ(log, want);
}

// A close-up over the screen: a modal layer with a layer and a button of its
// own. While it shows, the screen and its button hear nothing; the close-up's
// own children are inside it and hear theirs.
class ModalTest : public TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    closeUp = std::make_shared<RecordingLayer>("closeUp", &log);
    closeUp->setModal(true);
    inside = std::make_shared<RecordingLayer>("inside", &log);
    closeUp->addChild(inside, 1);
    auto item = std::make_shared<Button>();
    item->setCallback([this](MenuItem*) { log.push_back("closeUp pressed"); });
    auto own = Menu::create({item});
    own->setPosition(600, 900);  // its button covers (550..650, 850..950)
    closeUp->addChild(own, 2);
    layer->addChild(closeUp, 20);  // over the screen's button
  }

 public:
  std::shared_ptr<RecordingLayer> closeUp, inside;
};

TEST_F(ModalTest, NothingBelowAShownModalLayerHearsATouch) {
  struct Case {
    const char* name;
    std::function<void(ModalTest&)> setup;
    std::vector<std::string> onButton, elsewhere;
  };
  const std::vector<std::string> shutOut = {"inside began 1", "closeUp began 1", "inside ended 1",
                                            "closeUp ended 1"};
  const std::vector<std::string> open = {"screen began 1", "screen ended 1"};
  const Case cases[] = {
      {"shown", [](ModalTest&) {}, shutOut, shutOut},
      {"not modal",
       [](ModalTest& t) { t.closeUp->setModal(false); },
       {"pressed"},
       {"inside began 1", "closeUp began 1", "screen began 1", "inside ended 1", "closeUp ended 1",
        "screen ended 1"}},
      {"hidden", [](ModalTest& t) { t.closeUp->setVisible(false); }, {"pressed"}, open},
      // Still covering: a close-up between two steps, its own touches off.
      {"its touches off",
       [](ModalTest& t) { t.closeUp->setTouchEnabled(false); },
       {"inside began 1", "inside ended 1"},
       {"inside began 1", "inside ended 1"}},
      {"gone", [](ModalTest& t) { t.closeUp->removeFromParent(); }, {"pressed"}, open},
  };
  for (const auto& c : cases) {
    SetUp();
    c.setup(*this);
    tap(200, 300);
    EXPECT_EQ(log, c.onButton) << c.name << ", on the screen's button";
    log.clear();
    tap(600, 600);
    EXPECT_EQ(log, c.elsewhere) << c.name << ", elsewhere";
    TearDown();
  }
  SetUp();
  tap(600, 900);
  EXPECT_EQ(log, std::vector<std::string>{"closeUp pressed"}) << "its own button works";
}

// Fingers keep their receivers: the screen (one finger) hears nothing of its
// finger while the close-up shows, and the rest of it once the close-up has
// gone; a finger that came down over the close-up is still the one it
// follows. A button pressed before the close-up opened is pressed when the
// finger lifts on it.
TEST_F(ModalTest, FingersKeepTheirReceiversWhileAModalLayerComesAndGoes) {
  layer->setSingleTouch(true);
  closeUp->setVisible(false);
  began(1, 600, 600);  // before the close-up opens
  began(2, 200, 300);  // on the screen's button
  closeUp->setVisible(true);
  moved(1, 610, 610);
  ended(2, 200, 300);
  ended(1, 610, 610);
  // Only the screen had finger 1, and the close-up shuts it out.
  std::vector<std::string> want = {"screen began 1", "pressed"};
  EXPECT_EQ(log, want);

  log.clear();
  began(3, 600, 600);  // over the close-up
  closeUp->removeFromParent();
  began(4, 500, 500);  // the screen still follows finger 3
  moved(3, 620, 620);
  ended(3, 620, 620);
  ended(4, 500, 500);
  want = {"inside began 1", "closeUp began 1", "screen moved 1", "screen ended 1"};
  EXPECT_EQ(log, want);
}

TEST(LayerClosed, TellsTheOpenerOnceAndOnlyOnce) {
  auto layer = Layer::create();
  int heard = 0;
  layer->notifyClosed();  // nobody listens yet
  layer->setOnClosed([&heard] { ++heard; });
  layer->notifyClosed();
  layer->notifyClosed();
  EXPECT_EQ(heard, 1);
}

}  // namespace
