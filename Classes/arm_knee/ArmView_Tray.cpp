// The arm level's tool machinery: which tools are on the tray, which one may
// be picked, the hints that lead the player, the spoken prompts, and the
// touch handlers that pick, drag and release the tools and hand every move
// to the step of the tool in use.
#include "arm_knee/ArmView.h"
#include "engine/actions/actions.h"
#include "engine/actions/ease.h"
#include "engine/base/random.h"
#include "engine/services/services.h"
#include "shell/Globals.h"
#include "shell/SettingPanal.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SceneHelpers.h"

namespace {

const eng::Vec2 kParked{10000, 10000};

// Where the in-use image sits against the finger while a tool is dragged.
const eng::Vec2 kDragOffset[ArmView::kTools] = {
    {0, -70}, {-50, 0}, {50, -50}, {0, 0}, {-50, 0}, {-50, -50}, {0, 0}, {0, -70}, {0, 0},
    {0, 0},   {0, 0},   {0, 0},    {0, 0}, {0, 0},   {50, 0},    {0, 0}, {0, 0},   {0, 0}};

bool IsShown(const eng::Node* n) { return n && n->isVisible() && n->getOpacity() != 0; }

}  // namespace

// ---- the tray -----------------------------------------------------------------------

void ArmView::ToolEntry(int first, int last, float delay) { tray.ToolEntry(first, last, delay); }

void ArmView::EnableTool(int tool, float delay) {
  if (isPlasterStage) return;
  if (tool == 1)
    for (auto* part : budBoxParts)
      if (part) part->setOpacity(kToolWaiting);
  if (tool == 4 && iceCube) iceCube->setOpacity(kToolWaiting);
  tray.ShowPanel();
  ShowToolPickHint(tool);
  tray.FadeInTool(tool, delay, kToolWaiting);
}

void ArmView::ShowToolPickHint(int tool) {
  if (isPlasterStage) return;
  if (tool < 0 || tool > 16) {
    HideAllHint();
    return;
  }
  eng::Vec2 from = (tool == 2 || tool == 7) ? eng::Vec2(-100, 100) : eng::Vec2(0, 60);
  tray.ShowToolPickHint(tool, from);
}

void ArmView::HideAllHint() { tray.HideAllHint(); }

void ArmView::ShowToolHint(int tool) {
  if (!tray.valid(tool) || tray.toolDone[tool]) return;
  tray.SwingHintCardDown(tool);
  auto inLevel = [this](eng::Node* n) {
    return ConvertBetween(n->getParent(), this, n->getPosition());
  };
  auto tapArrow = [](HintAnimation* h, eng::Vec2 at, float rotation) {
    if (h) h->ShowTapHintArrow(at, rotation, 0);
  };
  switch (tool) {
    case 0:
      for (int k = 0; k < 2; ++k)
        if (budInjury[k] && budInjury[k]->getOpacity() != 0 && mainHint[1 + k])
          mainHint[1 + k]->ShowArrowHint(budInjury[k]->getPosition() + eng::Vec2(0, 50), -180, 0,
                                         0);
      break;
    case 1:
      for (int k = 0; k < 4; ++k)
        if (thorn[k] && thorn[k]->isVisible())
          tapArrow(spotHint[k], thorn[k]->getBoundingBox().center(),
                   30 + eng::random().next01() * 30);
      break;
    case 2:
      for (int k = 0; k < 2; ++k)
        if (injectionSpot[k] && injectionSpot[k]->getScaleX() > 0)
          tapArrow(mainHint[1 + k], injectionSpot[k]->getPosition(), -180);
      break;
    case 3:
      if (mainHint[0])
        mainHint[0]->OneWayHintAnimation(0, 543.77f, 229.52f, 606.66f, 336.29f, -2, 1);
      break;
    case 4:
      for (int k = 0; k < 2; ++k)
        if (IsShown(sprayInjury[k])) tapArrow(mainHint[1 + k], sprayInjury[k]->getPosition(), -180);
      break;
    case 5:
      for (int k = 0; k < 2; ++k)
        if (IsShown(gelInjury[k])) tapArrow(mainHint[1 + k], gelInjury[k]->getPosition(), -180);
      break;
    case 6:
      if (zoomSpot) tapArrow(mainHint[0], zoomSpot->getPosition(), -180);
      break;
    case 7:
      tapArrow(mainHint[0], {476, 673}, -180);
      break;
    case 8:
      if (pool) tapArrow(mainHint[0], inLevel(pool), -180);
      break;
    case 9:
      if (mainHint[0]) mainHint[0]->TwoWayHintAnimation(0, 342, 476, 537, 654, -2, 2);
      break;
    case 10:
      for (int k = markerCount; k < 6; ++k)
        tapArrow(markHint[k], ConvertBetween(zoomLayer, this, markPoints[k]), 0);
      break;
    case 11:
      if (knifeIndex >= 0 && knifeIndex < static_cast<int>(cutPath.size()))
        tapArrow(mainHint[0], ConvertBetween(zoomLayer, this, cutPath[knifeIndex]), 0);
      break;
    case 12:
    case 14:
    case 15:
      if (infectedBone) tapArrow(mainHint[0], inLevel(infectedBone), 0);
      break;
    case 13:
      if (!boneToCut) break;
      if (boneToCut->getOpacity() == 255 && infectedBone)
        tapArrow(mainHint[0], inLevel(infectedBone), 0);
      else if (boneToCut->getOpacity() == 254 && smallCut[0])
        tapArrow(mainHint[0], inLevel(smallCut[0]), 180);
      else if (boneToCut->getOpacity() == 253 && smallCut[1])
        tapArrow(mainHint[0], inLevel(smallCut[1]), 0);
      break;
    case 16:
      for (int k = 0; k < 4; ++k)
        if (bolt[k] && bolt[k]->getOpacity() == 255) tapArrow(spotHint[k], inLevel(bolt[k]), 270);
      break;
    case 17:
      if (stitchCount < 10 && stitch[stitchCount])
        tapArrow(mainHint[0], inLevel(stitch[stitchCount]), 90);
      break;
    default:
      break;
  }
}

void ArmView::PlayToolVocal() { tray.PlayToolVocal(currentTool); }

void ArmView::CheckToolComplete() {
  if (isZoomOpen || isMagnifierEntered) return;
  for (int i = 0; i <= 5; ++i)
    if (!tray.toolDone[i]) return;
  isMagnifierEntered = true;
  ToolEntry(6, 6, 1.5f);
}

void ArmView::ReturnTool(int tool, float delay) { tray.ReturnTool(tool, delay); }

// ---- touches ---------------------------------------------------------------------------

void ArmView::TouchBegan(eng::Vec2 p) {
  touchPoint = p;
  touchStart = p;
  budTipState = 0;
  if (!inSecondPhase) {
    if (!isZoomOpen)
      PickMainViewTool(p);
    else
      PickZoomViewTool(p);
    return;
  }
  if (isPlasterStage) {
    ChoosePlaster(p);
    return;
  }
  switch (currentTool) {
    case 2:
      TapInjection(p);
      break;
    case 7:
      TapSecondInjection(p);
      break;
    case 15:
      TakeBolt(p);
      break;
    case 17:
      TakeNeedle(p);
      break;
    default:
      break;
  }
}

void ArmView::TouchMoved(eng::Vec2 p, eng::Vec2 previous) {
  touchPoint = p;
  if (inSecondPhase) {
    switch (currentTool) {
      case 12:
        SwipeOpen(p, previous);
        break;
      case kClosingTool:
        SwipeClose(p, previous);
        break;
      case 15:
        if (isDragging) CarryBolt(p);
        break;
      case 17:
        if (isDragging) Stitch(p);
        break;
      default:
        break;
    }
    return;
  }
  if (!isDragging) return;
  if (isPlasterStage) {
    MovePlaster(p);
    return;
  }
  if (!tray.valid(currentTool)) return;
  if (eng::Sprite* tool = tray.inUseImage[currentTool])
    tool->setPosition(p + kDragOffset[currentTool]);
  switch (currentTool) {
    case 0:
      StepBuds();
      break;
    case 1:
      StepTweezers();
      break;
    case 2:
      StepInjection();
      break;
    case 3:
      StepIce();
      break;
    case 4:
      StepSpray();
      break;
    case 5:
      StepGel();
      break;
    case 6:
      StepMagnifier();
      break;
    case 7:
      StepSecondInjection();
      break;
    case 8:
      StepDisinfectant();
      break;
    case 9:
      StepRoller();
      break;
    case 10:
      StepMarker();
      break;
    case 11:
      StepKnife();
      break;
    case 12:
      StepSpreader();
      break;
    case 13:
      StepCutter();
      break;
    case 14:
      StepPlucker();
      break;
    case 15:
      StepSteelPlate();
      break;
    case 16:
      StepDrill();
      break;
    default:
      break;
  }
}

void ArmView::TouchEnded(eng::Vec2 p) {
  touchPoint = p;
  if (inSecondPhase) {
    if (!isDragging) return;
    if (currentTool == 15) DropBolt();
    if (currentTool == 17) LetGoNeedle();
    return;
  }
  if (isDragging) Release();
}

void ArmView::PickMainViewTool(eng::Vec2 p) {
  for (int i = 0; i <= 6; ++i) {
    eng::Sprite* t = tray.trayImage[i];
    eng::Sprite* u = tray.inUseImage[i];
    if (!t || !u || t->getOpacity() != kToolReady) continue;
    if (!t->getBoundingBox().containsPoint(p) || u->getPositionX() != kParked.x) continue;
    PickTool(i, p);
    PlayToolPickAnimation(p);
    if (i == 3) {
      if (iceCube) iceCube->setVisible(false);
    } else if (i == 0) {
      if (budCap) budCap->setVisible(false);
      u->setTexture("Armview_Bud_Use.png");
    } else {
      t->setVisible(false);
    }
    return;
  }
}

void ArmView::PickTool(int tool, eng::Vec2 p) {
  TapButtonSound();
  HideAllHint();
  ShowToolHint(tool);
  currentTool = tool;
  PlayToolVocal();
  isDragging = true;
  if (eng::Sprite* u = tray.inUseImage[tool]) u->setPosition(p);
  tray.HidePanel();
}

void ArmView::Release() {
  isDragging = false;
  tray.ShowPanel();
  HideAllHint();
  ShowToolPickHint(currentTool);
  if (isPlasterStage) {
    if (plasterTool) MoveToPositionEffect(plasterTool, {My_ScreenSize.width / 2, 80}, 0);
    return;
  }
  if (!tray.valid(currentTool)) return;
  eng::Sprite* tool = tray.inUseImage[currentTool];
  switch (currentTool) {
    case 0:
      if (budCap) budCap->setVisible(true);
      if (tool && tool->isVisible()) ThrowBudAway();
      ReturnTool(0, 0.5f);
      break;
    case 1:
      HidePlate();
      ReturnTool(1, 0);
      if (tool && tool->getOpacity() == 254) DropHeldThorn();
      break;
    case 3:
      ToolBackToPositionEffect(tool, iceCube, tray.toolSlot[3] + eng::Vec2(0, 100), 0);
      break;
    default:
      ZoomRelease();
      break;
  }
}

void ArmView::ThrowBudAway() {
  eng::Sprite* bud = tray.inUseImage[0];
  if (!bud) return;
  eng::Sprite* copy =
      createSprite(this, bud->imageFile(), bud->getPosition(), bud->getLocalZOrder());
  if (copy) {
    copy->setAnchorPoint(bud->getAnchorPoint());
    copy->runAction(
        eng::Sequence::create({eng::Spawn::create({eng::JumpTo::create(0.5f, {384, -500}, 150, 1),
                                                   eng::RotateBy::create(0.5f, 360)}),
                               eng::RemoveSelf::create()}));
  }
  bud->setVisible(false);
  bud->runAction(eng::Sequence::create({eng::DelayTime::create(1.5f), eng::Show::create()}));
}

void ArmView::DropHeldThorn() {
  eng::Sprite* tweezers = tray.inUseImage[1];
  if (!tweezers) return;
  tweezers->setOpacity(255);
  tweezers->setTexture("Armview_Open_Twiz.png");
  eng::Rect box = tweezers->getBoundingBox();
  eng::Vec2 from(box.maxX() - 50, box.maxY());
  eng::Vec2 to(from.x + 150, -50);
  ThrowCopy(this, "Kneeview_Thron_2.png", from, 25, to, 150, from.distance(to) * 0.003f);
  for (auto* t : thorn)
    if (t && t->isVisible()) return;
  if (!tray.toolDone[1]) FinishTweezers();
}

void ArmView::FinishTweezers() {
  tray.toolDone[1] = true;
  EnableTool(2, 0);
  for (auto* t : plateThorn)
    if (t) t->runAction(eng::Sequence::create({eng::DelayTime::create(3.0f), eng::Hide::create()}));
}
