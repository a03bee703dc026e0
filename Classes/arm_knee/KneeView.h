// The knee surgery (level 1): the cracked knee under the lamp, the tool tray
// along the bottom edge and the zoom view of the knee. The level starts in
// the dark; the child switches the light on, then treats the leg with
// fourteen tools and ends with a knee brace.
//
// The scene, the x-ray sheet, the plates and the end of the level are in
// KneeView_Scene.cpp; the tool table, the tray's rules and the steps on the
// leg (ice to lamp) in KneeView_MainSteps.cpp; the steps inside the zoom
// view (x-ray to cotton) in KneeView_Zoom.cpp.
#pragma once

#include <vector>

#include "arm_knee/LevelPhases.h"
#include "arm_knee/NodeHandle.h"
#include "arm_knee/TrayMachinery.h"

namespace eng {
class ProgressTimer;
class RenderTexture;
}  // namespace eng
class HintAnimation;
class ParticleSetup;

class KneeView : public TrayLevel {
 public:
  // The knee's tools, in the order of the treatment; each value is the tool's
  // place in the tray's lists (and the number the traces and hint cards use).
  enum Tool : int {
    kIce,
    kThornPlucker,
    kOintment,
    kInjection,
    kBandage,
    kLamp,
    kXray,
    kMarker,
    kKnife,
    kTongs,
    kKneeCapPlucker,
    kNeedle,
    kFilm,  // the ointment again, on the closed cut
    kCotton,
    kTools,  // how many records the table has
  };
  // The order in which the tools come.
  static const std::vector<int>& ToolOrder();

  // ---- phases, kept in the sprites (read and written through LevelPhases.h) --
  // The light switch: off (the dark start), or switched on.
  // (kEndingBegun: the end of the level has taken the switch's own picture
  // away; its beam stays.)
  enum class SwitchPhase : uint8_t { kOff = 255, kOn = 254, kEndingBegun = 0 };
  // The thorn plucker's in-use image: open, or holding the thorn its tag
  // names.
  enum class ThornPluckerPhase : uint8_t { kOpen = 255, kHoldingThorn = 254 };
  // A thorn's place on the plate, once the plucker has put it there.
  enum class PlateThornPhase : uint8_t { kOnPlate = 254 };
  // An ointment spot: bare, or creamed (it fades out after).
  enum class OintmentSpotPhase : uint8_t { kBare = 255, kCreamed = 254 };
  // An injection spot: to inject, or the syringe has settled at it.
  enum class InjectionSpotPhase : uint8_t { kToInject = 255, kSyringeAt = 254 };
  // A bandage: on the leg (or still to be put on), or torn off.
  enum class BandagePhase : uint8_t { kOn = 255, kTornOff = 254 };
  // The knife's in-use image: not yet in the cut, or in it (its hint shown).
  enum class KnifePhase : uint8_t { kOutside = 255, kInCut = 254 };
  // The knee-cap plucker's in-use image, as it swaps the broken knee cap for
  // the new one: empty, holding the broken one, emptied on the plate, holding
  // the new one.
  enum class KneeCapPhase : uint8_t {
    kEmpty = 255,
    kHoldingBroken = 254,
    kEmptied = 253,
    kHoldingNew = 252,
  };
  // A stitch of the closed cut: not yet sewn (unseen), or sewn.
  enum class StitchPhase : uint8_t { kToSew = 0, kSewn = 255 };
  // Which thorn the thorn plucker holds: the tag of its in-use image.
  int HeldThorn() const;
  void SetHeldThorn(int thorn);

  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<KneeView> create();
  std::string typeName() const override { return "KneeView"; }
  bool init();

  // ---- the scene (KneeView_Scene.cpp) ---------------------------------------
  void playStartingVocal();
  void playEndingVocal();
  void ShowPlate();
  void HidePlate();
  // The zoom plate slides in from the left (side 1) or the right (side 0).
  void ShowPlateZoomView(int side, float delay);
  void HidePlateZoomView(int side, float delay);
  // The x-ray sheet: cleared and covered with the zoom view's pictures, then
  // the eraser punches the hole the bones show through.
  void clear_texture();
  void draw_taxture();
  void DisablexRay();
  void StopClockSound();
  // The end sequence has run: it took the light switch's picture away.
  bool EndingBegun() const { return InOpacityPhase(lightSwitch, SwitchPhase::kEndingBegun); }
  void ToolBurst(eng::Vec2 at, float delay) override;

  // ---- the tray (KneeView_MainSteps.cpp) -----------------------------------
  static const std::vector<ToolRecord<KneeView>>& ToolTable();
  void HideAllHint() override;
  void ShowToolPickHint(int tool) override;
  void ToolEntry(int first, int last, float delay) override;
  void OnToolPicked(int tool, eng::Vec2 touch) override;
  void CheckToolComplete();

  // ---- level state ------------------------------------------------------------
  bool isBraceFitted = false;
  bool firstGroupDone = false;
  unsigned clockSoundId = 0;
  int markerCount = 0;
  int knifeIndex = 0;
  int stitchCount = 0;
  int tongsStep = 1;
  eng::Vec2 tongsTarget;
  eng::Vec2 syringeRest[2];
  eng::Vec2 keptPoints[2];
  std::vector<eng::Vec2> markPoints, knifePoints;

  // ---- nodes of the main view -------------------------------------------------
  eng::Sprite* panel = nullptr;
  eng::Sprite* lightSwitch = nullptr;
  eng::Sprite* lightBeam = nullptr;
  eng::Sprite* leg = nullptr;
  eng::Sprite* iceBruise = nullptr;
  eng::Sprite* iceCube = nullptr;
  eng::Sprite* bandageSpot[2] = {};
  eng::Sprite* ointmentSpot[2] = {};
  eng::Sprite* injectionSpot[2] = {};
  eng::Sprite* thorn[2] = {};
  eng::Sprite* lampSpot[2] = {};
  eng::Sprite* bandage[2] = {};
  eng::Sprite* clock = nullptr;
  eng::Sprite* clockDial = nullptr;
  eng::Sprite* plate = nullptr;
  eng::Sprite* plateThorn[2] = {};
  eng::Sprite* xrayEraser = nullptr;
  eng::Sprite* xrayNewBone = nullptr;
  eng::Sprite* xrayBrokenBone = nullptr;
  eng::RenderTexture* xraySheet = nullptr;
  eng::Sprite* zoomPlate = nullptr;
  eng::Sprite* zoomPlateBone = nullptr;
  eng::Sprite* stitchesDone = nullptr;
  eng::Sprite* kneeBrace = nullptr;
  ParticleSetup* particles = nullptr;
  HintAnimation* hintA = nullptr;
  HintAnimation* hintB = nullptr;
  HintAnimation* hintC = nullptr;
  HintAnimation* markHint[10] = {};

  // ---- nodes of the zoom view -------------------------------------------------
  eng::Layer* zoomLayer = nullptr;
  eng::Sprite* zoomBackground = nullptr;
  eng::Sprite* openedLeg = nullptr;
  eng::Sprite* legUnderside = nullptr;
  eng::Sprite* kneeBone = nullptr;
  eng::Sprite* spareNewBone = nullptr;
  eng::Sprite* liftedLeg = nullptr;
  NodeHandle<eng::Sprite> guideLine;  // goes once the six marks are made
  eng::ProgressTimer* drawnLine = nullptr;
  eng::ProgressTimer* cutNode = nullptr;
  eng::ProgressTimer* ointmentFilm = nullptr;
  eng::Sprite* stitch[11] = {};

  // ---- the tools' own rules (named in ToolTable) -------------------------------
  // Main view (KneeView_MainSteps.cpp).
  void PickIce(eng::Vec2 touch);
  void PickLamp(eng::Vec2 touch);
  void StepIce();
  void StepThorns();
  void ReleaseThornPlucker();
  void StepOintment();
  void StepInjection();
  void TapInjection(eng::Vec2 touch);
  void StepBandage();
  void TearBandage(eng::Vec2 touch);
  void StepLamp();
  void HintIce();
  void HintThorns();
  void HintOintment();
  void HintInjection();
  void HintBandage();
  void HintLamp();
  // Zoom view (KneeView_Zoom.cpp).
  void PickXray(eng::Vec2 touch);
  void StepXray();
  void ReleaseXray();
  void PickMarker(eng::Vec2 touch);
  void StepMarker();
  void StepKnife();
  void ReleaseKnife();
  void StepTongs();
  void TapTongs(eng::Vec2 touch);
  void StepKneeCap();
  void RetakeKneeCap(eng::Vec2 touch);
  void ReleaseKneeCap();
  void StepNeedle();
  void StepFilm();
  void PickCotton(eng::Vec2 touch);
  void StepCotton();
  void HintMarker();
  void HintKnife();
  void HintKneeBone();
  void HintStitch();
  void HintCut();

 private:
  void TouchBegan(eng::Vec2 p) override;
  void TouchMoved(eng::Vec2 p, eng::Vec2 previous) override;
  void TouchEnded(eng::Vec2 p) override;
  void BuildLevelContent();
  void BuildMainView();
  void BuildTray();
  void BuildZoomView();
  void BuildXray();
  void BuildHintLayers();
  // What the x-ray sheet's still part was last drawn from (the sheet keeps
  // that picture).
  std::vector<double> sheetDrawnFrom;

  // The light switch, the end of the treatment and the knee brace.
  void SwitchOnLight();
  void StartEnding();
  void MoveBrace(eng::Vec2 p);
  void ReleaseBrace();
  // The knee-cap plucker's last move, the new knee cap into the knee.
  void PutInNewKneeCap(eng::Sprite* plucker);
  // The ending of the zoom-view steps.
  void HandOver(int tool, eng::Vec2 burstAt, float burstDelay, bool returnTool = true);
};
