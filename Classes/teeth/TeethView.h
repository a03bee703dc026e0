// The teeth surgery (level 4): a child in the dentist's chair seen from the
// front, mouth wide open. The child switches on the ceiling lamp, then the
// tools come up from the bottom edge in groups: the watering can fills the
// mouth with water, the suction pipe sucks it out, the cleaner polishes six
// yellow teeth, the tissue wipes the tongue, the cotton buds clean five dirt
// spots, and the plier pulls out the dirty teeth of each jaw. New teeth are
// chosen from a panel, the magnifier opens a close-up of the infected throat,
// and a tap on the cracked tooth opens the surgery popup that repairs it.
//
// Where to find what:
// - TeethView.cpp: the set-up order, the touch routing between the main
//   view and the three overlays, the timed hand-overs, the end of the level.
// - TeethSteps.h: the small pieces the step files share.
// - TeethOverlay.h: the overlays' own layer (opening, closing, the events
//   it takes, its closed callback).
// - TeethView_Tools.cpp: every view's tools by name, their records and the
//   one dispatch of picks, moves and releases.
// - TeethView_Patient.cpp: the dentist room and the patient built from face
//   sprites, the mouth layers, blinking, looking around, the eyes following
//   the finger, the moods (pain, crying, happiness), the praise vocal and the
//   hidden skeletal patient.
// - TeethView_MainTools.cpp: the lamp, the tool groups and how the five
//   cleaning tools of the main view are taken (watering can, suction pipe,
//   cleaner, tissue, cotton buds); TeethView_Cleaning.cpp: their moves,
//   endings and releases.
// - TeethView_Jaws.cpp: the plier that pulls out the dirty jaws, the
//   magnifier and the cracked tooth.
// - TeethView_Hints.cpp: the gliding and pulsing hand, the arrows at the
//   targets and the pulsing tool icon.
// - TeethView_Selection.cpp, TeethView_Infection.cpp, TeethView_Popup.cpp:
//   the tooth-selection panel, the infection close-up and the surgery popup
//   (the bad tooth taken out); TeethView_PopupScene.cpp: the popup's scene,
//   tools, opening and tool groups. TeethOverlay.h holds each overlay's
//   nodes.
// - TeethView_Repair.cpp: the popup's second half (the gap cleaned, drilled,
//   screwed, a new tooth, two stitches).
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>

#include "shell/LevelLayer.h"
#include "teeth/TeethOverlay.h"
#include "toolkit/NodePhases.h"

namespace eng {
class ParticleSystem;
class ProgressTimer;
class SkeletonAnimation;
class Sprite;
}  // namespace eng
class ParticleSetup;

class TeethView : public LevelLayer {
 public:
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<TeethView> create();
  std::string typeName() const override { return "TeethView"; }
  bool init();

  // The level follows one finger. Every event of it is offered to the
  // overlays in their order (the tooth-selection panel, the infection
  // close-up, the surgery popup); one that is open takes it, else a touch
  // began goes to the main view, and a move or an end too once every overlay
  // that follows moves is closed.
  void onTouchesBegan(const eng::TouchList& touches) override;
  void onTouchesMoved(const eng::TouchList& touches) override;
  void onTouchesEnded(const eng::TouchList& touches) override;

  // ---- the tools (TeethView_Tools.cpp) ---------------------------------------
  // The tool in hand, by name. Each view numbers its tools from 1, as the
  // probes' state lines show them; the view that is open says which of its
  // tools a number names. A tool that is taken again once placed has a
  // number for each phase.
  enum Tool : int {
    kNoTool = 0,
    // The main view.
    kWateringCan = 1,
    kSuctionPipe = 2,
    kCleaner = 3,
    kTissue = 4,
    kBud = 5,
    kPlier = 6,       // on its way to a jaw
    kPlierOnJaw = 7,  // holding a jaw, pulling it out
    kMagnifier = 8,
    // The infection close-up.
    kLaser = 1,
    kTonsilMachine = 2,
    kPasteTube = 3,
    kZoomSuction = 4,
    kLight = 5,  // the light carried by a finger in it
    // The surgery popup.
    kLip = 1,
    kPopupBud = 2,
    kInjection = 3,
    kPuller = 4,           // on its way to the bad tooth
    kPullerFirstPull = 5,  // on the tooth, loosening it
    kPullerLastPull = 6,   // on the loosened tooth
    kPopupPlier = 7,       // on its way to the tooth
    kPlierLoosening = 8,   // on the tooth, pulling it loose
    kPlierLifting = 9,     // lifting the loose tooth out and onto the plate
    kBloodPipe = 10,
    kPopupCan = 11,
    kWaterPipe = 12,
    kCutter = 13,       // on its way to the gum
    kCutting = 14,      // on the gum
    kDrill = 15,        // on its way to the stump
    kDrilling = 16,     // on the stump
    kScrewDriver = 17,  // on its way to the hole
    kScrewing = 18,     // in the hole
    kNewTooth = 19,
    kNeedle = 20,
  };
  // The three views a tool works in.
  enum class View { kMain, kCloseUp, kPopup };
  // One rule of a view: how a touch takes a tool (`pick`, tried in the
  // table's order; none where the record before takes this tool too), what
  // a move does with it in hand and what letting go does.
  struct ToolRecord {
    View view;
    Tool tool;  // kNoTool: a tap that takes no tool
    bool (TeethView::*pick)(eng::Vec2);
    void (TeethView::*move)(eng::Vec2);
    void (TeethView::*release)(eng::Vec2);
  };
  // Every view's records, each view's in the order its tools come.
  static std::span<const ToolRecord> ToolTable();

  // ---- phases kept in the sprites -------------------------------------------
  // A tool's tray (in the close-up the tool itself) carries the tool's
  // phase in its opacity: ready to be taken, placed on its target, a third
  // phase, dimmed (waiting for its turn, or used), faint (the close-up's
  // tools before and after their turn). A tool let go picks up again at its
  // phase.
  enum class TrayPhase : uint8_t {
    kReady = 255,
    kPlaced = 250,
    kThirdPhase = 245,
    kDimmed = 150,
    kFaint = 100,
  };
  // A dirty jaw: in the mouth, gripped by the plier, pulled out and waiting
  // for new teeth, renewed.
  enum class JawPhase : uint8_t { kDirty = 255, kGripped = 250, kOut = 245, kRenewed = 240 };
  enum class LampPhase : uint8_t { kOff = 255, kOn = 250 };
  // A design on the tooth-selection panel: it can be chosen, or was just
  // chosen (until the panel opens again).
  enum class DesignPhase : uint8_t { kChoosable = 255, kChosen = 250 };
  // The cracked tooth: waiting for the close-up, lit up for a tap, tapped.
  enum class CrackPhase : uint8_t { kWaiting = 250, kLit = 255, kTapped = 0 };
  // A spot rubbed clean (a yellow tooth, a dirt spot, a tonsil) fades by
  // 5 a move; the move that finds it at kLastRub takes it to kRubbedOut.
  enum class RubPhase : uint8_t { kLastRub = 10, kRubbedOut = 5 };
  // The water in the mouth grows with the watering can and shrinks with the
  // suction pipe; full once the can is done, empty once the pipe is.
  enum class WaterPhase : uint8_t { kEmpty = 0, kFull = 255 };
  // A target's tag: a wound waiting for paste, done, and the first target
  // of a group once the whole group is done.
  enum class TargetTag : int { kWaitingForPaste = 1, kDone = 10, kGroupDone = 20 };

  // A jaw pulled out, waiting for new teeth or renewed.
  static bool PulledOut(const eng::Node* jaw) {
    return InOpacityPhase(jaw, JawPhase::kOut) || InOpacityPhase(jaw, JawPhase::kRenewed);
  }
  // Rubbed down to its last rub, or out.
  static bool RubbedDown(const eng::Node* n) {
    return n->getOpacity() <= static_cast<uint8_t>(RubPhase::kLastRub);
  }
  // Rubbed out already (below the last rub).
  static bool RubbedOut(const eng::Node* n) {
    return n->getOpacity() < static_cast<uint8_t>(RubPhase::kLastRub);
  }

  // Creates the story card above the level and lets it freeze the level.
  void create_Story();

  // ---- the patient's moods (TeethView_Patient.cpp) ---------------------------
  void char_Random_Anim();
  void char_Pain_Anim();
  void char_Cry_Anim();
  void char_Happy_Anim();
  void appreciation_Vocal();

  // ---- main view (TeethView_MainTools.cpp) -----------------------------------
  // Brings the next group of tools up from the bottom edge.
  void mainView_next_Tool_Come_Effect();

  // ---- hints (TeethView_Hints.cpp) -------------------------------------------
  void show_MainView_Tool_Hand_Indication();
  void hide_MainView_Tool_Hand_Indication();
  void show_MainView_Arrow_Indication();
  void surgery_ZoomView_Arrow_Hint_Show();

  // ---- the overlays (TeethView_Selection.cpp, _Infection.cpp, _Popup.cpp) ----
  void scale_In_Teeth_Selection_Layer();
  void show_Injury_ZoomView();
  void show_surgery_ZoomView();
  // Closes the infection close-up once its four jobs are done and lights up
  // the cracked tooth.
  void zoomView_Completion_Particle();
  // The paste tube is put away (dimmed) after the last wound.
  void disableTube();

  // ---- the tooth-selection panel (TeethView_Selection.cpp) ------------------------

  // ---- the infection close-up (TeethView_Infection.cpp) -----------------------------
  // Brings the popup's next group of tools up from its bottom edge.
  void next_Tool_Come_Effect();
  // After the injection: the tooth puller's turn. After the last stitch:
  // the end of the level.
  void surgery_ZoomView_Tool_Visible();
  // The curtains close over the sprite patient and open on the skeletal one.
  void hide_MainView_Mouth();

  // ---- level state -------------------------------------------------------------
  ParticleSetup* particles = nullptr;
  eng::SkeletonAnimation* patientSkeleton = nullptr;
  unsigned charSoundId = 0;          // last cry or happy voice
  unsigned appreciationSoundId = 0;  // last praise vocal
  eng::Vec2 eyeballHomeLeft, eyeballHomeRight;
  Tool activeTool = kNoTool;
  int dragOffset = 0;
  float waterScale = 1.0f;
  int mainViewToolCount = 0;
  int handIndicationIndex = 0;
  int zoomViewToolCount = 0;
  int zoomViewHintIndex = 0;
  int surgeryStep = 0;
  int laserDone = 0, tonsilDone = 0, pasteDone = 0, injuryDone = 0;
  // The overlays, in the order they are asked for a finger's events.
  ToothSelectionPanel* toothSelectionLayer = nullptr;
  InfectionCloseUp* injuryZoomLayer = nullptr;
  SurgeryPopup* surgeryPopupLayer = nullptr;
  float blinkWait = 0;      // the blink interval, drawn once per visit
  eng::Vec2 previousTouch;  // the touch before the latest move (level space)

  // ---- the room and the patient ------------------------------------------------
  eng::Sprite* background = nullptr;
  eng::Sprite* hairBack = nullptr;  // characters 2 to 4
  eng::Sprite* body = nullptr;
  eng::Sprite* face = nullptr;
  eng::Sprite* eyeballLeft = nullptr;
  eng::Sprite* eyeballRight = nullptr;
  eng::Sprite* facePart = nullptr;  // the picture the moods swap
  eng::Sprite* eyebrow = nullptr;
  eng::Sprite* blink = nullptr;
  eng::Sprite* hairFront = nullptr;
  eng::Sprite* curtain[3] = {};
  eng::Sprite* lamp = nullptr;
  eng::Sprite* lampOn = nullptr;
  eng::Sprite* lightCone = nullptr;

  // ---- the mouth ------------------------------------------------------------------
  eng::Sprite* teeth = nullptr;
  eng::Sprite* mouthFront = nullptr;
  eng::Sprite* waterArea = nullptr;  // the watering target, never shown
  eng::Sprite* water = nullptr;      // grows with watering, shrinks with sucking
  eng::Sprite* lowerJaw = nullptr;   // carries its JawPhase
  eng::Sprite* upperJaw = nullptr;
  eng::Sprite* newLowerTeeth = nullptr;
  eng::Sprite* newUpperTeeth = nullptr;
  eng::Sprite* tissueDirt = nullptr;
  eng::Sprite* crack = nullptr;
  eng::Sprite* yellowTeeth[6] = {};
  eng::Sprite* cleanerDirt[5] = {};

  // ---- main-view tools ---------------------------------------------------------------
  eng::Sprite* toolTable = nullptr;
  eng::Sprite* wateringCan = nullptr;
  eng::Sprite* suctionPipe = nullptr;  // part 1, with the bubbles
  eng::Sprite* suctionHose = nullptr;  // part 2
  eng::Sprite* bubbles[2] = {};
  eng::Sprite* cleaner = nullptr;
  eng::Sprite* tissueBox = nullptr;
  eng::Sprite* tissueInBox = nullptr;
  eng::Sprite* budsBottle = nullptr;  // the one that is touched
  eng::Sprite* budBottle = nullptr;
  eng::Sprite* budCap = nullptr;
  eng::Sprite* plierTray = nullptr;   // placed: gripping, third phase: pulled
  eng::Sprite* plierPart2 = nullptr;  // the jaw half that is touched
  eng::Sprite* magnifierTray = nullptr;
  eng::Sprite* magnifierInHand = nullptr;
  eng::Sprite* plate = nullptr;
  eng::Sprite* plateTarget = nullptr;
  eng::Sprite* probe = nullptr;

  // ---- hints ---------------------------------------------------------------------------
  eng::Sprite* hintHand = nullptr;
  eng::Sprite* lampHand = nullptr;
  eng::Sprite* mainArrows[5] = {};
  eng::Sprite* squareHint = nullptr;
  // Popup nodes that some hints start from; they come with the popup's tools.

  // ---- the surgery popup (TeethView_Popup.cpp, TeethView_Repair.cpp) -------------------
  // Where a popup tray stands when its group is up (tall layout included).
  eng::Vec2 PopupHome(const eng::Node* tool) const;
  // The mouth in close-up.
  // Its tools: trays carry their TrayPhase.

  // ---- shared step pieces --------------------------------------------------------------
  // Touches off now and on again after `delay` (the latest request wins).
  void TouchesOnAfter(float delay);
  // Runs `fn` once after `delay` seconds of the level's running time.
  void After(float delay, std::function<void()> fn);
  // Wait 0.1 s, then "put sound.mp3" for 0.4 s.
  void PutSound();
  // The praise vocal, then after 1 s the prompt for `seconds`.
  void PraiseThenPrompt(const std::string& prompt, float seconds);
  void ToolBurst(eng::Vec2 at, float delay);
  void StartToolSound(const std::string& file);
  void StopToolSound();
  void ShowIcon(const std::string& image);
  void HideIcon();
  void ParkArrow(int n);  // arrows 1 to 5
  bool Touches(const eng::Node* a, const eng::Node* b) const;
  bool InBox(const eng::Node* n, eng::Vec2 p) const;
  void ShowPanel();
  void HidePanel();
  // Where a tray tool stands when its group is up (tall layout included).
  eng::Vec2 TrayHome(const eng::Node* tool) const;

 private:
  // ---- nodes and state that only the level's own steps use --------------------
  eng::Sprite* moodTimer = nullptr;  // runs an action while a mood plays
  int gripOffset = 0;
  unsigned toolSoundId = 0;
  int isToolSoundPlaying = 0;
  int lightPromptDone = 0;
  int arrowIndicationIndex = 0;
  eng::Sprite* whiteLeft = nullptr;
  eng::Sprite* whiteRight = nullptr;
  eng::Sprite* tear = nullptr;
  eng::Sprite* drops[7] = {};  // five pain drops, then two crying tears
  eng::Sprite* mouthBack = nullptr;
  eng::Sprite* throat = nullptr;
  eng::Sprite* tongue = nullptr;
  eng::Sprite* plierGripLower = nullptr;
  eng::Sprite* plierGripUpper = nullptr;
  eng::Sprite* wateringJet = nullptr;
  eng::Sprite* cleanerTop = nullptr;
  eng::Sprite* tissueInHand = nullptr;
  eng::Sprite* budInHand = nullptr;
  eng::Sprite* budTips[2] = {};
  eng::Sprite* plierPart1 = nullptr;
  eng::ParticleSystem* shower = nullptr;
  eng::ParticleSystem* dirtParticles = nullptr;
  eng::Sprite* probe2 = nullptr;
  float squareHintScale = 0.65f;
  // The dispatch every view's touches go through: the first record of the
  // view whose pick takes the touch, and the record of the tool in hand.
  void PickTool(View view, eng::Vec2 p);
  const ToolRecord* InHand(View view) const;
  void MoveTool(View view, eng::Vec2 p);
  void ReleaseTool(View view, eng::Vec2 p);
  void BuildLevelContent();
  // TeethView_Patient.cpp
  void BuildRoomAndPatient();
  void BuildLampAndMouth();
  void StartBlinking();
  void MoveEyesWithFinger(eng::Vec2 p);
  void EyesBackHome();
  // TeethView_MainTools.cpp
  void BuildMainTools();
  void BuildProbes();
  void StartWaterWobble(float s);
  bool TouchLamp(eng::Vec2 p);
  bool PickWateringCan(eng::Vec2 p);
  bool PickSuctionPipe(eng::Vec2 p);
  bool PickCleaner(eng::Vec2 p);
  bool PickTissue(eng::Vec2 p);
  bool PickBud(eng::Vec2 p);
  void MoveWateringCan(eng::Vec2 p);
  void MoveSuctionPipe(eng::Vec2 p);
  void MoveCleaner(eng::Vec2 p);
  void MoveTissue(eng::Vec2 p);
  void MoveBud(eng::Vec2 p);
  void ReleaseWateringCan(eng::Vec2 p);
  void ReleaseSuctionPipe(eng::Vec2 p);
  void ReleaseCleaner(eng::Vec2 p);
  void ReleaseTissue(eng::Vec2 p);
  void ReleaseBud(eng::Vec2 p);
  // The suction hose's two bubbles stop and hide (main view and popup).
  static void StopBubbles(eng::Sprite* const (&pair)[2]);
  void BudCapBack();
  void MainViewTouchBegan(eng::Vec2 p);
  void MainViewTouchMoved(eng::Vec2 p);
  void MainViewTouchEnded(eng::Vec2 p);
  // TeethView_Jaws.cpp
  void BuildJawTools();
  bool PickPlier(eng::Vec2 p);
  bool TakeHoldOfJaw(eng::Vec2 p);
  bool PickMagnifier(eng::Vec2 p);
  bool TapCrack(eng::Vec2 p);
  void PlacePlier(eng::Vec2 p);
  void GripJaw(bool lower);
  void PullJaw(eng::Vec2 p);
  void DropJaw(eng::Sprite* jaw);
  void MoveMagnifier(eng::Vec2 p);
  void ReleasePlier(eng::Vec2 p);
  void ReleaseJaw(eng::Vec2 p);
  void ReleaseMagnifier(eng::Vec2 p);
  // TeethView_Hints.cpp
  void BuildHints();
  void BuildToolIcon();
  // The overlays.
  // The watering can's jet comes on while the can is held (main view and popup).
  void StartWaterJet(eng::Sprite* jet);
  void BuildToothSelection();
  void BuildInjuryZoomView();
  void BuildSurgeryPopup();
  // The overlays in the order they are asked for a finger's events.
  std::array<TeethOverlay*, 3> Overlays() const;
  void SelectionTouchBegan(eng::Vec2 p);
  void InfectionTouchBegan(eng::Vec2 p);
  void InfectionTouchMoved(eng::Vec2 p);
  void InfectionTouchEnded(eng::Vec2 p);
  // TeethView_Infection.cpp
  bool InLitArea(const eng::Node* n) const;
  bool TakeZoomTool(eng::Vec2 p, eng::Sprite* tool, Tool id, bool grip, float x0, float x1);
  bool PickLaser(eng::Vec2 p);
  bool PickTonsilMachine(eng::Vec2 p);
  bool PickPasteTube(eng::Vec2 p);
  bool PickZoomSuction(eng::Vec2 p);
  bool CarryLight(eng::Vec2 p);
  void MoveLight(eng::Vec2 p);
  void ReleaseLaser(eng::Vec2 p);
  void ReleaseTonsilMachine(eng::Vec2 p);
  void ReleasePasteTube(eng::Vec2 p);
  void ReleaseZoomSuction(eng::Vec2 p);
  void MoveLaser(eng::Vec2 p);
  void MoveTonsilMachine(eng::Vec2 p);
  void MoveTube(eng::Vec2 p);
  void MoveZoomSuction(eng::Vec2 p);
  void PopupTouchBegan(eng::Vec2 p);
  void PopupTouchMoved(eng::Vec2 p);
  void PopupTouchEnded(eng::Vec2 p);
  // The popup's pieces (TeethView_Popup.cpp).
  void BuildPopupTools();
  void BuildRepairTools();
  void ParkPopupArrow();
  void PopupToolSoundOff();
  void PickPopupTool(eng::Sprite* tray, Tool tool, int hintIndex, const std::string& icon);
  bool GrabLip(eng::Vec2 p);
  bool PickPopupBud(eng::Vec2 p);
  bool PickInjection(eng::Vec2 p);
  bool Inject(eng::Vec2 p);
  bool PickPuller(eng::Vec2 p);
  bool GrabPuller(eng::Vec2 p);
  bool PickPopupPlier(eng::Vec2 p);
  bool GrabPopupPlier(eng::Vec2 p);
  void DragLip(eng::Vec2 p);
  void RubBudSpot(eng::Vec2 p);
  void PlaceInjection(eng::Vec2 p);
  void PlacePuller(eng::Vec2 p);
  void PullWithPuller(eng::Vec2 p);
  void PlacePopupPlier(eng::Vec2 p);
  void PullWithPlier(eng::Vec2 p);
  void LiftTooth(eng::Vec2 p);
  void DropToothOnPlate();
  void ReleaseMidWork(eng::Vec2 p);
  void ReleasePopupBud(eng::Vec2 p);
  void ReleaseInjection(eng::Vec2 p);
  void ReleasePuller(eng::Vec2 p);
  void ReleasePopupPlier(eng::Vec2 p);
  void ReleaseLiftedTooth(eng::Vec2 p);
  // The second half (TeethView_Repair.cpp).
  bool PickBloodPipe(eng::Vec2 p);
  bool PickPopupCan(eng::Vec2 p);
  bool PickWaterPipe(eng::Vec2 p);
  bool PickCutter(eng::Vec2 p);
  bool GrabCutter(eng::Vec2 p);
  bool PickDrill(eng::Vec2 p);
  bool GrabDrill(eng::Vec2 p);
  bool PickScrewDriver(eng::Vec2 p);
  bool GrabScrewDriver(eng::Vec2 p);
  bool PickNewTooth(eng::Vec2 p);
  bool PickNeedle(eng::Vec2 p);
  void SuckBlood(eng::Vec2 p);
  void Rinse(eng::Vec2 p);
  void SuckWater(eng::Vec2 p);
  void PlaceCutter(eng::Vec2 p);
  void Cut(eng::Vec2 p);
  void PlaceDrill(eng::Vec2 p);
  void Drill(eng::Vec2 p);
  void PlaceScrewDriver(eng::Vec2 p);
  void Screw(eng::Vec2 p);
  void MoveNewTooth(eng::Vec2 p);
  void MoveNeedle(eng::Vec2 p);
  void Stitch(bool first);
  void ReleasePopupSuction(eng::Vec2 p);
  void ReleasePopupCan(eng::Vec2 p);
  void ReleaseCutter(eng::Vec2 p);
  void ReleasePlacedDriver(eng::Vec2 p);
  void ReleaseNewTooth(eng::Vec2 p);
  void ReleaseNeedle(eng::Vec2 p);
  void EndOfTheLevel();
};
