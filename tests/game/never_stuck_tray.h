// What the never-stuck probes of the two tray levels (arm and knee) share:
// entering from the board with the monkey's watch on, and one line of where
// the level stands. The steps themselves are the playthroughs' own, played
// with `fromAnyState` (tray_level_support.h).
#pragma once

#include <functional>
#include <string>

#include "never_stuck_support.h"
#include "tray_level_support.h"

namespace neverstuck {

template <class Fixture>
class TrayFinish : public NeverStuck<Fixture> {
 protected:
  // From the board, as the playthroughs go, with the monkey's watch on.
  void Enter(int who) {
    this->Launch(this->Watched());
    this->Wait(0.1);
    this->Show(LevelScreen::scene());
    this->Wait(1.6);
    Which_Character = who;
    ASSERT_NO_FATAL_FAILURE(this->TapPicture());
  }

  // One line of where a tray level stands, for a failure's message.
  std::string TrayState() const {
    auto* l = this->L;
    std::string done;
    for (int i = 0; i < l->tray.count(); ++i) done += l->tray.toolDone[i] ? '1' : '0';
    return "tool " + std::to_string(l->currentTool) + ", done " + done + ", zoom " +
           std::to_string(l->isZoomOpen) + ", second phase " + std::to_string(l->inSecondPhase) +
           ", dragging " + std::to_string(l->isDragging);
  }
};

}  // namespace neverstuck
