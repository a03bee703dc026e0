// The headless render back end: frame counting, the kept frame and its
// screenshot.
#include "engine/drivers/headless/headless_driver.h"

#include <gtest/gtest.h>

#include "runner_fixture.h"

namespace mm {
namespace {

eng::Color4B pixel(const eng::Image& img, int x, int y) {
  const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

class DriverScene : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<Harness>(mm::testing::quietOptions());
    h->launch();
    auto layer = mm::testing::RecordingLayer::create();
    // A red 100 x 50 block centred at canvas (200, 800): pixels x 150..250,
    // rows 1024-825 .. 1024-775 from the top.
    auto red = eng::Sprite::createWithTexture(
        mm::testing::solidTexture("red.png", 100, 50, {255, 0, 0, 255}));
    red->setPosition(200, 800);
    layer->addChild(red);
    layer->addChild(mm::testing::sprite("hidden.png", {600, 100}));
    layer->getChildren().back()->setVisible(false);
    mm::testing::showLayer(*h, layer);
  }
  std::unique_ptr<Harness> h;
};

TEST_F(DriverScene, CountsFramesAndKeepsTheLastOne) {
  auto& d = h->driver();
  uint64_t before = d.frameCount();
  h->wait(0.25);
  EXPECT_EQ(d.frameCount() - before, 15u);
  EXPECT_EQ(d.lastCanvas(), eng::Size(768, 1024));
  // One visible sprite, one quad; the hidden one draws nothing.
  EXPECT_EQ(d.lastQuadCount(), 1u);
  d.setKeepLastFrame(false);
  h->frame();
  EXPECT_EQ(d.frameCount() - before, 16u);
}

TEST_F(DriverScene, ScreenshotShowsTheFrameStretchedToTheRequestedSize) {
  h->frame();
  struct Case {
    int w, h;
  };
  for (Case c : {Case{768, 1024}, Case{384, 256}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    eng::Image img = h->driver().screenshot(c.w, c.h);
    ASSERT_EQ(img.width, c.w);
    ASSERT_EQ(img.height, c.h);
    float sx = c.w / 768.0f, sy = c.h / 1024.0f;
    auto at = [&](float x, float yUp) { return pixel(img, int(x * sx), int((1024 - yUp) * sy)); };
    EXPECT_EQ(at(200, 800), (eng::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(at(160, 780), (eng::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(at(100, 800), (eng::Color4B{0, 0, 0, 255}));
    EXPECT_EQ(at(200, 700), (eng::Color4B{0, 0, 0, 255}));
    EXPECT_EQ(at(600, 100), (eng::Color4B{0, 0, 0, 255}));
  }
}

// An erasing sprite takes the alpha away as well as the colour; the picture
// still shows what a window shows there: opaque black, never a see-through
// hole.
TEST_F(DriverScene, WhatAnEraserTakesAwayShowsBlackAsInTheWindow) {
  auto eraser = eng::Sprite::createWithTexture(
      mm::testing::solidTexture("eraser.png", 20, 20, {255, 255, 255, 255}));
  eraser->setBlendFunc(eng::BlendFunc::erase());
  eraser->setPosition(200, 800);
  eng::Director::instance().getRunningScene()->getChildren().front()->addChild(eraser, 5);
  h->frame();
  eng::Image img = h->driver().screenshot();
  EXPECT_EQ(pixel(img, 200, 1024 - 800), (eng::Color4B{0, 0, 0, 255}));
  EXPECT_EQ(pixel(img, 240, 1024 - 800), (eng::Color4B{255, 0, 0, 255})) << "beside it, the red";
}

TEST(HeadlessDriver, NoFrameNoScreenshot) {
  eng::HeadlessDriver d;
  EXPECT_TRUE(d.screenshot().empty());
  EXPECT_FALSE(d.saveScreenshot("/tmp/never-written.png"));
}

TEST_F(DriverScene, SavesThePngInTheDataDirectory) {
  h->frame();
  std::string file = h->dataDir() + "/shot.png";
  ASSERT_TRUE(h->screenshot(file));
  eng::Image back = eng::decodeImageFile(file);
  EXPECT_EQ(back.width, 768);
  EXPECT_EQ(back.height, 1024);
  EXPECT_FALSE(h->driver().saveScreenshot("/nonexistent/dir/shot.png"));
}

}  // namespace
}  // namespace mm
