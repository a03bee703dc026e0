// What the never-stuck probes of the two tray levels (arm and knee) share:
// entering from the board with the monkey's watch on, waiting until the
// tray offers a tool again (it may still be gliding home from the noise),
// and rubbing or steering until a step's own state says it is done.
#pragma once

#include <functional>
#include <string>

#include "never_stuck_support.h"
#include "tray_level_support.h"

namespace neverstuck {

template <class Fixture>
class TrayFinish : public NeverStuck<Fixture> {
 protected:
  using Vec2 = eng::Vec2;
  using ToolPoint = trayleveltest::ToolPoint;

  // From the board, as the playthroughs go, with the monkey's watch on.
  void Enter(int who) {
    this->Launch(this->Watched());
    this->Wait(0.1);
    this->Show(LevelScreen::scene());
    this->Wait(1.6);
    Which_Character = who;
    ASSERT_NO_FATAL_FAILURE(this->TapPicture());
  }

  // Waits until the tray offers the tool: fully shown, still, and its
  // in-use picture back home.
  void WaitReady(int tool, double limit = 8) {
    this->WaitUntil(
        [&] {
          eng::Sprite* t = this->TrayOf(tool);
          eng::Sprite* u = this->InUse(tool);
          return t->getOpacity() == kToolReady && t->isVisible() &&
                 t->getNumberOfRunningActions() == 0 && u->getPositionX() == kParked.x &&
                 u->getNumberOfRunningActions() == 0;
        },
        limit, ("tool " + std::to_string(tool) + " on the tray").c_str());
  }
  void PickWhenReady(int tool) {
    ASSERT_NO_FATAL_FAILURE(WaitReady(tool));
    ASSERT_NO_FATAL_FAILURE(this->Pick(tool));
  }

  // Rubs around `spot` until `done` holds; fails after `moves` moves.
  void RubUntil(int tool, const ToolPoint& point, Vec2 spot, const std::function<bool()>& done,
                int moves, const char* what) {
    for (int m = 0; m < moves && !done(); ++m) {
      this->Steer(tool, point, spot + Vec2(m % 2 ? 2.0f : -2.0f, m % 3 == 0 ? 1.0f : -1.0f));
      if (m % 8 == 7) this->Frame();
    }
    ASSERT_TRUE(done()) << what << " after " << moves << " moves";
  }

  // Steers onto `target` (asked again each try) until `done` holds, a frame
  // between tries so a step that waits for its own animation can go on.
  void SteerUntil(int tool, const ToolPoint& point, const std::function<Vec2()>& target,
                  const std::function<bool()>& done, double limit, const char* what) {
    for (double t = 0; t < limit && !done(); t += 1.0 / 60) {
      this->Steer(tool, point, target());
      this->Frame();
    }
    ASSERT_TRUE(done()) << what;
  }

  // Waits until a node that was left lying stops moving, then takes it up
  // with a touch and one move on the spot.
  void TakeUp(eng::Node* n, const char* what) {
    this->WaitUntil([&] { return n->getNumberOfRunningActions() == 0; }, 3, what);
    Vec2 at = this->CanvasOf(n);
    this->Down(at);
    this->Move(at);
    ASSERT_TRUE(this->L->isDragging) << what << " taken up again";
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
