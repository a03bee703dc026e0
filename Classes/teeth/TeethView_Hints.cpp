// The teeth level's own hints, drawn with sprites of its layer: a hand that
// glides from the next tool to where it is used (or pulses on a spot to
// tap), arrows that bob or slide at the target while a tool is in the hand,
// and a small pulsing icon in the top-left corner showing the tool held.
// A step chooses a hint by setting an index and asking for it.
#include <span>
#include <vector>

#include "engine/actions/actions.h"
#include "shell/Globals.h"
#include "teeth/TeethSteps.h"
#include "teeth/TeethView.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/SceneHelpers.h"

using namespace teeth;

namespace {

// One row of a hand table: a glide from `start` to `target` (restarting at
// `restart`), or a pulse at `start`.
struct HandHint {
  int index;
  bool pulse;
  bool flip;
  eng::Vec2 start, target, restart;
};

// Main view, popup closed. The plier's target (index 6) is chosen when the
// hint is asked for.
const HandHint kMainHands[] = {
    {1, false, false, {70, 153}, {395, 370}, {70, 153}},
    {2, false, true, {660, 240}, {350, 350}, {660, 240}},
    {3, false, false, {242, 80}, {280, 350}, {242, 80}},
    {4, false, false, {485, 80}, {430, 490}, {465, 110}},
    {5, false, false, {685, 125}, {515, 545}, {685, 125}},
    {6, false, false, {310, 84}, {475, 290}, {310, 84}},
    {7, false, false, {670, 115}, {445, 420}, {670, 115}},
    {8, true, false, {585, 330}, {}, {}},
};

// Surgery popup open: every glide restarts at its start after 0.1 s.
const HandHint kPopupHands[] = {
    {1, false, false, {265, 90}, {445, 470}, {}},  {2, false, false, {470, 60}, {445, 470}, {}},
    {3, false, true, {520, 60}, {315, 565}, {}},   {4, false, false, {485, 70}, {430, 590}, {}},
    {5, false, true, {530, 85}, {260, 520}, {}},   {6, false, false, {245, 85}, {325, 430}, {}},
    {7, false, true, {530, 85}, {230, 400}, {}},   {8, false, false, {305, 60}, {410, 540}, {}},
    {9, false, false, {640, 85}, {425, 530}, {}},  {10, false, false, {490, 75}, {425, 530}, {}},
    {11, false, true, {370, 280}, {250, 485}, {}}, {12, false, false, {510, 60}, {450, 485}, {}},
    {13, true, false, {520, 645}, {}, {}},
};

// Forever: move by A in 0.5 s and back.
eng::ActionPtr Bob(eng::Vec2 a) {
  return eng::RepeatForever::create(eng::Sequence::create(
      {eng::MoveBy::create(0.5f, a), eng::MoveBy::create(0.5f, eng::Vec2(-a.x, -a.y))}));
}

// Forever: jump to P and move by V in 1 s.
eng::ActionPtr Slide(eng::Vec2 v, eng::Vec2 from) {
  return eng::RepeatForever::create(
      eng::Sequence::create({eng::Place::create(from), eng::MoveBy::create(1.0f, v)}));
}

eng::ActionPtr PulseForever() {
  return eng::RepeatForever::create(
      eng::Sequence::create({eng::ScaleTo::create(0.5f, 0.9f), eng::ScaleTo::create(0.5f, 1.0f)}));
}

// Makes an arrow visible, stops it, turns and places it, and starts its
// motion.
void Arrow(eng::Sprite* a, float rotation, eng::Vec2 at, const eng::ActionPtr& motion) {
  if (!a) return;
  a->setVisible(true);
  a->stopAllActions();
  a->setRotation(rotation);
  a->setPosition(at);
  if (motion) a->runAction(motion);
}

bool Above(const eng::Node* n, int opacity) { return n && n->getOpacity() > opacity; }

}  // namespace

void TeethView::BuildHints() {
  hintHand = createSprite(this, "Indication_Hand.png", kParked, 2000000);
  lampHand = createSprite(this, "Indication_Hand.png", kParked, 99);
  for (auto*& a : mainArrows) a = createSprite(this, "ArrowIndication.png", kParked, 99);
}

void TeethView::BuildToolIcon() {
  squareHint = createSprite(this, "TeethView_Square_Hint_Leser.png", 80, 930 + H5(), 100000);
  squareHint->setScale(squareHintScale);
  squareHint->setVisible(false);
  squareHint->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::ScaleTo::create(0.2f, squareHintScale + 0.05f),
                             eng::ScaleTo::create(0.2f, squareHintScale)})));
}

// ---- the hand ------------------------------------------------------------------------------

void TeethView::show_MainView_Tool_Hand_Indication() {
  SurgeryPopup* const popup = surgeryPopupLayer;
  // The table is chosen by the popup's scale now: a hint asked for while
  // the popup opens already belongs to it.
  const bool popupClosed = popup->IsClosed();
  const HandHint* found = nullptr;
  for (const HandHint& h :
       popupClosed ? std::span<const HandHint>(kMainHands) : std::span<const HandHint>(kPopupHands))
    if (h.index == handIndicationIndex) found = &h;
  HandHint row{};
  float restartWait = popupClosed ? 0 : 0.1f;
  if (found) {
    row = *found;
    if (!popupClosed) row.restart = row.start;
    // The plier points at the lower jaw first, then at the upper one.
    if (popupClosed && row.index == 6 && !(lowerJaw && InOpacityPhase(lowerJaw, JawPhase::kDirty)))
      row.target = {475, 490};
  } else if (!popupClosed && handIndicationIndex == 14 && popup->popupPlierPart2 &&
             popup->popupPlateTarget) {
    // Carry the pulled tooth from the plier to the plate, without a wait.
    const eng::Vec2 from = popup->popupPlierPart2->getPosition() - eng::Vec2(50, 200);
    row = {14, false, true, from, popup->popupPlateTarget->getPosition(), from};
    restartWait = 0;
  } else {
    return;
  }
  hintHand->setFlippedX(row.pulse ? false : row.flip);
  hintHand->setVisible(true);
  hintHand->stopAllActions();
  hintHand->setScale(1);
  hintHand->setPosition(row.start);
  if (row.pulse) {
    hintHand->runAction(PulseForever());
    return;
  }
  std::vector<eng::FiniteActionPtr> glide = {eng::MoveTo::create(1.0f, row.target),
                                             eng::Place::create(row.restart)};
  if (restartWait > 0) glide.push_back(eng::DelayTime::create(restartWait));
  hintHand->runAction(eng::RepeatForever::create(eng::Sequence::create(glide)));
}

void TeethView::hide_MainView_Tool_Hand_Indication() {
  hintHand->stopAllActions();
  Park(hintHand);
}

// ---- the main view's arrows ------------------------------------------------------------------

void TeethView::show_MainView_Arrow_Indication() {
  eng::Sprite* a1 = mainArrows[0];
  if (!a1) return;
  a1->setRotation(0);
  a1->setLocalZOrder(99);
  switch (arrowIndicationIndex) {
    case 1:  // the lamp
      lampHand->setVisible(true);
      lampHand->stopAllActions();
      lampHand->setPosition(430, 870 + 2 * H5());
      lampHand->runAction(PulseForever());
      a1->setVisible(false);
      a1->setRotation(-45);
      a1->setPosition(210, 960 + 2 * H5());
      break;
    case 2:  // the water in the mouth
      Arrow(a1, 0, {335, 440}, Bob({-10, 10}));
      break;
    case 3:  // the yellow teeth still to clean
      if (Above(yellowTeeth[3], 10) || Above(yellowTeeth[5], 10))
        Arrow(a1, -45, {500, 450}, Bob({-10, 0}));
      if (Above(yellowTeeth[0], 10) || Above(yellowTeeth[1], 10))
        Arrow(mainArrows[1], 135, {280, 450}, Bob({-10, 0}));
      if (Above(yellowTeeth[4], 10)) Arrow(mainArrows[2], -135, {370, 475}, Bob({0, 10}));
      break;
    case 4:  // the tongue
      Arrow(a1, -135, {370, 460}, Bob({0, 10}));
      break;
    case 5: {  // the dirt spots still to clean, spot 2 first
      struct Spot {
        int dirt;
        float rotation;
        eng::Vec2 at, bob;
      };
      static const Spot spots[5] = {{1, -90, {460, 475}, {-10, -10}},
                                    {4, 0, {445, 395}, {-10, 10}},
                                    {3, 45, {380, 380}, {0, 10}},
                                    {2, 45, {290, 405}, {0, 10}},
                                    {0, 180, {240, 480}, {10, -10}}};
      for (int i = 0; i < 5; ++i)
        if (Above(cleanerDirt[spots[i].dirt], 10))
          Arrow(mainArrows[i], spots[i].rotation, spots[i].at, Bob(spots[i].bob));
      break;
    }
    case 6:  // the dirty jaws still in the mouth
      if (InOpacityPhase(upperJaw, JawPhase::kDirty)) Arrow(a1, -135, {425, 480}, Bob({0, -10}));
      if (InOpacityPhase(lowerJaw, JawPhase::kDirty))
        Arrow(mainArrows[1], 45, {425, 390}, Bob({0, 10}));
      break;
    case 7:  // pull the lower teeth up
      a1->setLocalZOrder(1000);
      Arrow(a1, 0, {412, 428}, Slide({0, 250}, {412, 428}));
      break;
    case 8:  // pull the upper teeth down
      a1->setLocalZOrder(1000);
      Arrow(a1, 0, {332, 439}, Slide({0, -250}, {332, 439}));
      break;
    case 9:  // onto the plate
      a1->setLocalZOrder(1000);
      Arrow(a1, 0, {450, 400}, Bob({10, -10}));
      break;
    case 10:  // where the magnifier goes
      a1->setLocalZOrder(1000);
      Arrow(a1, 0, {300, 480}, Bob({10, -10}));
      break;
    case 11:  // the cracked tooth: the hand pulses on it
      Arrow(a1, 0, {500, 390}, Bob({10, -10}));
      a1->setVisible(false);
      handIndicationIndex = 8;
      show_MainView_Tool_Hand_Indication();
      break;
    default:
      break;
  }
}

// ---- the surgery popup's arrow ---------------------------------------------------------------

void TeethView::surgery_ZoomView_Arrow_Hint_Show() {
  SurgeryPopup* const popup = surgeryPopupLayer;
  eng::Sprite* a = popup->popupArrow;
  if (!a) return;
  a->setVisible(true);
  a->stopAllActions();
  a->setLocalZOrder(90);
  auto high = [a] { a->setLocalZOrder(1000); };
  switch (zoomViewHintIndex) {
    case 1:  // widen the lip
      a->runAction(Slide({0, -170}, {274, 480}));
      break;
    case 2:  // the bud and injection spot
      a->setPosition(307, 571);
      a->runAction(Bob({-10, 10}));
      break;
    case 4:  // the puller and plier spot
      a->setPosition(307, 700);
      a->runAction(Bob({-10, 10}));
      break;
    case 5:  // pull with the puller
      a->runAction(Slide({0, -180}, popup->popupPuller->getPosition() + eng::Vec2(0, 100)));
      break;
    case 6:  // pull with the plier
      high();
      a->runAction(Slide({0, -200}, popup->popupPlierPart2->getPosition() - eng::Vec2(200, 0)));
      break;
    case 7:  // lift the tooth
      high();
      a->runAction(Slide({0, 200}, popup->popupPlierPart2->getPosition() - eng::Vec2(200, 250)));
      break;
    case 12:  // the cut
      high();
      a->runAction(Slide({210, 0}, {250, 750}));
      break;
    case 14:  // drill and screw down
      high();
      a->runAction(Slide({0, -200}, {250, 850}));
      break;
    default: {
      // The bobbing rows.
      struct BobAt {
        int index;
        eng::Vec2 at;
      };
      static const BobAt rows[] = {{8, {440, 420}},  {9, {240, 670}},  {10, {220, 550}},
                                   {11, {260, 600}}, {13, {260, 600}}, {15, {260, 550}},
                                   {16, {390, 570}}};
      for (const BobAt& r : rows)
        if (r.index == zoomViewHintIndex) {
          a->setPosition(r.at);
          a->runAction(Bob({-10, 10}));
        }
      break;
    }
  }
}
