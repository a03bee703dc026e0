// The script player that both hosts play scripts through: frames and
// touches come in the same order as the harness's own commands, and the
// screenshot command saves the last frame at the surface size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/texture.h"
#include "host/runner/script.h"
#include "runner_fixture.h"

namespace fs = std::filesystem;

namespace mm {
namespace {

using Touch = ScriptPlayer::Touch;

struct Arrival {
  Touch phase;
  uint64_t frame;  // frames run before it arrived
  eng::Vec2 at;
};

Script parsed(const std::string& text) {
  Script s;
  std::string error;
  EXPECT_TRUE(parseScript(text, "p.txt", s, error)) << error;
  return s;
}

TEST(ScriptPlayer, FramesAndTouchesComeWhereTheHarnessPutsThem) {
  Harness h(mm::testing::quietOptions());
  h.launch();
  // 30 frames; a tap and its frame; a drag of 4 moves over 0.2 s (12
  // frames, a move every 3) and its closing frame; 0 s runs nothing.
  Script s = parsed("wait 0.5\ntap 10 20\ndrag 0 0 40 80 4 0.2\nwait 0\nback\n");
  ScriptPlayer player(s, h);
  std::vector<Arrival> arrivals;
  int backs = 0;
  player.touch = [&](Touch phase, eng::Vec2 p) { arrivals.push_back({phase, player.frames(), p}); };
  player.back = [&] { ++backs; };
  std::string error;
  uint64_t frames = 0;
  ScriptPlayer::Status st;
  while ((st = player.advance(error)) == ScriptPlayer::Status::Frame) {
    h.frame();
    ++frames;
  }
  ASSERT_EQ(st, ScriptPlayer::Status::Ended) << error;
  EXPECT_TRUE(player.ended());
  EXPECT_EQ(frames, 30u + 1 + 12 + 1);
  EXPECT_EQ(player.frames(), frames);
  EXPECT_EQ(backs, 1);
  const std::vector<std::pair<Touch, uint64_t>> want = {
      {Touch::Down, 30}, {Touch::Up, 30},   {Touch::Down, 31}, {Touch::Move, 34},
      {Touch::Move, 37}, {Touch::Move, 40}, {Touch::Move, 43}, {Touch::Up, 43},
  };
  ASSERT_EQ(arrivals.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(arrivals[i].phase, want[i].first) << i;
    EXPECT_EQ(arrivals[i].frame, want[i].second) << i;
  }
  EXPECT_NEAR(arrivals[4].at.x, 20, 1e-4);  // halfway
  EXPECT_NEAR(arrivals[4].at.y, 40, 1e-4);

  // The same script through runScript takes the same game time.
  Harness again(mm::testing::quietOptions());
  again.launch();
  ASSERT_TRUE(runScript(s, again, error)) << error;
  EXPECT_NEAR(again.time(), h.time(), 1e-9);
}

TEST(ScriptPlayer, AFailedCommandStopsThePlay) {
  Harness h(mm::testing::quietOptions());
  h.launch();
  Script s = parsed("wait 0.05\ntap @nope.png\nwait 1\n");
  ScriptPlayer player(s, h);
  std::string error;
  int frames = 0;
  ScriptPlayer::Status st;
  while ((st = player.advance(error)) == ScriptPlayer::Status::Frame) {
    h.frame();
    ++frames;
  }
  EXPECT_EQ(st, ScriptPlayer::Status::Failed);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(player.line(), 2);
  EXPECT_EQ(error, "no visible node shows \"nope.png\"");
  EXPECT_EQ(player.advance(error), ScriptPlayer::Status::Ended);
}

class ScriptScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("mm-script-shot-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ScriptScreenshot, SavesTheLastFrameAtTheSurfaceSize) {
  HarnessOptions o = mm::testing::quietOptions();
  o.surfaceW = 240;
  o.surfaceH = 320;
  Harness h(o);
  h.launch();
  fs::path png = dir / "splash shot.png";
  Script s = parsed("wait 0.5\nscreenshot " + png.string() + "\n");
  ASSERT_EQ(s.commands.back().kind, ScriptCommand::Kind::Screenshot);
  EXPECT_EQ(s.commands.back().text, png.string());
  std::string error;
  ASSERT_TRUE(runScript(s, h, error)) << error;
  eng::Image img = eng::decodeImageFile(png.string());
  ASSERT_EQ(img.width, 240);
  ASSERT_EQ(img.height, 320);
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4 * 5)
    colours.insert(uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
  EXPECT_GE(colours.size(), 4u) << "a blank picture";
}

TEST_F(ScriptScreenshot, FaultsAreReportedAtTheirLine) {
  Harness h(mm::testing::quietOptions());
  h.launch();
  std::string error;
  Script s;
  EXPECT_FALSE(parseScript("wait 1\nscreenshot\n", "p.txt", s, error));
  EXPECT_EQ(error, "p.txt:2: screenshot needs a file name (a .png)");
  // A quoted name is one word; nothing may follow it.
  s = parsed("screenshot \"/nonexistent-dir/a b.png\"\n");
  EXPECT_EQ(s.commands[0].text, "/nonexistent-dir/a b.png");
  s = parsed("wait 0.1\nscreenshot /nonexistent-dir/x.png\n");
  EXPECT_FALSE(runScript(s, h, error));
  EXPECT_EQ(error, "p.txt:2: cannot write the screenshot /nonexistent-dir/x.png");
  // Before the first frame there is no picture to save.
  Harness fresh(mm::testing::quietOptions());
  fresh.launch();
  s = parsed("screenshot " + (dir / "none.png").string() + "\n");
  EXPECT_FALSE(runScript(s, fresh, error));
  EXPECT_FALSE(fs::exists(dir / "none.png"));
}

}  // namespace
}  // namespace mm
