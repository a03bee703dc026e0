// The arm surgery (level 2): the injured arm on the chair, the tool tray along
// the bottom edge and the zoom view of the wound.
#pragma once

#include <string>
#include <vector>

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

  // ---- zoom-view steps and plaster (ArmView_Zoom.cpp) ---------------------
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
  eng::SkeletonAnimation* patientBack = nullptr;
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
  eng::Sprite* plateThorn[4] = {};
  eng::Sprite* plateBolt = nullptr;
  eng::Sprite* bolt[4] = {};
  eng::Sprite* plasterTool = nullptr;
  eng::Sprite* plasterOnArm = nullptr;
  eng::Sprite* clock = nullptr;
  eng::Sprite* stitchesDone = nullptr;
  eng::Sprite* smallCut[2] = {};
  eng::Sprite* newBone = nullptr;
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
