// The tool tray that the arm and knee levels share: one tray image and one
// in-use image per tool, the slots the tools slide into, the spots they are
// used on, which tools are done and which prompts were heard, the hint card
// that swings down from the top-left corner, the gliding pick hint, the
// spoken prompts and the throttled tool sounds. Each level keeps one of
// these and calls it from its own steps; the tray holds no node itself (the
// level's node tree owns them all).
#pragma once

#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/nodes/sprite.h"

class HintAnimation;
class SettingPanal;

// Tray opacities: a tool may be picked only at kToolReady; kToolWaiting marks
// one that is on the tray but waiting or done.
constexpr uint8_t kToolReady = 255;
constexpr uint8_t kToolWaiting = 155;

class ToolTray {
 public:
  // Sizes every per-tool list for `count` tools (all cleared).
  void Init(int count);
  int count() const { return static_cast<int>(trayImage.size()); }
  bool valid(int tool) const { return tool >= 0 && tool < count(); }

  // ---- per tool ------------------------------------------------------------
  std::vector<eng::Sprite*> trayImage;   // on the tray while available
  std::vector<eng::Sprite*> inUseImage;  // in the hand, parked while unused
  std::vector<eng::Vec2> toolSlot;       // place on the tray
  std::vector<eng::Vec2> toolTarget;     // spot the pick hint glides to
  std::vector<bool> toolDone;
  std::vector<bool> vocalPlayed;
  std::vector<std::string> prompt;  // spoken when first picked ("" = none)
  unsigned vocalEffectId = 0;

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
  // Tray image `tool` fades to kToolReady and tray image `tool` - 1 to
  // `previousOpacity`, each after `delay` over 1 s.
  void FadeInTool(int tool, float delay, uint8_t previousOpacity);
  // After 2.5 s a hand glides from the slot (plus `fromOffset`) to the
  // tool's target, 1 s per glide, until hidden. Clears the hints first.
  void ShowToolPickHint(int tool, eng::Vec2 fromOffset);
  // The hint card swings up (0.2 s, bounce-out). `onlyWhenStill`: leave it
  // alone while it is still moving.
  void SwingHintCardUp(bool onlyWhenStill = false);
  // The card shows the tool's picture and swings down (0.5 s, elastic-out).
  void SwingHintCardDown(int tool);
  // Card up and every hint layer cleared.
  void HideAllHint();
  // The tool's prompt, once per level: the previous prompt is cut off.
  void PlayToolVocal(int tool);
  // Plays the file unless the timer still runs its wait, then waits
  // `seconds` on it. True when the sound started.
  bool PlaySfxContinous(const std::string& file, float seconds);
  // The in-use image glides back to the tool's slot and the tray image
  // shows again (ToolBackToPositionEffect).
  void ReturnTool(int tool, float delay);
  void ShowPanel() const;
  void HidePanel() const;
};

// A copy of `image` made at `from` (parent's space, z) that jumps to `to`
// (height, one jump, `seconds`), turning `turn` degrees meanwhile, and is
// removed. Used for pieces that fall off the screen or land on the plate.
eng::Sprite* ThrowCopy(eng::Node* parent, const std::string& image, eng::Vec2 from, int z,
                       eng::Vec2 to, float height, float seconds, float turn = 0);
// Point `p` of `from`'s space in `to`'s space.
eng::Vec2 ConvertBetween(const eng::Node* from, const eng::Node* to, eng::Vec2 p);
// A square of side `side` centred on `centre`.
eng::Rect SquareAround(eng::Vec2 centre, float side);
