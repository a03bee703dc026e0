// The frame loop's shortcuts must not change what the game sees: frames a
// driver does not want are not built (yet the children end up in the same
// order), the reused draw list lets go of its textures, the cached node
// transform follows every setter, and composite actions stepped by kind
// still honour a game's own overrides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/node.h"
#include "engine/core/texture.h"
#include "engine/nodes/sprite.h"
#include "render_fixtures.h"

using namespace eng;

namespace {

std::shared_ptr<Texture> solid(const std::string& key) {
  return std::make_shared<Texture>(key, makeImage(8, 8, Color4B{255, 255, 255, 255}));
}

// Takes every frame, or none (counting them), as asked.
class TestDriver : public RenderDriver {
 public:
  explicit TestDriver(bool wants) : wants_(wants) {}
  void presentFrame(const DrawList& frame, Size) override {
    ++presented;
    quads = frame.quadCount();
  }
  bool wantsFrame() const override { return wants_; }
  void frameSkipped(Size) override { ++skipped; }
  void settleFrame() override { ++settles; }
  int presented = 0, skipped = 0, settles = 0;
  size_t quads = 0;

 private:
  bool wants_;
};

using FrameLoopTest = fixtures::EngineTest;

// Tags of a node's children in their current order.
std::vector<int> tagsOf(const Node& n) {
  std::vector<int> out;
  for (const auto& c : n.getChildren()) out.push_back(c->getTag());
  return out;
}

TEST_F(FrameLoopTest, SkippedFramesLeaveChildrenInTheOrderDrawingWould) {
  // The same changes once with every frame drawn and once with none: the
  // visible parents end up sorted alike, the hidden one stays unsorted in both.
  struct Run {
    std::vector<int> shown, hidden, detached;
    int presented, skipped;
  };
  auto play = [this](bool draw) {
    TestDriver driver(draw);
    auto& d = Director::instance();
    d.reset();
    d.setRenderDriver(&driver);
    auto scene = Scene::create();
    auto shown = Node::create();
    auto hidden = Node::create();
    hidden->setVisible(false);
    scene->addChild(shown);
    scene->addChild(hidden);
    auto detached = Node::create();  // in no scene: never drawn
    for (int i = 0; i < 4; ++i) {
      auto a = Node::create();
      shown->addChild(a, 3 - i, i);
      auto b = Node::create();
      hidden->addChild(b, 3 - i, i);
      auto c = Node::create();
      detached->addChild(c, 3 - i, i);
    }
    d.runWithScene(scene);
    frames(1);
    // A later z change goes after its equals, in the next drawn order.
    shown->getChildByTag(3)->setLocalZOrder(2);
    frames(1);
    Run r{tagsOf(*shown), tagsOf(*hidden), tagsOf(*detached), driver.presented, driver.skipped};
    d.reset();
    return r;
  };
  Run drawn = play(true), skipped = play(false);
  EXPECT_EQ(drawn.presented, 2);
  EXPECT_EQ(skipped.presented, 0);
  EXPECT_EQ(skipped.skipped, 2);
  EXPECT_EQ(drawn.shown, (std::vector<int>{2, 1, 3, 0}));
  EXPECT_EQ(skipped.shown, drawn.shown);
  EXPECT_EQ(drawn.hidden, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(skipped.hidden, drawn.hidden);
  EXPECT_EQ(skipped.detached, drawn.detached);
}

TEST_F(FrameLoopTest, DriverIsToldBeforeInputOrAnotherDriverChangesTheFrame) {
  TestDriver driver(false);
  auto& d = Director::instance();
  d.setRenderDriver(&driver);
  auto layer = Layer::create();
  layer->setTouchEnabled(true);
  auto scene = Scene::create();
  scene->addChild(layer);
  d.runWithScene(scene);
  frames(1);
  int before = driver.settles;
  d.handleTouchesBegan({1}, {{10, 10}});
  d.handleTouchesEnded({1}, {{10, 10}});
  EXPECT_EQ(driver.settles - before, 2);
  d.handleKeyBack();
  EXPECT_EQ(driver.settles - before, 3);
  d.stopAnimation();
  EXPECT_EQ(driver.settles - before, 4);
  d.setRenderDriver(nullptr);
  EXPECT_EQ(driver.settles - before, 5);
}

TEST_F(FrameLoopTest, DrawnFrameDoesNotHoldItsTexturesAfterwards) {
  TestDriver driver(true);
  auto& d = Director::instance();
  d.setRenderDriver(&driver);
  auto tex = solid("held.png");
  auto scene = Scene::create();
  auto s = Sprite::createWithTexture(tex);
  scene->addChild(s);
  d.runWithScene(scene);
  frames(2);
  EXPECT_EQ(driver.quads, 1u);
  s->removeFromParent();
  s.reset();
  // Only this test holds the texture now: the cache could let it go.
  EXPECT_EQ(tex.use_count(), 1);
  d.setRenderDriver(nullptr);
}

TEST(DrawList, ClearKeepsNothingVisibleAndRefillsTheSame) {
  auto a = solid("a.png"), b = solid("b.png");
  Vertex q[4];
  for (int i = 0; i < 4; ++i) q[i].pos = Vec2(float(i), float(i * 2));
  auto fill = [&](DrawList& l) {
    l.addQuad(a, BlendFunc::alphaPremultiplied(), q);
    l.addQuad(a, BlendFunc::alphaPremultiplied(), q);
    l.addQuad(b, BlendFunc::additive(), q);
    l.addQuad(nullptr, BlendFunc::alphaPremultiplied(), q);
  };
  DrawList fresh, reused;
  fill(fresh);
  for (int round = 0; round < 3; ++round) {
    reused.clear();
    EXPECT_TRUE(reused.commands().empty());
    EXPECT_EQ(reused.quadCount(), 0u);
    EXPECT_EQ(a.use_count(), 2);  // the fresh list's batch and this test
    fill(reused);
  }
  ASSERT_EQ(reused.commands().size(), fresh.commands().size());
  EXPECT_EQ(reused.quadCount(), 4u);
  for (size_t i = 0; i < fresh.commands().size(); ++i) {
    const auto &x = fresh.commands()[i], &y = reused.commands()[i];
    EXPECT_EQ(x.texture, y.texture);
    EXPECT_EQ(x.blend, y.blend);
    EXPECT_EQ(x.vertices.size(), y.vertices.size());
    EXPECT_EQ(x.indices, y.indices);
  }
  // A copy holds the commands and nothing else.
  DrawList copy = reused;
  EXPECT_EQ(copy.commands().size(), 3u);
  EXPECT_EQ(copy.quadCount(), 4u);
}

TEST(NodeTransform, EverySetterRenewsTheCachedTransform) {
  struct Case {
    const char* what;
    void (*change)(Node&);
    Vec2 expected;  // where the node-space point (10, 0) lands in the parent
  };
  // The node starts 20 x 10 at (100, 50) with anchor (0, 0).
  const Case cases[] = {
      {"position", [](Node& n) { n.setPosition(0, 0); }, {10, 0}},
      {"position x", [](Node& n) { n.setPositionX(1); }, {11, 50}},
      {"position y", [](Node& n) { n.setPositionY(1); }, {110, 1}},
      {"scale", [](Node& n) { n.setScale(2); }, {120, 50}},
      {"scale x", [](Node& n) { n.setScaleX(3); }, {130, 50}},
      {"scale y", [](Node& n) { n.setScale(1, 5); }, {110, 50}},
      {"rotation", [](Node& n) { n.setRotation(90); }, {100, 40}},
      {"skew y", [](Node& n) { n.setSkewY(45); }, {110, 60}},
      {"anchor",
       [](Node& n) {
         n.setAnchorPoint({0.5f, 0});
       },
       {100, 50}},
      {"content size",
       [](Node& n) {
         n.setAnchorPoint({1, 0});
         n.nodeToParentTransform();  // cached with the old size
         n.setContentSize(Size(40, 10));
       },
       {70, 50}},
      {"ignore anchor",
       [](Node& n) {
         n.setAnchorPoint({1, 0});
         n.nodeToParentTransform();
         n.setIgnoreAnchorPointForPosition(true);
       },
       {110, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto n = Node::create();
    n->setContentSize(Size(20, 10));
    n->setPosition(100, 50);
    n->nodeToParentTransform();  // now cached
    c.change(*n);
    Vec2 p = n->nodeToParentTransform().apply({10, 0});
    EXPECT_NEAR(p.x, c.expected.x, 1e-4);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4);
  }
}

// A game's own sequence that decides itself when it is done: stepping
// composites by kind must still reach its overrides, whether it runs alone
// or inside another composite.
class ThreeStepSequence : public Sequence {
 public:
  void step(float dt) override {
    ++steps;
    Sequence::step(dt);
  }
  bool isDone() const override { return steps >= 3 && Sequence::isDone(); }
  int steps = 0;
};

TEST_F(FrameLoopTest, ActionsDerivedFromCompositesKeepTheirOverrides) {
  auto scene = Scene::create();
  auto node = Node::create();
  scene->addChild(node);
  Director::instance().runWithScene(scene);
  auto alone = std::make_shared<ThreeStepSequence>();
  auto inner = std::make_shared<ThreeStepSequence>();
  node->runAction(alone);
  node->runAction(RepeatForever::create(inner));
  frames(5);
  EXPECT_EQ(alone->steps, 3);  // done after its third step, then gone
  EXPECT_EQ(inner->steps, 5);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

}  // namespace
