// The game's own timed actions inside the runtime's sequences.
#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "toolkit/CustomActions.h"
#include "toolkit/SkeletonCache.h"
#include "toolkit_support.h"

namespace {

using mmtest::ToolkitTest;

// Each test puts a timed action on a sprite in the layer, steps the clock with frame() or
// runUntil(), and reads the outcome from the sprite, the audio record or a callback placed next in
// the sequence. The times given to runUntil() count from the start of the test, not from the
// previous call.
class ToolkitCustomActionsTest : public ToolkitTest {
 protected:
  // The layer keeps the sprite alive after the local pointer goes, so the raw pointer is good only
  // while the sprite stays a child.
  eng::Sprite* addSprite(const std::string& file) {
    auto s = eng::Sprite::create(file);
    layer->addChild(s);
    return s.get();
  }
};

TEST_F(ToolkitCustomActionsTest, ZeroSpanSoundFirstInSequenceStartsAndStopsInOneStep) {
  auto* node = addSprite("a.png");
  auto sound = SoundAction::create("PUT SOME ICE .mp3", 0);
  // The one-second delay keeps the sequence running after the first frame, so the silence checked
  // below comes from the sound's own end and not from the end of the sequence.
  node->runAction(eng::Sequence::create({sound, eng::DelayTime::create(1)}));
  frame();
  EXPECT_EQ(countPlayed("PUT SOME ICE .mp3"), 1u);
  // A nonzero ID together with no playing effect shows that the sound was really started and then
  // stopped, not skipped for having no span.
  EXPECT_NE(sound->getID(), 0u);
  EXPECT_EQ(audio->playingEffectCount(), 0u);
}

TEST_F(ToolkitCustomActionsTest, SoundIsCutOffWhenItsSpanEnds) {
  auto* node = addSprite("a.png");
  auto sound = SoundAction::create("long.mp3", 0.5f);
  // The sequence lasts 5.5 s in all, so the silence at 0.55 s can only come from the 0.5 s span
  // running out.
  node->runAction(eng::Sequence::create({sound, eng::DelayTime::create(5)}));
  runUntil(0.4);
  EXPECT_EQ(audio->playingEffectCount(), 1u);
  runUntil(0.55);
  EXPECT_EQ(audio->playingEffectCount(), 0u);
  EXPECT_EQ(countPlayed("long.mp3"), 1u);
}

TEST_F(ToolkitCustomActionsTest, SoundStopsWhenTheNodesActionsAreStopped) {
  auto* node = addSprite("a.png");
  node->runAction(SoundAction::create("long.mp3", 3));
  runUntil(0.2);
  EXPECT_EQ(audio->playingEffectCount(), 1u);
  node->stopAllActions();
  EXPECT_EQ(audio->playingEffectCount(), 0u);
}

TEST_F(ToolkitCustomActionsTest, SoundActionCopiesKeepFileAndSpan) {
  auto sound = SoundAction::create("x.mp3", 2.9f);
  // Reversing a sound gives the same sound with the same span. Both calls return a base action
  // pointer, hence the cast before the file name can be read.
  for (auto copy : {sound->clone(), sound->reverse()}) {
    auto* s = dynamic_cast<SoundAction*>(copy.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getFileName(), "x.mp3");
    EXPECT_FLOAT_EQ(s->getDuration(), 2.9f);
  }
}

TEST_F(ToolkitCustomActionsTest, ImageChangeSwapsAtTheEndOfItsSpan) {
  auto* sprite = addSprite("a.png");
  // Stays negative until the callback runs, which lets the check at 2.9 s prove that the sequence
  // is still held by the image change.
  double nextStarted = -1;
  sprite->runAction(eng::Sequence::create({
      ImageChange::create("b.png", 3),
      eng::CallFunc::create([&] { nextStarted = now(); }),
  }));
  runUntil(2.9);
  EXPECT_EQ(sprite->imageFile(), "a.png");
  EXPECT_LT(nextStarted, 0);
  // Two extra frames leave room for the step that crosses 3 s to land slightly late.
  runUntil(3.0 + 2 * mmtest::kFrame);
  EXPECT_NEAR(nextStarted, 3.0, 1.5 * mmtest::kFrame);
  EXPECT_EQ(sprite->imageFile(), "b.png");
  runUntil(4);
  EXPECT_EQ(sprite->imageFile(), "b.png");  // the old picture does not come back
}

TEST_F(ToolkitCustomActionsTest, ImageChangeWithoutSpanSwapsAtOnce) {
  auto* sprite = addSprite("a.png");
  sprite->runAction(ImageChange::create("b.png"));
  frame();
  EXPECT_EQ(sprite->imageFile(), "b.png");
}

TEST_F(ToolkitCustomActionsTest, StoppingTheSpritesActionsCancelsAPendingSwap) {
  auto* sprite = addSprite("a.png");
  sprite->runAction(eng::Sequence::create({ImageChange::create("b.png", 1)}));
  runUntil(0.5);
  sprite->stopAllActions();
  // Runs well past 1 s, when the swap was due, so a swap that survived the stop would show.
  runUntil(2);
  EXPECT_EQ(sprite->imageFile(), "a.png");
}

// One row of the table below: make builds a fresh action, and read fetches the property it sets as
// an int, so opacity, tag and z-order share one comparison.
struct ValueCase {
  const char* name;
  std::function<eng::FiniteActionPtr()> make;
  std::function<int(eng::Node*)> read;
  int expected;
};

TEST_F(ToolkitCustomActionsTest, ValueActionsApplyAtTheirStart) {
  // Opacity is cut to one byte: 300 - 256 leaves 44, and 256 leaves 0, which makes the sprite
  // fully transparent.
  const std::vector<ValueCase> cases = {
      {"opacity 300 keeps the low 8 bits", [] { return SetOpacity::create(300); },
       [](eng::Node* n) { return int(n->getOpacity()); }, 44},
      {"opacity 150", [] { return SetOpacity::create(150); },
       [](eng::Node* n) { return int(n->getOpacity()); }, 150},
      {"opacity 256", [] { return SetOpacity::create(256); },
       [](eng::Node* n) { return int(n->getOpacity()); }, 0},
      {"tag", [] { return TagChange::create(30); }, [](eng::Node* n) { return n->getTag(); }, 30},
      {"z-order", [] { return ZorderChange::create(7); },
       [](eng::Node* n) { return n->getLocalZOrder(); }, 7},
  };
  for (const auto& c : cases) {
    auto* node = addSprite("a.png");
    bool seenAtNext = false;
    // The callback follows in the same sequence, so it records whether the value was already in
    // place when the next action began, not merely by the end of the frame.
    node->runAction(eng::Sequence::create({
        c.make(),
        eng::CallFunc::create([&, node] { seenAtNext = c.read(node) == c.expected; }),
    }));
    frame();
    EXPECT_EQ(c.read(node), c.expected) << c.name;
    EXPECT_TRUE(seenAtNext) << c.name;
  }
  // The action itself still holds the uncut 300; the cut to 44 shows only on the node.
  EXPECT_EQ(SetOpacity::create(300)->getFileName(), 300u);
}

TEST_F(ToolkitCustomActionsTest, SkeletalMoodChangesActOnTheNamedNode) {
  auto skel = CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  ASSERT_NE(skel->getSkeletonData(), nullptr);
  layer->addChild(skel);
  auto* timer = addSprite("a.png");
  // The sequence runs on a separate sprite, so the mood changes must reach the skeleton passed to
  // them and not the node that runs them. Pain starts at 0.5 s and ends at 1.0 s, which is why
  // Idle is expected at 1.3 s.
  timer->runAction(eng::Sequence::create({
      eng::DelayTime::create(0.5f),
      SetAnimation::create(skel.get(), "Pain", false),
      AddAnimation::create(skel.get(), "Idle", true),
  }));
  runUntil(0.4);
  EXPECT_EQ(skel->getCurrent(0), nullptr);
  runUntil(0.6);
  ASSERT_NE(skel->getCurrent(0), nullptr);
  EXPECT_EQ(skel->getCurrent(0)->animation, "Pain");
  runUntil(1.3);  // Pain lasts 0.5 s, then the queued idle runs
  ASSERT_NE(skel->getCurrent(0), nullptr);
  EXPECT_EQ(skel->getCurrent(0)->animation, "Idle");
}

TEST_F(ToolkitCustomActionsTest, MoodChangeForANodeThatIsGoneDoesNothing) {
  auto skel = CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  auto* raw = skel.get();
  layer->addChild(skel);
  auto* timer = addSprite("a.png");
  timer->runAction(eng::Sequence::create({
      eng::DelayTime::create(0.2f),
      SetAnimation::create(raw, "Pain", false),
  }));
  // The layer's hold goes first and the test's own next, both before the mood change falls due at
  // 0.2 s. The action was made while the node still lived.
  layer->removeChild(raw);
  skel.reset();
  runUntil(0.5);  // must not touch the destroyed node
  // The sequence must also finish: an action stuck on the missing node would still be counted
  // here.
  EXPECT_EQ(timer->getNumberOfRunningActions(), 0u);
}

}  // namespace
