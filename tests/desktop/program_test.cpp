// The merrymend program in a window: screenshots at two moments of a run
// are the window's size, show a real picture, differ from each other, and
// the splash agrees with what the headless runner draws; scripts play in
// the window, take screenshots, reach the game through the window's events
// and report their faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/texture.h"
#include "host/runner/harness.h"

namespace fs = std::filesystem;

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("mm-desktop-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Runs the program; returns its exit status.
  static int run(const std::string& args, const std::string& prefix = "") {
    std::string cmd = prefix + "'" + MM_MERRYMEND_EXE + "' --data '" + (dir_ / "data").string() +
                      "' " + args + " 2>'" + (dir_ / "stderr.txt").string() + "'";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // The screenshot of a 600 x 800 window at game time `at`.
  // The 3 s run plays its sounds (on the test's dummy sound device).
  static eng::Image shotAt(const std::string& at) {
    fs::path png = dir_ / ("shot-" + at + ".png");
    std::string mute = at == "3" ? "" : "--mute ";
    EXPECT_EQ(run(mute + "--seed 7 --size 600x800 --screenshot '" + png.string() +
                  "' --screenshot-at " + at),
              0);
    return eng::decodeImageFile(png.string());
  }

  // Writes a script file into the test directory; returns its path.
  static std::string writeScript(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p) << text;
    return p.string();
  }

  static std::string stderrText() {
    std::ifstream err(dir_ / "stderr.txt");
    return std::string((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  }

  static fs::path dir_;
};

fs::path ProgramTest::dir_;

size_t distinctColours(const eng::Image& img) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i + 3 < img.rgba.size() && seen.size() < 1000; i += 4 * 7)
    seen.insert(uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
  return seen.size();
}

// Mean difference per colour channel, over the rows from `fromRow` down.
double meanDifference(const eng::Image& a, const eng::Image& b, int fromRow = 0) {
  if (a.rgba.size() != b.rgba.size() || a.rgba.empty() || fromRow >= a.height) return 255;
  double sum = 0;
  size_t n = 0;
  for (size_t i = size_t(fromRow) * size_t(a.width) * 4; i < a.rgba.size(); i += 4, ++n)
    for (int k = 0; k < 3; ++k) sum += std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
  return sum / double(n * 3);
}

}  // namespace

TEST_F(ProgramTest, ScreenshotsOfSplashAndMainScreen) {
  eng::Image splash = shotAt("0.5");
  eng::Image main = shotAt("3");
  for (const eng::Image* img : {&splash, &main}) {
    ASSERT_EQ(img->width, 600);
    ASSERT_EQ(img->height, 800);
    EXPECT_GE(distinctColours(*img), 4u) << "a blank picture";
  }
  EXPECT_GT(meanDifference(splash, main), 5.0) << "the two moments look the same";
}

TEST_F(ProgramTest, TheWindowShowsWhatTheHeadlessRunnerDraws) {
  struct Case {
    std::string at;
    double seconds;
    int fromRow;  // the main screen's top rows hold the host's "More apps" badge
  };
  for (const Case& c : {Case{"0.5", 0.5, 0}, Case{"3", 3.0, 100}}) {
    eng::Image window = shotAt(c.at);
    eng::Image headless;
    {
      mm::HarnessOptions o;
      o.seed = 7;
      o.surfaceW = 600;
      o.surfaceH = 800;
      o.logToStderr = false;
      mm::Harness h(o);
      h.launch();
      h.wait(c.seconds);
      fs::path png = dir_ / "headless.png";
      ASSERT_TRUE(h.screenshot(png.string()));
      headless = eng::decodeImageFile(png.string());
    }
    ASSERT_EQ(headless.width, window.width);
    ASSERT_EQ(headless.height, window.height);
    // Sampling and rounding differ a little between the GPU and the software
    // rasteriser; a misplaced, flipped or wrongly blended picture differs a lot.
    double diff = meanDifference(window, headless, c.fromRow);
    EXPECT_LT(diff, 2.0) << "at " << c.at << " s";
    RecordProperty("mean_difference_" + c.at, std::to_string(diff));
  }
}

TEST_F(ProgramTest, BadOptionsAndHelp) {
  EXPECT_EQ(run("--help >/dev/null"), 0);
  EXPECT_EQ(run("--size 0x10"), 2);
  EXPECT_EQ(run("--screenshot-at 1"), 2);
  EXPECT_EQ(run("--bogus"), 2);
  EXPECT_EQ(run("--mute --screenshot /nonexistent-dir/x.png --size 300x400"), 1);
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoAndFails) {
  EXPECT_EQ(run("--size 300x400", "env -u DISPLAY -u WAYLAND_DISPLAY "), 2);
  std::ifstream err(dir_ / "stderr.txt");
  std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("no display"), std::string::npos) << text;
  EXPECT_NE(text.find("--headless"), std::string::npos) << text;
}

// A display that cannot be opened is no reason to play on a screen nobody
// sees: the program fails and says what to do, unless --offscreen asks for
// exactly that.
TEST_F(ProgramTest, AnUnreachableDisplayFailsUnlessOffscreenIsAsked) {
  const fs::path png = dir_ / "unseen.png";
  for (const char* display : {":4242", "nohost.invalid:0"}) {
    SCOPED_TRACE(display);
    const std::string env = std::string("env -u WAYLAND_DISPLAY DISPLAY=") + display + " ";
    fs::remove(png);
    EXPECT_EQ(run("--mute --size 300x400 --screenshot '" + png.string() + "'", env), 2);
    std::string text = stderrText();
    EXPECT_NE(text.find(std::string("cannot open the display \"") + display), std::string::npos)
        << text;
    EXPECT_NE(text.find("--offscreen"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(png));
  }
  EXPECT_EQ(
      run("--offscreen --mute --size 300x400 --screenshot '" + png.string() + "' --screenshot-at 3",
          "env -u WAYLAND_DISPLAY DISPLAY=:4242 "),
      0)
      << stderrText();
  eng::Image shot = eng::decodeImageFile(png.string());
  EXPECT_EQ(shot.width, 300);
  EXPECT_EQ(shot.height, 400);
  EXPECT_GT(distinctColours(shot), 20u) << "the offscreen picture shows the title screen";
}

// A window larger than the display (the virtual one is 1024 x 1280) is
// brought within it, keeping its shape, with a line that says so.
TEST_F(ProgramTest, ASizeBeyondTheDisplayIsBoundedToIt) {
  const fs::path png = dir_ / "big.png";
  EXPECT_EQ(run("--mute --size 16384x16384 --screenshot '" + png.string() + "'"), 0)
      << stderrText();
  EXPECT_NE(stderrText().find("--size 16384x16384 is more than the display takes"),
            std::string::npos)
      << stderrText();
  eng::Image shot = eng::decodeImageFile(png.string());
  EXPECT_GT(shot.width, 0);
  EXPECT_LE(shot.width, 1024);
  EXPECT_LE(shot.height, 1280);
  EXPECT_EQ(shot.width, shot.height);
}

TEST_F(ProgramTest, ScriptScreenshotsAndScreenshotAtInOneRun) {
  const fs::path a = dir_ / "script-a.png", b = dir_ / "script b.png", c = dir_ / "script-c.png",
                 d = dir_ / "script-d.png";
  // The second name has a space: the command takes the rest of the line.
  std::string script = writeScript("shots.txt", "wait 0.5\nscreenshot " + a.string() +
                                                    "\nwait 2.5\nscreenshot " + b.string() + "\n");
  // Two --screenshot pairs, the later one first.
  ASSERT_EQ(run("--mute --fast --size 300x400 --script '" + script + "' --screenshot '" +
                d.string() + "' --screenshot-at 2 --screenshot '" + c.string() +
                "' --screenshot-at 1 --quit-after-script"),
            0)
      << stderrText();
  eng::Image splash = eng::decodeImageFile(a.string());
  eng::Image main = eng::decodeImageFile(b.string());
  // --screenshot-at 1 and 2 came during the script, which still played to
  // its end.
  eng::Image atOne = eng::decodeImageFile(c.string());
  eng::Image atTwo = eng::decodeImageFile(d.string());
  for (const eng::Image* img : {&splash, &main, &atOne, &atTwo}) {
    ASSERT_EQ(img->width, 300);
    ASSERT_EQ(img->height, 400);
    EXPECT_GE(distinctColours(*img), 4u) << "a blank picture";
  }
  EXPECT_GT(meanDifference(splash, main), 5.0) << "the splash and the main screen look the same";
}

TEST_F(ProgramTest, ScriptTouchesReachTheGameThroughTheWindow) {
  // The title screen's play button leads to the level board.
  std::string script = writeScript("play.txt", "wait 3.2\ntap @MS_play.png\nwait 2.5\n");
  fs::path trace = dir_ / "play.jsonl";
  ASSERT_EQ(run("--mute --fast --size 300x400 --script '" + script + "' --trace '" +
                trace.string() + "' --quit-after-script"),
            0)
      << stderrText();
  std::ifstream in(trace);
  std::vector<std::string> scenes;
  std::string last;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j.value("ev", "") == "scene") scenes.push_back(j.value("layer", ""));
    last = j.value("ev", "");
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"SplashScreen", "MainScreen", "LevelScreen"}));
  EXPECT_EQ(last, "end");
}

// The scenes a run's trace entered, in order.
std::vector<std::string> scenesOf(const fs::path& trace) {
  std::ifstream in(trace);
  std::vector<std::string> scenes;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j.value("ev", "") == "scene") scenes.push_back(j.value("layer", ""));
  }
  return scenes;
}

TEST_F(ProgramTest, AnyWindowShapeShowsThePictureLetterboxedAndTapsStillHit) {
  struct Case {
    std::string name, size, resize;  // the window at start; a `surface` resize in the script
    int w, h;                        // the window when the picture is taken
    int picX, picY, picW, picH;      // where the picture must show
  };
  const std::vector<Case> cases = {
      {"landscape", "1000x600", "", 1000, 600, 275, 0, 450, 600},
      {"turned to landscape", "300x400", "surface 800 400\n", 800, 400, 250, 0, 300, 400},
      {"tall", "400x700", "", 400, 700, 0, 83, 400, 533},
  };
  for (const Case& c : cases) {
    const fs::path shot = dir_ / ("letterbox-" + c.size + ".png");
    const fs::path trace = dir_ / ("letterbox-" + c.size + ".jsonl");
    // The title screen's play button leads to the level board; the picture
    // is taken there.
    std::string script = writeScript("letterbox.txt", c.resize +
                                                          "wait 3.2\ntap @MS_play.png\nwait 2.5\n"
                                                          "screenshot " +
                                                          shot.string() + "\n");
    ASSERT_EQ(run("--mute --fast --size " + c.size + " --script '" + script + "' --trace '" +
                  trace.string() + "' --quit-after-script"),
              0)
        << c.name << ": " << stderrText();
    EXPECT_EQ(scenesOf(trace),
              (std::vector<std::string>{"SplashScreen", "MainScreen", "LevelScreen"}))
        << c.name << ": the tap missed the play button";
    eng::Image img = eng::decodeImageFile(shot.string());
    ASSERT_EQ(img.width, c.w) << c.name;
    ASSERT_EQ(img.height, c.h) << c.name;
    size_t notPlain = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const bool inPicture =
            x >= c.picX && x < c.picX + c.picW && y >= c.picY && y < c.picY + c.picH;
        const uint8_t* p = &img.rgba[(size_t(y) * size_t(c.w) + size_t(x)) * 4];
        if (!inPicture && (p[0] || p[1] || p[2])) ++notPlain;
      }
    EXPECT_EQ(notPlain, 0u) << c.name << ": the bars are not plain";
    // The board itself fills the picture: its edge columns and rows are
    // not black.
    auto lit = [&](int x, int y) {
      const uint8_t* p = &img.rgba[(size_t(y) * size_t(c.w) + size_t(x)) * 4];
      return p[0] + p[1] + p[2] > 30;
    };
    EXPECT_TRUE(lit(c.picX + 1, c.picY + c.picH / 2)) << c.name << ": left edge";
    EXPECT_TRUE(lit(c.picX + c.picW - 2, c.picY + c.picH / 2)) << c.name << ": right edge";
    EXPECT_TRUE(lit(c.picX + c.picW / 2, c.picY + 1)) << c.name << ": top edge";
    EXPECT_TRUE(lit(c.picX + c.picW / 2, c.picY + c.picH - 2)) << c.name << ": bottom edge";
    EXPECT_GE(distinctColours(img), 4u) << c.name << ": a blank picture";
  }
}

TEST_F(ProgramTest, TheTerminalGetsTheHostsFewLinesAndTheLogFileTheGames) {
  const fs::path data = dir_ / "data";
  const fs::path logFile = data / "merrymend.log";
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  auto fileText = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Three seconds reach the title screen, whose set-up logs.
  ASSERT_EQ(run("--mute --size 300x400 --screenshot '" + (dir_ / "quiet.png").string() +
                "' --screenshot-at 3"),
            0);
  const std::vector<std::string> quiet = lines(stderrText());
  EXPECT_LE(quiet.size(), 3u) << stderrText();
  for (const std::string& l : quiet) EXPECT_EQ(l.rfind("merrymend: ", 0), 0u) << l;
  EXPECT_NE(stderrText().find(data.string()), std::string::npos)
      << "where the data is kept: " << stderrText();
  const std::string game = fileText(logFile);
  EXPECT_NE(game.find("Host: main screen in front"), std::string::npos) << game;
  EXPECT_GE(lines(game).size(), 3u) << game;

  // --verbose: the same game lines on the terminal as well.
  ASSERT_EQ(run("--verbose --mute --size 300x400 --screenshot '" + (dir_ / "quiet.png").string() +
                "' --screenshot-at 3"),
            0);
  for (const std::string& l : lines(fileText(logFile)))
    EXPECT_NE(stderrText().find(l), std::string::npos) << "not on the terminal: " << l;
  EXPECT_GT(lines(stderrText()).size(), quiet.size());
}

TEST_F(ProgramTest, ScriptFaultsEndTheRunWithTheirLine) {
  struct Case {
    std::string name, text, extra;
    std::string mentions;
  };
  const std::vector<Case> cases = {
      {"bad.txt", "wait 1\njump 3\n", "", "bad.txt:2: unknown command \"jump\""},
      {"missing.txt", "wait 0.2\ntap @nope.png\ntap 1 1\n", "",
       "missing.txt:2: no visible node shows \"nope.png\""},
      {"unwritable.txt", "wait 0.2\nscreenshot /nonexistent-dir/x.png\n", "",
       "unwritable.txt:2: cannot write the screenshot /nonexistent-dir/x.png"},
      {"short.txt", "wait 0.2\n",
       "--screenshot '" + (dir_ / "never.png").string() + "' --screenshot-at 5 ",
       "ended before the screenshot time"},
  };
  for (const Case& c : cases) {
    std::string script = writeScript(c.name, c.text);
    EXPECT_EQ(run("--mute --fast --size 300x400 " + c.extra + "--script '" + script +
                  "' --quit-after-script"),
              1)
        << c.name;
    EXPECT_NE(stderrText().find(c.mentions), std::string::npos) << stderrText();
  }
  // A script that does not parse stops the program before it needs a window.
  EXPECT_EQ(
      run("--script '" + (dir_ / "bad.txt").string() + "'", "env -u DISPLAY -u WAYLAND_DISPLAY "),
      1);
  EXPECT_EQ(run("--script '" + (dir_ / "absent.txt").string() + "'"), 1);
}
