// The tool desk every level's tools go through: the pick rules, picking the
// first tool under the finger, dragging with an offset and limits, letting
// go, the order, the prompt once; and the desk's small helpers (parking,
// rectangles, boxes between spaces, the gated sounds).
#include "toolkit/DeskHelpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"
#include "toolkit/ToolDesk.h"
#include "toolkit_support.h"

namespace {

using mmtest::ToolkitTest;

// A desk with no layout of its own: it records what it is asked to do.
class RecordingDesk : public ToolDesk {
 public:
  // The second argument is dropped and nothing moves: a tool sent home stays where the drag left
  // it, so the tests read the call from sentHome and not from a position.
  void SendHome(int tool, float) override { sentHome.push_back(tool); }
  std::vector<int> sentHome;
};

class ToolDeskTest : public ToolkitTest {
 protected:
  // Three tools: icons 40 x 20 centred on (100 + 100 * i, 100), in-hand
  // images parked; tool 1's icon lies on a page moved by (0, 200).
  void SetUp() override {
    ToolkitTest::SetUp();
    // The list is the working order that NextTool, PreviousTool and AllDoneBefore follow: 2, then
    // 0, then 1. It does not settle which of two overlapping icons is picked.
    desk.SetUpDesk(layer, 3, {2, 0, 1});
    auto page = eng::Layer::create();
    pageNode = page.get();
    layer->addChild(page);
    pageNode->setPosition(0, 200);
    for (int i = 0; i < 3; ++i) {
      eng::Node* parent = i == 1 ? pageNode : layer;
      // Tool 1's y is given in the page's space: -100 plus the page's 200 shows it at 100, level
      // with the other two.
      float y = i == 1 ? -100.0f : 100.0f;
      icon[i] = createSprite(parent, "a.png", 100.0f + 100 * i, y);
      hand[i] = createSprite(layer, "tool.png", kParked);
      DeskTool& d = desk.Desk(i);
      d.icon = icon[i];
      d.inHand = {hand[i]};
      d.pick = PickRule::MainView;
    }
  }
  // Where icon i shows in the layer's space. This holds for tool 1 too, although that icon's own
  // position is (200, -100).
  eng::Vec2 On(int i) const { return {100.0f + 100 * i, 100}; }

  RecordingDesk desk;
  eng::Node* pageNode = nullptr;
  eng::Sprite* icon[3] = {};
  eng::Sprite* hand[3] = {};
};

TEST_F(ToolDeskTest, EachPickRuleAllowsThePickOnlyWhenItsConditionsHold) {
  struct Case {
    const char* what;
    PickRule rule;
    // The first seven flags are the state put on the desk; pickable is the answer expected from
    // it.
    bool zoomOpen, parked, iconShown, shrunk, rightPage, ready, canPick, pickable;
  };
  // Under MainView and OnShownPage a refused row differs from the accepted one in a single flag,
  // so a failure points at one condition. The last row repeats the state MainView accepts, which
  // leaves the rule alone to refuse it.
  const Case cases[] = {
      {"main view, parked", PickRule::MainView, false, true, true, false, true, true, true, true},
      {"main view, zoom open", PickRule::MainView, true, true, true, false, true, true, true,
       false},
      {"main view, in the hand", PickRule::MainView, false, false, true, false, true, true, true,
       false},
      {"main view, waiting", PickRule::MainView, false, true, true, false, true, false, true,
       false},
      {"main view, refused", PickRule::MainView, false, true, true, false, true, true, false,
       false},
      {"zoom view, open", PickRule::ZoomView, true, false, true, false, true, true, true, true},
      {"zoom view, icon hidden", PickRule::ZoomView, true, false, false, false, true, true, true,
       false},
      {"zoom view, closed", PickRule::ZoomView, false, true, true, false, true, true, true, false},
      {"zoom parked, in the hand", PickRule::ZoomViewParked, true, false, true, false, true, true,
       true, false},
      {"zoom parked, parked", PickRule::ZoomViewParked, true, true, true, false, true, true, true,
       true},
      {"page shown", PickRule::OnShownPage, false, false, true, false, true, true, true, true},
      {"page not shown", PickRule::OnShownPage, false, false, true, false, false, true, true,
       false},
      {"page, icon shrunk", PickRule::OnShownPage, false, false, true, true, true, true, true,
       false},
      {"page, icon hidden", PickRule::OnShownPage, false, false, false, false, true, true, true,
       false},
      {"never", PickRule::Never, false, true, true, false, true, true, true, false},
  };
  for (const Case& c : cases) {
    DeskTool& d = desk.Desk(0);
    d.pick = c.rule;
    // The tool's page stays 2; the desk shows 2 or 3 to make it the right or the wrong one.
    d.page = 2;
    // The lambda stays on the desk after its turn of the loop. It refers to an element of cases,
    // which lives to the end of the test.
    d.canPick = [&c] { return c.canPick; };
    desk.isZoomOpen = c.zoomOpen;
    desk.shownPage = c.rightPage ? 2 : 3;
    // The place of the in-hand image is what tells the rules that a tool is out; currentTool is
    // not touched here.
    hand[0]->setPosition(c.parked ? kParked : eng::Vec2(5, 5));
    icon[0]->setVisible(c.iconShown);
    // At scale 0 the icon can still be visible and ready, so the shrunk row rests on the scale
    // alone.
    icon[0]->setScale(c.shrunk ? 0 : 1);
    icon[0]->setOpacity(c.ready ? kToolReady : kToolWaiting);
    EXPECT_EQ(desk.Pickable(0, On(0)), c.pickable) << c.what;
    if (c.pickable) {
      // The icon is 40 wide, so 25 to the right of its centre is 5 past its edge. The other rows
      // are refused at the centre already and would show nothing here.
      EXPECT_FALSE(desk.Pickable(0, On(0) + eng::Vec2(25, 0))) << c.what;
    }
  }
  EXPECT_FALSE(desk.Pickable(7, On(0))) << "no such tool";
}

// The finger is tested against the icon's box where it shows, also for an
// icon that lives on a page of its own.
TEST_F(ToolDeskTest, AnIconOnAPageIsPickedWhereItShows) {
  EXPECT_TRUE(desk.Pickable(1, On(1)));
  // This is the icon's position in its page's space, where a check that skipped the conversion
  // would wrongly find it.
  EXPECT_FALSE(desk.Pickable(1, {200, -100}));
}

TEST_F(ToolDeskTest, APickPutsTheToolInTheHandAtTheFingerAndAMissGoesToTheToolLeftLying) {
  std::vector<std::string> calls;
  DeskTool& d = desk.Desk(2);
  // The image is held 80 above the finger: a finger at (300, 100) puts it at (300, 180).
  d.pickOffset = {0, 80};
  d.onPick = [&](eng::Vec2 p) { calls.push_back("pick " + std::to_string(int(p.x))); };
  d.onRetake = [&](eng::Vec2) { calls.push_back("retake"); };
  ASSERT_TRUE(desk.PickAt(On(2)));
  EXPECT_EQ(desk.currentTool, 2);
  EXPECT_TRUE(desk.isDragging && desk.HoldsTool() && desk.Holds(2));
  EXPECT_EQ(hand[2]->getPosition(), On(2) + eng::Vec2(0, 80));
  // No icon lies here, so PickAt gives false, yet the tool still in the hand gets its onRetake. A
  // false result does not mean that nothing was called.
  EXPECT_FALSE(desk.PickAt({600, 600}));
  EXPECT_EQ(calls, (std::vector<std::string>{"pick 300", "retake"}));
  EXPECT_EQ(desk.currentTool, 2) << "a miss leaves the tool in the hand";
}

// Two icons under the same finger: the pick order decides, not the index.
TEST_F(ToolDeskTest, ThePickOrderDecidesBetweenIconsUnderTheSameFinger) {
  icon[2]->setPosition(On(0));
  ASSERT_TRUE(desk.PickAt(On(0)));
  // Tool 0 wins although the list given to SetUpDesk starts with 2: until SetPickOrder is called,
  // that list has no say in picking.
  EXPECT_EQ(desk.currentTool, 0);
  // The first pick took this image out of its parked place, and MainView refuses a tool in that
  // state. Without parking it again tool 0 would drop out, and the next pick would give 2 whatever
  // the order.
  hand[0]->setPosition(kParked);
  desk.SetPickOrder({2, 0});
  ASSERT_TRUE(desk.PickAt(On(0)));
  EXPECT_EQ(desk.currentTool, 2);
}

TEST_F(ToolDeskTest, ADragFollowsTheFingerWithItsOffsetOnlyInsideTheLimits) {
  DeskTool& d = desk.Desk(0);
  d.dragOffset = {10, 0};
  // The steps below leave these limits with or without the offset: 500 or 510 is past 300, and 20
  // is under 50. They do not show which of the two points is tested.
  d.limits = {.minX = 0, .maxX = 300, .minY = 50, .maxY = 400};
  std::vector<eng::Vec2> moves;
  d.onMove = [&](eng::Vec2 p) { moves.push_back(p); };
  desk.Pick(0, On(0));
  desk.DragTool({200, 200});
  EXPECT_EQ(hand[0]->getPosition(), eng::Vec2(210, 200));
  // The axes are held apart: x keeps the 210 of the step before while y goes on to 300.
  desk.DragTool({500, 300});  // x beyond its limit: only y follows
  EXPECT_EQ(hand[0]->getPosition(), eng::Vec2(210, 300));
  desk.DragTool({100, 20});  // y below its limit: only x follows
  EXPECT_EQ(hand[0]->getPosition(), eng::Vec2(110, 300));
  // A drag held back on one axis still reports to onMove.
  EXPECT_EQ(moves.size(), 3u);
}

TEST_F(ToolDeskTest, LettingGoRunsTheToolsOwnReleaseOrSendsItHome) {
  int released = 0;
  // Only tool 1 gets a release of its own; tool 0 falls back on SendHome.
  desk.Desk(1).onRelease = [&] { ++released; };
  desk.Pick(0, On(0));
  desk.ReleaseTool();
  EXPECT_FALSE(desk.isDragging);
  EXPECT_EQ(desk.sentHome, std::vector<int>{0});
  desk.Pick(1, On(1));
  desk.ReleaseTool();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(desk.sentHome, std::vector<int>{0}) << "a tool with its own release is not sent home";
  // Letting go does not by itself promise an empty hand, so DropTool empties it before the last
  // release is tried.
  desk.DropTool();
  desk.ReleaseTool();
  EXPECT_EQ(desk.sentHome.size(), 1u) << "nothing in the hand, nothing goes home";
}

TEST_F(ToolDeskTest, SecondPhaseTouchesGoToTheToolInTheHand) {
  std::vector<std::string> calls;
  DeskTool& d = desk.Desk(0);
  d.onTap = [&](eng::Vec2) { calls.push_back("tap"); };
  d.onPhaseMove = [&](eng::Vec2, eng::Vec2) { calls.push_back("move"); };
  d.onPhaseRelease = [&] { calls.push_back("release"); };
  // The result tells the caller whether a tool was there to take the tap; with an empty hand onTap
  // stays silent.
  EXPECT_FALSE(desk.TapTool(On(0))) << "no tool in the hand";
  desk.Pick(0, On(0));
  EXPECT_TRUE(desk.TapTool(On(0)));
  desk.PhaseMove(On(0), On(0));
  desk.PhaseRelease();
  EXPECT_EQ(calls, (std::vector<std::string>{"tap", "move", "release"}));
}

// A level whose "no tool" is a value of its own (the head level's 0).
TEST_F(ToolDeskTest, TheDesksNoToolIsTheLevelsOwnValue) {
  // This second setup replaces the one from SetUp. The last argument is the value that stands for
  // an empty hand, here 0, which is a real tool index in the other tests.
  desk.SetUpDesk(layer, 3, {0, 1, 2}, 0);
  EXPECT_EQ(desk.currentTool, 0);
  EXPECT_FALSE(desk.HoldsTool());
  desk.currentTool = 2;
  desk.DropTool();
  EXPECT_EQ(desk.currentTool, 0);
}

TEST_F(ToolDeskTest, TheOrderGivesTheToolsBeforeAndAfterAndWhatMustBeDoneFirst) {
  EXPECT_EQ(desk.NextTool(2), 0);
  EXPECT_EQ(desk.NextTool(0), 1);
  // The order does not wrap round: the last tool has no next and the first no previous, and both
  // answers are kNone.
  EXPECT_EQ(desk.NextTool(1), ToolDesk::kNone);
  EXPECT_EQ(desk.PreviousTool(1), 0);
  EXPECT_EQ(desk.PreviousTool(2), ToolDesk::kNone);
  // Nothing comes before the first tool, so it is free to start with no tool done.
  EXPECT_TRUE(desk.AllDoneBefore(2));
  EXPECT_FALSE(desk.AllDoneBefore(1));
  // Tool 1 has both 2 and 0 before it, so one of them done is not enough.
  desk.toolDone[2] = true;
  EXPECT_FALSE(desk.AllDoneBefore(1));
  desk.toolDone[0] = true;
  EXPECT_TRUE(desk.AllDoneBefore(1));
}

TEST_F(ToolDeskTest, EachPromptIsHeardOnceAndCutsTheOneBefore) {
  desk.prompt[0] = "first.mp3";
  desk.prompt[1] = "second.mp3";
  desk.PlayToolVocal(0);
  // Kept to show that the next prompt is a new sound with its own id.
  const unsigned first = desk.vocalEffectId;
  desk.PlayToolVocal(0);
  desk.PlayToolVocal(1);
  desk.PlayToolVocal(2);  // no prompt: nothing heard
  EXPECT_EQ(audio->played, (std::vector<std::string>{"first.mp3", "second.mp3"}));
  EXPECT_NE(desk.vocalEffectId, first);
  // A tool without a prompt is marked as played too, so the flag does not prove that something was
  // heard.
  EXPECT_TRUE(desk.vocalPlayed[2]);
}

// The reward burst is the level's burst layer's, after its delay; a level
// without one has none.
TEST_F(ToolDeskTest, TheBurstIsTheBurstLayersAfterItsDelay) {
  // No burst layer is set yet, so this call has to come to nothing. Its delay would be over before
  // the check at 0.15, where a sound would give it away.
  desk.ToolBurst({100, 100}, 0.1f);
  auto burst = ParticleSetup::create();
  layer->addChild(burst);
  desk.burstLayer = burst.get();
  desk.ToolBurst({200, 300}, 0.2f);
  runUntil(0.15);
  EXPECT_EQ(countPlayed("particle 1.mp3"), 0u);
  runUntil(0.3);
  EXPECT_EQ(countPlayed("particle 1.mp3"), 1u);
  // The burst is the newest child of the burst layer, and its position is in that layer's space.
  ASSERT_FALSE(burst->getChildren().empty());
  mmtest::expectNear(burst->getChildren().back()->getPosition(), {200, 300}, 1e-3f, "the burst");
}

// ---- the helpers ---------------------------------------------------------------------------

TEST_F(ToolkitTest, AParkedNodeIsOneAtTheParkedX) {
  auto* s = createSprite(layer, "a.png", 10, 10);
  EXPECT_FALSE(IsParked(s));
  Park(s);
  EXPECT_TRUE(IsParked(s));
  EXPECT_EQ(s->getPosition(), kParked);
  // The tools' y may change while they are put away, so the test for parked must not depend on it.
  s->setPosition(kParked.x, 5);
  EXPECT_TRUE(IsParked(s)) << "only the x tells";
  EXPECT_FALSE(IsParked(nullptr));
}

TEST_F(ToolkitTest, InRectIncludesItsEdges) {
  struct Case {
    eng::Vec2 p;
    bool in;
  };
  // The corners (0, 0) and (10, 20) count as inside. Each point outside is 0.01 past one bound
  // while its other coordinate is well within, so one comparison alone can refuse it.
  for (Case c : {Case{{0, 0}, true}, Case{{10, 20}, true}, Case{{5, 10}, true},
                 Case{{-0.01f, 5}, false}, Case{{10.01f, 5}, false}, Case{{5, 20.01f}, false}})
    EXPECT_EQ(InRect(c.p, 0, 10, 0, 20), c.in) << c.p.x << "," << c.p.y;
}

TEST_F(ToolkitTest, BoxesAndPlacesAreTakenIntoTheAskedSpace) {
  auto page = eng::Layer::create();
  layer->addChild(page);
  page->setPosition(50, 200);
  auto* s = createSprite(page.get(), "a.png", 10, 10);  // 40 x 20
  // The page's (50, 200) plus the sprite's (10, 10) gives the centre (60, 210) in the layer.
  const eng::Rect box = BoxIn(layer, s);
  EXPECT_NEAR(box.midX(), 60, 1e-3);
  EXPECT_NEAR(box.midY(), 210, 1e-3);
  EXPECT_NEAR(box.size.width, 40, 1e-3);
  EXPECT_EQ(PlaceIn(layer, s), eng::Vec2(60, 210));
  EXPECT_EQ(BoxIn(page.get(), s), s->getBoundingBox()) << "in its own parent, its own box";
  // Going out to the world and back into the page must end at the sprite's own x of 10; the
  // tolerance takes up the rounding of the transforms.
  EXPECT_NEAR(BoxThroughWorld(page.get(), s).midX(), 10, 1e-3);
  // The first argument is the centre and the second the whole side: 10 - 4 / 2 puts the corner at
  // 8.
  EXPECT_EQ(SquareAround({10, 10}, 4), eng::Rect(8, 8, 4, 4));
}

TEST_F(ToolkitTest, AGatedSoundIsDroppedWhileTheGateIsShutAndCutWhenItOpens) {
  SoundGate cut("cutGate", true), keep("keepGate", false);
  EXPECT_TRUE(cut.Play(layer, "rub.mp3", 0.5f));
  // A refused sound is dropped and not queued, which is why the count at the end is 2 and not 3.
  EXPECT_FALSE(cut.Play(layer, "rub.mp3", 0.5f));
  EXPECT_TRUE(keep.Play(layer, "pour.mp3", 0.5f)) << "each gate is its own";
  EXPECT_TRUE(cut.busy());
  // Just past the hold of 0.5, when both gates must have opened without another call.
  runUntil(0.6);
  EXPECT_FALSE(cut.busy());
  EXPECT_FALSE(keep.busy());
  EXPECT_TRUE(cut.Play(layer, "rub.mp3", 0.5f));
  EXPECT_EQ(countPlayed("rub.mp3"), 2u);
}

TEST_F(ToolkitTest, ATimerGateWaitsOnItsNode) {
  auto* timer = createSprite(layer, "a.png", 0, 0);
  EXPECT_TRUE(PlayWhileTimerIdle(timer, "spray.mp3", 0.3f));
  // There is no gate object here: the node passed in carries the wait, so calls that share a node
  // also share the gate.
  EXPECT_FALSE(PlayWhileTimerIdle(timer, "spray.mp3", 0.3f));
  runUntil(0.4);
  EXPECT_TRUE(PlayWhileTimerIdle(timer, "spray.mp3", 0.3f));
  EXPECT_EQ(countPlayed("spray.mp3"), 2u);
  // Without a node there is nothing to wait on, and the call is refused even though no sound holds
  // it back.
  EXPECT_FALSE(PlayWhileTimerIdle(nullptr, "spray.mp3", 0.3f));
}

}  // namespace
