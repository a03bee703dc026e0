// The monkey: what its watch counts as a fault, that a seed plays the same
// run again, that it stops when asked, and that it can be kept in a level.
#include "host/runner/monkey.h"

#include <gtest/gtest.h>

#include "host/runner/harness.h"
#include "runner_fixture.h"

namespace mm {
namespace {

using Json = eng::trace::Json;

Json scene(double t, const char* layer) { return {{"t", t}, {"ev", "scene"}, {"layer", layer}}; }
Json replace(double t, const char* layer) {
  return {{"t", t}, {"ev", "replace"}, {"layer", layer}};
}

TEST(MonkeyWatch, ALevelLeftWithoutBackOrPanelIsAFault) {
  struct Case {
    const char* name;
    double allowedUntil;  // the monkey pressed back or a panel control
    const char* from;
    double at;
    bool fault;
  };
  const Case cases[] = {
      {"a level left on its own", -1, "ArmView", 5, true},
      {"left within the grace of a back key", 6, "KneeView", 5, false},
      {"left after the grace ran out", 4, "TeethView", 5, true},
      {"the board left for a level", -1, "LevelScreen", 5, false},
      {"the title left for the board", -1, "MainScreen", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonkeyWatch w;
    w.see(scene(1, c.from));
    w.exitAllowedUntil = c.allowedUntil;
    w.see(replace(c.at, "LevelScreen"));
    EXPECT_EQ(!w.fault.empty(), c.fault) << w.fault;
    if (c.fault) {
      EXPECT_NE(w.fault.find(c.from), std::string::npos) << w.fault;
    }
  }
}

// Two runs with one seed play the same: same actions, same screens, same
// trace, so a fault the monkey finds can be played again.
TEST(Monkey, ASeedPlaysTheSameRunAgain) {
  auto play = [](uint64_t seed, std::vector<Json>* trace) {
    MonkeyWatch watch;
    auto opt = testing::quietOptions();
    opt.seed = seed;
    opt.traceObserver = [&watch](const Json& l) { watch.see(l); };
    Harness h(opt);
    h.launch();
    h.wait(3.5);
    Monkey m(h, watch, seed);
    EXPECT_TRUE(m.play(120)) << m.fault();
    *trace = h.trace();
    return m.summary();
  };
  std::vector<Json> a, b, c;
  std::string first = play(4, &a);
  EXPECT_EQ(play(4, &b), first);
  EXPECT_EQ(a, b);
  EXPECT_NE(play(5, &c), first) << "another seed, another child";
}

TEST(Monkey, StopsWhenAsked) {
  MonkeyWatch watch;
  auto opt = testing::quietOptions();
  opt.traceObserver = [&watch](const Json& l) { watch.see(l); };
  Harness h(opt);
  h.launch();
  Monkey m(h, watch, 1);
  double t0 = h.time();
  int asked = 0;
  EXPECT_TRUE(m.play(3600, [&] { return ++asked > 50; }));
  EXPECT_LT(h.time() - t0, 60) << "an hour was asked for, the stop came much earlier";
}

// Kept in the level, the monkey neither presses back nor begins a touch on
// a settings-panel control, so the level stays; the same seed let loose
// leaves it (the check is not one that cannot fail).
TEST(Monkey, KeptInALevelItStaysThere) {
  auto play = [](bool stay, std::string* screen, size_t* panelOpens) {
    MonkeyWatch watch;
    auto opt = testing::quietOptions();
    opt.traceObserver = [&watch](const Json& l) { watch.see(l); };
    Harness h(opt);
    h.launch();
    h.wait(3.2);
    auto play = h.pointOf("MS_play.png");
    ASSERT_TRUE(play);
    h.tap(*play);
    h.wait(3);
    auto arm = h.pointOf("LevelScreen_ArmView.png");
    ASSERT_TRUE(arm);
    h.tap(*arm);
    h.wait(3);
    ASSERT_EQ(watch.screen, "ArmView");
    Monkey m(h, watch, 7);
    m.stayInLevel(stay);
    EXPECT_TRUE(m.play(240)) << m.fault();
    *screen = watch.screen;
    *panelOpens = h.events("panel_open").size();
  };
  std::string kept, loose;
  size_t keptOpens = 0, looseOpens = 0;
  ASSERT_NO_FATAL_FAILURE(play(true, &kept, &keptOpens));
  EXPECT_EQ(kept, "ArmView");
  EXPECT_EQ(keptOpens, 0u) << "no touch opened the settings panel";
  ASSERT_NO_FATAL_FAILURE(play(false, &loose, &looseOpens));
  EXPECT_NE(loose, "ArmView") << "let loose, the same child leaves the level";
}

}  // namespace
}  // namespace mm
