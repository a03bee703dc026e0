// The tool desk: what every level's tools go through, whatever the level
// lays them out as (the arm and knee's tray, the head's pages, the teeth's
// groups).
//
// A level names its tools in one enum whose values are the desk's indices,
// gives each tool one `DeskTool` (what the finger picks, what is in the hand,
// the offsets and limits, when it may be picked and the level's functions for
// what it does) and lists the order in which the tools come. The desk then
// does the picking (`PickAt`, by the tool's `PickRule`), the dragging with
// the offset and limits (`DragTool`), the letting go (`ReleaseTool`: the
// tool's own release, or home), the second phase (`TapTool`, `PhaseMove`,
// `PhaseRelease`), the prompt once per level (`PlayToolVocal`), and the order
// (`NextTool`, `PreviousTool`, `AllDoneBefore`). What differs between the
// layouts goes through the layout hooks (`BeforePick`, `AfterPick`,
// `BeforeRelease`, `SendHome`, `HideAllHint`, `ShowToolPickHint`,
// `ToolBurst`).
//
// The desk owns no node: every node it points at lives in the level's tree.
// The one-finger rule is the layer's (`Layer::setSingleTouch`): a level on
// the desk follows one finger, so a second hand moves no tool.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/nodes/sprite.h"
#include "toolkit/DeskHelpers.h"

class ParticleSetup;

// Tray and page opacities: a tool may be picked only while its icon is at
// kToolReady; kToolWaiting marks one that is on the tray but waiting or done.
constexpr uint8_t kToolReady = 255;
constexpr uint8_t kToolWaiting = 155;

// When a tool may be picked up from its icon.
enum class PickRule {
  MainView,        // before the zoom view opens, while its in-use image is parked
  ZoomView,        // once the zoom view is open, while its icon shows
  ZoomViewParked,  // the same, and only while its in-use image is parked
  OnShownPage,     // its icon shows, is not shrunk away and lies on the shown page
  WhenAllowed,     // no view or page rule: its own `canPick` alone decides
  Never,           // not on the tray (brought in by a step of its own)
};

// A drag coordinate follows the finger only while the tool's place stays
// inside these bounds; outside them it keeps its last value.
struct DragLimits {
  static constexpr float kFar = std::numeric_limits<float>::max();
  float minX = -kFar, maxX = kFar, minY = -kFar, maxY = kFar;
};

// One tool as the desk knows it. Every function may be left out.
struct DeskTool {
  eng::Sprite* icon = nullptr;       // what the finger picks (tray image, page icon)
  std::vector<eng::Sprite*> inHand;  // follow the finger; the first one is parked while unused
  int page = 0;                      // PickRule::OnShownPage: the icon's page
  eng::Vec2 pickOffset{};            // in-hand images against the touch when picked
  eng::Vec2 dragOffset{};            // ... and from the first move on
  DragLimits limits{};
  PickRule pick = PickRule::Never;
  bool needsReady = true;                                 // only while its icon is at kToolReady
  std::function<bool()> canPick;                          // an extra condition of the level's
  std::function<void(eng::Vec2)> onPick;                  // after the pick
  std::function<void(eng::Vec2)> onMove;                  // every drag move (the touch)
  std::function<void(eng::Vec2, eng::Vec2)> onPhaseMove;  // second phase (touch, previous)
  std::function<void(eng::Vec2)> onTap;                   // touch began, second phase
  std::function<void(eng::Vec2)> onRetake;                // touch began on a tool left lying
  std::function<void()> onRelease;                        // replaces going home on release
  std::function<void()> onPhaseRelease;  // touch ended while dragging, second phase
  std::function<void()> onHint;          // the tool's own hint arrows
};

class ToolDesk {
 public:
  static constexpr int kNone = -1;
  virtual ~ToolDesk() = default;

  // ---- what the level and its tests read ---------------------------------------------
  int currentTool = kNone;  // the tool in the hand, or the desk's "no tool"
  bool isDragging = false;
  bool inSecondPhase = false;
  bool isZoomOpen = false;
  int shownPage = 0;                // the page whose icons may be picked
  std::vector<bool> toolDone;       // per tool
  std::vector<bool> vocalPlayed;    // per tool: its prompt has been heard
  std::vector<std::string> prompt;  // per tool: spoken when first picked ("" = none)
  unsigned vocalEffectId = 0;

  // ---- set-up -----------------------------------------------------------------------
  // Sizes the desk for tools 0..count-1 in the space of `space` (the level's
  // layer): `order` is the order in which they come, `none` the value of
  // `currentTool` with no tool in the hand. Tools are tried for a pick in
  // index order unless `SetPickOrder` says otherwise.
  void SetUpDesk(const eng::Node* space, int count, std::vector<int> order, int none = kNone);
  void SetPickOrder(std::vector<int> pickOrder) { pickOrder_ = std::move(pickOrder); }
  DeskTool& Desk(int tool) { return tools_[tool]; }
  const DeskTool& Desk(int tool) const { return tools_[tool]; }
  int ToolCount() const { return static_cast<int>(tools_.size()); }
  bool ValidTool(int tool) const { return tool >= 0 && tool < ToolCount(); }

  // ---- the tool in the hand -----------------------------------------------------------
  bool HoldsTool() const { return currentTool != none_; }
  void DropTool() { currentTool = none_; }
  bool Holds(int tool) const { return currentTool == tool; }

  // ---- the order ----------------------------------------------------------------------
  // The tools before and after `tool` in the order (kNone for none).
  int PreviousTool(int tool) const;
  int NextTool(int tool) const;
  // Whether every tool before `tool` in the order is done.
  bool AllDoneBefore(int tool) const;
  const std::vector<int>& Order() const { return order_; }

  // ---- the touches ------------------------------------------------------------------
  // Whether the finger at `p` may pick `tool` now (its icon at kToolReady and
  // under the finger, its rule and its own condition met).
  bool Pickable(int tool, eng::Vec2 p) const;
  // Picks the first pickable tool under the finger; with none, hands the
  // touch to the current tool's `onRetake`. True when a tool was picked.
  bool PickAt(eng::Vec2 p);
  // The pick itself: BeforePick, the tool in the hand, its prompt, the
  // in-hand images at the finger, AfterPick, its `onPick`.
  void Pick(int tool, eng::Vec2 p);
  // A second-phase touch for the current tool; true when it has a tap.
  bool TapTool(eng::Vec2 p);
  // The in-hand images follow the finger (offset, limits), then `onMove`.
  void DragTool(eng::Vec2 p);
  void PhaseMove(eng::Vec2 p, eng::Vec2 previous);
  // Lets go: dragging stops, BeforeRelease, then the tool's own release or
  // SendHome.
  void ReleaseTool();
  void PhaseRelease();

  // ---- the prompt once ----------------------------------------------------------------
  // The tool's prompt, once per level: the previous prompt is cut off.
  void PlayToolVocal(int tool);

  // ---- layout hooks -------------------------------------------------------------------
  // The card and every hint go away.
  virtual void HideAllHint() {}
  // Where the tool is picked from, shown by a hint.
  virtual void ShowToolPickHint(int /*tool*/) {}
  // The small reward burst where a tool has finished its job: by default
  // the level's burst layer's (`burstLayer`), none without one.
  virtual void ToolBurst(eng::Vec2 at, float delay);
  ParticleSetup* burstLayer = nullptr;

 protected:
  virtual void BeforePick(int /*tool*/, eng::Vec2 /*p*/) {}
  virtual void AfterPick(int /*tool*/, eng::Vec2 /*p*/) {}
  virtual void BeforeRelease() {}
  // The icon's box in the desk's space, where the finger is tested.
  virtual eng::Rect IconBox(const DeskTool& t) const;
  // A tool with no release of its own goes home.
  virtual void SendHome(int /*tool*/, float /*delay*/) {}

 private:
  bool RuleAllows(const DeskTool& t) const;
  // A tool of the desk is in the hand (not the level's "no tool").
  bool InHand() const { return HoldsTool() && ValidTool(currentTool); }
  const eng::Node* space_ = nullptr;
  std::vector<DeskTool> tools_;
  std::vector<int> order_;
  std::vector<int> pickOrder_;
  int none_ = kNone;
};
