// Window events pushed through SDL's own queue reach the game as touches,
// the back key, view-scale reports, background / foreground and resizes.
#include "host/desktop/input.h"

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "window_fixture.h"

namespace {

// Values copied when the event arrives, so a touch that moves later does not alter entries already
// recorded.
struct Seen {
  std::string phase;
  int id;
  eng::Vec2 at;  // canvas
};

// Stands in for the game's layer: the four touch callbacks feed one list in order of arrival, and
// back presses are counted apart.
class RecordingLayer : public eng::Layer {
 public:
  std::vector<Seen> seen;
  int backs = 0;
  void onTouchesBegan(const eng::TouchList& t) override { note("began", t); }
  void onTouchesMoved(const eng::TouchList& t) override { note("moved", t); }
  void onTouchesEnded(const eng::TouchList& t) override { note("ended", t); }
  void onTouchesCancelled(const eng::TouchList& t) override { note("cancelled", t); }
  void onKeyBack() override { ++backs; }

 private:
  void note(const char* phase, const eng::TouchList& t) {
    // Adds one entry per touch, so a callback that carries two fingers gives two entries.
    for (eng::Touch* x : t) seen.push_back({phase, x->getId(), x->getLocation()});
  }
};

// The default which of 0 stands for an ordinary mouse. SDL_TOUCH_MOUSEID marks mouse events that
// SDL makes up from a finger.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The motion claims a held left button in its state even when no press was sent, so tests can show
// that a move without a press starts nothing.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.state = SDL_BUTTON_LMASK;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Positions are fractions of the window from 0 to 1 with y downwards, as SDL reports fingers,
// unlike the pixels of the mouse helpers.
SDL_Event finger(Uint32 type, SDL_FingerID f, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = f;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event key(SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = k;
  return e;
}

// For a size change the two numbers are the new width and height; the other window events here
// leave them at 0.
SDL_Event windowEvent(Uint8 what, int a = 0, int b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = a;
  e.window.data2 = b;
  return e;
}

// Puts a recording layer into a running scene and joins it to the window's input, so a test can
// push SDL events and read what came out at the game's end.
class InputTest : public WindowTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, since window_ and driver_ are used below and are not made
    // here.
    WindowTest::SetUp();
    eng::Director& d = eng::Director::instance();
    // The director is shared by the whole process, so state left by an earlier test is dropped
    // before this one sets its sizes.
    d.reset();
    d.setRenderDriver(driver_.get());
    d.setFrameSize(eng::Size(kW, kH));
    // A 600 x 800 frame on this canvas scales by 1.28 in both directions, which the expected
    // points below rely on.
    d.setDesignResolutionSize(eng::Size(768, 1024));
    auto scene = eng::Scene::create();
    layer_ = std::make_shared<RecordingLayer>();
    layer_->setTouchEnabled(true);
    layer_->setKeypadEnabled(true);
    scene->addChild(layer_);
    d.runWithScene(scene);
    // Touches pushed before the scene has entered would not find the layer in a running scene.
    d.mainLoop();  // the scene enters
    input_ = std::make_unique<mm::DesktopInput>(window_);
    // Counts at the host and then passes the key on, so a test can check both ends of the path.
    input_->onBack = [this] {
      ++hostBacks_;
      eng::Director::instance().handleKeyBack();
    };
    // These callbacks share one list of texts, which lets a test compare their order as well as
    // their arguments.
    input_->onBackground = [this] { calls_.push_back("background"); };
    input_->onForeground = [this] { calls_.push_back("foreground"); };
    input_->onResize = [this](int w, int h) {
      calls_.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    };
    input_->onViewScale = [this](const std::string& t) { calls_.push_back("scale " + t); };
  }
  void TearDown() override {
    // Input goes before the window it was given. The director holds a plain pointer to the driver,
    // so it must let go before the base fixture tears down.
    input_.reset();
    eng::Director::instance().reset();
    eng::Director::instance().setRenderDriver(nullptr);
    layer_.reset();
    WindowTest::TearDown();
  }

  // Through SDL's queue, then one pump, as the host's loop does.
  bool push(std::vector<SDL_Event> events) {
    // SDL_PushEvent returns 1 when the event is queued, 0 when it is filtered out and a negative
    // number on error.
    for (SDL_Event& e : events) EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    return input_->pump();
  }

  // Shared with the scene, so the test can still read the record whatever the director does with
  // the scene.
  std::shared_ptr<RecordingLayer> layer_;
  std::unique_ptr<mm::DesktopInput> input_;
  std::vector<std::string> calls_;
  int hostBacks_ = 0;
};

void expectTouch(const Seen& s, const std::string& phase, int id, eng::Vec2 at) {
  EXPECT_EQ(s.phase, phase);
  EXPECT_EQ(s.id, id);
  // Scaling from pixels to canvas is done in floats, so the points are compared with a small
  // tolerance.
  EXPECT_NEAR(s.at.x, at.x, 0.01);
  EXPECT_NEAR(s.at.y, at.y, 0.01);
}

}  // namespace

TEST_F(InputTest, AMouseClickArrivesAsATouchAtTheCanvasPoint) {
  // Window pixel (150, 200) of 600 x 800 is canvas (192, 1024 - 256).
  ASSERT_TRUE(push({mouseButton(SDL_MOUSEBUTTONDOWN, 150, 200), mouseMotion(300, 400),
                    mouseButton(SDL_MOUSEBUTTONUP, 300, 400)}));
  // The later point, pixel (300, 400), is the window's middle: 300 * 1.28 = 384 across, and 1024 -
  // 400 * 1.28 = 512 up. The mouse has touch id 0.
  ASSERT_EQ(layer_->seen.size(), 3u);
  expectTouch(layer_->seen[0], "began", 0, {192, 768});
  expectTouch(layer_->seen[1], "moved", 0, {384, 512});
  expectTouch(layer_->seen[2], "ended", 0, {384, 512});
}

TEST_F(InputTest, InALandscapeWindowTouchesAreTakenThroughTheLetterbox) {
  // 1000 x 600: the 3:4 picture is 450 x 600 in the middle, bars of 275 on
  // either side.
  SDL_SetWindowSize(window_, 1000, 600);
  // Lets SDL take in the resize before the size is read. The checks after it stop the test if the
  // window did not get this size, as the numbers below depend on it.
  SDL_PumpEvents();
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  ASSERT_EQ(w, 1000);
  ASSERT_EQ(h, 600);
  const eng::Letterbox pic = input_->picture();
  EXPECT_EQ(pic.x, 275);
  EXPECT_EQ(pic.y, 0);
  EXPECT_EQ(pic.w, 450);
  EXPECT_EQ(pic.h, 600);
  // The frame becomes the picture and not the window, so 450 x 600 pixels map to 768 x 1024.
  eng::Director::instance().setFrameSize(eng::Size(float(pic.w), float(pic.h)));
  ASSERT_TRUE(
      push({// A click on a bar is no touch, and neither is its release.
            mouseButton(SDL_MOUSEBUTTONDOWN, 100, 300), mouseMotion(500, 300),
            mouseButton(SDL_MOUSEBUTTONUP, 500, 300),
            // The picture's centre is the canvas' centre; a drag onto the
            // right bar stays on the picture's right edge.
            mouseButton(SDL_MOUSEBUTTONDOWN, 500, 300), mouseMotion(950, 150),
            mouseButton(SDL_MOUSEBUTTONUP, 990, 150),
            // A finger on the left bar, then one at the picture's top-left.
            finger(SDL_FINGERDOWN, 5, 0.1f, 0.5f), finger(SDL_FINGERUP, 5, 0.1f, 0.5f),
            finger(SDL_FINGERDOWN, 6, 0.275f, 0.0f), finger(SDL_FINGERUP, 6, 0.275f, 0.0f)}));
  // Three from the second mouse drag and two from finger 6. The first drag enters the picture but
  // began on a bar, so its move and release are dropped as well.
  ASSERT_EQ(layer_->seen.size(), 5u);
  expectTouch(layer_->seen[0], "began", 0, {384, 512});
  // Pixel x 950 is held at the picture's right edge, 768 on the canvas. Pixel y 150 is a quarter
  // of the way down, so 1024 - 256 = 768.
  expectTouch(layer_->seen[1], "moved", 0, {768, 768});
  expectTouch(layer_->seen[2], "ended", 0, {768, 768});
  // Finger x 0.275 of 1000 pixels is 275, the picture's left edge. The id is compared with itself,
  // leaving its value open, but the end must carry the same one.
  expectTouch(layer_->seen[3], "began", layer_->seen[3].id, {0, 1024});
  expectTouch(layer_->seen[4], "ended", layer_->seen[3].id, {0, 1024});
}

TEST_F(InputTest, MouseMovesWithoutTheButtonAndTouchMiceAreIgnored) {
  ASSERT_TRUE(push({mouseMotion(10, 10), mouseButton(SDL_MOUSEBUTTONUP, 10, 10),
                    mouseButton(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID),
                    mouseMotion(60, 60, SDL_TOUCH_MOUSEID),
                    mouseButton(SDL_MOUSEBUTTONUP, 60, 60, SDL_TOUCH_MOUSEID)}));
  // Had the finger-made mouse events counted, one finger would arrive as two touches.
  EXPECT_TRUE(layer_->seen.empty());
}

TEST_F(InputTest, FingersUseNormalisedPositionsAndTheirOwnIds) {
  ASSERT_TRUE(
      push({finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), finger(SDL_FINGERDOWN, 78, 0.0f, 1.0f),
            finger(SDL_FINGERMOTION, 77, 0.25f, 0.5f), finger(SDL_FINGERUP, 77, 0.25f, 0.5f),
            finger(SDL_FINGERUP, 78, 0.0f, 1.0f), finger(SDL_FINGERUP, 99, 0.1f, 0.1f)}));
  // Six events give five touches, because finger 99 lifts without having come down.
  ASSERT_EQ(layer_->seen.size(), 5u);
  // The ids are read from the result, as the test asks just that they differ, are kept until the
  // end and that the first is not the mouse's.
  int a = layer_->seen[0].id, b = layer_->seen[1].id;
  EXPECT_NE(a, b);
  EXPECT_NE(a, 0);  // 0 is the mouse
  expectTouch(layer_->seen[0], "began", a, {384, 768});
  expectTouch(layer_->seen[1], "began", b, {0, 0});
  expectTouch(layer_->seen[2], "moved", a, {192, 512});
  expectTouch(layer_->seen[3], "ended", a, {192, 512});
  expectTouch(layer_->seen[4], "ended", b, {0, 0});
}

TEST_F(InputTest, BackKeysAndViewScaleKeys) {
  ASSERT_TRUE(push({key(SDLK_ESCAPE), key(SDLK_BACKSPACE), key(SDLK_AC_BACK),
                    key(SDLK_ESCAPE, true), key(SDLK_a)}));
  // Escape, Backspace and the Back key count; the held-down repeat and the letter do not.
  EXPECT_EQ(hostBacks_, 3);
  EXPECT_EQ(layer_->backs, 3);
  ASSERT_TRUE(push({key(SDLK_F3), key(SDLK_F3), key(SDLK_F2), key(SDLK_F2), key(SDLK_F2)}));
  // F3 raises the scale by ten and F2 lowers it by ten, with one report per press.
  EXPECT_EQ(calls_, (std::vector<std::string>{"scale 109", "scale 119", "scale 109", "scale 99",
                                              "scale 89"}));
  // Taking the request also clears it, so one F12 gives one screenshot.
  EXPECT_FALSE(input_->takeScreenshotRequest());
  ASSERT_TRUE(push({key(SDLK_F12)}));
  EXPECT_TRUE(input_->takeScreenshotRequest());
  EXPECT_FALSE(input_->takeScreenshotRequest());
}

TEST_F(InputTest, WindowStateChanges) {
  struct Case {
    std::string name;
    // The split matters: hidden and shown in separate pumps give two calls, but within one pump
    // they cancel out and give none.
    std::vector<std::vector<SDL_Event>> batches;  // one pump each
    std::vector<std::string> expect;
  };
  const std::vector<Case> cases = {
      {"minimise, restore",
       {{windowEvent(SDL_WINDOWEVENT_MINIMIZED)}, {windowEvent(SDL_WINDOWEVENT_RESTORED)}},
       {"background", "foreground"}},
      {"hidden, shown",
       {{windowEvent(SDL_WINDOWEVENT_HIDDEN)}, {windowEvent(SDL_WINDOWEVENT_SHOWN)}},
       {"background", "foreground"}},
      {"hidden and shown at once (a window being mapped)",
       {{windowEvent(SDL_WINDOWEVENT_HIDDEN), windowEvent(SDL_WINDOWEVENT_SHOWN)}},
       {}},
      {"shown while in front", {{windowEvent(SDL_WINDOWEVENT_SHOWN)}}, {}},
      {"resize", {{windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 480, 640)}}, {"resize 480x640"}},
  };
  for (const Case& c : cases) {
    // The list is emptied for each case, but the input object lives on through them all, so a case
    // must end with the window in front for the next to start right.
    calls_.clear();
    for (const auto& batch : c.batches) ASSERT_TRUE(push(batch));
    EXPECT_EQ(calls_, c.expect) << c.name;
  }
}

TEST_F(InputTest, GoingToTheBackgroundCancelsAHeldTouch) {
  ASSERT_TRUE(push({mouseButton(SDL_MOUSEBUTTONDOWN, 300, 400)}));
  ASSERT_TRUE(push({windowEvent(SDL_WINDOWEVENT_MINIMIZED)}));
  // The held touch ends as cancelled, without a move or a normal end, so the game is not left with
  // a finger down.
  ASSERT_EQ(layer_->seen.size(), 2u);
  EXPECT_EQ(layer_->seen[1].phase, "cancelled");
  // The button's release after that is not a second end.
  ASSERT_TRUE(push({mouseButton(SDL_MOUSEBUTTONUP, 300, 400)}));
  EXPECT_EQ(layer_->seen.size(), 2u);
}

TEST_F(InputTest, ClosingTheWindowEndsThePump) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // push hands back what pump returns, and false is the host loop's sign to stop.
  EXPECT_FALSE(push({quit}));
}
