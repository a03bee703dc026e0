// The brain level's tray, the main view's layout on the tool desk: the tool
// table (the icons on the pages that slide up one after another, and what
// each tool does), the order, the step ending, sending a tool back to its
// icon, the hints that show where a tool goes, and the small moves the tools
// share.
#include <cmath>

#include "brain/headSurgery2.h"
#include "brain/headSurgery2_Tables.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "toolkit/CustomActions.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/JellyEffects.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

namespace {

using H = headSurgery2;

// One tray icon of the desk's layout: where it lies, on which page, and the
// tool it stands for with the level's functions for what the tool does. An
// icon of kNoTool is only a picture.
struct TrayIcon {
  int tool;
  // Pointer to the level's own member for this icon. BuildTray stores the sprite it creates
  // through it, so a row both describes the icon and says where the level keeps it.
  eng::Sprite* H::*member;
  const char* image;
  eng::Vec2 at;  // y before the tall-screen inset is taken off
  // Index into trayPages. The sprite becomes a child of that page, so `at` is relative to the page
  // and the icon slides with it.
  int page;
  int z;
  H::IconPhase phase;  // at the start
  // These three may stay null only in a kNoTool row: BuildTray skips such a row before it wraps
  // them. A row with a real tool must give all three, since the wrappers call them unchecked.
  void (H::*onPick)(eng::Vec2) = nullptr;
  void (H::*onMove)(eng::Vec2) = nullptr;
  void (H::*onRelease)() = nullptr;
};

constexpr H::IconPhase kReady = H::IconPhase::kReady, kWaiting = H::IconPhase::kWaiting;

// The tray's pages, icon by icon, in the order the finger tries them.
// clang-format off
const TrayIcon kIcons[] = {
    {H::kBandScissors, &H::bandScissorsIcon, "2_Scissors_panal.png", {394, 60}, 0, 21, kReady,
     &H::PickBandScissors, &H::MoveBandScissors, &H::ReleaseBandScissors},
    {H::kHairScissors, &H::hairScissorsIcon, "2_Scissors_panal.png", {136, 60}, 1, 21, kReady,
     &H::PickHairScissors, &H::MoveHairScissors, &H::ReleaseHairScissors},
    {H::kTrimmer, &H::trimmerIcon, "2_Trimmer_panal.png", {321, 24}, 1, 21, kWaiting,
     &H::PickTrimmer, &H::MoveTrimmer, &H::ReleaseTrimmer},
    {H::kTissue, &H::tissueBox, "2_Tissue_Box.png", {602, 80}, 1, 21, kWaiting,
     &H::PickTissue, &H::MoveTissue, &H::ReleaseTissue},
    {H::kNoTool, &H::tissueOnBox, "2_Tissue_on_Box.png", {602, 80}, 1, 21, kWaiting},
    {H::kInjection, &H::injectionIcon, "1_injection_Move1.png", {134, 50}, 2, 30, kReady,
     &H::PickInjection, &H::MoveInjection, &H::ReleaseInjection},
    {H::kOintment, &H::ointmentIcon, "2_paste_panal.png", {366, 83}, 2, 30, kWaiting,
     &H::PickOintment, &H::MoveOintment, &H::ReleaseOintment},
    {H::kSwab, &H::swabIcon, "cottonPluckerPanal.png", {567, 120}, 2, 30, kWaiting,
     &H::PickSwab, &H::MoveSwab, &H::ReleaseSwab},
    {H::kMagnifier, &H::magnifierIcon, "2_Zoom_panal.png", {369, 90}, 3, 21, kReady,
     &H::PickMagnifier, &H::MoveMagnifier, &H::ReleaseMagnifier},
    {H::kPlasterScissors, &H::plasterScissorsIcon, "2_Scissors_panal.png", {195, 63}, 4, 21,
     kReady, &H::PickPlasterScissors, &H::MovePlasterScissors, &H::ReleasePlasterScissors},
    {H::kSpray, &H::sprayIcon, "2_Spray_panal.png", {590, 130}, 4, 21, kWaiting,
     &H::PickSpray, &H::MoveSpray, &H::ReleaseSpray},
};
// clang-format on

// The hint shown again a while after a tool was let go unfinished.
struct RetryHintPath {
  // Compared with the argument of startScaleEfact, which for these rows is a tool id.
  int k;
  eng::Vec2 from, to;
  float delay;
};

// A tool with no row here gets no repeated hint. The delay adds to the 1.1 s that RetryHint has
// already waited: 1.3 s in all for most rows, 2.3 s for the spray.
const RetryHintPath kRetryHints[] = {
    {H::kHairScissors, {157, 121}, {400, 778}, 0.2f},
    {H::kTrimmer, {410, 129}, {400, 778}, 0.2f},
    {H::kTissue, {679, 179}, {400, 778}, 0.2f},
    {H::kInjection, {209, 144}, {400, 778}, 0.2f},
    {H::kMagnifier, {450, 135}, {465, 805}, 0.2f},
    {H::kPlasterScissors, {262, 132}, {465, 805}, 0.2f},
    {H::kSpray, {670, 200}, {465, 805}, 1.2f},
};

}  // namespace

// ---- the tray --------------------------------------------------------------------------

const std::vector<int>& headSurgery2::ToolOrder() {
  // Built once on the first call, so the returned reference stays valid. The ids run page by page
  // in the same order as kIcons; a new tool needs its place here as well as a row there.
  static const std::vector<int> kOrder = {kBandScissors,    kHairScissors, kTrimmer, kTissue,
                                          kInjection,       kOintment,     kSwab,    kMagnifier,
                                          kPlasterScissors, kSpray};
  return kOrder;
}

// Builds the panel, the pages and the icons, then fills one desk entry for each row that has a
// tool. SetUpDesk has to come before the loop, because the loop writes into the entries through
// Desk().
void headSurgery2::BuildTray() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  trayPanel = createSprite(this, "Kneeview_Panel.png", 384, -355, 25);
  // Anchored at the bottom centre, so the design scale stretches the panel upward from y -355 and
  // not in both directions.
  trayPanel->setAnchorPoint({0.5f, 0});
  trayPanel->setScale(sx, sy);
  // The reference to the array element lets the assignment below store the raw pointer in
  // trayPages. Adding the layer as a child keeps it alive once the local handle is gone.
  for (auto*& page : trayPages) {
    auto layer = eng::Layer::create();
    page = layer.get();
    addChild(layer, 26);
    // Pages wait 800 units low; SlidePages brings one up to {0, 0} and sends the other back down
    // here.
    page->setPosition(0, -800);
  }
  // The first page stands in place after 1.0 + 0.5 = 1.5 s, just before the first hint starts at
  // 1.7 s.
  trayPages[0]->runAction(
      eng::Sequence::create({eng::DelayTime::create(1.0f),
                             eng::EaseBackInOut::create(eng::MoveTo::create(0.5f, {0, 0}))}));

  SetUpDesk(this, kTools, ToolOrder(), kNoTool);
  // Collected in table order, so moving a row in kIcons also changes which of two overlapping
  // icons the finger takes.
  std::vector<int> pickOrder;
  // Taken off each icon's y. If I5_Height were 10, the inset would be 20 and an icon at y 60 would
  // stand at y 40 on its page.
  const float inset = 2.0f * float(I5_Height);
  for (const TrayIcon& icon : kIcons) {
    eng::Sprite* s =
        createSprite(trayPages[icon.page], icon.image, icon.at.x, icon.at.y - inset, icon.z);
    this->*icon.member = s;
    s->setScale(sx, sy);
    if (icon.phase != kReady) SetOpacityPhase(s, icon.phase);
    // The tissue lying on its box ends here: its member and opacity are set, but it gets no desk
    // entry and no place in the pick order.
    if (icon.tool == kNoTool) continue;
    DeskTool& d = Desk(icon.tool);
    d.icon = s;
    // Goes with the OnShownPage rule below; SlidePages is what changes shownPage as the tray moves
    // on.
    d.page = icon.page;
    d.pick = PickRule::OnShownPage;
    // The member pointer is copied into the lambda, as `icon` is gone after the loop. The lambda
    // also keeps `this`, so the desk entries must not outlive the level.
    d.onPick = [this, f = icon.onPick](eng::Vec2 p) { (this->*f)(p); };
    d.onMove = [this, f = icon.onMove](eng::Vec2 p) { (this->*f)(p); };
    d.onRelease = [this, f = icon.onRelease] { (this->*f)(); };
    pickOrder.push_back(icon.tool);
  }
  SetPickOrder(pickOrder);
  // The box carries a phase in its tag besides the one in its opacity. canPick reads the tag, so
  // the box can look ready and still refuse the finger.
  SetTagPhase(tissueBox, TissueBoxPhase::kReady);
  // The box stays on the tray; the next tissue only once this one is gone.
  Desk(kTissue).canPick = [this] { return InTagPhase(tissueBox, TissueBoxPhase::kReady); };

  // Where the child's first cut goes.
  OneWayHint(1.7f, {392, 83}, {400, 778});
}

// The tissue has two sprites that must light and dim together, so it is answered before the table
// is searched. An id without a row gives an empty list, and SetIcons then changes nothing.
std::vector<eng::Sprite*> headSurgery2::IconsOf(int tool) const {
  if (tool == kTissue) return {tissueBox, tissueOnBox};
  for (const TrayIcon& icon : kIcons)
    if (icon.tool == tool) return {this->*icon.member};
  return {};
}

void headSurgery2::SetIcons(int tool, IconPhase phase) {
  for (eng::Sprite* s : IconsOf(tool)) SetOpacityPhase(s, phase);
}

// The common end of a step: the hand is emptied, the tool is marked done, and the flags in `end`
// decide whether its icons dim and the next tool's icons light. Moving the sprite home is left to
// the caller, as startScaleEfact does with ReturnToTray.
void headSurgery2::FinishStep(int tool, const StepEnd& end) {
  DropTool();
  toolDone[tool] = true;
  if (end.dimIcons) SetIcons(tool, IconPhase::kWaiting);
  if (end.lightNext) SetIcons(NextTool(tool), IconPhase::kReady);
}

// Creates the in-use sprites once and leaves them at kParked. Picking a tool brings its sprite to
// the finger and returning it parks it again, so none is created or removed during play.
void headSurgery2::BuildTools() {
  const float sx = DesignScaleX(), sy = DesignScaleY(), m = DesignScaleMean();
  // The anchor is the point of the picture that setPosition puts at the given place, and it is
  // also the pivot for turning and scaling. Changing an anchor therefore shifts where the tool
  // sits on the finger.
  auto tool = [&](const char* image, eng::Vec2 anchor, int z) {
    eng::Sprite* s = createSprite(this, image, kParked, z);
    if (s) {
      s->setAnchorPoint(anchor);
      s->setScale(sx, sy);
    }
    return s;
  };
  // Both blades share one anchor, so they turn about the same pivot when Snip rotates them in
  // opposite directions.
  backBlade = tool("2_Scissors_Back.png", {0.45f, 0.6f}, 30);
  frontBlade = tool("2_Scissors_Front.png", {0.45f, 0.6f}, 30);
  trimmer = tool("2_Trimmer_move.png", {0.3f, 0.83f}, 30);
  tissue = tool("2_Tissue_in_Use.png", {0.5f, 0}, 30);
  injection = tool("1_injection_Move1.png", {0.8f, 0.3f}, 30);
  needleProbe = tool("dumyIntesect2.png", {0.5f, 0.5f}, -1);
  ointment = tool("2_paste_Use.png", {0.2f, 0}, 31);
  swabLower = tool("pluckerUse.png", {0.7f, 0}, 30);
  swabUpper = tool("pluckerUseUp.png", {0.7f, 0}, 30);
  cottonBall = tool("cottonBall.png", {0.5f, 0.5f}, 30);
  // Replaces the separate x and y scales with one mean scale, so the ball keeps its proportions on
  // a screen of another shape.
  if (cottonBall) cottonBall->setScale(0.6f * m);
  magnifier = tool("2_Zoom_move.png", {0.5f, 0.5f}, 30);
  spray = tool("2_Spray_move.png", {0.5f, 0}, 30);
  sprayMist = tool("2_Spray_1.png", {0.5f, 0.5f}, 30);
  if (sprayMist) {
    sprayMist->setVisible(false);
    // The loop of three pictures runs from the start on the hidden sprite, so making the mist
    // visible is enough. A stopAllActions on this sprite, such as StartPick does on its tools,
    // would end the loop for good.
    sprayMist->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {ImageChange::create("2_Spray_1.png", 0.1f), ImageChange::create("2_Spray_2.png", 0.1f),
         ImageChange::create("2_Spray_3.png", 0.1f)})));
  }

  auto particle = [&](const char* file, int z) {
    eng::ParticleSystem* p = AddParticle(this, file, kParked, true, false, z);
    if (p) p->setScale(m);
    return p;
  };
  scissorsParticle = particle("ScissorPartical.plist", 30);
  bandCutParticle = particle("ScissorPartical2.plist", 30);
  dirtParticle = particle("TeethView_Dirt_Particle2.plist", 29);

  eraser = createSprite(this, "White_Dot.png", kParked, -10);
  if (eraser) {
    eraser->setScale(1.5f * m);
    // With the erase blend the dot takes away what is drawn where it lands and does not paint
    // white over it.
    eraser->setBlendFunc(eng::BlendFunc::erase());
  }

  // A midpoint at the bottom and a change rate in y alone make the picture grow upward at full
  // width: at 50 percent the lower half shows. It starts empty, and startScaleEfact takes 100 as a
  // finished cut.
  auto bar = [&](eng::Vec2 at) -> eng::ProgressTimer* {
    auto timer = eng::ProgressTimer::create(eng::Sprite::create("2_Paste.png"));
    timer->setMidpoint({0.5f, 0});
    timer->setBarChangeRate({0, 1});
    timer->setPercentage(0);
    timer->setPosition(at);
    addChild(timer, 30);
    return timer.get();
  };
  ointmentBarRight = bar({430, 844});
  ointmentBarRight->setRotation(-40);
  ointmentBarRight->setScale(sx, sy);
  ointmentBarLeft = bar({246, 851});
  // The left bar is shorter than the right one, but the percentage does not depend on scale, so
  // the same test for 100 serves both.
  ointmentBarLeft->setScale(sx, 0.6f * sy);
}

// ---- picking and returning -------------------------------------------------------------

void headSurgery2::StartPick(eng::Sprite* icon, std::initializer_list<eng::Sprite*> inUse,
                             eng::Vec2 offset) {
  // Shrunk to nothing and not removed, so its place on the page is still there for ReturnToTray to
  // aim at. A null icon is allowed for tools that leave nothing to hide.
  if (icon) icon->setScale(0);
  for (eng::Sprite* s : inUse) {
    // A glide home from an earlier release may still be running; left alone it would pull the
    // sprite off the finger and park it.
    s->stopAllActions();
    s->setPosition(touchPoint + offset);
    JellyEffects::ShakingJelly_Square(s, 0.1f, 0);
  }
  mainHint->HideHint();
}

// The icon lies on a page and the tool in the view, so PlaceIn turns the icon's place into the
// view's coordinates first. The icon stays shrunk for a second while the tool travels, then comes
// back at once, as its ScaleTo lasts 0 s.
void headSurgery2::ReturnToTray(eng::Sprite* tool, eng::Sprite* icon, bool iconToDesignScale) {
  GlideHomeAndPark(tool, PlaceIn(this, icon));
  float s = iconToDesignScale ? 0 : DesignScaleMean();
  icon->runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.0f), iconToDesignScale
                                         ? eng::ScaleTo::create(0, DesignScaleX(), DesignScaleY())
                                         : eng::ScaleTo::create(0, s)}));
}

void headSurgery2::OneWayHint(float delay, eng::Vec2 from, eng::Vec2 to) {
  mainHint->OneWayHintAnimation(delay, from.x, from.y, to.x, to.y, -1, 1);
}

void headSurgery2::TwoWayHint(float delay, eng::Vec2 a, eng::Vec2 b) {
  mainHint->TwoWayHintAnimation(delay, a.x, a.y, b.x, b.y, -1, 1);
}

// Waits 1.1 s, a little longer than the second ReturnToTray keeps the icon away, so the hint
// starts from an icon that is visible again.
void headSurgery2::RetryHint(int k) {
  HideHintCard();
  runAction(eng::Sequence::create(
      {eng::DelayTime::create(1.1f), eng::CallFunc::create([this, k] { startScaleEfact(k); })}));
}

// A delayed callback with two uses: kOintment ends one application of the ointment, while other
// ids replay the hint found in kRetryHints. The ointment branch returns before the table is
// reached.
void headSurgery2::startScaleEfact(int step) {
  if (step == kOintment) {
    // The ointment has been on a cut for a second.
    ++ointmentCount;
    // Place follows the fade, so the node leaves the scene only when it can no longer be seen.
    auto fadeAndPark = [](eng::Node* n) {
      n->runAction(
          eng::Sequence::create({eng::FadeOut::create(1.0f), eng::Place::create(kParked)}));
    };
    if (ointmentBarRight->getPercentage() >= 100) {
      fadeAndPark(ointmentBarRight);
      fadeAndPark(cutMarkRight);
    }
    if (ointmentBarLeft->getPercentage() >= 100) {
      fadeAndPark(ointmentBarLeft);
      fadeAndPark(cutMarkLeft);
    }
    // There are two cuts, each adding one to the count, so the second call ends the step.
    if (ointmentCount == 2) {
      OneWayHint(0.2f, {612, 179}, {400, 778});
      hintDisplay(kOintment, false);
      FinishStep(kOintment, {});
      appreciation_Vocal();
      SetMood("Happy");
      ToolBurst({373, 851}, 0.1f);
      PromptAfter(3.0f, "USE THE SWOB.mp3", 1.41f);
    }
    // Runs after the first cut as well as the second: the ointment goes back to the tray between
    // them and has to be picked up again for the other cut.
    ReturnToTray(ointment, ointmentIcon, true);
    return;
  }
  for (const RetryHintPath& r : kRetryHints)
    if (r.k == step) OneWayHint(r.delay, r.from, r.to);
}

// The wait and the sound run as an action on `on`, or on the background when none is given, so
// stopping that node's actions also cancels a prompt that has not started.
void headSurgery2::PromptAfter(float delay, const char* file, float seconds, eng::Node* on) {
  if (!on) on = background;
  on->runAction(
      eng::Sequence::create({eng::DelayTime::create(delay), SoundAction::create(file, seconds)}));
}

void headSurgery2::SlidePages(int from, int to, float delay) {
  // Changes at once, not when the pages have moved. With a delay of 2 s the new page counts as
  // shown 2.5 s before it stands in place.
  shownPage = to;
  trayPages[from]->runAction(
      eng::Sequence::create({eng::DelayTime::create(delay), eng::MoveTo::create(0.5f, {0, -800})}));
  trayPages[to]->runAction(
      eng::Sequence::create({eng::DelayTime::create(delay),
                             eng::EaseBackInOut::create(eng::MoveTo::create(0.5f, {0, 0}))}));
}

void headSurgery2::Snip() {
  // Moves come far faster than a snip lasts. Refusing while either blade is busy gives one snip of
  // 0.4 s at a time, and each blade gets back to its starting angle before it turns again.
  if (backBlade->getNumberOfRunningActions() > 0 || frontBlade->getNumberOfRunningActions() > 0)
    return;
  runAction(eng::Sequence::create({SoundAction::create("scissor pick.mp3", 0.24f),
                                   SoundAction::create("scissor pick.mp3", 0.24f)}));
  auto turns = [](float d) {
    return eng::Sequence::create({eng::RotateBy::create(0.1f, d), eng::RotateBy::create(0.1f, -d),
                                  eng::RotateBy::create(0.1f, d), eng::RotateBy::create(0.1f, -d)});
  };
  backBlade->runAction(turns(10));
  frontBlade->runAction(turns(-10));
}

void headSurgery2::RubSound(const char* file, float gap) { rubSound.Play(this, file, gap); }

// Has to be called before ProbeMeets for each finger position, as that test uses wherever the
// probe was last put.
void headSurgery2::PlaceProbe(eng::Vec2 p) { toolProbe->setPosition(p); }

// Both boxes are taken in their parents' coordinates with no conversion, so the target must share
// the probe's parent or one that lies at the same place and scale.
bool headSurgery2::ProbeMeets(const eng::Node* target) const {
  return toolProbe->getBoundingBox().intersectsRect(target->getBoundingBox());
}
