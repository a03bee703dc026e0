// The reward bursts of the particle layer.
#include "engine/particles/particle_system.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit_support.h"

namespace {

using mmtest::ToolkitTest;

// Adds a ParticleSetup to the layer. Tests request bursts through it, then look at its particle
// children and at the recorded sounds.
class ToolkitParticleSetupTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // Set after the base SetUp, which calls ResetGlobals. It lowers the treatment burst: 1024 - 44
    // = 980.
    I5_Height = 44;
    auto p = ParticleSetup::create();
    ASSERT_NE(p, nullptr);
    bursts = p.get();
    layer->addChild(p, 50);
  }
  // Collects the bursts that are children at this moment. The pointers are borrowed, so call it
  // again after running frames in which a burst may have gone.
  std::vector<eng::ParticleSystem*> systems() const {
    std::vector<eng::ParticleSystem*> out;
    for (auto& c : bursts->getChildren())
      if (auto* ps = dynamic_cast<eng::ParticleSystem*>(c.get())) out.push_back(ps);
    return out;
  }
  ParticleSetup* bursts = nullptr;
};

TEST_F(ToolkitParticleSetupTest, RequestsWhilePendingGiveOneBurstAtTheLatestPosition) {
  bursts->ResetParticle(false, {100, 200}, 1.0f);
  runUntil(0.1);
  // Made at 0.1 s with a delay of 1 s, this request moves the waiting burst but does not restart
  // its timer: the burst is still due at 1.0 s, not 1.1 s.
  bursts->ResetParticle(false, {300, 400}, 1.0f);
  // Two frames before and two frames after 1.0 s bracket the firing time; the later look, at about
  // 1.03 s, comes before 1.1 s.
  runUntil(1.0 - 2 * mmtest::kFrame);
  EXPECT_TRUE(systems().empty());
  EXPECT_EQ(countPlayed("particle 1.mp3"), 0u);
  runUntil(1.0 + 2 * mmtest::kFrame);
  auto fired = systems();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0]->imageFile(), "ToolCompleteParticle.plist");
  EXPECT_EQ(fired[0]->getPosition(), eng::Vec2(300, 400));
  EXPECT_EQ(fired[0]->getLocalZOrder(), 10000);
  EXPECT_TRUE(fired[0]->isActive());
  // Past 1.1 s as well, so a second burst from the second request would have been counted.
  runUntil(1.5);
  EXPECT_EQ(countPlayed("particle 1.mp3"), 1u);
  EXPECT_EQ(systems().size(), 1u);
}

TEST_F(ToolkitParticleSetupTest, AfterABurstTheNextRequestSchedulesAfresh) {
  bursts->ResetParticle(false, {100, 200}, 0);
  runUntil(0.1);
  EXPECT_EQ(countPlayed("particle 1.mp3"), 1u);
  // The first burst has fired, so this request sets its own timer: 0.1 + 0.5 = 0.6 s. The checks
  // at 0.5 and 0.7 s lie on either side of it.
  bursts->ResetParticle(false, {10, 20}, 0.5f);
  runUntil(0.5);
  EXPECT_EQ(countPlayed("particle 1.mp3"), 1u);
  runUntil(0.7);
  EXPECT_EQ(countPlayed("particle 1.mp3"), 2u);
}

TEST_F(ToolkitParticleSetupTest, TreatmentCompleteStopsEverySoundAndIgnoresThePosition) {
  // Two voices are playing when the burst fires. One effect left afterwards means both were
  // stopped before the fanfare started, not after it.
  audio->playEffect("WELL DONE.mp3");
  audio->playEffect("Boy_Happy.mp3");
  bursts->ResetParticle(true, {5, 5}, 0);
  // A delay of zero still goes through the frame loop, so frames are run before looking.
  frame();
  frame();
  EXPECT_EQ(audio->playingEffectCount(), 1u);  // only the fanfare
  EXPECT_EQ(audio->played.back(), "particle.mp3");
  auto fired = systems();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0]->imageFile(), "PhaseCompleteParticle.plist");
  // The requested (5, 5) is not used; the burst sits at a fixed x of 512, just below the top by
  // I5_Height.
  EXPECT_EQ(fired[0]->getPosition(), eng::Vec2(512, 1024 - 44));
  EXPECT_EQ(fired[0]->getLocalZOrder(), 9990);
}

// A level that says its closing words in the very frame its fanfare is due
// fires the waiting burst first, so the burst's stop of every effect cannot
// cut the words off; nothing fires twice, and nothing fires when none waits.
TEST_F(ToolkitParticleSetupTest, AWaitingBurstFiredAtOnceLeavesTheWordsAfterItPlaying) {
  // With nothing waiting the call must have no effect, so a level may make it without checking
  // first.
  bursts->FirePending();
  EXPECT_TRUE(audio->played.empty()) << "no burst waits yet";
  bursts->ResetParticle(true, {0, 0}, 1.0f);
  runUntil(0.5);
  bursts->FirePending();
  EXPECT_EQ(countPlayed("particle.mp3"), 1u);
  audio->playEffect("YOU DID A GREAT JOB THANK YOU FOR HELPING ME .mp3");
  // Runs past 1.0 s, when the original timer was due. A second firing would stop the words and
  // raise the fanfare count to two.
  runUntil(2.0);
  EXPECT_EQ(countPlayed("particle.mp3"), 1u) << "the burst's own timer was dropped";
  EXPECT_EQ(audio->playingEffectCount(), 2u) << "fanfare and words both still play";
  EXPECT_EQ(systems().size(), 1u);
}

TEST_F(ToolkitParticleSetupTest, ToolBurstPlaysOverWhateverIsPlaying) {
  audio->playEffect("PUT SOME ICE .mp3");
  bursts->ResetParticle(false, {5, 5}, 0);
  frame();
  frame();
  // Unlike the treatment burst, the tool burst stops nothing, so the voice and the burst sound
  // play together.
  EXPECT_EQ(audio->playingEffectCount(), 2u);
}

}  // namespace
