// The brain surgery's zoom view: the patient's head on the operating table,
// opened, cleaned and closed. The main view (`headSurgery2`) adds it as a
// child while it is open; it removes itself once the bandage is on.
//
// The operation runs in seven groups of tools (`stage`), one tray page each:
//   0 syringe, disinfectant, swab           3 laser
//   1 marker, scalpel, grabber (scalp)      4 tweezers, injection, cotton bud
//   2 scalpel, grabber (brain skin)         5 bone layer back, screws, screwdriver
//                                           6 scalp back, needle, bandage
// Where to look:
//   headSurgery.cpp          set-up order, the touch handlers and what every
//                            tool shares (pick, return, retry hints, gated
//                            sounds, the plate), the back key, removeView
//   headSurgery_Desk.cpp     the view's tools on the tool desk: the table of
//                            the groups' tools, the touches every group
//                            shares, taking a tool up and letting it go
//   headSurgery_Scene.cpp    every node and table of the view, the two masks
//   headSurgery_Opening.cpp  groups 0..3 and the stroke that cuts a mask
//   headSurgery_Closing.cpp  groups 4..6
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/nodes/sprite.h"
#include "shell/ScreenLayer.h"
#include "toolkit/NodePhases.h"
#include "toolkit/ToolDesk.h"

namespace eng {
class RenderTexture;
}
class HintAnimation;
class ParticleSetup;
class SettingPanal;

class headSurgery : public ScreenLayer, public ToolDesk {
 public:
  // Never used by the game: the view always lives inside the main view.
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<headSurgery> create();
  std::string typeName() const override { return "headSurgery"; }
  bool init();

  // ---- what the main view and the tests use --------------------------------
  // Takes the view off its parent and lets the main view take over again.
  void removeView();
  void startTuch() { setTouchOn(); }
  // The hint card of a tool ("hintPopUp%d.png"), shown with the tap sound.
  void hintDisplay(int n, bool show);
  // "Good job", "thank you" or "that's right"; the previous one is cut off.
  void appreciation_Vocal();
  // Ends the gated sound and opens the gate for the next one.
  void startRunSound();

  void onTouchesBegan(const eng::TouchList& touches) override;
  void onTouchesMoved(const eng::TouchList& touches) override;
  void onTouchesEnded(const eng::TouchList& touches) override;
  // Only silences the effects: the operation goes on.
  void onKeyBack() override;
  // However the view goes (the bandage, or the level left through the
  // settings panel), the main view is no longer shut out of the touches.
  void onExit() override;

  // ---- the tool in hand ---------------------------------------------------
  enum Tool {
    kNoTool = 0,
    kMarker = 1,
    kScalpel = 2,
    kGrabber = 3,
    kScalpel2 = 4,
    kGrabber2 = 5,
    kLaser = 6,
    kTweezers = 7,
    kInjection = 8,
    kBud = 9,
    kSyringe = 10,  // stage 0; 10..13 are the screws in stage 5
    kBottle = 11,
    kSwab = 12,
    kFirstScrew = 10,
    kScrewdriver = 14,
    kNeedle = 15,
    kBandage = 16,
    kTools,
  };
  // The order in which the tools come.
  static const std::vector<int>& ToolOrder();

  // The groups of the operation (`stage`), one tray page each.
  enum Stage {
    kNumbing = 0,           // syringe, disinfectant, swab
    kScalpRing = 1,         // marker, scalpel, grabber (scalp)
    kBrainSkin = 2,         // scalpel, grabber (brain skin)
    kLaserRing = 3,         // laser
    kThornsAndBubbles = 4,  // tweezers, injection, cotton bud
    kBoneLayerBack = 5,     // bone layer back, screws, screwdriver
    kScalpBack = 6,         // scalp back, needle, bandage
  };
  // What startScaleEfact shows: the hint again after a tool was let go
  // unfinished, or the hand-over to the next tool of the first group.
  enum HintStep {
    kRetryMarker = 1,
    kRetryScalpel = 2,
    kRetryGrabber = 3,
    kRetryScalpel2 = 4,
    kRetryGrabber2 = 5,
    kRetryLaser = 6,
    kRetryScrewdriver = 7,
    kRetryNeedle = 8,
    kSkinInjected = 10,
    kSkinPoured = 11,
    kSkinClean = 12,
  };
  // The hand-overs of the closing groups (compliteLayer4).
  enum ClosingStep { kDirtCleared = 1, kBoneLayerOn = 2, kScrewsTight = 3, kScalpOn = 4 };

  // The tools' hint cards, by the number of their picture ("hintPopUp%d.png").
  enum HintCard {
    kCardMarker = 1,
    kCardScalpel = 2,  // both scalpels
    kCardGrabber = 3,  // both grabbers
    kCardLaser = 4,
    kCardTweezers = 5,
    kCardInjection = 6,
    kCardBud = 7,
    kCardScrew = 8,
    kCardScrewdriver = 9,
    kCardNeedle = 10,
    kCardBandage = 11,
    kCardSyringe = 12,
    kCardBottle = 13,
    kCardSwab = 14,
  };

  // ---- phases kept in the sprites -------------------------------------------
  // The syringe's tag in the first group: its needle in the skin, injected.
  enum class SyringePhase { kInSkin = 20, kInjected = 30 };
  // A dot of the ring: to mark, marked, cut by the first scalpel, by the second.
  enum class DotPhase { kUnmarked = 10, kMarked = 20, kCut = 30, kCutTwice = 40 };
  // A layer taken back off the plate (bone layer, scalp): in the hand, back on.
  enum class SkinPhase { kInHand = 10, kBackOn = 20 };
  // The screwdriver's and the needle icon's tag: on the tray, in the hand.
  enum class TrayPhase { kOnTray = 10, kInHand = 20 };
  // A screw icon: on the tray, in the hand, in its hole, tightened.
  enum class ScrewPhase { kOnTray = 10, kInHand = 20, kInHole = 30, kTightened = 40 };
  // A thorn: in the head, held by the tweezers, out.
  enum class ThornPhase { kInHead = 10, kHeld = 20, kOut = 30 };
  // An air bubble: whole, the needle in it, burst.
  enum class BubblePhase { kWhole = 10, kNeedleIn = 20, kBurst = 30 };
  // A bit of dirt: on the head, on the bud, on the plate.
  enum class DirtPhase { kOnHead = 10, kOnBud = 20, kOnPlate = 30 };
  // A peel (scalp, brain skin): on the head, lifted by the grabber.
  enum class PeelPhase { kOnHead = 10, kLifted = 20 };
  // A tray icon's opacity: ready to be taken, or waiting (dimmed).
  enum class IconPhase : uint8_t { kWaiting = 150, kReady = 255 };

  // ---- state ----------------------------------------------------------------
  int artIndex = 0;
  int stage = kNumbing;
  int peelPhase = 0;
  eng::Vec2 touchPoint, previousTouchPoint, touchBeganPoint;
  eng::Vec2 cutPathPoint;
  int markCount = 0, cutCount = 0, thornCount = 0, bubbleCount = 0, dirtCount = 0;
  int screwCount = 0, stitchCount = 0;
  bool holdingThorn = false, bubbleInserted = false, carryingDirt = false;
  SoundGate loopSound{"startRunSound", true};  // the marker, the scalpels, the laser ...
  unsigned laserSoundId = 0, appreciationSoundId = 0;

  // ---- nodes ------------------------------------------------------------------
  SettingPanal* settingPanel = nullptr;
  HintAnimation* mainHint = nullptr;
  ParticleSetup* particles = nullptr;
  eng::Sprite* headBackground = nullptr;
  std::array<eng::Sprite*, 50> arrows{};
  eng::Sprite* bed = nullptr;
  eng::Sprite* headCharacter = nullptr;
  eng::Sprite* headCharacterCopy = nullptr;
  eng::RenderTexture* cutMask = nullptr;
  eng::RenderTexture* layerMask = nullptr;
  eng::Sprite* brain = nullptr;
  eng::Sprite* skullBack = nullptr;
  eng::Sprite* layerSkin = nullptr;
  eng::Sprite* brainSkin = nullptr;
  eng::Sprite* brainSkin2 = nullptr;
  eng::Sprite* brainPeel = nullptr;
  eng::Sprite* scalpSkin = nullptr;
  eng::Sprite* scalpPeel = nullptr;
  std::array<eng::Sprite*, 2> cuttingLines{};
  std::array<eng::Sprite*, 20> metalStitches{};
  std::array<eng::Sprite*, 13> stitches{};
  eng::Sprite* bandageOnHead = nullptr;
  std::array<eng::Sprite*, 7> bubbles{};
  std::array<eng::Sprite*, 5> dirtBits{};
  std::array<eng::Sprite*, 9> thorns{};
  std::array<eng::Sprite*, 9> thornCovers{};
  std::array<eng::Sprite*, 28> cuttingDots{};
  std::array<eng::Sprite*, 28> smallCuttingDots{};
  eng::Sprite* operatingTable = nullptr;
  std::array<eng::Layer*, 11> trayPages{};
  eng::Sprite* plate = nullptr;
  eng::Sprite* plateSkin = nullptr;
  eng::Sprite* plateItem = nullptr;
  eng::Sprite* hintPopup = nullptr;
  std::array<HintAnimation*, 14> stitchHints{};

  // The invisible brushes and probes: `eraser` and `burnProbe` also cut the
  // masks (they erase what they are drawn over).
  eng::Sprite* eraser = nullptr;
  eng::Sprite* burnProbe = nullptr;
  eng::Sprite* markerProbe = nullptr;

  // Tools: the icon on its tray page and the picture in the hand.
  eng::Sprite *syringeIcon = nullptr, *syringe = nullptr;
  eng::Sprite *bottleIcon = nullptr, *bottle = nullptr, *liquid = nullptr;
  eng::Sprite *swabIcon = nullptr, *swabLower = nullptr, *swabUpper = nullptr;
  eng::Sprite* cottonBall = nullptr;
  eng::Sprite *pencilIcon = nullptr, *pencilCap = nullptr, *pencil = nullptr;
  eng::Sprite *scalpelIcon = nullptr, *scalpel = nullptr;
  eng::Sprite *grabberIcon = nullptr, *grabber = nullptr;
  eng::Sprite *scalpelIcon2 = nullptr, *scalpel2 = nullptr;
  eng::Sprite *grabberIcon2 = nullptr, *grabber2 = nullptr;
  eng::Sprite *laserIcon = nullptr, *laser = nullptr, *laserLight = nullptr;
  eng::Sprite *tweezersIcon = nullptr, *tweezers = nullptr, *tweezersTip = nullptr;
  eng::Sprite* heldThorn = nullptr;
  eng::Sprite *injectionIcon = nullptr, *injection = nullptr;
  eng::Sprite *budBox = nullptr, *budBottle = nullptr, *budCap = nullptr, *bud = nullptr;
  std::array<eng::Sprite*, 4> screwIcons{};
  std::array<eng::Sprite*, 4> headScrews{};
  eng::Sprite* screwdriver = nullptr;
  eng::Sprite *needleIcon = nullptr, *needle = nullptr;
  eng::Sprite *bandageIcon = nullptr, *bandage = nullptr;

  // ---- tables (headSurgery_Scene.cpp) ---------------------------------------
  static const std::vector<eng::Vec2>& CuttingDotPoints();
  static const std::vector<eng::Vec2>& SmallCuttingDotPoints();
  static const std::vector<eng::Vec2>& StitchPoints();
  static const std::vector<eng::Vec2>& BubblePoints();
  static const std::vector<eng::Vec2>& InjectionPoints();
  static const std::vector<eng::Vec2>& DirtPoints();
  static const std::vector<eng::Vec2>& ThornPoints();
  static const std::vector<eng::Vec2>& ScrewPlaces();
  // Where the scalpels' start arrow points: the first dot still to cut.
  static constexpr int kStartArrow = 3;
  // Tag of an arrow's delayed appearance (its pulse runs on untouched).
  static constexpr int kArrowShowTag = 7001;

  // ---- stage hand-overs and retry hints ---------------------------------------
  void startScaleEfact(int k);
  void stopTexcherUpdate();
  void changeVariable();
  void compliteLayer4(int k);

  // ---- shared moves (headSurgery.cpp) ----------------------------------------
  // Node's box in the view's own space (for icons on the tray pages too).
  eng::Rect BoxInView(const eng::Node* n) const;
  // Where a node (on a tray page, say) stands in the view's space.
  eng::Vec2 ConvertBetweenView(const eng::Node* n) const;
  // A point of the view's space in the node's parent's space.
  eng::Vec2 InParentOf(const eng::Node* n, eng::Vec2 p) const;
  // Picked: icon shrunk away, the tool at the finger with its wobble, the
  // card of the tool up and the main hint away.
  void PickTool(int tool, eng::Sprite* icon, eng::Sprite* inUse, int card, bool bounce = false);
  // Back to the icon in 1 s and parked; the icon grows back after 1 s.
  void ReturnTool(eng::Sprite* inUse, eng::Sprite* icon, float delay = 0);
  void OneWayHint(float delay, eng::Vec2 from, eng::Vec2 to);
  // The retry hint of tool k, 1.1 s after a release that left it unfinished.
  void RetryHint(int k);
  void GatedSound(const char* file, float seconds);
  void PlateIn(float seconds, float delay = 0);
  void PlateOut(float seconds, float delay = 0);
  eng::Rect PlateDropSquare() const;
  void ShowArrow(int n, eng::Vec2 at, float delay);
  void ShowArrows(int first, int last, bool show);
  void HideArrow(int n);
  // Runs `what` on the view after `delay` seconds (stopped with the view).
  void After(float delay, std::function<void()> what);
  // Voice line played on the background after a delay, cut after its span.
  void SayAfter(float delay, const char* file, float seconds);
  void SetPanelShown(bool shown);
  // Where the art differs for the fourth patient.
  const char* ArtImage(const char* plain, const char* art4) const {
    return artIndex == 4 ? art4 : plain;
  }
  // The scalpels' start arrow on the first dot whose tag is `tag`.
  void ShowStartArrow(DotPhase phase);

  // ---- the scene (headSurgery_Scene.cpp) -------------------------------------
  void BuildArrows();
  void BuildHead();
  void BuildMasks();
  void BuildPieces();
  void BuildTrayPages();
  void BuildOpeningTools();
  void BuildClosingTools();
  void BuildPlate();
  void BuildPopupAndStitchHints();
  // A picture drawn once into a mask, its sprite then parked; clearing the
  // mask lets the next layer of art show.
  void DrawIntoMask(eng::RenderTexture* mask, eng::Sprite* art);
  void ClearMask(eng::RenderTexture* mask);
  // Erases the mask along the stroke from `cutPathPoint` to `to` with the
  // brush, one stamp per unit of length.
  void EraseStroke(eng::RenderTexture* mask, eng::Sprite* brush, eng::Vec2 to);
  void SlidePages(int from, int to, float delay, float seconds);

  // ---- the desk (headSurgery_Desk.cpp) -------------------------------------------
  // The group changes; the bone layer's group brings the screws onto the desk.
  void EnterStage(Stage next);
  void LoadTools();
  void LoadScrews();
  void AddToDesk(int tool, eng::Sprite* icon, Stage pickStage, Stage from, Stage to,
                 bool needsReady, std::function<bool()> canPick,
                 std::function<void(eng::Vec2)> onPick, std::function<void(eng::Vec2)> onMove,
                 std::function<void()> onRelease);
  eng::Rect IconBox(const DeskTool& t) const override;
  void BeforeRelease() override;
  void TouchBegan(eng::Vec2 p);
  bool BeganBeforePick(eng::Vec2 p);
  bool TakeSkinOffPlate(eng::Vec2 p);
  void TouchMoved(eng::Vec2 p);
  void InjectSkin();
  // The tools' own conditions for being taken.
  bool NoNeedleIn() const;
  bool BudBoxShut() const;
  bool ScrewdriverOnTray() const;
  bool NeedleOnTray() const;
  bool BandageNotOn() const;
  void PickSyringe(eng::Vec2 p);
  void PickBottle(eng::Vec2 p);
  void PickSwab(eng::Vec2 p);
  void PickMarker(eng::Vec2 p);
  void PickScalpel(eng::Vec2 p);
  void PickScalpel2(eng::Vec2 p);
  void PickFirstGrabber(eng::Vec2 p);
  void PickSecondGrabber(eng::Vec2 p);
  void PickLaser(eng::Vec2 p);
  void PickTweezers(eng::Vec2 p);
  void PickInjection(eng::Vec2 p);
  void PickBud(eng::Vec2 p);
  void PickScrew(int k);
  void PickScrewdriver(eng::Vec2 p);
  void PickNeedle(eng::Vec2 p);
  void PickBandage(eng::Vec2 p);
  void MoveFirstScalpel(eng::Vec2 p);
  void MoveSecondScalpel(eng::Vec2 p);
  void ReleaseSyringe();
  void ReleaseBottle();
  void ReleaseSwab();
  void ReleaseMarker();
  void ReleaseScalpel();
  void ReleaseGrabber();
  void ReleaseLaser();
  void ReleaseTweezers();
  void ReleaseInjection();
  void ReleaseBud();
  void ReleaseScrewdriver();
  void ReleaseNeedle();
  void ReleaseBandage();
  void ReleaseScrew();

  // ---- groups 0..3 (headSurgery_Opening.cpp) ----------------------------------
  void MoveSyringe(eng::Vec2 p);
  void MoveBottle(eng::Vec2 p);
  void MoveSwab(eng::Vec2 p);
  void MoveMarker(eng::Vec2 p);
  void MoveScalpel(eng::Vec2 p, eng::Sprite* tool, DotPhase from, DotPhase to, int done);
  void MoveGrabber(eng::Vec2 p);
  void MoveLaser(eng::Vec2 p);
  void PickGrabber(eng::Sprite* icon, eng::Sprite* tool, int tool_id);
  void SnipPeel();
  void PeelDropped();

  // ---- groups 4..6 (headSurgery_Closing.cpp) ----------------------------------
  void MoveTweezers(eng::Vec2 p);
  void MoveInjection(eng::Vec2 p);
  void InjectBubble();
  void MoveBud(eng::Vec2 p);
  void DirtOnPlate();
  void MoveLayerBack(eng::Vec2 p, eng::Sprite* skin);
  void MoveScrew(eng::Vec2 p);
  void MoveScrewdriver(eng::Vec2 p);
  void MoveNeedle(eng::Vec2 p);
  void MoveBandage(eng::Vec2 p);
  void ThornCounted();

 private:
  bool bandageOn = false;
};
