// One of the teeth level's three overlays: the tooth-selection panel, the
// infection close-up and the surgery popup. Each is a layer of its own over
// the level, drawn at scale 0 while closed; it scales in to open and out to
// close, and tells the level through its closed callback once its closing
// has run.
//
// Its touches are its own: the level follows one finger for the main view
// and every overlay alike (a second hand moves nothing anywhere), moves the
// patient's eyes with it and shows the settings panel at its end, then asks
// the overlays in their order whether one takes the event. An open overlay
// takes the events it has a handler for; a finger that came down on the main
// view is taken over by an overlay that opens during the drag.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/layer.h"

namespace eng {
class Node;
class ParticleSystem;
class ProgressTimer;
class SkeletonAnimation;
class Sprite;
}  // namespace eng

class TeethOverlay : public eng::Layer {
 public:
  // What the overlay does with a finger's events, in level coordinates (the
  // overlay covers the level, so a point of the level is a point of it).
  struct Touches {
    std::function<void(eng::Vec2)> began, moved, ended;
  };
  // A fresh overlay of the kind, closed.
  template <class Overlay = TeethOverlay>
  static std::shared_ptr<Overlay> create(Touches touches) {
    auto overlay = std::make_shared<Overlay>();
    static_cast<TeethOverlay&>(*overlay).touches_ = std::move(touches);
    overlay->setScale(0);
    return overlay;
  }
  std::string typeName() const override { return "TeethOverlay"; }

  // Open: at full size (or growing past it as it opens and closes).
  bool IsOpen() const { return getScaleX() >= 1.0f; }
  // Closed: shrunk to nothing.
  bool IsClosed() const { return getScaleX() <= 0.0f; }
  // Opening or closing, or running any other action of its own.
  bool IsBusy() const { return getNumberOfRunningActions() > 0; }
  // Whether it has anything to do with a moving finger: while it is not
  // closed, the main view hears no move and no end.
  bool FollowsMoves() const { return static_cast<bool>(touches_.moved); }

  // Grows to 1.1 in `grow` s, then settles at 1 in `settle` s.
  void Open(float grow, float settle);
  // Runs `steps` (its closing), then tells the level it has closed.
  void Close(std::vector<eng::FiniteActionPtr> steps);

  // The finger's event, if the overlay takes it now.
  bool TakeBegan(eng::Vec2 p) { return Take(touches_.began, p); }
  bool TakeMoved(eng::Vec2 p) { return Take(touches_.moved, p); }
  bool TakeEnded(eng::Vec2 p) { return Take(touches_.ended, p); }

 private:
  bool Take(const std::function<void(eng::Vec2)>& handler, eng::Vec2 p) {
    if (!handler || !IsOpen()) return false;
    handler(p);
    return true;
  }
  Touches touches_;
};

// The tooth-selection panel (TeethView_Selection.cpp) and its ten designs.
class ToothSelectionPanel : public TeethOverlay {
 public:
  std::string typeName() const override { return "ToothSelectionPanel"; }
  eng::Sprite* panelTeeth[10] = {};  // each carries its DesignPhase
};

// The infection close-up (TeethView_Infection.cpp): the throat, its targets
// and the four tools that work in its lit circle.
class InfectionCloseUp : public TeethOverlay {
 public:
  std::string typeName() const override { return "InfectionCloseUp"; }
  eng::ParticleSystem* tonsilDebris = nullptr;
  eng::ParticleSystem* laserSparks = nullptr;
  eng::Sprite* zoomThroat = nullptr;
  eng::Sprite* zoomTongue = nullptr;
  eng::Sprite* injuries[4] = {};  // suction targets
  eng::Sprite* tonsils[4] = {};   // tonsil-machine targets
  eng::Sprite* cutMarks[4] = {};  // tube targets
  eng::ProgressTimer* pasteBars[4] = {};
  eng::SkeletonAnimation* germSkeletons[2] = {};
  eng::Sprite* germs[2] = {};        // laser targets, hidden until hit
  eng::Sprite* zoomLight = nullptr;  // the dark picture around the lit circle
  eng::Sprite* litArea = nullptr;    // never shown: where the tools work
  eng::Sprite* laser = nullptr;
  eng::Sprite* laserBeam = nullptr;
  eng::Sprite* tonsilMachine = nullptr;
  eng::Sprite* tonsilMachineTop = nullptr;
  eng::Sprite* pasteTube = nullptr;
  eng::Sprite* zoomSuction = nullptr;
};

// The surgery popup (TeethView_PopupScene.cpp builds it): the mouth in
// close-up and its tools; the trays carry their TrayPhase.
class SurgeryPopup : public TeethOverlay {
 public:
  std::string typeName() const override { return "SurgeryPopup"; }
  eng::Sprite* popupArrow = nullptr;
  eng::Sprite* popupPuller = nullptr;
  eng::Sprite* popupPlierPart2 = nullptr;
  eng::Sprite* popupPlateTarget = nullptr;  // later the new tooth on the plate
  eng::Sprite* popupLip = nullptr;
  eng::Sprite* badTooth = nullptr;
  eng::Sprite* budSpot = nullptr;
  eng::Sprite* socketBlood = nullptr;  // shrinks as the pipe sucks
  eng::Sprite* cleanSocket = nullptr;  // shows as the blood goes
  eng::Sprite* gumCut = nullptr;
  eng::Sprite* toothStump = nullptr;
  eng::Sprite* drillHole = nullptr;
  eng::Sprite* toothFront = nullptr;
  eng::Sprite* filler = nullptr;
  eng::Sprite* popupWater = nullptr;
  eng::Sprite* wound = nullptr;
  eng::Sprite* stitchLeft = nullptr;
  eng::Sprite* stitchRight = nullptr;
  eng::Sprite* popupBudsBottle = nullptr;  // the one that is touched
  eng::Sprite* popupBudBottle = nullptr;
  eng::Sprite* popupBudCap = nullptr;
  eng::Sprite* popupBud = nullptr;
  eng::Sprite* injectionTray = nullptr;
  eng::Sprite* injectionBody = nullptr;
  eng::Sprite* injectionNeedle = nullptr;
  eng::Node* injectionPlunger = nullptr;  // a bar that empties as it injects
  eng::Sprite* pullerTray = nullptr;
  eng::Sprite* popupPlierTray = nullptr;
  eng::Sprite* popupPlate = nullptr;
  eng::Sprite* popupSuction = nullptr;
  eng::Sprite* popupCan = nullptr;
  eng::Sprite* cutterTray = nullptr;
  eng::Sprite* cutterInHand = nullptr;
  eng::Sprite* drillTray = nullptr;
  eng::Sprite* drillInHand = nullptr;
  eng::Sprite* screwTray = nullptr;
  eng::Sprite* screwPart2 = nullptr;  // the one that is touched
  eng::Sprite* needleTray = nullptr;
  eng::Sprite* needleInHand = nullptr;
  eng::ParticleSystem* popupDebris = nullptr;
  eng::Sprite* toolPanel = nullptr;
  eng::Sprite* badToothDirt = nullptr;
  eng::Sprite* drillHoleFront = nullptr;
  eng::Sprite* popupBudTips[2] = {};
  eng::Sprite* popupPlierPart1 = nullptr;
  eng::Sprite* popupBubbles[2] = {};
  eng::Sprite* popupJet = nullptr;
  eng::ParticleSystem* popupShower = nullptr;
  eng::Sprite* screwPart1 = nullptr;
};
