// The infection close-up of the teeth level, opened by the magnifier: the
// throat under a light the child moves with a finger, where a laser, a
// tonsil machine, a paste tube and a suction pipe work only inside the lit
// area. The jobs come in a fixed order, each tool lit up (opacity 255) when
// the one before is done: two germs for the laser, four tonsils for the
// machine, the four wounds they leave for the tube, four injuries for the
// pipe. When all four jobs are done the close-up closes and the cracked
// tooth of the main view lights up.
//
// The close-up is as big as the level (scale 1 when open), so a touch in
// the level is a point of the close-up too, and the probe that marks a
// tool's working tip is tested against the close-up's targets directly.
// Targets carry their progress in their tags (`TargetTag`).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/layer.h"
#include "engine/core/texture.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/sprite.h"
#include "engine/particles/particle_system.h"
#include "engine/services/services.h"
#include "engine/skeleton/skeleton.h"
#include "shell/Globals.h"
#include "teeth/TeethSteps.h"
#include "teeth/TeethView.h"
#include "toolkit/CustomActions.h"
#include "toolkit/DeskHelpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneHelpers.h"

using namespace teeth;

namespace {

// The tools' places below the frame.
constexpr eng::Vec2 kLaserHome{240, -440};
constexpr eng::Vec2 kMachineHome{420, -490};
// The tube rests with its centre on the screen, while the other three rest with theirs well below
// the bottom edge. MoveTube and ReleasePasteTube both send it back to this point.
constexpr eng::Vec2 kTubeHome{491, 141};
constexpr eng::Vec2 kSuctionHome{950, -540};

const eng::Vec2 kInjuries[4] = {{407, 298}, {152, 762}, {602, 780}, {380, 444}};
// Index j ties the arrays together: tonsil j, its image in kTonsilImages, the cut mark under it
// and the paste bar over that share this position, so the two tables must keep the same order.
const eng::Vec2 kTonsils[4] = {{96, 491}, {175, 651}, {679, 606}, {470, 813}};
const char* const kTonsilImages[4] = {"ZoomView_Tonsil_L_Bottom.png", "ZoomView_Tonsil_L_Top.png",
                                      "ZoomView_Tonsil_R_Bottom.png", "ZoomView_Tonsil_R_Top.png"};
// Each germ is two nodes: a skeleton that wriggles and a still sprite that the laser is tested
// against. The skeleton points sit about (50, 39) left of and below the sprite points in kGerms,
// so move a pair together.
const eng::Vec2 kGermSkeletons[2] = {{530, 380}, {490, 720}};
const eng::Vec2 kGerms[2] = {{580, 419}, {539, 759}};

// Forever: grow by `by` in `half` seconds and back.
eng::ActionPtr Breathe(float by, float half) {
  // ScaleTo goes to an absolute size, so repeating never drifts, but the node comes back to scale
  // 1 whatever it had before. With `by` 0.03 it swings between 1.03 and 1.0.
  return eng::RepeatForever::create(eng::Sequence::create(
      {eng::ScaleTo::create(half, 1.0f + by), eng::ScaleTo::create(half, 1.0f)}));
}

// The system is stopped before it is added, so nothing is emitted until a tool calls resetSystem
// on it. Returns null when the file gives no system, which is why the users test the pointer; the
// result does not own the system, the parent keeps it.
eng::ParticleSystem* StoppedParticles(eng::Node* parent, const char* file, int z) {
  auto ps = eng::ParticleSystem::create(file);
  if (!ps) return nullptr;
  ps->stopSystem();
  parent->addChild(ps, z);
  return ps.get();
}

// True when no target is still to be done. A null entry counts as done, so a sprite that could not
// be made does not block the next job.
template <size_t N>
bool AllTagged(eng::Sprite* const (&targets)[N]) {
  for (eng::Sprite* s : targets)
    if (s && !InTagPhase(s, TeethView::TargetTag::kDone)) return false;
  return true;
}

}  // namespace

// Builds the whole close-up once, with its jobs at their starting state. The targets lie at z 0,
// the light and the tools at 10 and the particles at 50, so sparks and debris show over the tools.
void TeethView::BuildInjuryZoomView() {
  auto layer = TeethOverlay::create<InfectionCloseUp>(
      {.began = [this](eng::Vec2 p) { InfectionTouchBegan(p); },
       .moved = [this](eng::Vec2 p) { InfectionTouchMoved(p); },
       .ended = [this](eng::Vec2 p) { InfectionTouchEnded(p); }});
  injuryZoomLayer = layer.get();
  addChild(layer, 10000);
  InfectionCloseUp* zoom = injuryZoomLayer;
  const float uniform = DesignScaleMean();

  zoom->tonsilDebris = StoppedParticles(zoom, "TeethView_Dirt_Particle.plist", 50);
  zoom->laserSparks = StoppedParticles(zoom, "Teethview_Laser_Particle.plist", 50);
  createSprite(zoom, "ZoomView_iPad_Bg.png", 384, 512, 0);
  createSprite(zoom, "ZoomView_Frame_BG.png", 384, 512, 0);
  zoom->zoomThroat = createSprite(zoom, "ZoomView_Throat.png", 376, 897, 0);
  // Anchored at the top edge, so the breathing stretches the throat downwards and its top stays
  // put. The tongue below is anchored at its bottom edge for the same reason, and its 3 s cycle
  // against the throat's 2 s keeps the two from moving as one.
  zoom->zoomThroat->setAnchorPoint({0.5f, 1.0f});
  zoom->zoomThroat->runAction(Breathe(0.03f, 1.0f));
  zoom->zoomTongue = createSprite(zoom, "ZoomView_Tongue.png", 387, 79, 0);
  zoom->zoomTongue->setAnchorPoint({0.5f, 0.0f});
  zoom->zoomTongue->runAction(Breathe(0.02f, 1.5f));
  createSprite(zoom, "ZoomView_Frame.png", 384, 512, 0);

  for (int j = 0; j < 4; ++j) {
    zoom->injuries[j] =
        createSprite(zoom, Numbered("ZoomView_Suction_Injury%d.png", j + 1), kInjuries[j], 0);
    zoom->tonsils[j] = createSprite(zoom, kTonsilImages[j], kTonsils[j], 0);
    zoom->cutMarks[j] =
        createSprite(zoom, "ZoomView_Tonsil_Cut_After_Tonsil_Remove.png", kTonsils[j], 0);
    // Hidden until MoveTonsilMachine takes out the tonsil lying on the same spot.
    zoom->cutMarks[j]->setVisible(false);
    if (auto paste = eng::Sprite::create("ZoomView_Paste.png")) {
      auto bar = eng::ProgressTimer::create(paste);
      zoom->pasteBars[j] = bar.get();
      bar->setMidpoint({0.5f, 1.0f});
      bar->setRotation(20);
      // At 0 percent nothing of the paste is drawn; MoveTube runs the bar up to 100 when this
      // wound is treated.
      bar->setPercentage(0);
      bar->setPosition(kTonsils[j]);
      zoom->addChild(bar, 0);
    }
    // There are only two germs, so the last two rounds end here.
    if (j >= 2) continue;
    zoom->germSkeletons[j] =
        createSkeletonAnimation(zoom, Numbered("GERM_%d.json", j + 1),
                                Numbered("GERM_%d.atlas", j + 1), 1.0f, kGermSkeletons[j], 0);
    // The skeleton may be null; the laser job then works on the germ sprite alone, as MoveLaser
    // tests this pointer too.
    if (eng::SkeletonAnimation* germ = zoom->germSkeletons[j]) {
      germ->setToSetupPose();
      germ->setAnimation(1, "Idle_EB", false);
      // The two germs wriggle out of step with each other.
      const char* first = j == 0 ? "Movement" : "Idle_EB";
      const char* second = j == 0 ? "Idle_EB" : "Movement";
      germ->runAction(eng::RepeatForever::create(eng::Sequence::create(
          {eng::DelayTime::create(1.0f), AddAnimation::create(germ, first, false),
           AddAnimation::create(germ, second, false)})));
    }
    zoom->germs[j] = createSprite(zoom, Numbered("ZoomView_Germ%d.png", j + 1), kGerms[j], 0);
    // The sprite stays invisible while the skeleton plays the living germ. It is still the laser's
    // target, and it is shown only when hit, with the pressed image.
    zoom->germs[j]->setVisible(false);
  }

  zoom->zoomLight = createSprite(zoom, "TeethView_ZoomView_Light_ipad.png", 384, 512, 10);
  zoom->zoomLight->setScale(uniform * (isIphone5 ? 1.3f : 1.0f));
  // Two sprites make up the light: zoomLight is what the player sees, litArea is the shape the
  // overlap tests use. The second one is never drawn, and MoveLight must keep both on the same
  // point or tools would work outside the visible light.
  zoom->litArea = createSprite(zoom, "ZoomView_Glass.png", 384, 512, 10);
  zoom->litArea->setScale(uniform * (isIphone5 ? 1.0f : 0.8f));
  zoom->litArea->setVisible(false);

  zoom->laser = createSprite(zoom, "ZoomView_Laser.png", kLaserHome, 10);
  // A child of the laser, so it follows the tool without being moved itself; its position is in
  // the laser's own coordinates.
  zoom->laserBeam = createSprite(zoom->laser, "ZoomView_Laser_Beam.png", -20, 1373, -1);
  zoom->laserBeam->setVisible(false);
  zoom->laserBeam->runAction(eng::RepeatForever::create(
      eng::Animate::create({"ZoomView_Laser_Beam.png", "ZoomView_Laser_Beam2.png"}, 0.2f)));
  zoom->tonsilMachine = createSprite(zoom, "ZoomView_Tonsils_Machine.png", kMachineHome, 10);
  // The laser is left at its full opacity and the other tools start dimmed or faint. As
  // TakeZoomTool accepts only a tool in the kReady phase, this is what forces the order of the
  // jobs.
  SetOpacityPhase(zoom->tonsilMachine, TrayPhase::kDimmed);
  zoom->tonsilMachineTop =
      createSprite(zoom->tonsilMachine, "ZoomView_TonsilMachine_Top_Part1.png", 40, 1410, -1);
  SetOpacityPhase(zoom->tonsilMachineTop, TrayPhase::kFaint);
  zoom->pasteTube = createSprite(zoom, "ZoomView_Tube.png", kTubeHome, 10);
  SetOpacityPhase(zoom->pasteTube, TrayPhase::kFaint);
  zoom->zoomSuction = createSprite(zoom, "ZoomView_Suction.png", kSuctionHome, 10);
  SetOpacityPhase(zoom->zoomSuction, TrayPhase::kFaint);
}

// Called 1 s after the magnifier lands on its spot.
void TeethView::show_Injury_ZoomView() {
  TouchesOnAfter(2.0f);
  eng::audio().playEffect("THERE IS SOME INFECTION EXTRACT IT NOW .mp3");
  eng::audio().playEffect("pop up open.mp3");
  injuryZoomLayer->Open(0.5f, 0.2f);
}

// A faint tube is refused by TakeZoomTool, so this also ends its use.
void TeethView::disableTube() { SetOpacityPhase(injuryZoomLayer->pasteTube, TrayPhase::kFaint); }

// Tests the overlap of the two nodes, not whether `n` lies wholly inside the light.
bool TeethView::InLitArea(const eng::Node* n) const { return Touches(n, injuryZoomLayer->litArea); }

// ---- touch began --------------------------------------------------------------------------

// Takes `tool` if the touch is on it (with `grip`, on the spot of it that is
// held: x from `x0` to `x1`, low on the screen) and it is lit up, while the
// close-up stands still and nothing is in hand.
bool TeethView::TakeZoomTool(eng::Vec2 p, eng::Sprite* tool, Tool id, bool grip, float x0,
                             float x1) {
  // The activeTool test keeps a second touch from taking another tool while one is being carried.
  if (injuryZoomLayer->IsBusy() || activeTool != kNoTool) return false;
  if (!InBox(tool, p) || (grip && !InRect(p, x0, x1, 0, 260)) ||
      !InOpacityPhase(tool, TrayPhase::kReady))
    return false;
  activeTool = id;
  // Keeps the height between finger and tool, so the tool does not jump up or down when taken. A
  // touch at y 100 on the laser resting at -440 stores 540; with the finger at 300 the laser is
  // put at -240. The tube needs none, as MoveTube puts it right at the finger.
  if (id != kPasteTube) dragOffset = static_cast<int>(p.y - tool->getPositionY());
  tool->setLocalZOrder(10);
  TapButtonSound();
  return true;
}

bool TeethView::PickLaser(eng::Vec2 p) {
  InfectionCloseUp* const zoom = injuryZoomLayer;
  if (!TakeZoomTool(p, zoom->laser, kLaser, true, 120, 280)) return false;
  // The beam shows as soon as the laser is held, whether or not its tip is in the light.
  zoom->laserBeam->setVisible(true);
  ShowIcon("TeethView_Square_Hint_Leser.png");
  toolSoundId = eng::audio().playEffect("laser.mp3", true);
  // The voice speaks once per pick-up, and only if a germ that has not faded out lies in the light
  // already.
  for (eng::Sprite* germ : zoom->germs)
    if (germ->getOpacity() > 10 && Touches(zoom->litArea, germ)) {
      eng::audio().playEffect("AWW GERMS .mp3");
      break;
    }
  return true;
}

bool TeethView::PickTonsilMachine(eng::Vec2 p) {
  InfectionCloseUp* const zoom = injuryZoomLayer;
  if (!TakeZoomTool(p, zoom->tonsilMachine, kTonsilMachine, true, 300, 410)) return false;
  zoom->tonsilMachineTop->runAction(eng::RepeatForever::create(
      eng::Animate::create(Frames("ZoomView_TonsilMachine_Top_Part%d.png", 1, 4), 0.1f)));
  ShowIcon("TeethView_Square_Hint_Tonsile_machine.png");
  toolSoundId = eng::audio().playEffect("Ulcer suck machine.mp3", true);
  // A shake of one degree, 0.1 s a cycle. It runs forever, so both ways of putting the machine
  // down, job done or finger lifted, have to stop it.
  zoom->tonsilMachine->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::RotateTo::create(0.05f, -1), eng::RotateTo::create(0.05f, 0)})));
  // The debris flies as small copies of a tonsil image, whichever tonsil is being worked on.
  SetTexture(zoom->tonsilDebris, "ZoomView_Tonsil_L_Top.png");
  return true;
}

// The tube is held anywhere.
bool TeethView::PickPasteTube(eng::Vec2 p) {
  if (!TakeZoomTool(p, injuryZoomLayer->pasteTube, kPasteTube, false, 0, 0)) return false;
  ShowIcon("TeethView_Square_Hint_Paste.png");
  return true;
}

bool TeethView::PickZoomSuction(eng::Vec2 p) {
  InfectionCloseUp* const zoom = injuryZoomLayer;
  if (!TakeZoomTool(p, zoom->zoomSuction, kZoomSuction, true, 560, 690)) return false;
  ShowIcon("TeethView_Square_Hint_Sucking_Green.png");
  // Only injuries 0 and 2 can set off the voice line; the other two are sucked out just the same
  // without it.
  for (eng::Sprite* injury : {zoom->injuries[0], zoom->injuries[2]})
    if (injury->getOpacity() > 20 && Touches(zoom->litArea, injury)) {
      eng::audio().playEffect("SUCK THE LIQUID .mp3");
      break;
    }
  return true;
}

// Takes the light when the touch is on litArea, and centres it on the finger at once. No offset is
// kept, unlike for the gripped tools.
bool TeethView::CarryLight(eng::Vec2 p) {
  if (!InBox(injuryZoomLayer->litArea, p)) return false;
  activeTool = kLight;
  MoveLight(p);
  return true;
}

void TeethView::MoveLight(eng::Vec2 p) {
  injuryZoomLayer->litArea->setPosition(p);
  injuryZoomLayer->zoomLight->setPosition(p);
}

void TeethView::InfectionTouchBegan(eng::Vec2 p) { PickTool(View::kCloseUp, p); }

// ---- touch moved -----------------------------------------------------------------------------

void TeethView::InfectionTouchMoved(eng::Vec2 p) {
  // Near the side edges the move is dropped: the tool stays where it was until the finger is back
  // between x 50 and 700.
  if (activeTool == kNoTool || p.x < 50 || p.x > 700) return;
  MoveTool(View::kCloseUp, p);
  // Checked right after the tool has moved, so the same move that cleans the last injury starts
  // the ending. The flags stay set, and carrying the light would meet this test again, so touches
  // are turned off here.
  if (laserDone && tonsilDone && pasteDone && injuryDone) {
    // The throat is healthy: the light goes out and the close-up closes.
    injuryZoomLayer->zoomLight->runAction(
        eng::Sequence::create({eng::DelayTime::create(1.5f), eng::Hide::create()}));
    setTouchOff();
    scheduleOnce([this](float) { zoomView_Completion_Particle(); }, 2.5f,
                 "zoomView_Completion_Particle");
    activeTool = kNoTool;
  }
}

void TeethView::MoveLaser(eng::Vec2 p) {
  InfectionCloseUp* const zoom = injuryZoomLayer;
  // The laser's x follows the finger at a fixed distance, and only its y uses the offset stored at
  // pick-up.
  zoom->laser->setPosition(p.x + 50, p.y - static_cast<float>(dragOffset));
  // The tip of the laser, measured from its centre. With a stored offset of 540 and the finger at
  // (400, 300), the laser is at (450, -240) and the probe at (230, 410), that is 170 left of the
  // finger and 110 above it.
  probe->setPosition(zoom->laser->getPosition() + eng::Vec2(-220, 650));
  // Outside the light the laser still follows the finger but touches no germ.
  if (!InLitArea(probe)) return;
  for (int i = 0; i < 2; ++i) {
    eng::Sprite* germ = zoom->germs[i];
    if (!germ || InTagPhase(germ, TargetTag::kDone) || germ->getOpacity() != 255 ||
        !Touches(probe, germ))
      continue;
    const eng::Vec2 at = germ->getPosition();
    if (zoom->laserSparks) {
      zoom->laserSparks->setPosition(at);
      zoom->laserSparks->resetSystem();
    }
    eng::audio().playEffect("germs kill.mp3");
    ToolBurst(at, 0.5f);
    // The wriggling skeleton gives way to the still sprite, which shows the pressed image, waits
    // half a second and then vanishes at once, as its fade takes 0 s.
    if (zoom->germSkeletons[i]) zoom->germSkeletons[i]->setVisible(false);
    germ->setVisible(true);
    germ->runAction(eng::Sequence::create(
        {ImageChange::create(Numbered("ZoomView_Germ%d_Press.png", i + 1), 0.1f),
         eng::DelayTime::create(0.5f), eng::FadeOut::create(0)}));
    // Tagged at once and not when the germ has vanished, so the next moves over it do not kill it
    // a second time.
    SetTagPhase(germ, TargetTag::kDone);
  }
  if (!AllTagged(zoom->germs)) return;
  // Both germs are gone: the tonsil machine's turn.
  for (eng::Sprite* s : {zoom->tonsilMachine, zoom->tonsilMachineTop})
    SetOpacityPhase(s, TrayPhase::kReady);
  StopToolSound();
  // Dimmed so that it cannot be taken again. The finger may still be down, but with activeTool
  // cleared below, further moves of this touch no longer drag the laser on its way home.
  SetOpacityPhase(zoom->laser, TrayPhase::kFaint);
  zoom->laser->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.5f), eng::MoveTo::create(0.2f, kLaserHome)}));
  zoom->laserBeam->runAction(
      eng::Sequence::create({eng::DelayTime::create(0.5f), eng::Hide::create()}));
  SetTagPhase(zoom->germs[0], TargetTag::kGroupDone);
  activeTool = kNoTool;
  HideIcon();
  laserDone = 1;
}

void TeethView::MoveTonsilMachine(eng::Vec2 p) {
  InfectionCloseUp* const zoom = injuryZoomLayer;
  zoom->tonsilMachine->setPosition(p.x + 30, p.y - static_cast<float>(dragOffset));
  // The machine's tip. It ends up 30 left of the finger, as the machine itself is put 30 to the
  // right of it.
  probe->setPosition(zoom->tonsilMachine->getPosition() + eng::Vec2(-60, 750));
  if (!InLitArea(probe)) return;
  for (int j = 0; j < 4; ++j) {
    eng::Sprite* tonsil = zoom->tonsils[j];
    if (!tonsil || InTagPhase(tonsil, TargetTag::kDone) || RubbedOut(tonsil) ||
        !Touches(probe, tonsil))
      continue;
    // This test comes before the opacity is lowered: the rub that finds the tonsil in its last
    // phase takes it out instead of fading it further.
    if (InOpacityPhase(tonsil, RubPhase::kLastRub)) {
      // Out: the wound it leaves waits for paste.
      if (zoom->tonsilDebris) zoom->tonsilDebris->stopSystem();
      SetOpacityPhase(tonsil, RubPhase::kRubbedOut);
      ToolBurst(tonsil->getPosition(), 0);
      zoom->cutMarks[j]->setVisible(true);
      // MoveTube looks for this tag to tell whether wounds are left after the one it is treating.
      SetTagPhase(zoom->cutMarks[j], TargetTag::kWaitingForPaste);
      SetTagPhase(tonsil, TargetTag::kDone);
      continue;
    }
    // Opacity falls by 5 per rub, so debris bursts on one rub in three: at 255, 240, 225 and so
    // on.
    if (tonsil->getOpacity() % 15 == 0 && zoom->tonsilDebris) {
      zoom->tonsilDebris->setPosition(probe->getPosition());
      zoom->tonsilDebris->resetSystem();
    }
    // Progress is counted in touch moves, not in time: a finger held still does not wear the
    // tonsil down. The loop goes on to the other tonsils, so one move can rub two that the tip
    // overlaps.
    tonsil->setOpacity(tonsil->getOpacity() - 5);
  }
  if (!AllTagged(zoom->tonsils)) return;
  // All four tonsils are out: the tube's turn.
  zoom->tonsilMachine->stopAllActions();
  StopToolSound();
  for (eng::Sprite* s : {zoom->tonsilMachine, zoom->tonsilMachineTop})
    SetOpacityPhase(s, TrayPhase::kFaint);
  zoom->tonsilMachine->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.1f), eng::MoveTo::create(0.2f, kMachineHome)}));
  zoom->tonsilMachineTop->stopAllActions();
  SetTagPhase(zoom->tonsils[0], TargetTag::kGroupDone);
  activeTool = kNoTool;
  tonsilDone = 1;
  HideIcon();
  SetOpacityPhase(zoom->pasteTube, TrayPhase::kReady);
  // A short swell draws the eye to the tool whose turn has come.
  zoom->pasteTube->runAction(
      eng::Sequence::create({eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.1f, 1.0f)}));
}

void TeethView::MoveTube(eng::Vec2 p) {
  InfectionCloseUp* const zoom = injuryZoomLayer;
  zoom->pasteTube->setPosition(p);
  probe->setPosition(p + eng::Vec2(-10, 120));
  if (!InLitArea(probe)) return;
  // Finds the first wound under the nozzle that has no paste yet; j stays at 4 when there is none,
  // and the tube just follows the finger.
  int j = 0;
  while (j < 4 && !(zoom->cutMarks[j] && !InTagPhase(zoom->cutMarks[j], TargetTag::kDone) &&
                    Touches(probe, zoom->cutMarks[j])))
    ++j;
  if (j == 4) return;
  // One squeeze of paste into this wound, then the tube goes home by itself.
  eng::Sprite* cut = zoom->cutMarks[j];
  const eng::Vec2 at = cut->getPosition();
  zoom->pasteTube->setRotation(180);
  zoom->pasteTube->setPosition(at + eng::Vec2(6, 150));
  // Tagged before the paste has run, so the same wound cannot be filled twice, and so that
  // AllTagged below already counts this one.
  SetTagPhase(cut, TargetTag::kDone);
  eng::audio().playEffect("cream.mp3");
  bool moreWounds = false;
  for (eng::Sprite* other : zoom->cutMarks)
    if (other && other != cut && other->isVisible() &&
        InTagPhase(other, TargetTag::kWaitingForPaste))
      moreWounds = true;
  // The tube is turned over and set 150 above the wound; in one second it slides 38 to the left
  // and 90 down while the paste fills in.
  auto squeeze = eng::MoveTo::create(1.0f, at + eng::Vec2(-32, 60));
  auto home =
      eng::Spawn::create({eng::MoveTo::create(0.2f, kTubeHome), eng::RotateTo::create(0.2f, 0)});
  // With wounds left the tube stays lit, to be taken again. After the last one it goes faint
  // between the squeeze and the way home.
  if (moreWounds)
    zoom->pasteTube->runAction(eng::Sequence::create({squeeze, home}));
  else
    zoom->pasteTube->runAction(
        eng::Sequence::create({squeeze, eng::CallFunc::create([this] { disableTube(); }), home}));
  HideIcon();
  // The paste fills for 1 s, stays for 0.5 s and fades for 0.5 s. The 2 s given to TouchesOnAfter
  // below are as long as this.
  if (zoom->pasteBars[j])
    zoom->pasteBars[j]->runAction(
        eng::Sequence::create({eng::ProgressFromTo::create(1.0f, 0, 100),
                               eng::DelayTime::create(0.5f), eng::FadeOut::create(0.5f)}));
  cut->runAction(eng::Sequence::create(
      {eng::FadeOut::create(1.0f), eng::DelayTime::create(0.5f), eng::Hide::create()}));
  // Tonsil j was built on the same point as wound j, so the burst appears on the wound.
  ToolBurst(zoom->tonsils[j]->getPosition(), 1.0f);
  if (AllTagged(zoom->cutMarks)) {
    // Every wound is pasted: the suction pipe's turn.
    After(1.5f, [this] { disableTube(); });
    SetOpacityPhase(zoom->zoomSuction, TrayPhase::kReady);
    pasteDone = 1;
    SetTagPhase(zoom->cutMarks[0], TargetTag::kGroupDone);
  }
  TouchesOnAfter(2.0f);
  // Cleared after each wound: one pick-up of the tube treats one wound only.
  activeTool = kNoTool;
}

void TeethView::MoveZoomSuction(eng::Vec2 p) {
  InfectionCloseUp* const zoom = injuryZoomLayer;
  zoom->zoomSuction->setPosition(p.x + 280, p.y - static_cast<float>(dragOffset));
  // The mouth of the pipe. It lies 100 left of the finger: the pipe is put 280 to the right of it,
  // and the probe 380 to the left of the pipe.
  probe->setPosition(zoom->zoomSuction->getPosition() + eng::Vec2(-380, 670));
  bool onInjury = false;
  if (InLitArea(probe))
    for (eng::Sprite* injury : zoom->injuries) {
      if (!injury || InTagPhase(injury, TargetTag::kDone) || RubbedOut(injury) ||
          !Touches(probe, injury))
        continue;
      onInjury = true;
      StartToolSound("water suck.mp3");
      // One touch of the pipe is enough, unlike the rubbing of the tonsils: the injury shrinks to
      // nothing in half a second and is tagged done right away.
      injury->runAction(eng::ScaleTo::create(0.5f, 0));
      ToolBurst(injury->getPosition(), 0.5f);
      StopToolSound();
      SetTagPhase(injury, TargetTag::kDone);
    }
  if (!onInjury) StopToolSound();
  if (!AllTagged(zoom->injuries)) return;
  // The last injury is clean.
  SetOpacityPhase(zoom->zoomSuction, TrayPhase::kFaint);
  zoom->zoomSuction->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.1f), eng::MoveTo::create(0.2f, kSuctionHome)}));
  SetTagPhase(zoom->injuries[0], TargetTag::kGroupDone);
  activeTool = kNoTool;
  // The last of the four flags; InfectionTouchMoved reads it as soon as this call returns and
  // starts the closing.
  injuryDone = 1;
  HideIcon();
}

// ---- touch ended ------------------------------------------------------------------------------

// A tool let go goes home; what it did to the targets stays.
void TeethView::InfectionTouchEnded(eng::Vec2 p) {
  // The tool is released while activeTool still names it; it is cleared only afterwards.
  ReleaseTool(View::kCloseUp, p);
  activeTool = kNoTool;
}

void TeethView::ReleaseLaser(eng::Vec2) {
  InfectionCloseUp* const zoom = injuryZoomLayer;
  StopToolSound();
  // Ends any motion the laser still has, so that the glide home started below is the only one.
  zoom->laser->stopAllActions();
  zoom->laserBeam->stopAllActions();
  zoom->laserBeam->setVisible(false);
  zoom->laser->runAction(eng::MoveTo::create(0.2f, kLaserHome));
  HideIcon();
}

void TeethView::ReleaseTonsilMachine(eng::Vec2) {
  InfectionCloseUp* const zoom = injuryZoomLayer;
  StopToolSound();
  // The shake and the frame animation run forever and would go on at home; both start anew at the
  // next pick-up.
  zoom->tonsilMachine->stopAllActions();
  zoom->tonsilMachineTop->stopAllActions();
  zoom->tonsilMachine->runAction(eng::MoveTo::create(0.2f, kMachineHome));
  HideIcon();
}

void TeethView::ReleasePasteTube(eng::Vec2) {
  injuryZoomLayer->pasteTube->runAction(eng::MoveTo::create(0.2f, kTubeHome));
  HideIcon();
}

void TeethView::ReleaseZoomSuction(eng::Vec2) {
  isToolSoundPlaying = 0;
  StopToolSound();
  injuryZoomLayer->zoomSuction->runAction(eng::MoveTo::create(0.2f, kSuctionHome));
  HideIcon();
}

// ---- the end of the close-up
// ---------------------------------------------------------------------

void TeethView::zoomView_Completion_Particle() {
  setTouchOff();
  SetOpacityPhase(crack, CrackPhase::kLit);
  // Read only when the call below fires 2.5 s later, so the index must not change before then.
  // Case 11 shows the pulsing hand on the cracked tooth.
  arrowIndicationIndex = 11;
  After(2.5f, [this] { show_MainView_Arrow_Indication(); });
  if (particles) particles->ResetParticle(true, {384, 512}, 0);
  // Wait 2 s, swell for 0.2 s, shrink for 0.3 s: 2.5 s in all, so the hint above appears just as
  // the close-up is gone. Touches follow half a second later, at 3 s; change these times together.
  injuryZoomLayer->Close({eng::DelayTime::create(2.0f), eng::ScaleTo::create(0.2f, 1.1f),
                          eng::Spawn::create({eng::ScaleTo::create(0.3f, 0.0f),
                                              SoundAction::create("pop up close.mp3", 0.5f)})});
  TouchesOnAfter(3.0f);
}
