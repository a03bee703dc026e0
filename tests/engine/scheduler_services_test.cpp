// The small services the frame loop leans on: the platform log, the run's
// trace with its game-time stamps, and the seeded random source.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/trace.h"
#include "engine/core/director.h"

using namespace eng;

namespace {

// Exercises the log, trace and random services, which are process-wide state rather than objects a
// test owns. The fixture routes each trace line into a vector, so tests provoke output and then
// read back the parsed JSON. Tests that install their own clock or log hook rely on the teardown
// to remove it. The random tests need no fixture but reseed the one shared generator themselves.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::instance().reset();
    trace::setSink([this](const trace::Json& j) { lines.push_back(j); });
  }
  // The sink captures this fixture and a test's log hook captures its local variables, so both are
  // detached before the objects they point at are gone.
  void TearDown() override {
    trace::setSink(nullptr);
    trace::setClock(nullptr);
    setLogHook(nullptr);
    setLogToStderr(true);
    Director::instance().reset();
  }
  std::vector<trace::Json> lines;
};

TEST_F(ServicesTest, LogFormatsOneLineForTheHookAndTheTrace) {
  std::vector<std::string> got;
  setLogHook([&](const std::string& s) { got.push_back(s); });
  setLogToStderr(false);
  eng::log("SCALE :: %f", 0.5);
  eng::log("%d View Scale", 3);
  EXPECT_EQ(got, (std::vector<std::string>{"SCALE :: 0.500000", "3 View Scale"}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["ev"], "log");
  EXPECT_EQ(lines[0]["text"], "SCALE :: 0.500000");
}

// The value 1.23456 tells rounding from truncation: rounded it gives 1.235, cut off it would give
// 1.234.
TEST_F(ServicesTest, TraceStampsGameTimeToThreeDecimals) {
  trace::setClock([] { return 1.23456; });
  trace::emit("sound", {{"file", "tap.mp3"}});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0]["t"].get<double>(), 1.235);
  EXPECT_EQ(lines[0]["ev"], "sound");
  EXPECT_EQ(lines[0]["file"], "tap.mp3");

  // Without a clock of its own the trace reads the director's game time.
  trace::setClock(nullptr);
  // Thirty loop passes make 0.5 s of game time, so each pass advances the clock by 1/60 s however
  // fast the test really runs.
  for (int i = 0; i < 30; ++i) Director::instance().mainLoop();
  trace::emit("tick");
  EXPECT_DOUBLE_EQ(lines[1]["t"].get<double>(), 0.5);

  trace::setSink(nullptr);
  EXPECT_FALSE(trace::enabled());
  trace::emit("lost");
  EXPECT_EQ(lines.size(), 2u);
}

TEST(RandomTest, SameSeedSameSequence) {
  Random& r = Random::instance();
  r.seed(42);
  std::vector<uint32_t> a, b;
  for (int i = 0; i < 8; ++i) a.push_back(r.next());
  r.seed(42);
  for (int i = 0; i < 8; ++i) b.push_back(r.next());
  EXPECT_EQ(a, b);
  EXPECT_EQ(r.seedValue(), 42u);
  r.seed(43);
  EXPECT_NE(r.next(), a[0]);
  // The generator is shared by the whole process, so each random test ends by leaving it at a
  // fixed seed.
  r.seed(1);
}

TEST(RandomTest, IntegersStayInTheirInclusiveRange) {
  Random& r = Random::instance();
  r.seed(7);
  struct Case {
    // The pair {5, 1} shows that swapped bounds are accepted, and {INT_MIN, INT_MAX} has a span
    // that does not fit in an int.
    int lo, hi;
  } cases[] = {{0, 0}, {-3, 3}, {1, 4}, {5, 1}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lo);
    int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.nextInt(c.lo, c.hi);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      seen.insert(v);
    }
    // Widened before subtracting, because hi - lo overflows for the full int range. Only spans of
    // at most ten values are checked for completeness, where 2000 draws make a missed value
    // practically impossible.
    if (static_cast<long long>(hi) - lo < 10) {
      EXPECT_EQ(seen.size(), static_cast<size_t>(hi - lo + 1)) << "both ends reachable";
    }
  }
  for (int i = 0; i < 2000; ++i) {
    float f = r.next01();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
  r.seed(1);
}

TEST(RandomTest, ThreeWayChoiceIsEven) {
  Random& r = Random::instance();
  r.seed(1234);
  int counts[3] = {};
  for (int i = 0; i < 30000; ++i) ++counts[r.nextInt(0, 2)];
  // An even choice has a standard deviation of about 82 here, so 400 leaves nearly five of them as
  // slack.
  for (int c : counts) EXPECT_NEAR(c, 10000, 400);
  r.seed(1);
}

}  // namespace
