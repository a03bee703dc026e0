// The zoom view's tools on the tool desk: the table of the seven groups'
// tools (the icon the finger takes, the group in which it is taken and the
// groups in which it works, what picking it, moving it and letting it go do),
// the touches every group shares, and what happens when a tool is taken up
// or let go.
#include "brain/headSurgery.h"
#include "brain/headSurgery_Points.h"
#include "engine/actions/actions.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/JellyEffects.h"

using namespace zoompoints;

namespace {

using Z = headSurgery;

// One tool of the zoom view. It is taken in group `pickStage` (while its own
// condition holds) and works, moved and let go, in groups `from`..`to`.
struct ZoomTool {
  int tool;
  // A pointer to the member, since the table is built without any view. LoadTools reads the sprite
  // through it, so the icons must exist by then.
  eng::Sprite* Z::*icon;
  // Taking and working are limited separately. The marker is taken only in kScalpRing but may be
  // moved and let go from kNumbing to kLaserRing, so a group change with the tool in hand does not
  // leave it stuck.
  Z::Stage pickStage, from, to;
  bool needsReady;  // only while its icon is at full opacity
  // An extra condition on top of the group and the opacity; null means there is none.
  bool (Z::*canPick)() const;
  void (Z::*onPick)(eng::Vec2);
  void (Z::*onMove)(eng::Vec2);
  void (Z::*onRelease)();
};

// clang-format off
const ZoomTool kZoomTools[] = {
    {Z::kSyringe, &Z::syringeIcon, Z::kNumbing, Z::kNumbing, Z::kNumbing, true, nullptr,
     &Z::PickSyringe, &Z::MoveSyringe, &Z::ReleaseSyringe},
    {Z::kBottle, &Z::bottleIcon, Z::kNumbing, Z::kNumbing, Z::kNumbing, true, nullptr,
     &Z::PickBottle, &Z::MoveBottle, &Z::ReleaseBottle},
    {Z::kSwab, &Z::swabIcon, Z::kNumbing, Z::kNumbing, Z::kNumbing, true, nullptr,
     &Z::PickSwab, &Z::MoveSwab, &Z::ReleaseSwab},
    {Z::kMarker, &Z::pencilIcon, Z::kScalpRing, Z::kNumbing, Z::kLaserRing, true, nullptr,
     &Z::PickMarker, &Z::MoveMarker, &Z::ReleaseMarker},
    {Z::kScalpel, &Z::scalpelIcon, Z::kScalpRing, Z::kNumbing, Z::kLaserRing, true, nullptr,
     &Z::PickScalpel, &Z::MoveFirstScalpel, &Z::ReleaseScalpel},
    {Z::kGrabber, &Z::grabberIcon, Z::kScalpRing, Z::kNumbing, Z::kLaserRing, true, nullptr,
     &Z::PickFirstGrabber, &Z::MoveGrabber, &Z::ReleaseGrabber},
    {Z::kScalpel2, &Z::scalpelIcon2, Z::kBrainSkin, Z::kNumbing, Z::kLaserRing, true, nullptr,
     &Z::PickScalpel2, &Z::MoveSecondScalpel, &Z::ReleaseScalpel},
    {Z::kGrabber2, &Z::grabberIcon2, Z::kBrainSkin, Z::kNumbing, Z::kLaserRing, true, nullptr,
     &Z::PickSecondGrabber, &Z::MoveGrabber, &Z::ReleaseGrabber},
    // The laser is taken whatever its icon's opacity.
    {Z::kLaser, &Z::laserIcon, Z::kLaserRing, Z::kNumbing, Z::kLaserRing, false, nullptr,
     &Z::PickLaser, &Z::MoveLaser, &Z::ReleaseLaser},
    {Z::kTweezers, &Z::tweezersIcon, Z::kThornsAndBubbles, Z::kThornsAndBubbles,
     Z::kThornsAndBubbles, true, nullptr, &Z::PickTweezers, &Z::MoveTweezers, &Z::ReleaseTweezers},
    {Z::kInjection, &Z::injectionIcon, Z::kThornsAndBubbles, Z::kThornsAndBubbles,
     Z::kThornsAndBubbles, true, &Z::NoNeedleIn, &Z::PickInjection, &Z::MoveInjection,
     &Z::ReleaseInjection},
    {Z::kBud, &Z::budBox, Z::kThornsAndBubbles, Z::kThornsAndBubbles, Z::kThornsAndBubbles, true,
     &Z::BudBoxShut, &Z::PickBud, &Z::MoveBud, &Z::ReleaseBud},
    {Z::kScrewdriver, &Z::screwdriver, Z::kBoneLayerBack, Z::kBoneLayerBack, Z::kBoneLayerBack,
     true, &Z::ScrewdriverOnTray, &Z::PickScrewdriver, &Z::MoveScrewdriver, &Z::ReleaseScrewdriver},
    // The needle is taken whatever its icon's opacity.
    {Z::kNeedle, &Z::needleIcon, Z::kScalpBack, Z::kScalpBack, Z::kScalpBack, false,
     &Z::NeedleOnTray, &Z::PickNeedle, &Z::MoveNeedle, &Z::ReleaseNeedle},
    {Z::kBandage, &Z::bandageIcon, Z::kScalpBack, Z::kScalpBack, Z::kScalpBack, true,
     &Z::BandageNotOn, &Z::PickBandage, &Z::MoveBandage, &Z::ReleaseBandage},
};
// clang-format on

}  // namespace

// ---- the table --------------------------------------------------------------------------

const std::vector<int>& headSurgery::ToolOrder() {
  // The screws have ids here although kZoomTools has no rows for them: LoadScrews fills their
  // entries later, and SetUpDesk is given the full list at the start.
  static const std::vector<int> kOrder = {
      kSyringe,        kBottle,      kSwab,       kMarker,         kScalpel,
      kGrabber,        kScalpel2,    kGrabber2,   kLaser,          kTweezers,
      kInjection,      kBud,         kFirstScrew, kFirstScrew + 1, kFirstScrew + 2,
      kFirstScrew + 3, kScrewdriver, kNeedle,     kBandage};
  return kOrder;
}

// Fills one desk entry and wraps its functions with the group checks, so the tools' own methods
// don't have to look at the stage themselves.
void headSurgery::AddToDesk(int tool, eng::Sprite* icon, Stage pickStage, Stage from, Stage to,
                            bool needsReady, std::function<bool()> canPick,
                            std::function<void(eng::Vec2)> onPick,
                            std::function<void(eng::Vec2)> onMove,
                            std::function<void()> onRelease) {
  DeskTool& d = Desk(tool);
  // Clears whatever the entry held before, so nothing from an earlier setup survives in the fields
  // not set below.
  d = {};
  d.icon = icon;
  d.pick = PickRule::WhenAllowed;
  d.needsReady = needsReady;
  // `stage` is read at each touch, while `pickStage` is fixed now. The tool's own condition is
  // asked only in the right group, and an empty one counts as allowed.
  d.canPick = [this, pickStage, canPick] { return stage == pickStage && (!canPick || canPick()); };
  d.onPick = std::move(onPick);
  // Compares stages by order, so the Stage values must stay in the order of play. Outside the
  // range the move is ignored.
  d.onMove = [this, from, to, onMove](eng::Vec2 p) {
    if (stage >= from && stage <= to) onMove(p);
  };
  // Outside the range the tool's release method does not run, so nothing it does, such as gliding
  // home or hiding a card, takes place.
  d.onRelease = [this, from, to, onRelease] {
    if (stage >= from && stage <= to) onRelease();
  };
}

void headSurgery::LoadTools() {
  SetUpDesk(this, kTools, ToolOrder(), kNoTool);
  std::vector<int> pickOrder;
  for (const ZoomTool& t : kZoomTools) {
    // Stays empty when the row has no condition. AddToDesk checks for that, whereas wrapping a
    // null member pointer would fail when called.
    std::function<bool()> can;
    if (t.canPick) can = [this, f = t.canPick] { return (this->*f)(); };
    AddToDesk(
        t.tool, this->*t.icon, t.pickStage, t.from, t.to, t.needsReady, can,
        [this, f = t.onPick](eng::Vec2 p) { (this->*f)(p); },
        [this, f = t.onMove](eng::Vec2 p) { (this->*f)(p); },
        [this, f = t.onRelease] { (this->*f)(); });
    pickOrder.push_back(t.tool);
  }
  SetPickOrder(pickOrder);
}

// The four screws take the places of the first group's tools once the bone
// layer is back: they are tried before the screwdriver.
void headSurgery::LoadScrews() {
  // Builds a whole new pick order: the four screws, then the screwdriver, the needle and the
  // bandage. The tools of the earlier groups are no longer tried.
  std::vector<int> pickOrder;
  for (int k = 0; k < 4; ++k) {
    eng::Sprite* icon = screwIcons[k];
    // The lambdas copy `icon` and `k`, so each screw keeps its own sprite and number. MoveScrew
    // and ReleaseScrew take no number and work it out from currentTool.
    AddToDesk(
        kFirstScrew + k, icon, kBoneLayerBack, kBoneLayerBack, kBoneLayerBack, true,
        [icon] { return InTagPhase(icon, ScrewPhase::kOnTray); },
        [this, k](eng::Vec2) { PickScrew(k); }, [this](eng::Vec2 p) { MoveScrew(p); },
        [this] { ReleaseScrew(); });
    pickOrder.push_back(kFirstScrew + k);
  }
  for (int t : {kScrewdriver, kNeedle, kBandage}) pickOrder.push_back(t);
  SetPickOrder(pickOrder);
}

// The icons lie on sliding pages, so their boxes are turned into view coordinates before a touch
// is compared with them.
eng::Rect headSurgery::IconBox(const DeskTool& t) const { return BoxInView(t.icon); }

void headSurgery::EnterStage(Stage next) {
  // Use this to change groups and don't assign `stage` directly, or the screws would be missing
  // from the desk in the bone layer's group.
  stage = next;
  if (next == kBoneLayerBack) LoadScrews();
}

// ---- the touches --------------------------------------------------------------------------

void headSurgery::TouchBegan(eng::Vec2 p) {
  // The special touches are tried even while a tool is held; only then does a full hand block a
  // new pick.
  if (BeganBeforePick(p) || HoldsTool()) return;
  PickAt(p);
}

// What a touch does before any tool is taken: the syringe in the skin or the
// injection in a bubble is pressed, a gripped skin is taken again, a layer
// is taken off the plate.
bool headSurgery::BeganBeforePick(eng::Vec2 p) {
  // The syringe waits in the skin with its tag as the only sign. InjectSkin changes that tag, so a
  // second press falls through to the normal pick.
  if (stage == kNumbing && InTagPhase(syringe, SyringePhase::kInSkin) &&
      BoxInView(syringe).containsPoint(p)) {
    InjectSkin();
    return true;
  }
  if (stage == kScalpRing || stage == kBrainSkin) {
    // One counter serves both skins: 1 and 2 are gripped and next phase for the scalp, 4 and 5 the
    // same for the brain skin.
    const int gripped = stage == kScalpRing ? 1 : 4;
    const int grabberTool = stage == kScalpRing ? kGrabber : kGrabber2;
    if (peelPhase == gripped) {
      // The corner is gripped: the grabber is taken again anywhere.
      currentTool = grabberTool;
      // The drag is measured from this touch and not from where the finger last left the screen,
      // which would make the skin jump.
      previousTouchPoint = p;
      return true;
    }
    if (peelPhase == gripped + 1) {
      arrows[2]->setVisible(true);
      currentTool = grabberTool;
      return true;
    }
  }
  if (stage == kThornsAndBubbles && bubbleInserted && BoxInView(injection).containsPoint(p)) {
    InjectBubble();
    return true;
  }
  // When the plate is not touched this gives false, and TouchBegan goes on to look for a tool.
  if (stage == kBoneLayerBack || stage == kScalpBack) return TakeSkinOffPlate(p);
  return false;
}

// The bone layer (group 5) or the scalp (group 6) is taken off the plate.
bool headSurgery::TakeSkinOffPlate(eng::Vec2 p) {
  eng::Sprite* skin = stage == kBoneLayerBack ? layerSkin : scalpSkin;
  // A layer already back on the head stays there, and a hand holding a tool can't take one as
  // well.
  if (InTagPhase(skin, SkinPhase::kBackOn) || HoldsTool()) return false;
  eng::Vec2 onPlate = PlaceIn(this, plateSkin);
  if (!SquareAround(onPlate, 300).containsPoint(p)) return false;
  eng::audio().playEffect("Tap Button.mp3");
  mainHint->HideHint();
  // The arrow moves from the plate to the head before the first move. Left beside the plate, it
  // would let MoveLayerBack count the layer as placed right where it was picked up.
  arrows[2]->setPosition(362, 537);
  plateSkin->setVisible(false);
  skin->stopAllActions();
  skin->setVisible(true);
  skin->setLocalZOrder(25);
  skin->setPosition(p);
  // Half size, to match the layer on the plate; MoveLayerBack grows it when it lands on the head.
  skin->setScale(0.5f * DesignScaleMean());
  // From now on TouchMoved carries the layer. It is not a desk tool, so currentTool stays as it
  // was.
  SetTagPhase(skin, SkinPhase::kInHand);
  return true;
}

void headSurgery::TouchMoved(eng::Vec2 p) {
  // A layer taken off the plate follows the finger, whatever is in the hand.
  if (stage == kBoneLayerBack && InTagPhase(layerSkin, SkinPhase::kInHand))
    MoveLayerBack(p, layerSkin);
  if (stage == kScalpBack && InTagPhase(scalpSkin, SkinPhase::kInHand)) MoveLayerBack(p, scalpSkin);
  DragTool(p);
}

void headSurgery::BeforeRelease() {
  // Hides the hole arrows for both the screws and the screwdriver, whose own release methods leave
  // them alone.
  if (stage == kBoneLayerBack) ShowArrows(20, 23, false);
}

// ---- taking a tool up ------------------------------------------------------------------------

void headSurgery::InjectSkin() {
  hintDisplay(kCardSyringe, false);
  eng::audio().playEffect("Injection.mp3");
  // The pictures start after 0.5 s and end at 0.9 s, well before the follow-up at 1.5 s.
  syringe->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f),
                                            ImageChange::create("1_injection_Move4.png", 0.1f),
                                            ImageChange::create("1_injection_Move3.png", 0.1f),
                                            ImageChange::create("1_injection_Move2.png", 0.1f),
                                            ImageChange::create("1_injection_Move1.png", 0.1f)}));
  After(1.5f, [this] { startScaleEfact(kSkinInjected); });
  mainHint->HideHint();
  SetTagPhase(syringe, SyringePhase::kInjected);
  SetOpacityPhase(syringeIcon, IconPhase::kWaiting);
}

void headSurgery::PickSyringe(eng::Vec2) {
  PickTool(kSyringe, syringeIcon, syringe, kCardSyringe);
  arrows[49]->setVisible(true);
}

void headSurgery::PickBottle(eng::Vec2 p) {
  PickTool(kBottle, bottleIcon, bottle, kCardBottle, true);
  arrows[48]->setVisible(true);
  bottle->setPosition(p + kBottleHeld);
}

void headSurgery::PickSwab(eng::Vec2 p) {
  PickTool(kSwab, swabIcon, swabLower, kCardSwab);
  OneWayHint(0.2f, {246, 488}, {529, 587});
  // PickTool handles only the lower half of the swab. The other two parts are stopped here, as the
  // ball may still be falling from the last release.
  for (eng::Sprite* s : {swabUpper, cottonBall}) {
    s->stopAllActions();
    s->setVisible(true);
  }
  swabUpper->setPosition(p);
  cottonBall->setPosition(p + kCottonAt);
}

void headSurgery::PickMarker(eng::Vec2) {
  // ReleaseMarker puts the icon back after a second. Unless that is stopped, a quick new pick
  // would end with the pencil both in the hand and on the tray.
  pencilCap->stopAllActions();
  pencilIcon->stopAllActions();
  PickTool(kMarker, nullptr, pencil, kCardMarker);
  Park(pencilIcon);
}

void headSurgery::PickScalpel(eng::Vec2 p) {
  PickTool(kScalpel, scalpelIcon, scalpel, kCardScalpel);
  // Starts the cut at the blade's present position, so the first stroke is not joined to where an
  // earlier one ended.
  cutPathPoint = p + kScalpelBlade;
  ShowStartArrow(DotPhase::kMarked);
}

void headSurgery::PickScalpel2(eng::Vec2 p) {
  PickTool(kScalpel2, scalpelIcon2, scalpel2, kCardScalpel);
  cutPathPoint = p + kScalpelBlade;
  // The second scalpel works on dots the first has already cut, so the arrow looks for kCut and
  // not kMarked.
  ShowStartArrow(DotPhase::kCut);
}

void headSurgery::PickFirstGrabber(eng::Vec2) { PickGrabber(grabberIcon, grabber, kGrabber); }
void headSurgery::PickSecondGrabber(eng::Vec2) { PickGrabber(grabberIcon2, grabber2, kGrabber2); }
void headSurgery::MoveFirstScalpel(eng::Vec2 p) {
  MoveScalpel(p, scalpel, DotPhase::kMarked, DotPhase::kCut, kDots);
}
void headSurgery::MoveSecondScalpel(eng::Vec2 p) {
  // The same move as the first scalpel, one phase further on: dots go from kCut to kCutTwice, and
  // the total is 2 * kDots because the count runs on from the first cut.
  MoveScalpel(p, scalpel2, DotPhase::kCut, DotPhase::kCutTwice, 2 * kDots);
}

void headSurgery::PickLaser(eng::Vec2 p) {
  mainHint->HideHint();
  hintDisplay(kCardLaser, true);
  // The sound loops until it is stopped, so its id is kept for ReleaseLaser.
  laserSoundId = eng::audio().playEffect("laser.mp3", true);
  laserIcon->stopAllActions();
  Park(laserIcon);
  for (eng::Sprite* s : {laser, laserLight}) {
    s->stopAllActions();
    JellyEffects::ShakingJelly_Square(s, 0.1f, 0);
  }
  laser->setVisible(true);
  laser->setPosition(p);
  laserLight->setVisible(false);
  laserLight->setPosition(p + kLaserLight);
  // The light appears a second after the laser is taken. ReleaseLaser has to stop this action, or
  // a short touch would leave the light to appear later.
  laserLight->runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), eng::Show::create()}));
  cutPathPoint = p + kLaserStrokeStart;
  cuttingLines[1]->setPosition(385, 528);
}

bool headSurgery::NoNeedleIn() const { return !bubbleInserted; }
// PickBud sets exactly -90, so comparing for equality works. Once the cap starts turning back to 0
// the box counts as shut and the bud can be taken again.
bool headSurgery::BudBoxShut() const { return budCap->getRotation() != -90; }
bool headSurgery::ScrewdriverOnTray() const { return InTagPhase(screwdriver, TrayPhase::kOnTray); }
bool headSurgery::NeedleOnTray() const { return InTagPhase(needleIcon, TrayPhase::kOnTray); }
bool headSurgery::BandageNotOn() const { return !bandageOn; }

void headSurgery::PickTweezers(eng::Vec2 p) {
  PickTool(kTweezers, tweezersIcon, tweezers, kCardTweezers);
  holdingThorn = false;
  heldThorn->stopAllActions();
  // A thorn dropped at the last release may still be falling; it is stopped above and hidden so it
  // doesn't turn up with the new pick.
  heldThorn->setVisible(false);
  burnProbe->setPosition(p + kTweezersTip);
  ShowArrows(4, 12, true);
}

void headSurgery::PickInjection(eng::Vec2 p) {
  // InjectBubble leaves the sprite on its last plunger picture, so it is filled again for the next
  // bubble.
  injection->setTexture("1_injection_Move1.png");
  PickTool(kInjection, injectionIcon, injection, kCardInjection);
  eraser->setPosition(p + kInjectionPicked);
  ShowArrows(13, 19, true);
}

void headSurgery::PickBud(eng::Vec2) {
  // No icon is passed, because the box stays on the tray and only its cap turns.
  PickTool(kBud, nullptr, bud, kCardBud);
  budCap->setRotation(-90);  // the box is open
}

void headSurgery::PickScrew(int k) {
  // A screw has no separate in-use sprite: the icon itself is carried, so PickTool is not used and
  // the tag tells where the screw is.
  eng::Sprite* icon = screwIcons[k];
  mainHint->HideHint();
  hintDisplay(kCardScrew, true);
  ShowArrows(20, 23, true);
  icon->stopAllActions();
  SetTagPhase(icon, ScrewPhase::kInHand);
}

void headSurgery::PickScrewdriver(eng::Vec2) {
  mainHint->HideHint();
  mainHint->StopScalingEffect(screwdriver);
  hintDisplay(kCardScrewdriver, true);
  screwdriver->stopAllActions();
  // Stopping a wobble halfway would leave the screwdriver tilted, so it is set upright again.
  screwdriver->setRotation(0);
  SetTagPhase(screwdriver, TrayPhase::kInHand);
  ShowArrows(20, 23, true);
}

void headSurgery::PickNeedle(eng::Vec2) {
  mainHint->StopScalingEffect(needleIcon);
  SetTagPhase(needleIcon, TrayPhase::kInHand);
  PickTool(kNeedle, nullptr, needle, kCardNeedle);
  Park(needleIcon);
}

void headSurgery::PickBandage(eng::Vec2) { PickTool(kBandage, bandageIcon, bandage, kCardBandage); }

// ---- letting a tool go ---------------------------------------------------------------------

void headSurgery::ReleaseSyringe() {
  hintDisplay(kCardSyringe, false);
  mainHint->HideHint();
  ReturnTool(syringe, syringeIcon);
  arrows[49]->setVisible(false);
  OneWayHint(1.2f, {216, 98}, {473, 565});
}

void headSurgery::ReleaseBottle() {
  ReturnTool(bottle, bottleIcon);
  arrows[48]->setVisible(false);
  OneWayHint(1.2f, {424, 137}, {473, 565});
}

void headSurgery::ReleaseSwab() {
  ReturnTool(swabLower, swabIcon);
  // The swab is made of three sprites: both halves go home to the same icon, while the used ball
  // drops off the screen.
  GlideHomeAndPark(swabUpper, ConvertBetweenView(swabIcon));
  OneWayHint(1.2f, {424, 137}, {473, 565});
  cottonBall->runAction(eng::MoveBy::create(1.0f, {0, -1200}));
}

void headSurgery::ReleaseMarker() {
  Park(markerProbe);
  GlideHomeAndPark(pencil, ConvertBetweenView(pencilCap));
  // The pencil glides in view coordinates and the icon is placed in its page's, hence the
  // conversion above and the plain position here for one and the same spot.
  pencilIcon->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.0f), eng::Place::create(pencilCap->getPosition())}));
  RetryHint(kRetryMarker);
  hintDisplay(kCardMarker, false);
}

void headSurgery::ReleaseScalpel() {
  // Read before anything is returned, since every choice below depends on which of the two
  // scalpels was in the hand.
  const bool first = Holds(kScalpel);
  Park(eraser);
  ReturnTool(first ? scalpel : scalpel2, first ? scalpelIcon : scalpelIcon2);
  arrows[kStartArrow]->setVisible(false);
  RetryHint(first ? kRetryScalpel : kRetryScalpel2);
  hintDisplay(kCardScalpel, false);
}

void headSurgery::ReleaseGrabber() {
  const bool scalp = Holds(kGrabber);
  // Takes 3 off for the second grabber, so both skins share one test: peelPhase 4 and 5 become 1
  // and 2. In those phases the grabber stays on the skin and BeganBeforePick takes it up again;
  // otherwise it goes back to the tray.
  const int phase = peelPhase - (scalp ? 0 : 3);
  if (phase == 1 || phase == 2) {
    HideArrow(2);
  } else {
    setTouchOff();
    // Touches come back after 1.1 s, which leaves the grabber time to reach its icon.
    After(1.1f, [this] { startTuch(); });
    Park(eraser);
    ReturnTool(scalp ? grabber : grabber2, scalp ? grabberIcon : grabberIcon2);
    arrows[1]->setVisible(false);
    RetryHint(scalp ? kRetryGrabber : kRetryGrabber2);
  }
  hintDisplay(kCardGrabber, false);
}

void headSurgery::ReleaseLaser() {
  // An id of 0 is taken as no sound running.
  if (laserSoundId) eng::audio().stopEffect(laserSoundId);
  laserLight->stopAllActions();
  Park(laserLight);
  laserLight->setVisible(false);
  GlideHomeAndPark(laser, {398, 94 - 132});
  // The icon takes its place, {398, -38}, a second later, while the laser is gliding to that same
  // spot.
  laserIcon->runAction(
      eng::Sequence::create({eng::DelayTime::create(1.0f), eng::Place::create({398, 94 - 132})}));
  RetryHint(kRetryLaser);
  hintDisplay(kCardLaser, false);
}

void headSurgery::ReleaseTweezers() {
  tweezers->setTexture("1_Twizzers_use_1.png");
  tweezersTip->setVisible(false);
  ReturnTool(tweezers, tweezersIcon);
  HideArrow(2);
  // The plate may be on its way in for the thorn; without the stop two moves would pull it in
  // different directions.
  plate->stopAllActions();
  plate->runAction(eng::MoveTo::create(0.5f, {-200, 400}));
  ShowArrows(4, 12, false);
  // A thorn still held falls away and counts as taken out.
  for (eng::Sprite* thorn : thorns) {
    if (!InTagPhase(thorn, ThornPhase::kHeld)) continue;
    Park(arrows[2]);
    SetTagPhase(thorn, ThornPhase::kOut);
    heldThorn->runAction(eng::Spawn::create(
        {eng::MoveBy::create(1.0f, {0, -1000}), eng::RotateBy::create(1.0f, 360)}));
    // Also gives the praise when this was the ninth thorn, so the block below only has to change
    // the icons and the hint.
    ThornCounted();
  }
  holdingThorn = false;
  if (thornCount == kThorns) {
    OneWayHint(1.2f, {393, 130}, {392, 562});
    SetOpacityPhase(injectionIcon, IconPhase::kReady);
    SetOpacityPhase(tweezersIcon, IconPhase::kWaiting);
  } else {
    OneWayHint(1.2f, {151, 96}, {392, 562});
  }
  hintDisplay(kCardTweezers, false);
}

void headSurgery::ReleaseInjection() {
  if (bubbleInserted) return;  // the needle stays in the bubble
  Park(burnProbe);
  ReturnTool(injection, injectionIcon);
  OneWayHint(1.2f, {377, 141}, {346, 559});
  ShowArrows(13, 19, false);
  hintDisplay(kCardInjection, false);
}

void headSurgery::ReleaseBud() {
  Park(eraser);
  GlideHomeAndPark(bud, ConvertBetweenView(budBox));
  // The cap shuts after a second, and until it begins to turn BudBoxShut keeps the bud from being
  // taken again.
  budCap->runAction(
      eng::Sequence::create({eng::DelayTime::create(1.0f), eng::RotateTo::create(0.1f, 0)}));
  hintDisplay(kCardBud, false);
  // Dirt still on the bud counts as put on the plate.
  if (carryingDirt) DirtOnPlate();
}

void headSurgery::ReleaseScrewdriver() {
  // The tag changes when the 1 s way home is over, so the screwdriver can't be taken in flight.
  screwdriver->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.0f), TagChange::create(int(TrayPhase::kOnTray))}));
  screwdriver->runAction(eng::MoveTo::create(1.0f, kScrewdriverHome));
  RetryHint(kRetryScrewdriver);
  hintDisplay(kCardScrewdriver, false);
}

void headSurgery::ReleaseNeedle() {
  Park(eraser);
  GlideHomeAndPark(needle, kNeedleHome);
  // Placed first and tagged after, so the needle can be taken only when its icon is back at home.
  needleIcon->runAction(
      eng::Sequence::create({eng::DelayTime::create(1.0f), eng::Place::create(kNeedleHome),
                             TagChange::create(int(TrayPhase::kOnTray))}));
  RetryHint(kRetryNeedle);
  hintDisplay(kCardNeedle, false);
}

void headSurgery::ReleaseBandage() {
  Park(eraser);
  ReturnTool(bandage, bandageIcon);
  hintDisplay(kCardBandage, false);
  OneWayHint(1.2f, {620, 93}, {364, 556});
}

// A screw let go away from every free hole flies back to the tray.
void headSurgery::ReleaseScrew() {
  const int k = currentTool - kFirstScrew;
  eng::Sprite* icon = screwIcons[k];
  // A screw that found a hole has another tag by now and stays where it is.
  if (InTagPhase(icon, ScrewPhase::kInHand)) {
    // The homes are 70 apart: screw 0 flies to {127, -64} and screw 2 to {267, -64}. Its tag
    // returns to kOnTray on arrival, so it can't be caught on the way.
    const eng::Vec2 home{127.0f + 70.0f * static_cast<float>(k), 68 - 132};
    icon->runAction(eng::Sequence::create(
        {eng::MoveTo::create(1.0f, home), TagChange::create(int(ScrewPhase::kOnTray))}));
    OneWayHint(1.2f, {226, 87}, {383, 494});
  }
  hintDisplay(kCardScrew, false);
}
