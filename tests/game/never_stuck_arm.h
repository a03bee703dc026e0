// The arm level finished from whatever state a random child left it in: the
// playthrough's own steps (arm_support.h), played with `fromAnyState`, each
// looking at what is already done and playing only what is left of it.
#pragma once

#include <functional>
#include <string>

#include "arm_support.h"
#include "never_stuck_tray.h"

namespace armtest {

// The playthrough's steps before the plaster.
constexpr int kArmSteps = 19;

class ArmFinish : public neverstuck::TrayFinish<ArmTest> {
 protected:
  // The first `n` of the playthrough's steps, played cleanly.
  void PlayFirst(int n) {
    fromAnyState = false;
    const std::function<void()> steps[kArmSteps] = {
        [&] { PlayBuds(); },       [&] { PlayTweezers(); },        [&] { PlayInjection(); },
        [&] { PlayIce(); },        [&] { PlaySpray(); },           [&] { PlayGel(); },
        [&] { PlayMagnifier(); },  [&] { PlaySecondInjection(); }, [&] { PlayDisinfectant(); },
        [&] { PlayRoller(); },     [&] { PlayMarker(); },          [&] { PlayKnife(); },
        [&] { PlaySpreader(); },   [&] { PlayCutter(); },          [&] { PlayPlucker(); },
        [&] { PlaySteelPlate(); }, [&] { PlayDrill(); },           [&] { PlayClosing(); },
        [&] { PlayStitches(); }};
    for (int i = 0; i < n && i < kArmSteps; ++i) {
      ASSERT_NO_FATAL_FAILURE(steps[i]());
    }
  }

  // Every step from here, each played with `fromAnyState`, then the
  // patient's thanks within `limit` s (the noise itself may have got that
  // far).
  void FinishLevel(double limit = 10) {
    fromAnyState = true;
    if (L->isDragging) Lift();
    Wait(1.5);
    if (!L->isPlasterStage) {
      if (!L->isZoomOpen) {
        ASSERT_NO_FATAL_FAILURE(PlayBuds());
        ASSERT_NO_FATAL_FAILURE(PlayTweezers());
        ASSERT_NO_FATAL_FAILURE(PlayInjection());
        ASSERT_NO_FATAL_FAILURE(PlayIce());
        ASSERT_NO_FATAL_FAILURE(PlaySpray());
        ASSERT_NO_FATAL_FAILURE(PlayGel());
        ASSERT_NO_FATAL_FAILURE(PlayMagnifier());
      }
      ASSERT_NO_FATAL_FAILURE(PlaySecondInjection());
      ASSERT_NO_FATAL_FAILURE(PlayDisinfectant());
      ASSERT_NO_FATAL_FAILURE(PlayRoller());
      ASSERT_NO_FATAL_FAILURE(PlayMarker());
      ASSERT_NO_FATAL_FAILURE(PlayKnife());
      ASSERT_NO_FATAL_FAILURE(PlaySpreader());
      ASSERT_NO_FATAL_FAILURE(PlayCutter());
      ASSERT_NO_FATAL_FAILURE(PlayPlucker());
      ASSERT_NO_FATAL_FAILURE(PlaySteelPlate());
      ASSERT_NO_FATAL_FAILURE(PlayDrill());
      ASSERT_NO_FATAL_FAILURE(PlayClosing());
      ASSERT_NO_FATAL_FAILURE(PlayStitches());
    }
    ASSERT_NO_FATAL_FAILURE(PlayPlaster(1));
    WaitUntil([&] { return Heard(kEndingVocal, 0); }, limit, "the patient's thanks");
  }

  // One line of where the level stands, for a failure's message.
  std::string State() const {
    // The flags print as 0 or 1.
    return TrayState() + ", plaster " + std::to_string(L->isPlasterStage) + ", happy " +
           std::to_string(L->isHappyMode);
  }
};

}  // namespace armtest
