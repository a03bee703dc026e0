// The arm surgery (level 2): the injured arm on the chair, the tool tray along
// the bottom edge and the zoom view of the wound.
#pragma once

#include <string>
#include <vector>

#include "arm_knee/LevelPhases.h"
#include "arm_knee/NodeHandle.h"
#include "arm_knee/TrayMachinery.h"

namespace eng {
class ProgressTimer;
class SkeletonAnimation;
}  // namespace eng
class HintAnimation;
class ParticleSetup;

class ArmView : public TrayLevel {
 public:
  // The arm's tools, in the order of the treatment; each value is the tool's
  // place in the tray's lists (and the number the traces and hint cards use).
  enum Tool : int {
    kBuds,
    kTweezers,
    kInjection,
    kIce,
    kSpray,
    kGel,
    kMagnifier,
    kSecondInjection,
    kDisinfectant,
    kRoller,
    kMarker,
    kKnife,
    kSpreader,
    kCutter,
    kPlucker,
    kSteelPlate,
    kDrill,
    kNeedle,
    kClosingTool,  // the skin-closing swipe, no tool in the hand
    kTools,        // how many records the table has
  };
  // The order in which the tools come.
  static const std::vector<int>& ToolOrder();

  // ---- phases, kept in the sprites (read and written through LevelPhases.h) --
  // The tweezers' in-use image: open, or holding the thorn its tag names.
  enum class TweezersPhase : uint8_t { kOpen = 255, kHoldingThorn = 254 };
  // The first injection's syringe: in the hand, or waiting at the spot its
  // tag names for the tap that injects. The second syringe is set back to
  // kInHand once it has injected.
  enum class SyringePhase : uint8_t { kInHand = 255, kWaitingForTap = 254 };
  // An injection spot on the arm.
  enum class InjectionSpotPhase : uint8_t { kToInject = 255, kInjected = 254 };
  // A gel scratch: its opacity leaves full once gelled (and fades out after),
  // its tag keeps that it was.
  enum class GelPhase : uint8_t { kBare = 255, kGelled = 254 };
  enum class GelMark : int { kGelled = 1 };
  // The knife's in-use image: not yet in the cut, or in it (its hint shown).
  enum class KnifePhase : uint8_t { kOutside = 255, kInCut = 254 };
  // The skin spreader's in-use image once it is set on the cut.
  enum class SpreaderPhase : uint8_t { kSet = 254 };
  // The bone the cutter cuts: whole, then after each of its first two cuts.
  enum class CutPhase : uint8_t { kWhole = 255, kFirstCut = 254, kSecondCut = 253 };
  // The infected bone, as the plucker swaps it for the new one: in the arm,
  // in the plucker, on the plate (the new bone comes), the new bone in the
  // plucker, the new bone in the arm.
  enum class BonePhase : uint8_t {
    kInArm = 255,
    kInPlucker = 254,
    kOnPlate = 253,
    kNewInPlucker = 252,
    kNewInArm = 251,
  };
  // The plate: at rest, or something was taken from it (a bolt, the needle).
  enum class PlatePhase : uint8_t { kAtRest = 255, kTakenFrom = 254 };
  // A bolt: on the plate, in its hole, screwed in by the drill.
  enum class BoltPhase : uint8_t { kOnPlate = 254, kInHole = 255, kScrewed = 254 };
  // A stitch of the closed cut: not yet sewn (unseen), or sewn.
  enum class StitchPhase : uint8_t { kToSew = 0, kSewn = 255 };
  // Which thorn the tweezers hold, which spot the syringe waits at, how many
  // bolts the steel plate has in its holes: the tags of those in-use images.
  int HeldThorn() const;
  void SetHeldThorn(int thorn);
  int SyringeSpot() const;
  void SetSyringeSpot(int spot);
  int BoltsPlaced() const;
  void SetBoltsPlaced(int bolts);

  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<ArmView> create();
  std::string typeName() const override { return "ArmView"; }
  bool init();

  // ---- the scene and the patient (ArmView_Scene.cpp) ----------------------
  void ShowPlate();
  void HidePlate();
  void PlayAnimations();
  void PlayAnimationContinous(const std::string& name);
  void PlayAnimationSound(const std::string& name);
  void PlayToolPickAnimation(eng::Vec2 point);
  void playStartingVocal();
  void playEndingVocal();
  // Tool burst of the particle layer.
  void ToolBurst(eng::Vec2 at, float delay) override;

  // ---- tray and main-view steps (ArmView_Tray.cpp, ArmView_MainSteps.cpp)
  // The arm's tools, one record each.
  static const std::vector<ToolRecord<ArmView>>& ToolTable();
  void EnableTool(int tool, float delay) override;
  void ShowToolPickHint(int tool) override;
  void OnToolPicked(int tool, eng::Vec2 touch) override;
  void CheckToolComplete();

  // ---- zoom-view steps and plaster (ArmView_Zoom.cpp, ArmView_Closing.cpp) -
  void EnableGear();

  // ---- level state -----------------------------------------------------------
  bool isHappyMode = false;
  bool isMagnifierEntered = false;
  bool isPlasterStage = false;
  int budTipState = 0;
  int markerCount = 0;
  int knifeIndex = 0;
  int stitchCount = 0;
  bool boltPlaced[4] = {};
  eng::Vec2 touchStart;

  std::vector<eng::Vec2> markPoints, cutPath, boltPoints, drillPoints, keptPoints;
  std::vector<std::string> happyMoods, sadMoods;

  // ---- nodes of the main view -------------------------------------------------
  eng::SkeletonAnimation* patient = nullptr;
  eng::SkeletonAnimation* patientBack = nullptr;  // made for patient 4 only
  eng::Sprite* bodyBack = nullptr;
  eng::Sprite* bodyFront = nullptr;
  eng::Sprite* arm = nullptr;
  eng::Sprite* chairPanel = nullptr;
  eng::Sprite* iceBruise = nullptr;
  eng::Sprite* budInjury[2] = {};
  eng::Sprite* gelInjury[2] = {};
  eng::Sprite* injectionSpot[2] = {};
  eng::Sprite* thorn[4] = {};
  eng::Sprite* zoomSpot = nullptr;
  eng::Sprite* sprayInjury[2] = {};
  eng::Sprite* budBoxParts[4] = {};  // box, bud, buds, cap
  eng::Sprite* budCap = nullptr;
  eng::Sprite* iceCube = nullptr;
  eng::Sprite* cutterBlade = nullptr;
  eng::Sprite* plate = nullptr;
  // The plate's thorns and bolt, and the new bone on it, go once the bolts
  // are screwed in (the new bone is made only when the old one is on the plate).
  NodeHandle<eng::Sprite> plateThorn[4];
  NodeHandle<eng::Sprite> plateBolt;
  eng::Sprite* bolt[4] = {};
  eng::Sprite* plasterTool = nullptr;
  eng::Sprite* plasterOnArm = nullptr;
  eng::Sprite* clock = nullptr;
  eng::Sprite* stitchesDone = nullptr;
  eng::Sprite* smallCut[2] = {};
  NodeHandle<eng::Sprite> newBone;
  ParticleSetup* particles = nullptr;
  HintAnimation* mainHint[3] = {};
  HintAnimation* spotHint[4] = {};
  HintAnimation* markHint[10] = {};

  // ---- nodes of the zoom view -------------------------------------------------
  eng::Layer* zoomLayer = nullptr;
  eng::Sprite* zoomBackground = nullptr;
  eng::Sprite* zoomArm = nullptr;
  eng::Sprite* underside = nullptr;
  eng::Sprite* infectedBone = nullptr;
  eng::Sprite* boneToCut = nullptr;
  eng::Sprite* guideLine = nullptr;
  eng::ProgressTimer* drawnLine = nullptr;
  eng::ProgressTimer* cutNode = nullptr;
  eng::ProgressTimer* gelSpread = nullptr;
  eng::Sprite* pool = nullptr;
  eng::Sprite* skinFlap[2] = {};
  eng::Sprite* spreaderHalf[2] = {};
  eng::Sprite* stitch[10] = {};

  // ---- plaster chooser ------------------------------------------------------------
  eng::Layer* plasterChooser = nullptr;
  eng::Sprite* thumbnail[6] = {};

 private:
  // The level's own scene, tools and steps.
  void BuildLevelContent();
  void BuildMainView();
  void BuildTray();
  void BuildZoomView();
  void BuildPlasterChooser();
  void BuildHintLayers();
  void FillPointLists();

  // Touch handling.
  void TouchBegan(eng::Vec2 p) override;
  void TouchMoved(eng::Vec2 p, eng::Vec2 previous) override;
  void TouchEnded(eng::Vec2 p) override;

 public:
  // The tools' own rules, named in ToolTable (public so the table can name
  // them).
  void PickBud(eng::Vec2 p);
  void PickIce(eng::Vec2 p);
  void PickSecondInjection(eng::Vec2 p);
  void PickMarker(eng::Vec2 p);
  void PickCutter(eng::Vec2 p);
  void ReleaseBud();
  void ReleaseTweezers();
  void ReleaseMarker();
  void ReleaseKnife();
  void ReleaseCutter();
  void ReleasePlucker();
  void ThrowBudAway();
  void DropHeldThorn();
  void FinishTweezers();

  // Each tool's hint arrows.
  void HintBuds();
  void HintThorns();
  void HintInjection();
  void HintIce();
  void HintSpray();
  void HintGel();
  void HintMagnifier();
  void HintSecondInjection();
  void HintDisinfectant();
  void HintRoller();
  void HintMarker();
  void HintKnife();
  void HintInfectedBone();
  void HintCutter();
  void HintDrill();
  void HintStitch();

  // Main-view steps, run on every move.
  void StepBuds();
  void StepTweezers();
  void StepInjection();
  void TapInjection(eng::Vec2 p);
  void StepIce();
  void StepSpray();
  void StepGel();
  void StepMagnifier();

  // Zoom-view steps.
  void StepSecondInjection();
  void TapSecondInjection(eng::Vec2 p);
  void StepDisinfectant();
  void StepRoller();
  void StepMarker();
  void StepKnife();
  void StepSpreader();
  void SwipeOpen(eng::Vec2 p, eng::Vec2 previous);
  void StepCutter();
  void StepPlucker();
  void RepickPlucker(eng::Vec2 p);
  // From the steel plate on (ArmView_Closing.cpp).
  void StepSteelPlate();
  void TakeBolt(eng::Vec2 p);
  void CarryBolt(eng::Vec2 p, eng::Vec2 previous);
  void DropBolt();
  void StepDrill();
  void SwipeClose(eng::Vec2 p, eng::Vec2 previous);
  void TakeNeedle(eng::Vec2 p);
  void Stitch(eng::Vec2 p, eng::Vec2 previous);
  void LetGoNeedle();
  void FinishSurgery();
  void PickPlaster(eng::Vec2 p);
  void MovePlaster(eng::Vec2 p);
  void ReleasePlaster();
  void ChoosePlaster(eng::Vec2 p);
};
