// What the tests of the two tray levels (arm and knee) share: the real game
// played through the headless harness, touches that can be recorded as
// headless-runner script lines (how demo/arm.txt and demo/knee.txt are made),
// geometry taken from the live nodes, steering a tool's working point onto a
// target, and reaching the level from the board.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "arm_knee/TrayMachinery.h"
#include "shell/LevelScreen.h"
#include "shell_support.h"

namespace trayleveltest {

using eng::Rect;
using eng::Vec2;

// A tool's working point, from its in-use image's box (level space).
using ToolPoint = std::function<Vec2(const Rect&)>;

inline Vec2 Centre(const Rect& b) { return b.center(); }
inline Vec2 TopLeft(const Rect& b) { return {b.minX(), b.maxY()}; }

// `picture` is the level's picture on the board, `number` its Which_Level.
template <class LevelClass>
class TrayLevelTest : public shelltest::ShellTest {
 protected:
  TrayLevelTest(const char* picture, int number) : picture_(picture), number_(number) {}

  LevelClass* L = nullptr;
  bool recording = false;
  std::vector<std::string> script;
  uint64_t pendingFrames = 0;

  // ---- time and touches (recorded as script lines when asked) ---------------------
  void Wait(double seconds) {
    if (!(seconds > 0)) return;
    auto n = static_cast<uint64_t>(std::ceil(seconds * 60.0 - 1e-6));
    for (uint64_t i = 0; i < n; ++i) Frame();
  }
  void Frame() {
    h->frame();
    ++pendingFrames;
  }
  void FlushWait() {
    if (recording && pendingFrames > 0) {
      char line[64];
      // Slightly under n frames, so the runner's rounding up gives exactly n.
      std::snprintf(line, sizeof line, "wait %.6f", pendingFrames / 60.0 - 1e-5);
      script.push_back(line);
    }
    pendingFrames = 0;
  }
  void Record(const char* what, Vec2 p) {
    FlushWait();
    if (!recording) return;
    char line[96];
    std::snprintf(line, sizeof line, "%s %.3f %.3f", what, p.x, p.y);
    script.push_back(line);
  }
  // Canvas points, rounded as the script stores them so a replay matches.
  static Vec2 Rounded(Vec2 p) {
    return {std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000};
  }
  void Down(Vec2 canvas) {
    canvas = Rounded(canvas);
    Record("down", canvas);
    h->down(canvas);
  }
  void Move(Vec2 canvas) {
    canvas = Rounded(canvas);
    Record("move", canvas);
    h->move(canvas);
  }
  void Up(Vec2 canvas) {
    canvas = Rounded(canvas);
    Record("up", canvas);
    h->up(canvas);
  }
  void Tap(Vec2 canvas) {
    Down(canvas);
    Up(canvas);
    Frame();
  }
  // Advances frames until `done` holds; fails after `limit` seconds.
  void WaitUntil(const std::function<bool()>& done, double limit, const char* what) {
    for (double t = 0; t < limit; t += 1.0 / 60) {
      if (done()) return;
      Frame();
    }
    ASSERT_TRUE(done()) << "waited " << limit << " s for " << what;
  }

  // ---- geometry from the live nodes ---------------------------------------------------
  Vec2 Canvas(Vec2 level) const { return L->convertToWorldSpace(level); }
  Vec2 ZoomPoint(Vec2 zoom) const {
    return L->convertToNodeSpace(L->zoomLayer->convertToWorldSpace(zoom));
  }
  Rect Box(const eng::Node* n) const {
    return L->worldToNodeTransform().applyToRect(n->getWorldBoundingBox());
  }
  Vec2 CentreOf(const eng::Node* n) const { return Box(n).center(); }
  Vec2 CanvasOf(const eng::Node* n) const { return n->getWorldBoundingBox().center(); }
  eng::Sprite* InUse(int tool) const { return L->tray.inUseImage[tool]; }
  eng::Sprite* TrayOf(int tool) const { return L->tray.trayImage[tool]; }

  // One move that puts the tool's working point on `target` (level space).
  void Steer(int tool, const ToolPoint& point, Vec2 target) {
    Vec2 offset = point(Box(InUse(tool))) - L->touchPoint;
    Move(Canvas(target - offset));
  }
  // Touches the tray image and makes one move on the spot, so the tool sits
  // at its drag offset before it is steered.
  void Pick(int tool) {
    Vec2 at = CanvasOf(TrayOf(tool));
    Down(at);
    Move(at);
    ASSERT_TRUE(L->isDragging) << "tool " << tool << " was not picked";
    ASSERT_EQ(L->currentTool, tool);
  }
  void Lift() { Up(Canvas(L->touchPoint)); }

  // ---- the steps' own helpers, for the playthroughs and the never-stuck probes alike ----
  // A playthrough plays each step from its start and checks it move by move.
  // A probe sets `fromAnyState` and finishes the level from whatever state the
  // noise left: each step skips what is already done, takes its tool once the
  // tray offers it again, and rubs or steers until the step's own state says
  // it is done.
  bool fromAnyState = false;
  bool Skip(int tool) const { return fromAnyState && L->tray.toolDone[tool]; }
  void TakeTool(int tool) {
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(PickWhenReady(tool));
    } else {
      ASSERT_NO_FATAL_FAILURE(Pick(tool));
    }
  }

  // Waits until the tray offers the tool: fully shown, still, and its
  // in-use picture back home.
  void WaitReady(int tool, double limit = 8) {
    WaitUntil(
        [&] {
          eng::Sprite* t = TrayOf(tool);
          eng::Sprite* u = InUse(tool);
          return t->getOpacity() == kToolReady && t->isVisible() &&
                 t->getNumberOfRunningActions() == 0 && u->getPositionX() == kParked.x &&
                 u->getNumberOfRunningActions() == 0;
        },
        limit, ("tool " + std::to_string(tool) + " on the tray").c_str());
  }
  void PickWhenReady(int tool) {
    ASSERT_NO_FATAL_FAILURE(WaitReady(tool));
    ASSERT_NO_FATAL_FAILURE(Pick(tool));
  }

  // Rubs `spot` with the tool point: `moves` moves around it.
  void Rub(int tool, const ToolPoint& point, Vec2 spot, int moves) {
    for (int m = 0; m < moves; ++m)
      Steer(tool, point, spot + Vec2(m % 2 ? 2.0f : -2.0f, m % 3 == 0 ? 1.0f : -1.0f));
  }
  // Rubs around `spot` until `done` holds; fails after `moves` moves.
  void RubUntil(int tool, const ToolPoint& point, Vec2 spot, const std::function<bool()>& done,
                int moves, const char* what) {
    for (int m = 0; m < moves && !done(); ++m) {
      Steer(tool, point, spot + Vec2(m % 2 ? 2.0f : -2.0f, m % 3 == 0 ? 1.0f : -1.0f));
      if (m % 8 == 7) Frame();
    }
    ASSERT_TRUE(done()) << what << " after " << moves << " moves";
  }
  // A rub that ends when `done` holds: in a playthrough exactly `moves` moves
  // (one fewer is not enough), in a probe up to `limit` moves.
  void RubOff(int tool, const ToolPoint& point, Vec2 spot, const std::function<bool()>& done,
              int moves, int limit, const char* what) {
    if (fromAnyState) {
      ASSERT_NO_FATAL_FAILURE(RubUntil(tool, point, spot, done, limit, what));
      return;
    }
    Rub(tool, point, spot, moves - 1);
    EXPECT_FALSE(done()) << what << ": " << moves - 1 << " moves are not enough";
    Rub(tool, point, spot, 1);
    EXPECT_TRUE(done()) << what << ": gone after " << moves << " moves";
  }

  // Steers onto `target` (asked again each try) until `done` holds, a frame
  // between tries so a step that waits for its own animation can go on.
  void SteerUntil(int tool, const ToolPoint& point, const std::function<Vec2()>& target,
                  const std::function<bool()>& done, double limit, const char* what) {
    for (double t = 0; t < limit && !done(); t += 1.0 / 60) {
      Steer(tool, point, target());
      Frame();
    }
    ASSERT_TRUE(done()) << what;
  }

  // Waits until a node that was left lying stops moving, then takes it up
  // with a touch and one move on the spot.
  void TakeUpWhereItLies(eng::Node* n, const char* what) {
    WaitUntil([&] { return n->getNumberOfRunningActions() == 0; }, 3, what);
    Vec2 at = CanvasOf(n);
    Down(at);
    Move(at);
    ASSERT_TRUE(L->isDragging) << what << " taken up again";
  }

  bool Heard(const std::string& file, double t0) const { return !Played(file, t0).empty(); }
  void ExpectHeard(const std::string& file, double t0) {
    EXPECT_TRUE(Heard(file, t0)) << file << " not heard";
  }
  // The next tool becomes pickable: its tray image reaches 255 on the canvas.
  void ExpectEnabled(int tool, double limit = 4) {
    WaitUntil(
        [&] {
          eng::Sprite* t = TrayOf(tool);
          return t->getOpacity() == kToolReady && t->isVisible() &&
                 t->getNumberOfRunningActions() == 0;
        },
        limit, "the next tool");
  }

  // ---- reaching the level --------------------------------------------------------------
  LevelClass* Level() const { return Screen<LevelClass>(); }

  // Waits until the story card has gone and the level takes touches.
  void UntilPlayable() {
    WaitUntil(
        [&] {
          LevelClass* l = Level();
          return l && !l->IsStoryShowing() && l->isTouchEnabled() && !l->isPausedInTree();
        },
        12, "the level to take touches");
    L = Level();
    Wait(0.3);
  }

  // From a fresh launch straight onto the board, then the level's picture.
  void OpenFromBoard(int character) {
    Launch();
    Wait(0.1);
    Show(LevelScreen::scene());
    Wait(1.6);
    if (character) Which_Character = character;
    TapPicture();
  }
  void TapPicture() {
    auto at = h->pointOf(picture_);
    ASSERT_TRUE(at) << "no " << picture_ << " on the board";
    Tap(*at);
    ASSERT_EQ(Which_Level, number_);
    UntilPlayable();
    ASSERT_NE(L, nullptr);
  }
  // From launch as a child goes: splash, the title's play button, the board.
  void LaunchToBoard() {
    Launch();
    Wait(3.2);  // splash, then the title screen takes touches
    auto play = h->pointOf("MS_play.png");
    ASSERT_TRUE(play) << "no play button on the title screen";
    Tap(*play);
    Wait(3.0);  // 0.3 s, the 1 s fade, then the board takes touches
    ASSERT_NE(Screen<LevelScreen>(), nullptr);
  }
  // Writes the recorded script (after its header lines) into the build tree.
  void WriteScript(const std::string& name, const std::string& header) {
    FlushWait();
    std::ofstream out(std::string(MM_BINARY_DIR) + "/" + name);
    out << header;
    for (auto& line : script) out << line << "\n";
    EXPECT_TRUE(out.good()) << name;
  }

  // A fresh visit from the board with the card up: the back key closes only
  // the card; once the level plays, the back key leaves it for the board.
  void BackKeyOverTheStory() {
    Show(LevelScreen::scene());
    Wait(1.6);
    auto at = h->pointOf(picture_);
    ASSERT_TRUE(at);
    Tap(*at);
    WaitUntil(
        [&] {
          return !eng::Director::instance().isInTransition() && Level() &&
                 Level()->IsStoryShowing();
        },
        4, "the story card after the fade");
    Wait(0.3);
    L = Level();
    double t0 = h->time();
    h->back();
    Wait(1.0);
    EXPECT_FALSE(L->IsStoryShowing());
    EXPECT_EQ(Level(), L) << "the level stays";
    EXPECT_TRUE(Replaces(t0).empty());
    ASSERT_NO_FATAL_FAILURE(UntilPlayable());
    h->back();
    Wait(1.2);
    EXPECT_NE(Screen<LevelScreen>(), nullptr) << "without the card the back key leaves";
  }

 private:
  const char* picture_;
  int number_;
};

// A level's tools by name: one record per tool, each at the place its name
// gives (the tray's lists and lookups such as `ToolTable()[kBandage]` rely on
// it), and an order that names every tool once, so each step's end enables
// the right next tool.
template <class Level>
void ExpectToolsByName() {
  const auto& table = Level::ToolTable();
  ASSERT_EQ(static_cast<int>(table.size()), static_cast<int>(Level::kTools));
  for (int i = 0; i < static_cast<int>(table.size()); ++i)
    EXPECT_EQ(table[i].tool, i) << "record " << i << " is keyed by another tool";
  std::vector<int> order = Level::ToolOrder();
  ASSERT_EQ(static_cast<int>(order.size()), static_cast<int>(Level::kTools));
  std::sort(order.begin(), order.end());
  for (int i = 0; i < static_cast<int>(order.size()); ++i)
    EXPECT_EQ(order[i], i) << "the order names tool " << i << " not exactly once";
}

}  // namespace trayleveltest
