// The brain surgery's main view (level 3): hair, scalp and skin care on the
// patient's head, before the zoom view opens it and after it has closed.
//
// Where things are:
//   headSurgery2.cpp          set-up order, the touch handlers' common parts
//                             (eyes, settings panel, zoom guard), back key,
//                             the end of the level
//   headSurgery2_Scene.cpp    every node of the head and its point tables
//                             (hair pieces by art, trim points, bubbles,
//                             dirt, rashes, plasters, arrows)
//   headSurgery2_Patient.cpp  the patient: skeleton by art, moods and their
//                             sound gate, idle moods, thanks, hair bits, eyes
//   headSurgery2_Tools.cpp    the tray's pages as the desk's layout (the
//                             tool table, the order, the step ending),
//                             returning tools, the hints, band, hair,
//                             trimmer, tissue
//   headSurgery2_Tools2.cpp   syringe, ointment, swab, magnifier and the zoom
//                             view, plaster scissors, spray
#pragma once

#include <string>
#include <vector>

#include "engine/nodes/progress_timer.h"
#include "engine/nodes/render_texture.h"
#include "engine/particles/particle_system.h"
#include "engine/skeleton/skeleton.h"
#include "shell/LevelLayer.h"
#include "toolkit/NodePhases.h"
#include "toolkit/ToolDesk.h"

class HintAnimation;
class ParticleSetup;

// The main view's tools are on the tool desk: the tray's pages are its
// layout (a tool may be picked while its icon is ready on the page shown),
// `currentTool` is the tool in the hand.
class headSurgery2 : public LevelLayer, public ToolDesk {
 public:
  // The tools, by the numbers the level's hint cards ("2hintPopUp%d.png")
  // and its probes use; kNoTool is the empty hand.
  enum Tool {
    kNoTool = 0,
    kHairScissors = 1,
    kTrimmer = 2,
    kTissue = 3,
    kInjection = 4,
    kOintment = 5,
    kSwab = 6,
    kMagnifier = 7,
    kPlasterScissors = 8,
    kSpray = 9,
    kBandScissors = 50,
    kTools,
  };
  // The order in which the tools come.
  static const std::vector<int>& ToolOrder();

  // ---- phases kept in the sprites -------------------------------------------
  // A tray icon's opacity: ready to be picked, or waiting (dimmed).
  enum class IconPhase : uint8_t { kWaiting = 150, kReady = 255 };
  // The tag of a spot a tool works on (hair piece, trim point, dirt spot,
  // rash, plaster and its cut points, the head skin under the spray).
  enum class Spot { kToDo = 10, kDone = 20 };
  // The band's tag: whole, one knot cut, both knots cut.
  enum class BandPhase { kWhole = 10, kOneKnotCut = 20, kBothKnotsCut = 30 };
  // An air bubble's tag: whole, the needle in it, burst.
  enum class BubblePhase { kWhole = 10, kNeedleIn = 20, kBurst = 30 };
  // The tissue box's tag: a tissue may be taken, or one is out.
  enum class TissueBoxPhase { kReady = 10, kTissueOut = 20 };

  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<headSurgery2> create();
  std::string typeName() const override { return "headSurgery2"; }
  bool init();

  void onTouchesBegan(const eng::TouchList& touches) override;
  void onTouchesMoved(const eng::TouchList& touches) override;
  void onTouchesEnded(const eng::TouchList& touches) override;

  // Creates the story card above the level and lets it freeze the level.
  void create_Story();
  void startTuch() { setTouchOn(); }

  // ---- the patient (headSurgery2_Patient.cpp) -----------------------------
  void hintDisplay(int n, bool show);
  // The card goes away (showing the first tool's picture, ready for the next).
  void HideHintCard();
  // Plays the patient's voice for a mood, at most once every 1.5 s.
  void PlayAnimationSound(const char* animation);
  void appreciation_Vocal();
  void Random_Animation();
  void Random_Animation2();
  void ParticleGenerator(eng::Vec2 point);
  void RemoveChildSeq(eng::Node* node);
  // The eyes: an eyeball picture moved inside its socket by whole pixels.
  bool EyeRotation_setTexture(const std::string& image, const std::string& slot, float dx,
                              float dy);
  eng::ImageAttachment EyeRotation_regionWithTexture2d(const std::string& image,
                                                       const std::string& slot, float dx, float dy);

  // ---- the tools (headSurgery2_Tools*.cpp) --------------------------------
  void stopParticle();
  // The zoom view has closed: the room comes back on the next frame.
  void zoomViewClosed();
  void openZoomView();
  void cuttingAction(int piece);
  void cuttingAction2(int plaster);
  void cuttingAction3();
  void startScaleEfact(int step);
  void view_Finish();

  // ---- state ---------------------------------------------------------------
  int artIndex = 0;
  // The magnifier is on the head and the zoom view on its way: the view takes
  // no touches until the zoom view (modal) is there to take them.
  bool zoomViewComing = false;
  eng::Vec2 touchPoint, previousTouchPoint;
  eng::Vec2 leftEyeBase, rightEyeBase;
  std::vector<std::string> sadAnimations, idleAnimations;
  unsigned appreciationSoundId = 0;

  bool leftKnotCut = false, rightKnotCut = false;
  int hairCutCount = 0;
  int trimCount = 0;
  int dirtCount = 0;
  int injectionCount = 0;
  bool injectionInserted = false;
  int ointmentCount = 0;
  int rashCount = 0;
  int plasterCount = 0;
  SoundGate rubSound{"loopSoundBusy", false};  // the tissue, the swab, the spray
  unsigned trimmerSoundId = 0;

  // ---- nodes (owned by the tree) -------------------------------------------
  eng::RenderTexture* hairMask = nullptr;
  eng::Sprite* toolProbe = nullptr;
  HintAnimation* mainHint = nullptr;
  HintAnimation* roundHintA = nullptr;
  HintAnimation* roundHintB = nullptr;
  ParticleSetup* particles = nullptr;
  eng::Sprite* arrows[50] = {};
  eng::Sprite* background = nullptr;
  eng::Sprite* chair = nullptr;
  eng::SkeletonAnimation* patient = nullptr;
  eng::Sprite* headSkin = nullptr;
  eng::Sprite* headHair = nullptr;
  eng::Sprite* band = nullptr;
  eng::Sprite* trimPoints[37] = {};
  eng::Sprite* bubbles[6] = {};
  eng::Sprite* dirtSpots[7] = {};
  eng::Sprite* cutMarkLeft = nullptr;
  eng::Sprite* cutMarkRight = nullptr;
  eng::Sprite* rashes[9] = {};
  eng::Sprite* hairPieces[39] = {};
  eng::Sprite* plasters[4] = {};
  eng::Sprite* plasterCutPoints[12] = {};
  eng::Sprite* hintPopup = nullptr;

  eng::Sprite* trayPanel = nullptr;
  eng::Layer* trayPages[6] = {};
  eng::Sprite* bandScissorsIcon = nullptr;
  eng::Sprite* hairScissorsIcon = nullptr;
  eng::Sprite* trimmerIcon = nullptr;
  eng::Sprite* tissueBox = nullptr;
  eng::Sprite* tissueOnBox = nullptr;
  eng::Sprite* injectionIcon = nullptr;
  eng::Sprite* ointmentIcon = nullptr;
  eng::Sprite* swabIcon = nullptr;
  eng::Sprite* magnifierIcon = nullptr;
  eng::Sprite* plasterScissorsIcon = nullptr;
  eng::Sprite* sprayIcon = nullptr;

  eng::Sprite* backBlade = nullptr;
  eng::Sprite* frontBlade = nullptr;
  eng::Sprite* trimmer = nullptr;
  eng::Sprite* tissue = nullptr;
  eng::Sprite* injection = nullptr;
  eng::Sprite* needleProbe = nullptr;
  eng::Sprite* ointment = nullptr;
  eng::Sprite* swabLower = nullptr;
  eng::Sprite* swabUpper = nullptr;
  eng::Sprite* cottonBall = nullptr;
  eng::Sprite* magnifier = nullptr;
  eng::Sprite* spray = nullptr;
  eng::Sprite* sprayMist = nullptr;
  eng::ParticleSystem* scissorsParticle = nullptr;
  eng::ParticleSystem* bandCutParticle = nullptr;
  eng::ParticleSystem* dirtParticle = nullptr;
  eng::Sprite* eraser = nullptr;
  eng::ProgressTimer* ointmentBarRight = nullptr;
  eng::ProgressTimer* ointmentBarLeft = nullptr;

  // The number of hair pieces of the patient's art.
  int HairPieceCount() const;
  // A node's box in this layer's space (tray icons live on the pages).
  eng::Rect BoxInLayer(const eng::Node* node) const;

 private:
  // ---- set-up pieces (headSurgery2_Scene.cpp) ------------------------------
  void BuildLevelContent();
  void BuildMasksHintsAndArrows();
  void BuildPatient();
  void BuildHead();
  void BuildHairPieces();
  void BuildPlasters();
  void BuildHintPopup();
  // ---- tray (headSurgery2_Tools.cpp) --------------------------------------
  void BuildTray();
  void BuildTools();
  // What every finished step shares: the hand is emptied, the tool is done,
  // its icons wait and the next tool's are ready.
  struct StepEnd {
    bool dimIcons = true;   // this tool's icons wait
    bool lightNext = true;  // the next tool's icons are ready
  };
  void FinishStep(int tool, const StepEnd& end);
  // The tool's icons on its page (the tissue has two).
  std::vector<eng::Sprite*> IconsOf(int tool) const;
  void SetIcons(int tool, IconPhase phase);

  // ---- patient helpers -----------------------------------------------------
  // Clears the tracks, plays the mood once and its voice.
  void SetMood(const char* name);
  // The same, only when the patient is not already reacting; it then counts
  // as busy for twice the mood's length.
  void MoodWhenIdle(const char* name);
  void StartRandomAnimation();
  void StopRandomAnimation();
  void HideHairSlots();
  void MoveEyes(eng::Vec2 touch);
  void ResetEyes();
  void StoreEyeBases();

  // ---- common tool moves ---------------------------------------------------
  void TouchBegan(eng::Vec2 p);
  void TouchMoved(eng::Vec2 p);
  void TouchEnded(eng::Vec2 p);
  void StartPick(eng::Sprite* icon, std::initializer_list<eng::Sprite*> inUse, eng::Vec2 offset);
  void ReturnToTray(eng::Sprite* tool, eng::Sprite* icon, bool iconToDesignScale = false);
  void RetryHint(int k);
  void OneWayHint(float delay, eng::Vec2 from, eng::Vec2 to);
  void TwoWayHint(float delay, eng::Vec2 a, eng::Vec2 b);
  void PromptAfter(float delay, const char* file, float seconds, eng::Node* on = nullptr);
  // Page `from` slides down and page `to` up after `delay`; `to` is shown.
  void SlidePages(int from, int to, float delay);
  void Snip();
  void RubSound(const char* file, float gap);
  void ShowArrows(int first, int last, bool show);
  // Puts the hair scissors' six arrows on hair pieces still to cut.
  void PointHairArrows();
  void PlaceProbe(eng::Vec2 p);
  bool ProbeMeets(const eng::Node* target) const;

  // ---- the steps (the tray's table names the picks) --------------------------
 public:
  void PickBandScissors(eng::Vec2 p);
  void MoveBandScissors(eng::Vec2 p);
  void CutKnot(bool left);
  void ReleaseBandScissors();
  void PickHairScissors(eng::Vec2 p);
  void MoveHairScissors(eng::Vec2 p);
  void ReleaseHairScissors();
  void PickTrimmer(eng::Vec2 p);
  void MoveTrimmer(eng::Vec2 p);
  void ReleaseTrimmer();
  void PickTissue(eng::Vec2 p);
  void MoveTissue(eng::Vec2 p);
  void ReleaseTissue();
  void PickInjection(eng::Vec2 p);
  void MoveInjection(eng::Vec2 p);
  void InjectBubble();
  void ReleaseInjection();
  void PickOintment(eng::Vec2 p);
  void MoveOintment(eng::Vec2 p);
  void ApplyOintment(bool right);
  void ReleaseOintment();
  void PickSwab(eng::Vec2 p);
  void MoveSwab(eng::Vec2 p);
  void ReleaseSwab();
  void PickMagnifier(eng::Vec2 p);
  void MoveMagnifier(eng::Vec2 p);
  void ReleaseMagnifier();
  void PickPlasterScissors(eng::Vec2 p);
  void MovePlasterScissors(eng::Vec2 p);
  void ReleasePlasterScissors();
  void PickSpray(eng::Vec2 p);
  void MoveSpray(eng::Vec2 p);
  void ReleaseSpray();
  void HairGrownBack();
  void PlayClosingWords();

 private:
  bool bladesMirrored = false;
};
