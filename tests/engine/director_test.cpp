// Director: view -> canvas conversion, scene replacement (at once and
// through the fade), the frame loop, posted work and the host entry points.
#include "engine/core/director.h"

#include <thread>

#include "engine/core/application.h"
#include "engine/core/layer.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "render_fixtures.h"

using namespace eng;

namespace {

// Exercises scene replacement, view to canvas conversion, the frame loop and the calls a host
// makes into the engine. A typical test runs a scene, asks for another and steps whole frames,
// checking what entered, ticked or was destroyed. A replacement takes effect in the next frame,
// not inside the call, so checks often sit on both sides of a frames(1). Weak pointers reveal when
// an old screen dies, which needs the test to drop its own shared pointer first. Scenes, observers
// and drivers are set on the one shared Director and stay there until they are replaced or reset.
class ScreenLayer : public Layer {
 public:
  explicit ScreenLayer(std::string name) : name_(std::move(name)) {}
  // This is the name that rootLayerName() and the Director's observers report, so tests can tell
  // screens apart by it.
  std::string typeName() const override { return name_; }
  void onEnter() override {
    Layer::onEnter();
    ++enters;
  }
  // Counts entries, so a screen entered twice, say at the start and again at the end of a fade,
  // would show.
  int enters = 0;

 private:
  std::string name_;
};

// The scene shares ownership of the layer. A caller that wants to see the layer destroyed must let
// go of its own pointer too.
std::shared_ptr<Scene> sceneWith(const std::shared_ptr<Layer>& layer) {
  auto s = Scene::create();
  s->addChild(layer);
  return s;
}

using DirectorTest = fixtures::EngineTest;

TEST_F(DirectorTest, ViewPixelsBecomeCanvasUnitsWithExactFit) {
  struct Case {
    Size frame;
    Vec2 view, canvas;
  };
  // The canvas stays 768 x 1024 and its y axis points up. For a 1536 x 2048 surface, (300, 500)
  // becomes x = 300 / 2 = 150 and y = 1024 - 500 / 2 = 774.
  const Case cases[] = {
      {{768, 1024}, {0, 0}, {0, 1024}},
      {{768, 1024}, {768, 1024}, {768, 0}},
      {{1536, 2048}, {300, 500}, {150, 774}},
      // A surface of another shape stretches x and y differently.
      {{640, 1136}, {320, 568}, {384, 512}},
      {{640, 1136}, {160, 284}, {192, 768}},
      {{1136, 640}, {1136, 0}, {768, 1024}},
  };
  auto& d = Director::instance();
  for (const auto& c : cases) {
    d.setFrameSize(c.frame);
    Vec2 p = d.convertToGL(c.view);
    EXPECT_NEAR(p.x, c.canvas.x, 1e-3) << c.frame.width << "x" << c.frame.height;
    EXPECT_NEAR(p.y, c.canvas.y, 1e-3) << c.frame.width << "x" << c.frame.height;
    // convertToUI() must undo convertToGL(), also where x and y are stretched by different
    // factors.
    Vec2 back = d.convertToUI(p);
    EXPECT_NEAR(back.x, c.view.x, 1e-3);
    EXPECT_NEAR(back.y, c.view.y, 1e-3);
  }
  // The window size is that of the canvas and ignores the frame sizes set above.
  EXPECT_EQ(d.getWinSize(), Size(768, 1024));
}

TEST_F(DirectorTest, LayersCoverTheCanvasAndScaleAboutTheirAnchor) {
  auto layer = Layer::create();
  auto scene = sceneWith(layer);
  EXPECT_EQ(layer->getWorldBoundingBox(), Rect(0, 0, 768, 1024));
  // Shrinking towards the top edge keeps the top at 1024.
  layer->setAnchorPoint({0.5f, 1});
  layer->setScaleY(0.8f);
  // With the anchor on the top edge, 0.8 of the height reaches from 204.8 up to 1024.
  Rect r = layer->getWorldBoundingBox();
  EXPECT_NEAR(r.maxY(), 1024, 1e-3);
  EXPECT_NEAR(r.minY(), 1024 - 0.8 * 1024, 1e-3);
  // ... and towards the bottom edge keeps the bottom at 0.
  layer->setAnchorPoint({0.5f, 0});
  r = layer->getWorldBoundingBox();
  EXPECT_NEAR(r.minY(), 0, 1e-3);
  EXPECT_NEAR(r.maxY(), 0.8 * 1024, 1e-3);
  // Only y was scaled, so the layer must still span the full width.
  EXPECT_NEAR(r.minX(), 0, 1e-3);
  EXPECT_NEAR(r.maxX(), 768, 1e-3);
  // A menu sits at the canvas centre: an item at (0,0) is there too.
  auto menu = Menu::create();
  EXPECT_EQ(menu->convertToWorldSpace({0, 0}), Vec2(384, 512));
}

TEST_F(DirectorTest, ImmediateReplaceDestroysTheOldSceneBeforeItsTimersRunAgain) {
  auto& d = Director::instance();
  auto oldLayer = std::make_shared<ScreenLayer>("OldScreen");
  int oldTicks = 0;
  oldLayer->scheduleUpdate([&](float) { ++oldTicks; });
  d.runWithScene(sceneWith(oldLayer));
  std::weak_ptr<Layer> oldRef = oldLayer;
  // Without this the test itself would keep the old layer alive and the weak pointer could not
  // expire.
  oldLayer.reset();
  frames(3);
  EXPECT_EQ(oldTicks, 3);

  auto newLayer = std::make_shared<ScreenLayer>("NewScreen");
  d.replaceScene(sceneWith(newLayer));
  // Until the next frame the old scene is still the running one.
  EXPECT_EQ(d.getRunningScene()->rootLayerName(), "OldScreen");
  frames(1);
  EXPECT_TRUE(oldRef.expired());
  // Still 3: the frame that swaps the scenes no longer runs the old scene's timers.
  EXPECT_EQ(oldTicks, 3);
  EXPECT_EQ(d.getRunningScene()->rootLayerName(), "NewScreen");
  EXPECT_EQ(newLayer->enters, 1);
  EXPECT_FALSE(d.isInTransition());
}

// The pictures only the old screen showed leave the cache once it is gone,
// at once or after a fade; one the new screen shows too stays.
TEST_F(DirectorTest, PicturesOnlyTheOldSceneShowedLeaveTheCacheWithIt) {
  fixtures::writeSolidPng(dir.file("old.png"), 2, 2, Color4B{255, 0, 0, 255});
  fixtures::writeSolidPng(dir.file("both.png"), 2, 2, Color4B{0, 255, 0, 255});
  auto& d = Director::instance();
  auto& cache = TextureCache::instance();
  // A fade of 0 stands for the immediate replacement, so both ways share the same checks.
  for (float fade : {0.0f, 0.5f}) {
    SCOPED_TRACE(fade);
    auto oldLayer = std::make_shared<ScreenLayer>("OldScreen");
    oldLayer->addChild(Sprite::create("old.png"));
    oldLayer->addChild(Sprite::create("both.png"));
    d.runWithScene(sceneWith(oldLayer));
    // Otherwise this pointer would keep the old layer and its sprites alive, and with them the use
    // of old.png.
    oldLayer.reset();
    frames(2);
    auto newLayer = std::make_shared<ScreenLayer>("NewScreen");
    newLayer->addChild(Sprite::create("both.png"));
    if (fade > 0)
      d.replaceSceneWithFade(sceneWith(newLayer), fade);
    else
      d.replaceScene(sceneWith(newLayer));
    newLayer.reset();
    frames(1);
    // After one frame an immediate swap has dropped the picture, while a fade still needs it to
    // draw the old scene.
    EXPECT_EQ(cache.find("old.png") != nullptr, fade > 0) << "kept while the fade shows it";
    // 41 frames in all, safely beyond the 30 frames of a 0.5 s fade.
    frames(40);
    EXPECT_EQ(cache.find("old.png"), nullptr);
    EXPECT_NE(cache.find("both.png"), nullptr);
    // The second round must start with an empty cache, or pictures loaded in the first could
    // decide its result.
    d.reset();
    cache.removeAll();
  }
}

TEST_F(DirectorTest, FadeKeepsBothScenesRunningForItsLengthThenDestroysTheOldOne) {
  auto& d = Director::instance();
  auto oldLayer = std::make_shared<ScreenLayer>("OldScreen");
  int oldTicks = 0;
  oldLayer->scheduleUpdate([&](float) { ++oldTicks; });
  d.runWithScene(sceneWith(oldLayer));
  std::weak_ptr<Layer> oldRef = oldLayer;
  oldLayer.reset();

  // The new screen is built early; its timer must count from its entry.
  auto newLayer = std::make_shared<ScreenLayer>("NewScreen");
  int fired = 0;
  newLayer->scheduleOnce([&](float) { ++fired; }, 0.5f, "enable");
  auto newScene = sceneWith(newLayer);
  // These 20 frames pass before the new scene enters. If its timer counted them, it would fire
  // after 10 frames of the fade instead of 30.
  frames(20);
  EXPECT_EQ(oldTicks, 20);

  d.replaceSceneWithFade(newScene, 1.0f);
  newScene.reset();
  frames(1);  // the new scene enters and the fade starts
  EXPECT_TRUE(d.isInTransition());
  EXPECT_EQ(newLayer->enters, 1);
  // Frames 29 and 31 bracket the 30 frames of the 0.5 s timer, so its exact frame isn't pinned.
  frames(28);
  EXPECT_EQ(fired, 0) << "29 frames into the fade";
  frames(2);
  EXPECT_EQ(fired, 1) << "31 frames into the fade";

  frames(28);  // 59 frames of the 60-frame fade
  EXPECT_FALSE(oldRef.expired());
  EXPECT_TRUE(d.isInTransition());
  // The 60th frame ends the fade and destroys the old scene.
  frames(1);
  EXPECT_TRUE(oldRef.expired());
  EXPECT_FALSE(d.isInTransition());
  // The old scene ticks in all 60 frames of the fade, the last one included, and not once after
  // that.
  EXPECT_EQ(oldTicks, 20 + 60);
  frames(5);
  EXPECT_EQ(oldTicks, 20 + 60);
}

TEST_F(DirectorTest, FadeDrawsOldSceneThenNewSceneUnderAnOverlay) {
  auto& d = Director::instance();
  auto red = LayerColor::create({255, 0, 0, 255}, 768, 1024);
  auto blue = LayerColor::create({0, 0, 255, 255}, 768, 1024);
  d.runWithScene(sceneWith(red));
  d.replaceSceneWithFade(sceneWith(blue), 1.0f);

  struct Step {
    // Counted from the previous step, so the three steps are looked at after 15, 29 and 45 frames.
    int framesToRun;
    uint8_t sceneR, sceneB;
    int overlayMin, overlayMax;  // alpha of the black overlay
  };
  // After 15 frames: a quarter in (old scene, overlay half way up); after
  // 29: just before half way (old scene, nearly black); after 45: three
  // quarters (new scene, overlay half way down).
  const Step steps[] = {{15, 255, 0, 100, 155}, {14, 255, 0, 240, 255}, {16, 0, 255, 100, 155}};
  for (const auto& s : steps) {
    frames(s.framesToRun);
    DrawList list;
    d.buildFrame(list);
    ASSERT_EQ(list.commands().size(), 1u);  // same (null) texture and blend: one batch
    const auto& v = list.commands()[0].vertices;
    // Two quads of four vertices each: the scene's come first, and the overlay's start at v[4], so
    // the overlay is drawn on top.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].color.r, s.sceneR);
    EXPECT_EQ(v[0].color.b, s.sceneB);
    EXPECT_EQ(v[4].color.r, 0);
    EXPECT_GE(v[4].color.a, s.overlayMin);
    EXPECT_LE(v[4].color.a, s.overlayMax);
  }
  // Brings the total to the fade's 60 frames. The overlay is gone and the new scene's quad is all
  // that is drawn.
  frames(15);
  DrawList list;
  d.buildFrame(list);
  ASSERT_EQ(list.quadCount(), 1u);
  EXPECT_EQ(list.commands()[0].vertices[0].color.b, 255);
}

TEST_F(DirectorTest, ObserversSeeRequestThenEntry) {
  auto& d = Director::instance();
  std::vector<std::string> events;
  d.onReplaceRequested = [&](const std::string& layer, bool fade, float seconds) {
    // Seconds are written as whole tenths, which makes the 1.5 s fade "15" and an immediate
    // replacement "0".
    events.push_back("request " + layer + (fade ? " fade " : " cut ") +
                     std::to_string(int(seconds * 10)));
  };
  d.onSceneEntered = [&](const std::string& layer) { events.push_back("enter " + layer); };
  d.runWithScene(sceneWith(std::make_shared<ScreenLayer>("SplashScreen")));
  d.replaceScene(sceneWith(std::make_shared<ScreenLayer>("MainScreen")));
  // Marks the border between the call and the frame. The request has to be logged before it and
  // the entry after it.
  events.push_back("frame");
  frames(1);
  d.replaceSceneWithFade(sceneWith(std::make_shared<ScreenLayer>("LevelScreen")), 1.5f);
  events.push_back("frame");
  frames(1);
  // runWithScene() reports an entry but no request.
  const std::vector<std::string> want = {
      "enter SplashScreen", "request MainScreen cut 0",    "frame",
      "enter MainScreen",   "request LevelScreen fade 15", "frame",
      "enter LevelScreen"};
  EXPECT_EQ(events, want);
}

TEST_F(DirectorTest, OnlyTheLastOfTwoRequestsInOneFrameEnters) {
  auto& d = Director::instance();
  d.runWithScene(sceneWith(std::make_shared<ScreenLayer>("A")));
  auto b = std::make_shared<ScreenLayer>("B");
  auto c = std::make_shared<ScreenLayer>("C");
  d.replaceSceneWithFade(sceneWith(b), 1.0f);
  // The later request replaces the earlier one together with its fade. B never enters, and C comes
  // in without a transition.
  d.replaceScene(sceneWith(c));
  frames(1);
  EXPECT_EQ(b->enters, 0);
  EXPECT_EQ(c->enters, 1);
  EXPECT_FALSE(d.isInTransition());
  EXPECT_EQ(d.getRunningScene()->rootLayerName(), "C");
}

TEST_F(DirectorTest, ReplacingDuringAFadeEndsItFirst) {
  auto& d = Director::instance();
  auto a = std::make_shared<ScreenLayer>("A");
  d.runWithScene(sceneWith(a));
  std::weak_ptr<Layer> aRef = a;
  a.reset();
  d.replaceSceneWithFade(sceneWith(std::make_shared<ScreenLayer>("B")), 1.0f);
  // Ten frames into the first fade, A and B are both alive.
  frames(10);
  d.replaceSceneWithFade(sceneWith(std::make_shared<ScreenLayer>("C")), 1.0f);
  // The first fade is cut short: A is destroyed in this frame, and C enters with a fade of its
  // own.
  frames(1);
  EXPECT_TRUE(aRef.expired());
  EXPECT_TRUE(d.isInTransition());
  EXPECT_EQ(d.getRunningScene()->rootLayerName(), "C");
  // With the frame above this makes 61, one more than the 60 frames of the second fade.
  frames(60);
  EXPECT_FALSE(d.isInTransition());
}

TEST_F(DirectorTest, StoppedLoopRunsNothingAndKeepsPostedWork) {
  auto& d = Director::instance();
  auto layer = Layer::create();
  int ticks = 0;
  layer->scheduleUpdate([&](float) { ++ticks; });
  d.runWithScene(sceneWith(layer));
  int posted = 0;
  std::thread worker([&] { d.postToFrameThread([&] { ++posted; }); });
  // Joining first makes sure the work is queued before the loop stops. The zero below then comes
  // from the stopped loop, not from a thread that was late.
  worker.join();
  d.stopAnimation();
  frames(5);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(posted, 0);
  // Frames asked for while the loop is stopped are not counted either.
  EXPECT_EQ(d.getTotalFrames(), 0u);
  d.startAnimation();
  frames(2);
  EXPECT_EQ(ticks, 2);
  // The work waited through the stop and then ran once, not in both frames.
  EXPECT_EQ(posted, 1);
  // The total time covers the two frames that ran and nothing of the stop.
  EXPECT_NEAR(d.getTotalTime(), 2.0 / 60.0, 1e-9);
}

TEST_F(DirectorTest, PresentsEveryFrameThroughTheDriver) {
  struct CountingDriver : RenderDriver {
    // Copies out the numbers it needs and keeps no reference to the list it is handed.
    void presentFrame(const DrawList& frame, Size canvas) override {
      ++frames;
      quads = frame.quadCount();
      size = canvas;
    }
    int frames = 0;
    size_t quads = 0;
    Size size;
  } driver;
  auto& d = Director::instance();
  d.setRenderDriver(&driver);
  d.runWithScene(sceneWith(LayerColor::create({1, 2, 3, 255}, 10, 10)));
  frames(3);
  EXPECT_EQ(driver.frames, 3);
  EXPECT_EQ(driver.quads, 1u);
  EXPECT_EQ(driver.size, Size(768, 1024));
  // The driver is a local object that the Director knows by pointer, so the Director has to forget
  // it before the test returns.
  d.reset();
  EXPECT_EQ(d.getRenderDriver(), nullptr);
}

// ---- host entry points -----------------------------------------------------------

struct AppLog {
  int launches = 0, background = 0, foreground = 0, recreated = 0;
  Size frameAtLaunch;
};
// Kept outside the app because the app is built by a factory that captures nothing and is
// destroyed by the host.
AppLog gAppLog;

class TestApp : public Application {
 public:
  bool applicationDidFinishLaunching() override {
    ++gAppLog.launches;
    // Read during launch, this shows that the surface size is already set when the app starts.
    gAppLog.frameAtLaunch = Director::instance().getFrameSize();
    return true;
  }
  void applicationDidEnterBackground() override { ++gAppLog.background; }
  void applicationWillEnterForeground() override { ++gAppLog.foreground; }
  void applicationSurfaceRecreated() override { ++gAppLog.recreated; }
};

TEST_F(DirectorTest, HostEntryPointsLaunchOnceAndForwardTheRest) {
  // Clears counts that an earlier run in the same process may have left.
  gAppLog = AppLog();
  host::setApplicationFactory(
      []() -> std::unique_ptr<Application> { return std::make_unique<TestApp>(); });
  EXPECT_EQ(host::libraryLoaded(), 0x00010004);
  EXPECT_FALSE(host::launched());
  // The first surface launches the app; loading the library alone does not.
  host::surfaceCreated(1080, 1920);
  EXPECT_TRUE(host::launched());
  EXPECT_NE(Application::instance(), nullptr);
  // A second surface is passed on as recreated instead of launching again. The frame size keeps
  // the 1080 x 1920 of the first, as checked below.
  host::surfaceCreated(720, 1280);  // the context was lost and came back
  host::enterBackground();
  host::enterForeground();
  host::enterBackground();
  EXPECT_EQ(gAppLog.launches, 1);
  EXPECT_EQ(gAppLog.recreated, 1);
  EXPECT_EQ(gAppLog.background, 2);
  EXPECT_EQ(gAppLog.foreground, 1);
  EXPECT_EQ(gAppLog.frameAtLaunch, Size(1080, 1920));
  EXPECT_EQ(Director::instance().getFrameSize(), Size(1080, 1920));
  // Shutting down also removes the app instance, so launched() and instance() are back to their
  // state before the launch.
  host::shutdown();
  EXPECT_FALSE(host::launched());
  EXPECT_EQ(Application::instance(), nullptr);
}

}  // namespace
