// The tool tray that the arm and knee levels share: their layout on the tool
// desk (toolkit/ToolDesk.h).
//
// Each level describes its tools in one table of `ToolRecord`s: the tray and
// in-use pictures, the spoken prompt, the slot on the tray and the spot the
// pick hint glides to, where the tool sits against the finger, how far it may
// be dragged, when it may be picked, where it goes home, and the level's own
// functions for what the tool does (on every move, on a tap, on release, its
// hint). `TrayLevel::LoadTools` lays that table out on the tray and hands
// each tool to the desk, which picks, drags and lets go; `FinishStep` is the
// ending every step shares: the tool it enables next is the one after it in
// the level's tool order. A level names its tools in one enum whose values
// index the tray, keys each record by that name and lists the order once.
//
// `ToolTray` holds the per-tool nodes and flags; it owns no node itself (the
// level's node tree owns them all).
#pragma once

#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/nodes/sprite.h"
#include "shell/LevelLayer.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/ToolDesk.h"

class HintAnimation;
class SettingPanal;

// One tool of a level, as the level's table gives it. The hooks are the
// level's member functions; any may be left out.
template <class Level>
struct ToolRecord {
  int tool = -1;  // the level's name of the tool, its place in the tray's lists
  const char* trayImage = "";
  const char* inUseImage = "";
  const char* prompt = "";  // spoken when first picked ("" = none)
  eng::Vec2 slot{};         // place on the tray
  eng::Vec2 target{};       // spot the pick hint glides to
  eng::Vec2 pickOffset{};   // in-use image against the touch when picked
  eng::Vec2 dragOffset{};   // ... and from the first move on
  DragLimits limits{};
  PickRule pick = PickRule::MainView;
  bool keepTrayImage = false;                        // the tray image stays when the tool is picked
  eng::Vec2 homeOffset{};                            // the tool glides home to its slot plus this
  eng::Vec2 hintFrom{0, 60};                         // the pick hint starts at the slot plus this
  bool pickHint = true;                              // whether the pick hint leads to it at all
  void (Level::*onPick)(eng::Vec2 touch) = nullptr;  // after the pick
  void (Level::*onMove)() = nullptr;                 // every drag move
  void (Level::*onPhaseMove)(eng::Vec2 p, eng::Vec2 previous) = nullptr;  // second phase
  void (Level::*onTap)(eng::Vec2 touch) = nullptr;     // touch began, second phase
  void (Level::*onRetake)(eng::Vec2 touch) = nullptr;  // touch began on a tool left lying
  void (Level::*onRelease)() = nullptr;                // replaces the glide home on release
  void (Level::*onPhaseRelease)() = nullptr;           // touch ended while dragging, second phase
  void (Level::*onHint)() = nullptr;                   // the tool's own hint arrows
};

class ToolDesk;

class ToolTray {
 public:
  // The done flags and the prompt's sound are the desk's.
  explicit ToolTray(ToolDesk& desk) : toolDone(desk.toolDone), vocalEffectId(desk.vocalEffectId) {}
  // Sizes every per-tool list for `count` tools (all cleared).
  void Init(int count);
  int count() const { return static_cast<int>(trayImage.size()); }
  bool valid(int tool) const { return tool >= 0 && tool < count(); }

  // ---- per tool ------------------------------------------------------------
  std::vector<eng::Sprite*> trayImage;             // on the tray while available
  std::vector<eng::Sprite*> inUseImage;            // in the hand, parked while unused
  std::vector<eng::Node*> home;                    // shows again when the tool is back
  std::vector<std::vector<eng::Node*>> trayParts;  // dim once the next tool comes
  std::vector<eng::Vec2> toolSlot;                 // place on the tray
  std::vector<eng::Vec2> toolTarget;               // spot the pick hint glides to
  std::vector<bool>& toolDone;                     // the desk's
  unsigned& vocalEffectId;                         // the desk's

  // ---- shared pieces --------------------------------------------------------
  eng::Sprite* hintCard = nullptr;         // swings down from the top-left corner
  std::string hintCardPattern;             // picture per tool, %d = tool + 1
  std::vector<HintAnimation*> hintLayers;  // everything HideAllHint clears
  HintAnimation* pickHint = nullptr;       // carries the gliding hand
  SettingPanal* settingPanel = nullptr;
  eng::Node* sfxTimer = nullptr;  // a wait on it gates the rubbing sounds

  // Tools first..last glide (after `delay`, 1 s back-out) to their slots;
  // every other tool leaves to x = 1000 at its slot's height.
  void ToolEntry(int first, int last, float delay);
  // Tools first..last glide in to their slots, or out to x = 1000 at their
  // slot's height, one after the other: the first after `delay`, each next
  // one `stagger` later.
  void MoveIn(int first, int last, float delay, float stagger);
  void MoveOut(int first, int last, float delay, float stagger);
  // Tray image `tool` fades to kToolReady and tray image `previous` (the tool
  // before it, -1 for none) to `previousOpacity`, each after `delay` over 1 s.
  void FadeInTool(int tool, int previous, float delay, uint8_t previousOpacity);
  // Tray image `tool` fades to `opacity` over `seconds` (no delay).
  void FadeTray(int tool, uint8_t opacity, float seconds);
  // After 2.5 s a hand glides from the slot (plus `fromOffset`) to the
  // tool's target, 1 s per glide, until hidden.
  void GlidePickHint(int tool, eng::Vec2 fromOffset);
  // The hint card swings up (0.2 s, bounce-out). `onlyWhenStill`: leave it
  // alone while it is still moving.
  void SwingHintCardUp(bool onlyWhenStill = false);
  // The card shows the tool's picture and swings down (0.5 s, elastic-out).
  void SwingHintCardDown(int tool);
  // Clears every hint layer.
  void HideHintLayers();
  // Plays the file unless the timer still runs its wait, then waits
  // `seconds` on it. True when the sound started.
  bool PlaySfxContinous(const std::string& file, float seconds);
  // The in-use image glides back (ToolBackToPositionEffect) to the slot plus
  // `offset` and the tool's home shows again.
  void ReturnTool(int tool, float delay, eng::Vec2 offset = {});
  void ShowPanel() const;
  void HidePanel() const;
};

// The step ending that the tray levels share: which parts of it a step uses.
struct StepEnd {
  bool enableNext = true;  // EnableTool(the next tool in the order, enableDelay)
  float enableDelay = 0;
  bool stopDrag = true;    // dragging stops
  bool returnTool = true;  // the tool glides home after `returnDelay`
  float returnDelay = 0;
  bool burst = false;  // a tool burst at `burstAt` after `burstDelay`
  eng::Vec2 burstAt{};
  float burstDelay = 0;
  bool cardUp = false;    // the hint card swings up
  bool showPanel = true;  // the settings panel shows again
  // The next tool's tray image fades in over 1 s and this tool's dims to 150 over
  // 0.5 s, on top of what EnableTool does.
  bool handOver = false;
};

// A step that ends without letting go of the tool: it is only marked done and
// the next tool enabled (after `enableDelay`).
inline StepEnd OnlyNext(float enableDelay = 0) {
  return {.enableDelay = enableDelay, .stopDrag = false, .returnTool = false, .showPanel = false};
}
// ... and the next tool is not enabled (the step brings it on by itself).
inline StepEnd OnlyDone() {
  return {.enableNext = false, .stopDrag = false, .returnTool = false, .showPanel = false};
}

// A level built around the tool tray: the arm and the knee. The desk holds
// the tool in the hand (`currentTool`, `isDragging`, `inSecondPhase`,
// `isZoomOpen`), the order and the done flags.
class TrayLevel : public LevelLayer, public ToolDesk {
 public:
  std::string typeName() const override { return "TrayLevel"; }

  ToolTray tray{*this};               // trayImage, inUseImage, toolSlot, toolTarget, toolDone
  eng::Vec2 touchPoint;               // latest touch, level space
  eng::Sprite* background = nullptr;  // the room; a wait on it gates the rubbing sounds

  // Touches, in the level's space, go to the level's TouchBegan, TouchMoved
  // (with the previous touch) and TouchEnded.
  void onTouchesBegan(const eng::TouchList& touches) override;
  void onTouchesMoved(const eng::TouchList& touches) override;
  void onTouchesEnded(const eng::TouchList& touches) override;
  // Creates the story card above the level and lets it freeze the level.
  void AddStory() { OpenStory(4646); }

  // ---- level hooks (each level's own rules, the arm's as the defaults) -----
  // The card swings up and every hint layer is cleared.
  void HideAllHint() override;
  // Clears the hints, then a hand glides from the tool's slot to its target.
  void ShowToolPickHint(int tool) override;
  // The settings panel shows, the pick hint leads to the tool, its tray
  // image fades in and the previous one dims.
  virtual void EnableTool(int tool, float delay);
  // Tools first..last come onto the tray.
  virtual void ToolEntry(int first, int last, float delay);
  // Called on every pick, after the in-use image is in the hand.
  virtual void OnToolPicked(int /*tool*/, eng::Vec2 /*touch*/) {}

  // The card shows the tool's picture and the tool's own hint arrows show.
  void ShowToolHint(int tool);
  void PlayToolVocal() { ToolDesk::PlayToolVocal(currentTool); }
  void ReturnTool(int tool, float delay);
  bool PlaySfxContinous(const std::string& file, float seconds) {
    return tray.PlaySfxContinous(file, seconds);
  }
  // A node's position (it may live in a zoom view) in the level's space.
  eng::Vec2 InLevel(const eng::Node* n) const;
  // Ends the step of `tool`: the tool is done, the next tool in the order is
  // enabled, and the other parts of `end` follow.
  void FinishStep(int tool, const StepEnd& end);

 protected:
  virtual void TouchBegan(eng::Vec2 p) = 0;
  virtual void TouchMoved(eng::Vec2 p, eng::Vec2 previous) = 0;
  virtual void TouchEnded(eng::Vec2 p) = 0;
  // The room's background (also the sound timer) and the hint card at z.
  void AddRoom(const std::string& backgroundImage, const std::string& cardImage, int cardZ);

  // Builds the tray's nodes from the table, each record at the place its
  // `tool` names: tray images at their slots but x = 1000 (z `trayZ`,
  // opacity kToolWaiting except the first tool of `order`), in-use images
  // parked (z `inUseZ`), both anchored at the middle of their bottom edge;
  // and hands every tool to the desk. `order` is the order in which the
  // tools come.
  template <class Level>
  void LoadTools(const std::vector<ToolRecord<Level>>& table, const std::vector<int>& order,
                 int trayZ, int inUseZ);

  // The shared touch handling, the desk's: `PickFromTray` picks the first
  // tool of the tray under the touch that its rule allows (or takes up the
  // current tool where it lies); `TapTool` hands a second-phase touch to the
  // current tool; `DragTool` moves the tool with the finger and runs its
  // step; `PhaseMove` hands a second-phase move on; `ReleaseTool` lets it go.
  bool PickFromTray(eng::Vec2 p) { return PickAt(p); }
  void PickTool(int tool, eng::Vec2 p) { Pick(tool, p); }

  // The tray's side of the desk's pick and release.
  void BeforePick(int tool, eng::Vec2 p) override;
  void AfterPick(int tool, eng::Vec2 p) override;
  void BeforeRelease() override;
  void SendHome(int tool, float delay) override { ReturnTool(tool, delay); }

  // Dimmed opacity of the previous tool when the next one is enabled.
  uint8_t dimmedOpacity = kToolWaiting;
  // The hint card swings up on every release, before the hints are cleared.
  bool cardUpOnRelease = false;

 private:
  // What only the tray's layout keeps per tool.
  struct TrayHooks {
    eng::Vec2 homeOffset, hintFrom;
    bool keepTrayImage = false;
    bool pickHint = true;
  };
  std::vector<TrayHooks> trayHooks_;
};

// ---- template part -------------------------------------------------------------

void BuildTrayImages(ToolTray& tray, eng::Node* level, int tool, const char* trayImage,
                     const char* inUseImage, int trayZ, int inUseZ, bool first);

template <class Level>
void TrayLevel::LoadTools(const std::vector<ToolRecord<Level>>& table,
                          const std::vector<int>& order, int trayZ, int inUseZ) {
  Level* level = static_cast<Level*>(this);
  const int n = static_cast<int>(table.size());
  SetUpDesk(this, n, order);
  tray.Init(n);
  trayHooks_.assign(n, {});
  auto bind0 = [level](void (Level::*f)()) -> std::function<void()> {
    if (!f) return {};
    return [level, f] { (level->*f)(); };
  };
  auto bind1 = [level](void (Level::*f)(eng::Vec2)) -> std::function<void(eng::Vec2)> {
    if (!f) return {};
    return [level, f](eng::Vec2 p) { (level->*f)(p); };
  };
  for (const ToolRecord<Level>& r : table) {
    const int i = r.tool;
    if (!tray.valid(i)) continue;
    tray.toolSlot[i] = r.slot;
    tray.toolTarget[i] = r.target;
    prompt[i] = r.prompt;
    BuildTrayImages(tray, this, i, r.trayImage, r.inUseImage, trayZ, inUseZ,
                    !order.empty() && order.front() == i);
    trayHooks_[i] = {r.homeOffset, r.hintFrom, r.keepTrayImage, r.pickHint};
    DeskTool& d = Desk(i);
    d.icon = tray.trayImage[i];
    if (tray.inUseImage[i]) d.inHand = {tray.inUseImage[i]};
    d.pickOffset = r.pickOffset;
    d.dragOffset = r.dragOffset;
    d.limits = r.limits;
    d.pick = r.pick;
    d.onPick = bind1(r.onPick);
    d.onTap = bind1(r.onTap);
    d.onRetake = bind1(r.onRetake);
    if (auto f = r.onMove) d.onMove = [level, f](eng::Vec2) { (level->*f)(); };
    d.onRelease = bind0(r.onRelease);
    d.onPhaseRelease = bind0(r.onPhaseRelease);
    d.onHint = bind0(r.onHint);
    if (auto f = r.onPhaseMove)
      d.onPhaseMove = [level, f](eng::Vec2 p, eng::Vec2 q) { (level->*f)(p, q); };
  }
}

// A copy of `image` made at `from` (parent's space, z) that jumps to `to`
// (height, one jump, `seconds`), turning `turn` degrees meanwhile, and is
// removed. Used for pieces that fall off the screen or land on the plate.
eng::Sprite* ThrowCopy(eng::Node* parent, const std::string& image, eng::Vec2 from, int z,
                       eng::Vec2 to, float height, float seconds, float turn = 0);
