// Opening the head: the anaesthesia, the disinfectant and the swab; the
// marker's dotted ring on the scalp, the scalpel along it and the grabber
// that peels the scalp off; the same cut and peel on the brain skin; the
// laser that burns the bone layer free.
#include <cstdio>

#include "brain/headSurgery.h"
#include "brain/headSurgery_Points.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/nodes/render_texture.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/JellyEffects.h"
#include "toolkit/SceneHelpers.h"

using namespace zoompoints;

namespace {

// Where the work point of each tool sits from the finger.
const eng::Vec2 kSyringeNeedle{-50, 175};
const eng::Vec2 kMarkerTip{-174, 59};
const eng::Vec2 kGrabberJaws{-280, 28};
// Offset of the peeled skin, not of a tool: while the skin is carried to the plate its sprite sits
// here relative to the finger.
const eng::Vec2 kPeelHeld{-250, 50};
const eng::Vec2 kLaserBurn{-167, 230};
// Where the skin is wiped, and where the grabber grips the cut skin.
const eng::Rect kWipeArea(265, 457, 254, 196);
const eng::Rect kPeelCorner(305, 514, 106, 127);
// The right-hand drag that lifts the gripped skin.
constexpr float kPeelDrag = 150;

eng::FiniteActionPtr Wait(float s) { return eng::DelayTime::create(s); }

}  // namespace

// ---- the stroke that cuts a mask ----------------------------------------------------

// One stamp of the brush per unit of the way, each turned at random, all in
// one drawing pass of the mask.
void headSurgery::EraseStroke(eng::RenderTexture* mask, eng::Sprite* brush, eng::Vec2 to) {
  // The stroke begins where the last one ended. Both scalpels and the laser share cutPathPoint, so
  // it has to be moved to the tool's start before a new cut begins, or a line would be erased from
  // the old end to the new point.
  eng::Vec2 from = cutPathPoint;
  eng::Vec2 way = to - from;
  float distance = way.length();
  // A move of one unit or less stamps nothing and leaves cutPathPoint alone, so tiny moves add up
  // until they are worth a stamp. The test also keeps the division by distance away from zero.
  if (distance > 1) {
    mask->begin();
    const int stamps = static_cast<int>(distance);
    for (int i = 0; i < stamps; ++i) {
      // For a way of 10.6 units there are 10 stamps, at 0/10.6 up to 9/10.6 of the way. The end
      // itself is not stamped here; the next stroke starts there with its stamp 0.
      brush->setPosition(from + way * (static_cast<float>(i) / distance));
      brush->setRotation(static_cast<float>(eng::random().next() % 360));
      mask->visit(brush);
    }
    mask->end();
    cutPathPoint = to;
  }
  // The brush is also the tool's probe: it stays upright at the work point.
  brush->setRotation(0);
  brush->setPosition(to);
}

// ---- the grabber taken up -----------------------------------------------------------

void headSurgery::PickGrabber(eng::Sprite* icon, eng::Sprite* tool, int tool_id) {
  // peelPhase counts through both layers: 0 to 2 for the scalp, 3 to 5 for the brain skin. Taking
  // off 3 for the second grabber gives both the same local phases: 0 snip the corner, 1 drag to
  // lift, 2 carry to the plate. A peelPhase of 4 is thus local phase 1.
  const int phase = peelPhase - (tool_id == kGrabber ? 0 : 3);
  PickTool(tool_id, icon, nullptr, kCardGrabber);
  // SnipPeel leaves a sequence on the tool that ends in Hide. Without this stop, a grabber picked
  // up again quickly would vanish in the hand.
  tool->stopAllActions();
  tool->setVisible(true);
  tool->setPosition(touchPoint);
  arrows[1]->setPosition(333, 617);
  if (phase == 0) {
    arrows[1]->setVisible(true);
    JellyEffects::ShakingJelly_Square(tool, 0.1f, 0);
  } else {
    arrows[1]->setVisible(false);
    arrows[2]->setVisible(true);
  }
}

// ---- the tools at work ------------------------------------------------------------------

void headSurgery::MoveSyringe(eng::Vec2 p) {
  syringe->setPosition(p);
  // The probe sprite is shared: MoveLaser uses the same one as its brush and hit box.
  burnProbe->setPosition(p + kSyringeNeedle);
  if (!BoxInView(syringe).intersectsRect(BoxInView(arrows[49]))) return;
  DropTool();
  SetTagPhase(syringe, SyringePhase::kInSkin);
  syringe->setPosition(515, 478);
  arrows[49]->setVisible(false);
  OneWayHint(1.0f, {500, 420}, {500, 495});  // press the plunger
}

void headSurgery::MoveBottle(eng::Vec2 p) {
  bottle->setPosition(p + kBottleHeld);
  if (!BoxInView(arrows[48]).intersectsRect(BoxInView(bottle))) return;
  hintDisplay(kCardBottle, false);
  DropTool();
  arrows[48]->setVisible(false);
  bottle->stopAllActions();
  bottle->setPosition(385, 543);
  // The steps add up to 2.0 s: tilted by 0.4, held until 1.4, upright at 1.5, back at the icon at
  // 2.0 and then parked. The delays below follow this timeline: the scale effect starts at 1.5 and
  // the icon gets its scale at 2.0, so a change here must be carried over to them.
  bottle->runAction(eng::Sequence::create(
      {Wait(0.2f), eng::RotateTo::create(0.2f, -90), Wait(1.0f), eng::RotateTo::create(0.1f, 0),
       eng::MoveTo::create(0.5f, ConvertBetweenView(bottleIcon)), eng::Place::create(kParked)}));
  After(1.5f, [this] { startScaleEfact(kSkinPoured); });
  SetOpacityPhase(bottleIcon, IconPhase::kWaiting);
  const float m = DesignScaleMean();
  eng::Sprite* icon = bottleIcon;
  icon->runAction(
      eng::Sequence::create({Wait(2.0f), eng::CallFunc::create([icon, m] { icon->setScale(m); })}));
  liquid->runAction(eng::Sequence::create({Wait(0.3f), eng::FadeIn::create(0.3f),
                                           ImageChange::create("liquid2.png", 0.2f),
                                           ImageChange::create("liquid3.png", 0.2f)}));
}

void headSurgery::MoveSwab(eng::Vec2 p) {
  for (eng::Sprite* s : {swabLower, swabUpper}) s->setPosition(p);
  cottonBall->setPosition(p + kCottonAt);
  if (!BoxInView(cottonBall).intersectsRect(kWipeArea)) return;
  mainHint->HideHint();
  // Each move inside the wipe area takes 5 off the opacity. From a full 255, the 49th move brings
  // it to 10 and the 50th falls through to the clean-up below. The limit of 11 also keeps the
  // subtraction from going below zero.
  if (liquid->getOpacity() >= 11) {
    liquid->setOpacity(static_cast<uint8_t>((liquid->getOpacity() - 5) & 0xff));
    // Starting from 255, the cotton takes on the stain at the 32nd wiping move, when the liquid is
    // down to 95.
    if (liquid->getOpacity() <= 99) cottonBall->setColor({206, 135, 91});
    return;
  }
  // The skin is clean.
  hintDisplay(kCardSwab, false);
  DropTool();
  // A fade still running on the liquid would write its opacity again, so it is stopped before the
  // zero is set.
  liquid->stopAllActions();
  liquid->setOpacity(0);
  SetOpacityPhase(swabIcon, IconPhase::kWaiting);
  ToolBurst({386, 570}, 0);
  ReturnTool(swabLower, swabIcon);
  // The swab is drawn as two sprites that MoveSwab keeps together. ReturnTool is given the lower
  // one only, so the upper one gets its own move to the icon.
  swabUpper->runAction(eng::Sequence::create(
      {eng::MoveTo::create(1.0f, ConvertBetweenView(swabIcon)), eng::Place::create(kParked)}));
  cottonBall->runAction(eng::MoveBy::create(1.0f, {0, -1200}));
  After(1.2f, [this] { startScaleEfact(kSkinClean); });
}

void headSurgery::MoveMarker(eng::Vec2 p) {
  pencil->setPosition(p);
  markerProbe->setPosition(p + kMarkerTip);
  const eng::Rect probe = BoxInView(markerProbe);
  for (eng::Sprite* dot : cuttingDots) {
    // A dot is counted only while unmarked and changes phase at once, so going over it again adds
    // nothing and the ring may be drawn in any order.
    if (!InTagPhase(dot, DotPhase::kUnmarked) || !BoxInView(dot).intersectsRect(probe)) continue;
    GatedSound("Marker pen.mp3", 0.52f);
    SetTagPhase(dot, DotPhase::kMarked);
    dot->setOpacity(255);
    ++markCount;
  }
  // The test stays true once the last dot is marked, so a further call would run the whole ending
  // again; the tool has to be out of the hand by then.
  if (markCount != kDots) return;
  // The ring is drawn.
  appreciation_Vocal();
  SayAfter(1.3f, "CUT THE LAYOR AND PEEL THE LAYOR OFF .mp3", 2.79f);
  hintDisplay(kCardMarker, false);
  DropTool();
  Park(markerProbe);
  eng::Vec2 cap = ConvertBetweenView(pencilCap);
  pencil->runAction(
      eng::Sequence::create({eng::MoveTo::create(1.0f, cap), eng::Place::create(kParked)}));
  // The icon waits out the 1.0 s that the pencil needs to reach the cap, then takes its place
  // there.
  if (pencilIcon && pencilCap)
    pencilIcon->runAction(
        eng::Sequence::create({Wait(1.0f), eng::Place::create(pencilCap->getPosition())}));
  for (eng::Sprite* s : {pencilIcon, pencilCap}) SetOpacityPhase(s, IconPhase::kWaiting);
  SetOpacityPhase(scalpelIcon, IconPhase::kReady);
  // Dimming the dots lets the scalpel show its progress, since MoveScalpel sets each cut dot back
  // to 255.
  for (eng::Sprite* dot : cuttingDots) dot->setOpacity(80);
  OneWayHint(1.0f, {387, 78}, {348, 596});
  ToolBurst({384, 512}, 0.1f);
}

// Both scalpels: the blade erases the mask along its way and cuts the dots
// it passes that are ready (`fromTag`), `done` cut dots in all end the cut.
void headSurgery::MoveScalpel(eng::Vec2 p, eng::Sprite* tool, DotPhase from, DotPhase to,
                              int done) {
  tool->setPosition(p);
  // This must come before the hit test: EraseStroke is what moves the eraser to the blade's point
  // and turns it upright, and the box below is taken from it.
  EraseStroke(cutMask, eraser, p + kScalpelBlade);
  const eng::Rect blade = BoxInView(eraser);
  for (eng::Sprite* dot : cuttingDots) {
    if (!InTagPhase(dot, from) || !BoxInView(dot).intersectsRect(blade)) continue;
    GatedSound("blade.mp3", 1.3f);
    dot->setOpacity(255);
    SetTagPhase(dot, to);
    ++cutCount;
    arrows[kStartArrow]->setVisible(false);
  }
  // cutCount is not reset between layers, so `done` is a running total and not the number of dots
  // in this cut.
  if (cutCount != done) return;
  stopTexcherUpdate();
  DropTool();
}

void headSurgery::MoveGrabber(eng::Vec2 p) {
  const bool scalp = Holds(kGrabber);
  eng::Sprite* tool = scalp ? grabber : grabber2;
  eng::Sprite* peel = scalp ? scalpPeel : brainPeel;
  const int phase = peelPhase - (scalp ? 0 : 3);
  // In local phase 1 neither the tool nor the peel follows the finger; that phase reads only the
  // length of the drag.
  if (phase == 0 || phase == 2) {
    tool->setPosition(p);
    eraser->setPosition(p + kGrabberJaws);
    if (phase == 2) peel->setPosition(p + kPeelHeld);
  }
  if (phase == 0) {
    if (BoxInView(eraser).intersectsRect(kPeelCorner)) SnipPeel();
    return;
  }
  if (phase == 1) {
    // Only a drag to the right lifts the gripped skin.
    if (p.x <= previousTouchPoint.x) return;
    // The drag is measured from where the touch began, so it has to be made in one touch. A touch
    // that begins at x 292 must pass x 442.
    const float diff = p.x - touchBeganPoint.x;
    eng::log("diff%2.0f", diff);
    // The kOnHead tag lets the lift start once; later moves of the same drag stop here.
    if (diff <= kPeelDrag || !InTagPhase(peel, PeelPhase::kOnHead)) return;
    SetTagPhase(peel, PeelPhase::kLifted);
    std::vector<eng::FiniteActionPtr> frames;
    for (int n = 2; n <= 5; ++n) {
      char file[40];
      if (!scalp)
        std::snprintf(file, sizeof file, "%d_Brain_Pill.png", n);
      else
        std::snprintf(file, sizeof file,
                      artIndex == 4 ? "%d_Head_Skin_Pill2.png" : "%d_Head_Skin_Pill.png", n);
      frames.push_back(ImageChange::create(file, 0.1f));
    }
    peel->runAction(eng::Sequence::create(frames));
    // The four frames are given 0.1 s each, so the phase moves on at 0.6 s, after the lifted
    // picture is complete. Until then peelPhase stays at local phase 1 and the skin cannot be
    // carried.
    scheduleOnce([this](float) { changeVariable(); }, 0.6f, "changeVariable");
    return;
  }
  if (phase == 2 && arrows[2] && BoxInView(eraser).intersectsRect(BoxInView(arrows[2])))
    PeelDropped();
}

// The grabber snips the corner of the cut skin and grips it.
void headSurgery::SnipPeel() {
  const bool scalp = Holds(kGrabber);
  eng::Sprite* tool = scalp ? grabber : grabber2;
  eng::Sprite* peel = scalp ? scalpPeel : brainPeel;
  SayAfter(0.3f, "scissor pick.mp3", 0.24f);
  ++peelPhase;
  DropTool();
  // The two pictures are given 0.2 and 0.3 s before the tool is hidden. The peel below waits the
  // same 0.5 s, so the gripped skin appears as the grabber goes.
  tool->runAction(eng::Sequence::create({ImageChange::create("1_Grabber_Scissors_2.png", 0.2f),
                                         ImageChange::create("1_Grabber_Scissors_1.png", 0.3f),
                                         eng::Hide::create()}));
  const char* gripped =
      scalp ? ArtImage("1_Head_Skin_Pill.png", "1_Head_Skin_Pill2.png") : "1_Brain_Pill.png";
  peel->runAction(eng::Sequence::create({Wait(0.5f), ImageChange::create(gripped, 0.1f)}));
  OneWayHint(0.5f, {292, 629}, {512, 500});  // drag to the right
  arrows[1]->setVisible(false);
  if (!scalp) {
    // The plate still shows the scalp from the first peel. It gets the brain skin's picture and
    // stays hidden until PeelDropped shows it.
    plateSkin->setTexture("1_Brain_PillPlate.png");
    plateSkin->setVisible(false);
    PlateIn(1.0f);
  }
}

void headSurgery::changeVariable() {
  // This runs from a timer, when the grabber may no longer be held, so the layer is told by the
  // stage. The stage changes only later, in PeelDropped.
  eng::Sprite* peel = stage == kScalpRing ? scalpPeel : brainPeel;
  peel->setLocalZOrder(26);
  mainHint->HideHint();
  ++peelPhase;
  ShowArrow(2, {51, 482}, 0.5f);
  PlateIn(1.0f);
}

// The skin lies on the plate: the next layer's tools come up.
void headSurgery::PeelDropped() {
  // Holds is read before DropTool, because the rest of the method still needs to know which
  // grabber was in use.
  const bool scalp = Holds(kGrabber);
  eng::Sprite* tool = scalp ? grabber : grabber2;
  eng::Sprite* icon = scalp ? grabberIcon : grabberIcon2;
  eng::Sprite* peel = scalp ? scalpPeel : brainPeel;
  eng::audio().playEffect("put in plate.mp3");
  hintDisplay(kCardGrabber, false);
  DropTool();
  // After the scalp this makes peelPhase 3, which is local phase 0 for the second grabber.
  ++peelPhase;
  HideArrow(2);
  // The tool reappears, the carried peel goes and the skin on the plate shows after the same 0.2
  // s, so the three changes look like one.
  tool->runAction(eng::Sequence::create({Wait(0.2f), eng::Show::create()}));
  peel->runAction(eng::Sequence::create({Wait(0.2f), eng::Hide::create()}));
  plateSkin->runAction(eng::Sequence::create({Wait(0.2f), eng::Show::create()}));
  PlateOut(1.0f, 0.5f);
  Park(eraser);
  ReturnTool(tool, icon);
  SetOpacityPhase(icon, IconPhase::kWaiting);
  if (scalp) {
    EnterStage(kBrainSkin);
    SlidePages(1, 2, 1.2f, 0.5f);
    SayAfter(1.3f, "PEL ANOTHEWR LAYER .mp3", 1.46f);
    OneWayHint(1.8f, {240, 73}, {264, 539});
    // stopTexcherUpdate cleared this mask at the end of the scalp cut; it is filled with the next
    // skin so that the second scalpel has something to erase.
    DrawIntoMask(cutMask, brainSkin2);
  } else {
    EnterStage(kLaserRing);
    SlidePages(2, 3, 1.2f, 0.5f);
    SayAfter(1.0f, "USE HE LASER LIGHT .mp3", 1.62f);
    for (eng::Sprite* dot : smallCuttingDots) dot->setOpacity(80);
    OneWayHint(2.0f, {419, 89}, {291, 553});
    DrawIntoMask(layerMask, layerSkin);
  }
}

void headSurgery::MoveLaser(eng::Vec2 p) {
  laser->setPosition(p);
  laserLight->setPosition(p + kLaserLight);
  EraseStroke(layerMask, burnProbe, p + kLaserBurn);
  const eng::Rect burn = BoxInView(burnProbe);
  for (eng::Sprite* dot : smallCuttingDots) {
    if (!InTagPhase(dot, DotPhase::kUnmarked) || !BoxInView(dot).intersectsRect(burn)) continue;
    dot->setOpacity(255);
    SetTagPhase(dot, DotPhase::kMarked);
    ++cutCount;
    AddParticle(this, "LazerParticle.plist", dot->getPosition(), false, true, 50);
  }
  // The count runs on from the two scalpel cuts, so the laser's ring ends at 28 + 28 + 28 = 84.
  if (cutCount != 3 * kDots) return;
  stopTexcherUpdate();
  DropTool();
}

// The end of a cut: the scalp's, the brain skin's or the laser's.
void headSurgery::stopTexcherUpdate() {
  // The stage alone picks the ending, so it must still be that of the cut just finished; in any
  // other stage the call does nothing.
  switch (stage) {
    case kScalpRing:
    case kBrainSkin: {
      const bool scalp = stage == kScalpRing;
      Park(eraser);
      ClearMask(cutMask);
      hintDisplay(kCardScalpel, false);
      SayAfter(1.0f, "USE HE SCISSOR AND REMOVE THE LAYOR IN THE HEAD .mp3", 2.92f);
      arrows[kStartArrow]->setVisible(false);
      if (scalp) {
        SetOpacityPhase(scalpelIcon, IconPhase::kWaiting);
        SetOpacityPhase(grabberIcon, IconPhase::kReady);
        // The cut skin is swapped for the sprite that the grabber will peel. Both changes belong
        // together, or the scalp would be seen twice or not at all.
        scalpPeel->setVisible(true);
        scalpSkin->setVisible(false);
        OneWayHint(1.0f, {665, 113}, {348, 596});
        ReturnTool(scalpel, scalpelIcon);
        for (eng::Sprite* dot : cuttingDots) dot->setOpacity(80);
      } else {
        SetOpacityPhase(scalpelIcon2, IconPhase::kWaiting);
        SetOpacityPhase(grabberIcon2, IconPhase::kReady);
        OneWayHint(1.0f, {536, 96}, {348, 596});
        ReturnTool(scalpel2, scalpelIcon2);
        Park(cuttingLines[0]);
        brainPeel->setVisible(true);
        brainSkin->setVisible(false);
        for (eng::Sprite* dot : cuttingDots) dot->setVisible(false);
      }
      appreciation_Vocal();
      ToolBurst({384, 512}, 0.1f);
      return;
    }
    case kLaserRing: {
      plateSkin->setVisible(false);
      ClearMask(layerMask);
      SetOpacityPhase(laserIcon, IconPhase::kWaiting);
      Park(laserLight);
      Park(cuttingLines[1]);
      EnterStage(kThornsAndBubbles);
      layerSkin->runAction(eng::MoveBy::create(1.0f, {800, -800}));
      SlidePages(3, 4, 2.0f, 0.5f);
      laser->runAction(eng::Sequence::create(
          {eng::MoveTo::create(1.0f, {398, 94}), eng::Place::create(kParked)}));
      // The icon is placed at y -38 once the laser's 1.0 s move has ended.
      laserIcon->runAction(
          eng::Sequence::create({Wait(1.0f), eng::Place::create({398, 94 - 132})}));
      for (eng::Sprite* dot : smallCuttingDots) Park(dot);
      SayAfter(1.0f, "REMOVE THE UNWANTED THINGS .mp3", 1.8f);
      // A zero id means there is no laser sound to stop.
      if (laserSoundId) eng::audio().stopEffect(laserSoundId);
      OneWayHint(2.7f, {151, 96}, {392, 562});
      appreciation_Vocal();
      ToolBurst({384, 512}, 0.1f);
      return;
    }
    default:
      return;
  }
}
