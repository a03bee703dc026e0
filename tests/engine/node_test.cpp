// Node transforms, bounding boxes, z-order, drawing order, opacity and the
// enter / exit / cleanup lifecycle.
#include "engine/core/node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/director.h"

using namespace eng;

namespace {

// One tick of a sixtieth of a second. A MoveBy of 60 units over one second therefore moves one
// unit per frame, so the positions expected below can be read straight off the frame count.
constexpr float kFrame = 1.0f / 60;

// Compares within 1e-3 because rotation and scaling in floats leave small residues that an exact
// comparison would reject.
void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.origin.x, x, 1e-3);
  EXPECT_NEAR(r.origin.y, y, 1e-3);
  EXPECT_NEAR(r.size.width, w, 1e-3);
  EXPECT_NEAR(r.size.height, h, 1e-3);
}

void expectPoint(Vec2 p, float x, float y) {
  EXPECT_NEAR(p.x, x, 1e-3);
  EXPECT_NEAR(p.y, y, 1e-3);
}

// Records the order in which nodes draw and the opacity they draw with.
class DrawProbe : public Node {
 public:
  // The probe keeps only a raw pointer to the caller's vector, so that vector has to outlive every
  // visit. The tests declare it ahead of the nodes for this reason.
  static std::shared_ptr<DrawProbe> create(std::string name, std::vector<std::string>* out) {
    auto p = std::make_shared<DrawProbe>();
    p->setName(std::move(name));
    p->out_ = out;
    return p;
  }
  // A parent logs its own name here as well as its children, so its place in the list shows which
  // children were drawn beneath it and which above.
  void draw(DrawList&, const Affine&, uint8_t opacity, Color3B) override {
    out_->push_back(getName());
    lastOpacity = opacity;
  }
  uint8_t lastOpacity = 0;

 private:
  std::vector<std::string>* out_ = nullptr;
};

// Counts lifecycle calls, the way game layers override them.
class LifeProbe : public Node {
 public:
  // The call has to be passed on to Node, since the override would otherwise replace the base
  // handling of entering. The counter goes up only after that has finished.
  void onEnter() override {
    Node::onEnter();
    ++enters;
  }
  void onExit() override {
    Node::onExit();
    ++exits;
  }
  int enters = 0, exits = 0;
};

// The Director is one instance shared by all tests in the process. Resetting it before and after
// each test keeps leftover timers and actions out of the next one, which matters where exact
// scheduler counts are expected.
class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override { Director::instance().reset(); }
  void TearDown() override { Director::instance().reset(); }
  // Drives the scheduler directly, with no window or drawing, so timers and actions advance by
  // exactly n fixed steps.
  void frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().getScheduler().tick(kFrame);
  }
};

// The rotation is in degrees, clockwise. The expected rectangle is given by its lower-left corner
// and size, in the space of the node's parent.
struct BoxCase {
  const char* name;
  Vec2 anchor;
  float scaleX, scaleY, rotation;
  bool flipX;
  Rect expected;
};

// The anchor is the point that lands on the position and the pivot for scale and rotation. Scaled
// by 2 about the centre, the box is 200 x 100 and starts at 200 - 100 = 100 and 300 - 50 = 250. A
// quarter turn about the centre swaps the sides to 50 x 100, giving 200 - 25 = 175 and 300 - 50 =
// 250.
TEST_F(NodeTest, BoundingBoxUnderAnchorScaleRotationAndFlip) {
  // Content 100 x 50 at (200, 300).
  const std::vector<BoxCase> cases = {
      {"plain", {0, 0}, 1, 1, 0, false, Rect(200, 300, 100, 50)},
      {"centred anchor", {0.5f, 0.5f}, 1, 1, 0, false, Rect(150, 275, 100, 50)},
      {"scaled", {0.5f, 0.5f}, 2, 2, 0, false, Rect(100, 250, 200, 100)},
      {"mirrored by scale", {0.5f, 0.5f}, -1, 1, 0, false, Rect(150, 275, 100, 50)},
      {"mirrored by scale, corner anchor", {0, 0}, -1, 1, 0, false, Rect(100, 300, 100, 50)},
      {"quarter turn about the centre", {0.5f, 0.5f}, 1, 1, 90, false, Rect(175, 250, 50, 100)},
      // Clockwise: the content's right edge swings downwards.
      {"quarter turn about the corner", {0, 0}, 1, 1, 90, false, Rect(200, 200, 50, 100)},
      {"flip leaves the box alone", {0.5f, 0.5f}, 1, 1, 0, true, Rect(150, 275, 100, 50)},
      {"top-left anchor", {0, 1}, 1, 1, 0, false, Rect(200, 250, 100, 50)},
  };
  for (const auto& c : cases) {
    // Names the table row in any failure, since all rows share the same assertion lines.
    SCOPED_TRACE(c.name);
    auto n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setPosition(200, 300);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    n->setFlippedX(c.flipX);
    Rect r = n->getBoundingBox();
    expectRect(r, c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
               c.expected.size.height);
  }
}

TEST_F(NodeTest, NodeSpaceConversionFollowsTheParentChain) {
  auto parent = Node::create();
  parent->setPosition(100, 100);
  parent->setScale(2);
  auto child = Node::create();
  child->setContentSize(Size(20, 10));
  child->setAnchorPoint(Vec2(0.5f, 0.5f));
  child->setPosition(10, 10);
  child->setRotation(90);
  parent->addChild(child);

  // The child's centre sits at parent (10,10) = world (120,120).
  expectPoint(child->convertToWorldSpace(Vec2(10, 5)), 120, 120);
  // One unit to the child's right is, after a clockwise quarter turn and
  // the parent's scale of 2, two units down in the world.
  expectPoint(child->convertToWorldSpace(Vec2(11, 5)), 120, 118);
  // The inverse, step by step: (120,118) lies (0,-2) from the centre, halving gives (0,-1),
  // undoing the turn gives (1,0), and adding the anchor offset (10,5) gives (11,5).
  expectPoint(child->convertToNodeSpace(Vec2(120, 118)), 11, 5);
  Vec2 round = child->convertToNodeSpace(child->convertToWorldSpace(Vec2(3, 7)));
  expectPoint(round, 3, 7);
  // World box: 10 x 20 in the parent, doubled.
  expectRect(child->getWorldBoundingBox(), 110, 100, 20, 40);
  // Unlike the world box, this one ignores the parent's position and scale. The turned 10 x 20 box
  // is centred on (10,10), so it starts at (5,0).
  expectRect(child->getBoundingBox(), 5, 0, 10, 20);
}

TEST_F(NodeTest, SkewShearsTheBox) {
  // The anchor and position keep their defaults, and the expected corner at (0,0) relies on that.
  // The top edge, at y = 10, slides right by 10, which widens the box from 10 to 20.
  auto n = Node::create();
  n->setContentSize(Size(10, 10));
  n->setSkewX(45);
  // x is pushed by y * tan(45) = y.
  expectRect(n->getBoundingBox(), 0, 0, 20, 10);
}

// Children with a negative z draw before their parent, the others after it. Among equal z values
// the order of arrival or of the latest change decides.
TEST_F(NodeTest, ZOrderTiesKeepArrivalAndTheLastChangeGoesLast) {
  std::vector<std::string> drawn;
  auto parent = DrawProbe::create("parent", &drawn);
  auto a = DrawProbe::create("a", &drawn);
  auto b = DrawProbe::create("b", &drawn);
  auto c = DrawProbe::create("c", &drawn);
  auto d = DrawProbe::create("d", &drawn);
  parent->addChild(a, 0);
  parent->addChild(b, 0);
  parent->addChild(c, -1);
  parent->addChild(d, 1);
  DrawList list;
  parent->visit(list, Affine(), 255, Color3B{});
  EXPECT_EQ(drawn, (std::vector<std::string>{"c", "parent", "a", "b", "d"}));

  // The probes append, so the list must be emptied before each further visit.
  drawn.clear();
  a->setLocalZOrder(0);  // same z, but changed last: after b
  parent->visit(list, Affine(), 255, Color3B{});
  EXPECT_EQ(drawn, (std::vector<std::string>{"c", "parent", "b", "a", "d"}));

  drawn.clear();
  parent->reorderChild(d.get(), -1);  // joins c below the parent, after it
  parent->visit(list, Affine(), 255, Color3B{});
  EXPECT_EQ(drawn, (std::vector<std::string>{"c", "d", "parent", "b", "a"}));
  EXPECT_EQ(d->getLocalZOrder(), -1);
}

TEST_F(NodeTest, InvisibleNodesDrawNothingBelowThem) {
  std::vector<std::string> drawn;
  auto root = DrawProbe::create("root", &drawn);
  auto hidden = DrawProbe::create("hidden", &drawn);
  auto under = DrawProbe::create("under", &drawn);
  root->addChild(hidden);
  hidden->addChild(under);
  hidden->setVisible(false);
  DrawList list;
  root->visit(list, Affine(), 255, Color3B{});
  EXPECT_EQ(drawn, (std::vector<std::string>{"root"}));
  // The two queries differ: isVisible() reports the node's own flag, which nobody changed here,
  // while isVisibleInTree() also takes the hidden ancestor into account.
  EXPECT_FALSE(under->isVisibleInTree());
  EXPECT_TRUE(under->isVisible());
}

TEST_F(NodeTest, OpacityCascadesOnlyWhenTheParentAsksForIt) {
  std::vector<std::string> drawn;
  auto parent = DrawProbe::create("parent", &drawn);
  auto child = DrawProbe::create("child", &drawn);
  parent->addChild(child);
  parent->setOpacity(128);
  child->setOpacity(200);
  DrawList list;
  parent->visit(list, Affine(), 255, Color3B{});
  EXPECT_EQ(child->getDisplayedOpacity(), 200);
  EXPECT_EQ(child->lastOpacity, 200);
  EXPECT_EQ(parent->lastOpacity, 128);

  parent->setCascadeOpacityEnabled(true);
  parent->visit(list, Affine(), 255, Color3B{});
  // Integer arithmetic: 200 * 128 = 25600, and dividing by 255 drops the fraction to give 100.
  EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255);
  EXPECT_EQ(child->lastOpacity, 200 * 128 / 255);

  parent->setColor(Color3B{255, 0, 128});
  parent->setCascadeColorEnabled(true);
  // No visit happens between the colour change and this query, so the displayed colour must be
  // current without drawing. The child's own colour is untouched, so the parent's comes through
  // unaltered.
  Color3B c = child->getDisplayedColor();
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  EXPECT_EQ(c.b, 128);
}

TEST_F(NodeTest, ChildrenJoinAndLeaveTheRunningTree) {
  auto root = Node::create();
  // There is no scene here, so the root is entered by hand. That makes it a running tree, and
  // children added later are entered at once.
  root->onEnter();
  auto layer = std::make_shared<LifeProbe>();
  auto inner = std::make_shared<LifeProbe>();
  // The layer is not running yet, so adding to it must not enter the inner node. That happens when
  // the layer itself joins the root, and it has to reach grandchildren too.
  layer->addChild(inner);
  EXPECT_EQ(inner->enters, 0);
  root->addChild(layer, 0, 5);
  EXPECT_TRUE(inner->isRunning());
  EXPECT_EQ(inner->enters, 1);
  EXPECT_EQ(root->getChildByTag(5), layer.get());
  inner->setName("inner");
  EXPECT_EQ(layer->getChildByName("inner"), inner.get());

  // The local shared pointers keep both nodes alive after the removal, so their state can still be
  // inspected.
  root->removeChildByTag(5);
  EXPECT_FALSE(inner->isRunning());
  EXPECT_EQ(inner->exits, 1);
  EXPECT_EQ(layer->getParent(), nullptr);
  EXPECT_EQ(root->getChildrenCount(), 0u);
  root->onExit();
}

TEST_F(NodeTest, RemovalWithCleanupStopsWorkAndWithoutItResumesLater) {
  auto root = Node::create();
  root->onEnter();
  auto n = Node::create();
  root->addChild(n);
  int ticks = 0;
  n->scheduleUpdate([&](float) { ++ticks; });
  n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  frames(10);

  // Passing false skips the cleanup: the timer and the action are kept but stand still. The next
  // ten frames add nothing, and the five after re-adding bring both the tick count and x from 10
  // to 15.
  root->removeChild(n.get(), false);
  frames(10);
  EXPECT_EQ(ticks, 10) << "off stage: paused, not gone";
  EXPECT_TRUE(n->isScheduled("update"));
  root->addChild(n);
  frames(5);
  EXPECT_EQ(ticks, 15);
  EXPECT_NEAR(n->getPositionX(), 15, 1e-3);

  // Called without an argument, this removal does clean up, so the timer and the action are
  // dropped rather than paused.
  n->removeFromParent();
  EXPECT_FALSE(n->isScheduled("update"));
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  root->onExit();
}

TEST_F(NodeTest, DestroyedNodeLeavesNothingInTheScheduler) {
  auto& sched = Director::instance().getScheduler();
  int calls = 0;
  {
    // The node goes out of scope while running, with neither onExit() nor cleanup() called, so its
    // destruction alone must clear the scheduler. The five-second delay cannot have run out by
    // itself, as no frame passes inside the block.
    auto n = Node::create();
    n->onEnter();
    n->scheduleUpdate([&](float) { ++calls; });
    n->runAction(DelayTime::create(5));
    EXPECT_EQ(sched.timerCount(), 1u);
    EXPECT_EQ(sched.actionCount(), 1u);
  }
  EXPECT_EQ(sched.timerCount(), 0u);
  EXPECT_EQ(sched.actionCount(), 0u);
  // Ticking afterwards shows that no callback belonging to the dead node is still reachable.
  frames(3);
  EXPECT_EQ(calls, 0);
}

TEST_F(NodeTest, ChildOutlivingItsParentHasNoParent) {
  NodePtr child = Node::create();
  {
    auto parent = Node::create();
    parent->addChild(child);
    EXPECT_EQ(child->getParent(), parent.get());
  }
  // The child does not keep its parent alive, so the dying parent has to clear the link. The world
  // transform below walks that link and would otherwise follow a dangling pointer.
  EXPECT_EQ(child->getParent(), nullptr);
  EXPECT_EQ(child->nodeToWorldTransform().tx, 0);
}

TEST_F(NodeTest, PauseStopsOnlyThisNodesActionsAndTimers) {
  auto root = Node::create();
  root->onEnter();
  auto n = Node::create();
  auto child = Node::create();
  root->addChild(n);
  n->addChild(child);
  int nTicks = 0, childTicks = 0;
  n->scheduleUpdate([&](float) { ++nTicks; });
  child->scheduleUpdate([&](float) { ++childTicks; });
  n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  child->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  frames(10);
  n->pause();
  // Work started while paused waits too.
  n->runAction(MoveBy::create(1.0f, Vec2(0, 60)));
  // During these frames the child goes on from 10 to 30, while the paused node stays at x = 10 and
  // its new action has not moved y.
  frames(20);
  EXPECT_EQ(nTicks, 10);
  EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
  EXPECT_EQ(n->getPositionY(), 0);
  EXPECT_EQ(childTicks, 30);
  EXPECT_NEAR(child->getPositionX(), 30, 1e-3);
  // This reports an ancestor's pause too, although the child's own timers and actions keep
  // running. It is a query, not a sign that the child stands still.
  EXPECT_TRUE(child->isPausedInTree());
  n->resume();
  frames(10);
  // Both actions go on from where they stood: the first takes x from 10 to 20, and the one added
  // during the pause takes y from 0 to 10.
  EXPECT_EQ(nTicks, 20);
  EXPECT_NEAR(n->getPositionX(), 20, 1e-3);
  EXPECT_NEAR(n->getPositionY(), 10, 1e-3);
  root->onExit();
  // Leaving the stage only pauses work, so cleanup is called as well.
  root->cleanup();
}

TEST_F(NodeTest, AddingANodeThatHasAParentIsIgnored) {
  auto a = Node::create();
  auto b = Node::create();
  auto c = Node::create();
  a->addChild(c);
  b->addChild(c);
  EXPECT_EQ(c->getParent(), a.get());
  EXPECT_EQ(b->getChildrenCount(), 0u);
  // A node must not become its own child, or a walk down the tree would never end. The count of 1
  // is still just c.
  a->addChild(a);
  EXPECT_EQ(a->getChildrenCount(), 1u);
}

}  // namespace
