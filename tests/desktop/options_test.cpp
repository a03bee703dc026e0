// The window host's command line.
#include "host/desktop/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool parse(std::vector<std::string> args, mm::DesktopOptions& out, std::string& error) {
  std::vector<char*> argv{const_cast<char*>("merrymend")};
  for (auto& a : args) argv.push_back(a.data());
  return mm::parseDesktopOptions(int(argv.size()), argv.data(), out, error);
}

}  // namespace

TEST(DesktopOptions, GoodCommandLines) {
  mm::DesktopOptions o;
  std::string error;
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
                     "t.jsonl"},
                    o, error))
      << error;
  EXPECT_EQ(o.width, 600);
  EXPECT_EQ(o.height, 800);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_TRUE(o.mute);
  EXPECT_EQ(o.viewScale.value_or(""), "-21");
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_DOUBLE_EQ(o.screenshotAt, 2.5);
  EXPECT_EQ(o.harness.seed, 42u);
  EXPECT_EQ(o.harness.assetDir, "/a");
  EXPECT_EQ(o.harness.dataDir, "/d");
  EXPECT_EQ(o.harness.language, "fr");
  EXPECT_EQ(o.harness.analyticsUrl, "http://x/");
  EXPECT_EQ(o.harness.traceFile, "t.jsonl");

  mm::DesktopOptions d;
  ASSERT_TRUE(parse({}, d, error));
  EXPECT_EQ(d.width, 0);  // fit the screen
  EXPECT_FALSE(d.viewScale.has_value());
  EXPECT_TRUE(d.screenshot.empty());
}

TEST(DesktopOptions, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const std::vector<Case> cases = {
      {{"--size", "600"}, "--size"},
      {{"--size", "0x800"}, "--size"},
      {{"--size", "-5x800"}, "--size"},
      {{"--size", "axb"}, "--size"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "1.5"}, "--seed"},
      {{"--language", "eng"}, "--language"},
      {{"--screenshot-at", "-1"}, "--screenshot-at"},
      {{"--screenshot-at", "2"}, "--screenshot"},
      {{"--trace"}, "needs a value"},
      {{"--surface", "1x1"}, "unknown option --surface"},
      {{"--bogus"}, "unknown option"},
  };
  for (const Case& c : cases) {
    mm::DesktopOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(DesktopOptions, WritableDirectoryFollowsXdgThenHome) {
  std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_DATA_HOME", "/xdg", 1);
  setenv("HOME", "/home/kid", 1);
  EXPECT_EQ(mm::defaultDataDir(), "/xdg/merrymend");
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(mm::defaultDataDir(), "/home/kid/.local/share/merrymend");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(mm::defaultDataDir(), "/home/kid/.local/share/merrymend");
  unsetenv("HOME");
  EXPECT_EQ(mm::defaultDataDir(), "");
  if (!oldXdg.empty()) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  if (!oldHome.empty()) setenv("HOME", oldHome.c_str(), 1);
}
