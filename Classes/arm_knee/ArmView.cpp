/*
 * Starts the arm level and gives its later steps access to three numbers kept in node tags. init
 * sets the level number and view scaling, then the shared pieces, then the level's own content;
 * the tall-layout shift follows. Touch goes off during init and comes back after 3.6 seconds. The
 * accessors at the end read or write the tag of an in-use image, so those images must exist before
 * the accessors are called.
 */
#include "arm_knee/ArmView.h"

#include "engine/actions/actions.h"
#include "shell/Globals.h"
#include "shell/Story.h"

std::shared_ptr<eng::Scene> ArmView::scene() { return MakeSceneWith<ArmView>(); }

std::shared_ptr<ArmView> ArmView::create() { return MakeLayer<ArmView>(); }

bool ArmView::init() {
  Which_Level = 2;
  // The pieces every level shares.
  StartViewScaling(ViewScaleFamily::Level, 0.5f);
  ScheduleKeyBack(1.5f);
  ReportScreen("MM_ArmView");
  AddSettingPanel(10000000, 0.1f);
  setTouchOff();
  scheduleOnce([this](float) { setTouchOn(); }, 3.6f, "setTouchOn");

  BuildLevelContent();

  // Tall layout: the level sits 35 units lower.
  if (isIphone5) {
    setPositionY(getPositionY() - 35);
    setScaleY(0.8f);
  }

  // The story card opens over the level.
  scheduleOnce([this](float) { AddStory(); }, 0.001f, "AddStory");
  return true;
}

// ---- the tags of the in-use images -------------------------------------------------

int ArmView::HeldThorn() const { return tray.inUseImage[kTweezers]->getTag(); }
void ArmView::SetHeldThorn(int thorn) { tray.inUseImage[kTweezers]->setTag(thorn); }
int ArmView::SyringeSpot() const { return tray.inUseImage[kInjection]->getTag(); }
void ArmView::SetSyringeSpot(int spot) { tray.inUseImage[kInjection]->setTag(spot); }
int ArmView::BoltsPlaced() const { return tray.inUseImage[kSteelPlate]->getTag(); }
void ArmView::SetBoltsPlaced(int bolts) { tray.inUseImage[kSteelPlate]->setTag(bolts); }
