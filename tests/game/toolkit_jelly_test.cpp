// Jelly effects: absolute scale chains on a sprite.
#include <functional>

#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "toolkit/JellyEffects.h"
#include "toolkit_support.h"

namespace {

using mmtest::ToolkitTest;

// Expected scale at a moment, in seconds since the effect started. The values are absolute and do
// not build on the scale the sprite had before.
struct Checkpoint {
  double at;
  float sx, sy;
};

struct JellyCase {
  const char* name;
  std::function<void(eng::Node*)> run;
  // Must be in rising order of time, because runUntil can only go forward and returns at once for
  // a moment already past.
  std::vector<Checkpoint> checkpoints;
};

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ToolkitJellyTest : public ToolkitTest {};

TEST_F(ToolkitJellyTest, ChainsReachTheirScalesAndEndAtOne) {
  // The 0.1 passed to most effects is the length of one step. The shaking square takes five of
  // them, 0.5 s, so its row looks at the end of each of the first four and then at 0.6, when the
  // chain is over. The delayed bounce still has the old 0.8 at 0.4 s, reaches its first scale at
  // 0.5 + 0.1 = 0.6 s and has ended by 0.9 s.
  const std::vector<JellyCase> cases = {
      {"shaking square (0.5 s wobble)",
       [](eng::Node* n) { JellyEffects::ShakingJelly_Square(n, 0.1f, 0); },
       {{0.1, 1.2f, 1.2f},
        {0.2, 1.0f, 1.2f},
        {0.3, 1.2f, 1.0f},
        {0.4, 1.0f, 1.2f},
        {0.6, 1.0f, 1.0f}}},
      {"shaking circle",
       [](eng::Node* n) { JellyEffects::ShakingJelly_Circle(n, 0.1f, 0); },
       {{0.1, 1.2f, 1.2f}, {0.6, 1.0f, 1.0f}}},
      {"simple",
       [](eng::Node* n) { JellyEffects::SimpleJelly(n, 0.1f, 5); },
       {{0.1, 1.2f, 1.2f}, {0.6, 1.0f, 1.0f}}},
      {"bouncing square (0.3 s)",
       [](eng::Node* n) { JellyEffects::BouncingJelly_Square(n, 0.1f, 0); },
       {{0.1, 1.2f, 0.9f}, {0.2, 0.85f, 1.0f}, {0.4, 1.0f, 1.0f}}},
      {"bouncing square after a delay",
       [](eng::Node* n) { JellyEffects::BouncingJelly_Square(n, 0.1f, 0.5f); },
       {{0.4, 0.8f, 0.8f}, {0.6, 1.2f, 0.9f}, {0.9, 1.0f, 1.0f}}},
      {"bouncing menu",
       [](eng::Node* n) { JellyEffects::BouncingJelly_Square_Menu(n, 0.1f, 0); },
       {{0.1, 1.2f, 0.9f}, {0.4, 1.0f, 1.0f}}},
      {"bouncing circle",
       [](eng::Node* n) { JellyEffects::BouncingJelly_Circle(n, 0.1f, 0); },
       {{0.2, 0.85f, 1.0f}, {0.4, 1.0f, 1.0f}}},
      {"smart square: squash 0.1 s, recover 0.3 s",
       [](eng::Node* n) { JellyEffects::SmartJelly_Square(n, 0.3f, 0.1f); },
       {{0.1, 1.0f, 0.4f}, {0.5, 1.0f, 1.0f}}},
      {"smart circle",
       [](eng::Node* n) { JellyEffects::SmartJelly_Circle(n, 0.3f, 0.1f); },
       {{0.1, 1.0f, 0.4f}, {0.5, 1.0f, 1.0f}}},
  };
  for (const auto& c : cases) {
    // A new sprite for each case keeps scales and actions of the previous effect out of the next
    // one.
    auto sprite = eng::Sprite::create("a.png");
    layer->addChild(sprite);
    // Starting away from 1 tells absolute from relative scaling: a relative 1.2 would give 0.96,
    // far outside the 0.05 tolerance.
    sprite->setScale(0.8f);
    // Checkpoint times count from here, so the clock is reset just before the effect starts.
    t0 = eng::Director::instance().getTotalTime();
    c.run(sprite.get());
    for (const auto& cp : c.checkpoints) {
      runUntil(cp.at);
      EXPECT_NEAR(sprite->getScaleX(), cp.sx, 0.05f) << c.name << " at " << cp.at;
      EXPECT_NEAR(sprite->getScaleY(), cp.sy, 0.05f) << c.name << " at " << cp.at;
    }
    // The last checkpoint lies past the end of the chain, so no action may be left and the scale
    // must be exactly 1.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << c.name;
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f) << c.name;
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.0f) << c.name;
    layer->removeChild(sprite.get());
  }
}

TEST_F(ToolkitJellyTest, EffectsRunBesideTheNodesOtherActions) {
  auto sprite = eng::Sprite::create("a.png");
  layer->addChild(sprite);
  // Stands for an unrelated action of the node; it would vanish if an effect stopped everything
  // before starting.
  sprite->runAction(eng::DelayTime::create(5));
  JellyEffects::ShakingJelly_Square(sprite.get(), 0.1f, 0);
  JellyEffects::ShakingJelly_Square(sprite.get(), 0.1f, 0);
  // The same effect started twice is not merged or replaced: one delay plus two shakes makes three
  // actions.
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 3u);
  runUntil(0.7);
  // Both 0.5 s shakes are over by 0.7 s, and what remains is the 5 s delay.
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
  EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);
}

TEST_F(ToolkitJellyTest, JumpingRocksUntilStopped) {
  auto sprite = eng::Sprite::create("a.png");
  layer->addChild(sprite);
  sprite->setPosition(100, 100);
  JellyEffects::Jumping_Circle(sprite.get(), 0.1f, 0.2f);
  // Seeded with the resting values, so the extremes differ from them only if the sprite really
  // moves.
  float minRot = 0, maxRot = 0, maxY = 100;
  // Sampled on every frame, because the turning points fall at moments that fixed checkpoints
  // could miss.
  while (now() < 3) {
    frame();
    minRot = std::min(minRot, sprite->getRotation());
    maxRot = std::max(maxRot, sprite->getRotation());
    maxY = std::max(maxY, sprite->getPositionY());
    EXPECT_GE(sprite->getRotation(), -5.01f);
    EXPECT_LE(sprite->getRotation(), 5.01f);
  }
  // The loop bounds the angle from outside; these two checks show that both ends of the swing are
  // also reached.
  EXPECT_NEAR(minRot, -5, 0.01f);
  EXPECT_NEAR(maxRot, 5, 0.01f);
  // The jump adds at most 10 to the starting height of 100. The lower limit is loose because a
  // frame need not fall exactly on the peak.
  EXPECT_GT(maxY, 105);
  EXPECT_LE(maxY, 110.01f);
  // Still running after 3 s, so the caller has to stop it, as the next line does.
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
  sprite->stopAllActions();
}

}  // namespace
