// The zoom view's set-up, its touch handlers and what every tool of the
// operation shares: picking a tool off its tray page, sending it home, the
// retry hints, the gated sounds, the plate that receives what is taken out
// of the head, the back key and the view's own removal.
#include "brain/headSurgery.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/JellyEffects.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

namespace {

// The plate's two resting places. Both plate moves go to an absolute point, so asking for the same
// one twice still ends in the same spot.
const eng::Vec2 kPlateIn{80, 400};
const eng::Vec2 kPlateOut{-200, 400};

}  // namespace

std::shared_ptr<eng::Scene> headSurgery::scene() { return MakeSceneWith<headSurgery>(); }

std::shared_ptr<headSurgery> headSurgery::create() { return MakeLayer<headSurgery>(); }

bool headSurgery::init() {
  // Art 4 (the fourth picture set) belongs to the second boy.
  static constexpr int kArtOf[5] = {3, 3, 4, 1, 2};
  // A Which_Character outside 1 to 4 takes entry 0, so the index stays inside the table: 3 gives
  // art 1, while 0 and 7 both give art 3.
  artIndex = kArtOf[(Which_Character >= 1 && Which_Character <= 4) ? Which_Character : 0];
  thornCount = 0;
  // Like the levels, the view follows one finger: a second hand on the
  // screen moves no tool.
  setSingleTouch(true);

  auto panel = SettingPanal::create();
  if (panel) {
    settingPanel = panel.get();
    addChild(panel, 1000000000);
    if (auto* next = panel->menuOfNext()) next->setPosition(kParked);
    if (auto* prev = panel->menuOfPrev()) prev->setPosition(kParked);
  }
  StartViewScaling(ViewScaleFamily::Zoom);
  ReportScreen("MM_headSurgery");
  if (auto hint = HintAnimation::create()) {
    mainHint = hint.get();
    addChild(hint, 100);
  }
  if (auto burst = ParticleSetup::create()) {
    particles = burst.get();
    burstLayer = particles;
    addChild(burst, 100);
  }
  setTouchOn();
  startKeyBack();

  BuildHead();  // the background (with its first prompt), arrows, bed and head art
  BuildPieces();
  BuildTrayPages();
  BuildOpeningTools();
  BuildClosingTools();
  BuildPlate();
  LoadTools();

  // Tall screens (always): the view sits higher and is squeezed, the room and
  // the table stretched back.
  setPositionY(getPositionY() + static_cast<float>(I5_Height));
  // The squeeze and the stretch nearly cancel out: 0.8 x 1.3 = 1.04, times DesignScaleY(). The
  // lines from here on use nodes made by the Build calls above and have to stay after them.
  setScaleY(0.8f);
  headBackground->setScaleY(1.3f * DesignScaleY());
  for (int n = 20; n <= 23; ++n) {
    static const eng::Vec2 kHoles[4] = {{311, 788}, {478, 607}, {311, 419}, {143, 603}};
    arrows[n]->setPosition(kHoles[n - 20]);
  }
  BuildPopupAndStitchHints();
  operatingTable->setScaleY(1.3f * DesignScaleY());
  return true;
}

void headSurgery::removeView() {
  // The view may be removing itself from inside its own timer.
  auto keep = sharedFromThis();
  isOpenZoomView = false;
  removeFromParent();
  // Comes last, once the view is off its parent; `keep` still holds the view here, so the call
  // runs on a live object.
  notifyClosed();
}

void headSurgery::onExit() {
  isOpenZoomView = false;
  ScreenLayer::onExit();
}

// ---- touches ------------------------------------------------------------------------

void headSurgery::onTouchesBegan(const eng::TouchList& touches) {
  eng::Vec2 p = StoreTouch(touches);
  // Set before TouchBegan, because PickTool puts the tool at touchPoint and not at a point passed
  // to it.
  touchPoint = p;
  touchBeganPoint = p;
  TouchBegan(p);
}

void headSurgery::onTouchesMoved(const eng::TouchList& touches) {
  eng::Vec2 p = StoreTouch(touches);
  // The old point has to be saved before it is overwritten. On the first move of a touch it is the
  // point where the touch began.
  previousTouchPoint = touchPoint;
  touchPoint = p;
  // HoldsTool is asked again after TouchMoved, since the move itself can end with the tool out of
  // the hand; the panel then returns without waiting for the finger to lift.
  if (HoldsTool()) SetPanelShown(false);
  TouchMoved(p);
  if (!HoldsTool()) SetPanelShown(true);
}

void headSurgery::onTouchesEnded(const eng::TouchList& touches) {
  eng::Vec2 p = StoreTouch(touches);
  touchPoint = p;
  eng::log("{%2.0f,%2.0f},", p.x, p.y);
  SetPanelShown(true);
  ReleaseTool();
  DropTool();
}

// The back key silences the room while the operation goes on. The main view
// below would take the same key as "leave the level": it is kept from
// hearing this one press.
void headSurgery::onKeyBack() {
  eng::audio().stopAllEffects();
  auto* below = dynamic_cast<eng::Layer*>(getParent());
  // If the keypad below is already off, nothing is scheduled, so this view turns back on only what
  // it has turned off itself.
  if (!below || !below->isKeypadEnabled()) return;
  below->setKeypadEnabled(false);
  // With a delay of 0 the timer fires on a later scheduler update, not inside this key press. The
  // parent is looked up afresh at that moment.
  scheduleOnce(
      [this](float) {
        if (auto* l = dynamic_cast<eng::Layer*>(getParent())) l->setKeypadEnabled(true);
      },
      0, "keyBackBelow");
}

void headSurgery::SetPanelShown(bool shown) {
  // Stays null when the panel could not be created in init.
  if (!settingPanel) return;
  if (shown)
    settingPanel->showSettingPanal();
  else
    settingPanel->hideSettingPanal();
}

// ---- feedback -----------------------------------------------------------------------

void headSurgery::hintDisplay(int n, bool show) {
  // The longest int takes 11 characters, so the name needs at most 9 + 11 + 4 + 1 = 25 bytes.
  char file[32];
  std::snprintf(file, sizeof file, "hintPopUp%d.png", n);
  // The picture is changed when hiding too, so n must name an existing card in both cases.
  hintPopup->setTexture(file);
  if (show) {
    hintPopup->setVisible(true);
    eng::audio().playEffect("Tap Button.mp3");
  } else {
    hintPopup->setVisible(false);
  }
}

void headSurgery::appreciation_Vocal() {
  // "THANK YOU" stands in the table twice, so it comes up in about half of the draws and the other
  // two in a quarter each.
  static const char* kVoices[4] = {"GOOD JOB .mp3", "THANK YOU .mp3", "THAT'S RIGHT .mp3",
                                   "THANK YOU .mp3"};
  int r = static_cast<int>(eng::random().next() % 4);
  if (appreciationSoundId) eng::audio().stopEffect(appreciationSoundId);
  appreciationSoundId = eng::audio().playEffect(kVoices[r]);
}

void headSurgery::GatedSound(const char* file, float seconds) {
  loopSound.Play(this, file, seconds);
}

void headSurgery::startRunSound() { loopSound.Open(); }

void headSurgery::OneWayHint(float delay, eng::Vec2 from, eng::Vec2 to) {
  mainHint->OneWayHintAnimation(delay, from.x, from.y, to.x, to.y, -1, 1);
}

void headSurgery::SayAfter(float delay, const char* file, float seconds) {
  headBackground->runAction(
      eng::Sequence::create({eng::DelayTime::create(delay), SoundAction::create(file, seconds)}));
}

// Each call adds a sequence of its own, without a tag, so one delayed call cannot be cancelled
// singly. `what` must still be right for the state the view is in by then.
void headSurgery::After(float delay, std::function<void()> what) {
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(delay), eng::CallFunc::create(std::move(what))}));
}

// ---- picking and returning ------------------------------------------------------------

eng::Rect headSurgery::BoxInView(const eng::Node* n) const { return BoxThroughWorld(this, n); }

void headSurgery::PickTool(int tool, eng::Sprite* icon, eng::Sprite* inUse, int card, bool bounce) {
  currentTool = tool;
  // Shrunk, not hidden or moved: the icon keeps its place, which ReturnTool reads as the way home
  // before scaling it up again.
  if (icon) icon->setScale(0);
  if (inUse) {
    // A tool picked again on its way home must lose that glide first, or it would be pulled from
    // the finger and parked.
    inUse->stopAllActions();
    inUse->setVisible(true);
    inUse->setPosition(touchPoint);
    if (bounce)
      JellyEffects::BouncingJelly_Square(inUse, 0.1f, 0);
    else
      JellyEffects::ShakingJelly_Square(inUse, 0.1f, 0);
  }
  hintDisplay(card, true);
  mainHint->HideHint();
}

void headSurgery::ReturnTool(eng::Sprite* inUse, eng::Sprite* icon, float delay) {
  // Without an icon there is no home to glide to, so the tool goes to the parking spot.
  GlideHomeAndParkAfter(inUse, icon ? ConvertBetweenView(icon) : kParked, delay);
  if (icon) {
    const float m = DesignScaleMean();
    // The extra second is the length of the glide: with a delay of 0.5 the icon is back at 1.5 s,
    // as the tool arrives. It returns to the design scale, not to 1.
    icon->runAction(
        eng::Sequence::create({eng::DelayTime::create(delay + 1.0f),
                               eng::CallFunc::create([icon, m] { icon->setScale(m); })}));
  }
}

eng::Vec2 headSurgery::ConvertBetweenView(const eng::Node* icon) const {
  return PlaceIn(this, icon);
}

eng::Vec2 headSurgery::InParentOf(const eng::Node* n, eng::Vec2 p) const {
  // A node without a parent has no other space to convert into, so the point comes back unchanged.
  if (!n || !n->getParent()) return p;
  return n->getParent()->convertToNodeSpace(convertToWorldSpace(p));
}

void headSurgery::RetryHint(int k) {
  // Just after the 1 s return of the tool. The table's own delay is added on top: the marker's
  // hint starts 1.1 + 1.0 = 2.1 s after the release, the second scalpel's after 1.3 s.
  After(1.1f, [this, k] { startScaleEfact(k); });
}

void headSurgery::ShowArrow(int n, eng::Vec2 at, float delay) {
  eng::Sprite* a = arrows[n];
  // Drops an appearance still waiting from an earlier call, which would otherwise show the arrow
  // too soon.
  a->stopActionByTag(kArrowShowTag);
  a->setPosition(at);
  a->setVisible(delay <= 0);
  if (delay <= 0) return;
  auto show = eng::Sequence::create({eng::DelayTime::create(delay), eng::Show::create()});
  show->setTag(kArrowShowTag);
  a->runAction(show);
}

void headSurgery::HideArrow(int n) {
  eng::Sprite* a = arrows[n];
  // An arrow still waiting to appear is called off too; hiding alone would let it pop up later.
  a->stopActionByTag(kArrowShowTag);
  a->setVisible(false);
}

void headSurgery::ShowArrows(int first, int last, bool show) {
  // Both ends are included. Unlike HideArrow, this leaves a delayed appearance running.
  for (int n = first; n <= last; ++n) arrows[n]->setVisible(show);
}

void headSurgery::ShowStartArrow(DotPhase phase) {
  eng::Sprite* a = arrows[kStartArrow];
  // The first match in array order wins; with no dot in that phase the arrow is left as it was.
  // The position is copied unconverted, so dots and arrow must share one parent space.
  for (eng::Sprite* dot : cuttingDots)
    if (InTagPhase(dot, phase)) {
      a->setPosition(dot->getPosition());
      a->setVisible(true);
      return;
    }
}

// ---- the plate --------------------------------------------------------------------------

void headSurgery::PlateIn(float seconds, float delay) {
  // Stops a departure under way or still in its delay, so that two moves never pull at the plate
  // together.
  plate->stopAllActions();
  plate->runAction(
      eng::Sequence::create({eng::DelayTime::create(delay),
                             eng::EaseBackInOut::create(eng::MoveTo::create(seconds, kPlateIn))}));
}

void headSurgery::PlateOut(float seconds, float delay) {
  plate->stopAllActions();
  plate->runAction(
      eng::Sequence::create({eng::DelayTime::create(delay),
                             eng::EaseBackInOut::create(eng::MoveTo::create(seconds, kPlateOut))}));
}

eng::Rect headSurgery::PlateDropSquare() const {
  // Worked out from the plate's present place, so the square follows it while it slides. An item
  // seen at (80, 400) gives x 50 to 110 and y 370 to 430.
  eng::Vec2 c = convertToNodeSpace(plate->convertToWorldSpace(plateItem->getPosition()));
  return eng::Rect(c.x - 30, c.y - 30, 60, 60);
}

// ---- hand-overs between tools -------------------------------------------------------------

// The retry hints (kRetryMarker ... kRetryNeedle) and the hand-overs of the
// first group (kSkinInjected, kSkinPoured, kSkinClean).
void headSurgery::startScaleEfact(int k) {
  struct Retry {
    int k;
    eng::Vec2 from, to;
    float delay;
  };
  static const Retry kRetries[] = {
      {kRetryMarker, {216, 98}, {473, 565}, 1.0f},
      {kRetryScalpel, {389, 80}, {473, 565}, 1.0f},
      {kRetryGrabber, {631, 98}, {473, 565}, 1.0f},
      {kRetryScalpel2, {240, 73}, {264, 539}, 0.2f},
      {kRetryGrabber2, {536, 96}, {348, 596}, 0.2f},
      {kRetryLaser, {419, 89}, {291, 553}, 0.2f},
      {kRetryScrewdriver, {553, 105}, {383, 494}, 0.2f},
      {kRetryNeedle, {287, 107}, {383, 494}, 1.2f},
  };
  // Steps 1 to 8 are found here and return; 10 to 12 go on to the switch, and any other number
  // does nothing.
  for (const Retry& r : kRetries)
    if (r.k == k) {
      OneWayHint(r.delay, r.from, r.to);
      return;
    }
  switch (k) {
    case kSkinInjected:  // the disinfectant next
      SetOpacityPhase(bottleIcon, IconPhase::kReady);
      ReturnTool(syringe, syringeIcon);
      ToolBurst({372, 540}, 0.1f);
      OneWayHint(1.0f, {424, 137}, {473, 565});
      break;
    case kSkinPoured:  // the swab next
      OneWayHint(1.0f, {668, 131}, {473, 565});
      SetOpacityPhase(swabIcon, IconPhase::kReady);
      ToolBurst({372, 540}, 0.1f);
      break;
    case kSkinClean:  // mark the ring on the scalp
      for (eng::Sprite* dot : cuttingDots) dot->setOpacity(80);
      // The mask must hold the scalp picture before the scalp stage begins, because the cutting
      // works by erasing from it.
      DrawIntoMask(cutMask, headCharacterCopy);
      EnterStage(kScalpRing);
      // The marker's page starts at 1.2 s and rests at 1.7 s, so the hint at 2.0 s points at a
      // tray that has stopped moving.
      SlidePages(0, 1, 1.2f, 0.5f);
      OneWayHint(2.0f, {216, 98}, {473, 565});
      break;
    default:
      break;
  }
}

// Both pages share one delay and length, so they change places together: the old one ends 800
// units down, the new one at the origin. An empty page slot is skipped, and the other page still
// moves.
void headSurgery::SlidePages(int from, int to, float delay, float seconds) {
  if (eng::Layer* out = trayPages[from])
    out->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay),
         eng::EaseBackInOut::create(eng::MoveTo::create(seconds, {0, -800}))}));
  if (eng::Layer* in = trayPages[to])
    in->runAction(
        eng::Sequence::create({eng::DelayTime::create(delay),
                               eng::EaseBackInOut::create(eng::MoveTo::create(seconds, {0, 0}))}));
}
