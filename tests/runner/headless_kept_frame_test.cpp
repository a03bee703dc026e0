// The headless driver keeps the last frame without building every frame: the
// kept frame, built when asked for, is the one the last frame showed, also
// when a touch changes the scene after that frame.
#include <gtest/gtest.h>

#include "engine/drivers/headless/headless_driver.h"
#include "runner_fixture.h"

namespace mm {
namespace {

// A layer whose touch hides the sprite it shows.
class HidingLayer : public eng::Layer {
 public:
  static std::shared_ptr<HidingLayer> create() {
    auto l = std::make_shared<HidingLayer>();
    l->setTouchEnabled(true);
    l->shown = mm::testing::sprite("kept.png", {200, 300});
    l->addChild(l->shown);
    return l;
  }
  void onTouchesBegan(const eng::TouchList&) override { shown->setVisible(false); }
  std::shared_ptr<eng::Sprite> shown;
};

class KeptFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<Harness>(mm::testing::quietOptions());
    h->launch();
    layer = HidingLayer::create();
    mm::testing::showLayer(*h, layer);
  }
  std::unique_ptr<Harness> h;
  std::shared_ptr<HidingLayer> layer;
};

TEST_F(KeptFrame, IsTheFrameTheDirectorWouldHaveBuilt) {
  h->wait(0.5);
  eng::DrawList expected;
  eng::Director::instance().buildFrame(expected);
  const eng::DrawList& kept = h->driver().lastFrame();
  ASSERT_EQ(kept.commands().size(), expected.commands().size());
  ASSERT_EQ(kept.quadCount(), 1u);
  for (size_t i = 0; i < kept.commands().size(); ++i) {
    const auto &k = kept.commands()[i], &e = expected.commands()[i];
    EXPECT_EQ(k.texture, e.texture);
    EXPECT_EQ(k.indices, e.indices);
    ASSERT_EQ(k.vertices.size(), e.vertices.size());
    for (size_t v = 0; v < k.vertices.size(); ++v) {
      EXPECT_EQ(k.vertices[v].pos, e.vertices[v].pos);
      EXPECT_EQ(k.vertices[v].color, e.vertices[v].color);
    }
  }
}

TEST_F(KeptFrame, ShowsTheLastFrameNotWhatATouchChangedSince) {
  h->frame();
  h->down({200, 300});
  ASSERT_FALSE(layer->shown->isVisible());
  // The touch came after the last frame: that frame still shows the sprite.
  EXPECT_EQ(h->driver().lastQuadCount(), 1u);
  h->frame();
  EXPECT_EQ(h->driver().lastQuadCount(), 0u);
}

TEST_F(KeptFrame, SwitchedOffKeepsTheFrameKeptSoFar) {
  auto& d = h->driver();
  h->frame();
  uint64_t before = d.frameCount();
  d.setKeepLastFrame(false);
  layer->shown->setVisible(false);
  h->wait(0.1);
  EXPECT_EQ(d.frameCount() - before, 6u);
  EXPECT_EQ(d.lastQuadCount(), 1u);
  EXPECT_FALSE(d.screenshot(16, 16).empty());
}

}  // namespace
}  // namespace mm
