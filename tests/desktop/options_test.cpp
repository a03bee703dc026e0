// The window host's command line.
#include "host/desktop/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the parser on a command line whose slot 0 holds the program name, so the options start at
// slot 1. The arguments are taken by value because argv needs mutable pointers into them. Those
// strings are gone once the call is over, so a bare pointer kept in out would dangle. No null
// entry closes argv, so parsing has to go by argc.
bool parse(std::vector<std::string> args, mm::DesktopOptions& out, std::string& error) {
  std::vector<char*> argv{const_cast<char*>("merrymend")};
  for (auto& a : args) argv.push_back(a.data());
  return mm::parseDesktopOptions(int(argv.size()), argv.data(), out, error);
}

}  // namespace

TEST(DesktopOptions, GoodCommandLines) {
  mm::DesktopOptions o;
  std::string error;
  // Covers both ways of giving a value: as the next argument, and joined with an equals sign as in
  // --screenshot=s.png. The -21 must be taken as the value of --view-scale although it starts with
  // a dash.
  ASSERT_TRUE(parse({"--size",
                     "600x800",
                     "--fullscreen",
                     "--mute",
                     "--view-scale",
                     "-21",
                     "--screenshot=s.png",
                     "--screenshot-at",
                     "2.5",
                     "--seed",
                     "42",
                     "--assets",
                     "/a",
                     "--data",
                     "/d",
                     "--language",
                     "FR",
                     "--analytics-url",
                     "http://x/",
                     "--trace",
                     "t.jsonl",
                     "--script",
                     "demo/arm.txt",
                     "--quit-after-script",
                     "--fast"},
                    o, error))
      << error;
  EXPECT_EQ(o.width, 600);
  EXPECT_EQ(o.height, 800);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_TRUE(o.mute);
  // The scale is kept as text. With value_or a missing one fails the comparison instead of reading
  // an empty optional.
  EXPECT_EQ(o.viewScale.value_or(""), "-21");
  // An ASSERT, since indexing an empty list below would be undefined.
  ASSERT_EQ(o.screenshots.size(), 1u);
  EXPECT_EQ(o.screenshots[0].file, "s.png");
  EXPECT_DOUBLE_EQ(o.screenshots[0].at, 2.5);
  EXPECT_EQ(o.harness.seed, 42u);
  EXPECT_EQ(o.harness.packs, std::vector<std::string>{"/a"});
  EXPECT_EQ(o.harness.dataDir, "/d");
  // Given as FR, so this also checks that the code is lowered.
  EXPECT_EQ(o.harness.language, "fr");
  EXPECT_EQ(o.harness.analyticsUrl, "http://x/");
  EXPECT_EQ(o.harness.traceFile, "t.jsonl");
  EXPECT_EQ(o.script, "demo/arm.txt");
  EXPECT_TRUE(o.quitAfterScript);
  EXPECT_TRUE(o.fast);

  mm::DesktopOptions d;
  ASSERT_TRUE(parse({}, d, error));
  EXPECT_EQ(d.width, 0);  // fit the screen
  EXPECT_FALSE(d.viewScale.has_value());
  EXPECT_TRUE(d.screenshots.empty());

  // Pairs in order; a --screenshot without its time is at 0.
  mm::DesktopOptions m;
  // Each time belongs to the --screenshot before it, and the list keeps command line order, not
  // time order: 9 stays ahead of 1.
  ASSERT_TRUE(parse({"--screenshot", "a.png", "--screenshot-at", "9", "--screenshot", "b.png",
                     "--screenshot-at", "1", "--screenshot", "c.png"},
                    m, error))
      << error;
  ASSERT_EQ(m.screenshots.size(), 3u);
  EXPECT_EQ(m.screenshots[0].file, "a.png");
  EXPECT_DOUBLE_EQ(m.screenshots[0].at, 9);
  EXPECT_EQ(m.screenshots[1].file, "b.png");
  EXPECT_DOUBLE_EQ(m.screenshots[1].at, 1);
  EXPECT_EQ(m.screenshots[2].file, "c.png");
  EXPECT_DOUBLE_EQ(m.screenshots[2].at, 0);
  // Back to d, parsed from no arguments at all: these are the defaults.
  EXPECT_TRUE(d.script.empty());
  EXPECT_FALSE(d.quitAfterScript);
  EXPECT_FALSE(d.fast);
}

TEST(DesktopOptions, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    // Text the error must contain; the wording around it is free to change.
    std::string mentions;
  };
  // The long seed has 26 digits, more than 64 bits can hold, and must be refused rather than
  // wrapped. 1e300 is a finite double, so its refusal shows that screenshot times have an upper
  // limit.
  const std::vector<Case> cases = {
      {{"--size", "600"}, "--size"},
      {{"--size", "0x800"}, "--size"},
      {{"--size", "-5x800"}, "--size"},
      {{"--size", "axb"}, "--size"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "1.5"}, "--seed"},
      {{"--seed", "99999999999999999999999999"}, "--seed needs a whole number from 0"},
      {{"--screenshot", "a.png", "--screenshot-at", "1e300"}, "--screenshot-at needs"},
      {{"--language", "eng"}, "--language"},
      {{"--screenshot-at", "-1"}, "--screenshot-at"},
      {{"--screenshot-at", "2"}, "--screenshot"},
      {{"--screenshot", "a.png", "--screenshot-at", "1", "--screenshot-at", "2"},
       "a --screenshot FILE of its own"},
      {{"--trace"}, "needs a value"},
      {{"--script"}, "needs a value"},
      {{"--script="}, "--script needs a file name"},
      {{"--quit-after-script"}, "--quit-after-script needs --script"},
      {{"--surface", "1x1"}, "unknown option --surface"},
      {{"--bogus"}, "unknown option"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so that a message left by the one before cannot satisfy the search.
    mm::DesktopOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(DesktopOptions, WritableDirectoryFollowsXdgThenHome) {
  // Copied into strings because setenv below may invalidate what getenv returned. The null check
  // comes first since a std::string cannot be built from null.
  std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_DATA_HOME", "/xdg", 1);
  setenv("HOME", "/home/kid", 1);
  EXPECT_EQ(mm::defaultDataDir(), "/xdg/merrymend");
  // A relative XDG path is passed over and HOME is used, just as when the variable is unset.
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(mm::defaultDataDir(), "/home/kid/.local/share/merrymend");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(mm::defaultDataDir(), "/home/kid/.local/share/merrymend");
  unsetenv("HOME");
  // With neither variable there is no directory to offer, and the result is empty.
  EXPECT_EQ(mm::defaultDataDir(), "");
  // Later tests in this process see the same environment. A variable that was unset at the start
  // needs nothing here, as both have been unset by now.
  if (!oldXdg.empty()) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  if (!oldHome.empty()) setenv("HOME", oldHome.c_str(), 1);
}
