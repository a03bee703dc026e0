// A tray level's handle on a node that may go away while the level runs: it
// gives the node while the node is in the tree, and null once it has gone,
// however it went, without keeping it alive.
#include "arm_knee/NodeHandle.h"
#include "toolkit/SceneHelpers.h"
#include "toolkit_support.h"

namespace {

using mmtest::ToolkitTest;

class NodeHandleTest : public ToolkitTest {};

TEST_F(NodeHandleTest, GivesTheNodeUntilItIsTakenOffTheTree) {
  eng::Sprite* s = createSprite(layer, "a.png", 10, 20);
  NodeHandle<eng::Sprite> h = s;
  EXPECT_EQ(h.get(), s);
  EXPECT_EQ(h->getPosition(), eng::Vec2(10, 20));
  s->removeFromParent();
  EXPECT_EQ(h.get(), nullptr);
  EXPECT_FALSE(h);
}

TEST_F(NodeHandleTest, GoesWithItsParentsChildrenOrWhenLetGo) {
  eng::Sprite* plate = createSprite(layer, "a.png", 0, 0);
  NodeHandle<eng::Sprite> onPlate[2] = {createSprite(plate, "a.png", 1, 1),
                                        createSprite(plate, "a.png", 2, 2)};
  NodeHandle<eng::Sprite> beside = createSprite(layer, "a.png", 3, 3);
  plate->removeAllChildren();
  for (const auto& h : onPlate) EXPECT_EQ(h.get(), nullptr);
  ASSERT_NE(beside.get(), nullptr) << "a node still in the tree stays";
  eng::Sprite* node = beside;
  beside = nullptr;
  EXPECT_EQ(beside.get(), nullptr);
  EXPECT_EQ(node->getParent(), layer) << "letting the handle go leaves the node in the tree";
  EXPECT_EQ(NodeHandle<eng::Sprite>().get(), nullptr);
}

}  // namespace
