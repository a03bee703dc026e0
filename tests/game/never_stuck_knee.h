// The knee level finished from whatever state a random child left it in:
// the playthrough's own steps (knee_support.h), played with `fromAnyState`:
// the light switch if it is still off, then each tool's step from where it
// stands, and the brace.
#pragma once

#include <string>

#include "knee_support.h"
#include "never_stuck_tray.h"

namespace kneetest {

// The light switch and the fourteen tools before the brace.
constexpr int kKneeSteps = 15;

class KneeFinish : public neverstuck::TrayFinish<KneeTest> {
 protected:
  // The switch, then the first `n` - 1 tools' steps, played cleanly.
  void PlayFirst(int n) {
    fromAnyState = false;
    if (n > 0) {
      ASSERT_NO_FATAL_FAILURE(PlaySwitch());
    }
    for (int i = 0; i + 1 < n; ++i) ASSERT_NO_FATAL_FAILURE(PlayStep(KneeView::ToolOrder()[i]));
  }

  // Every step from here, each played with `fromAnyState`, then the
  // patient's thanks within `limit` s (the noise itself may have got that
  // far).
  void FinishLevel(double limit = 10) {
    fromAnyState = true;
    if (L->isDragging) Lift();
    Wait(1.5);
    if (!L->isBraceFitted) {
      if (!L->isZoomOpen) {
        ASSERT_NO_FATAL_FAILURE(PlaySwitch());
        ASSERT_NO_FATAL_FAILURE(PlayIce());
        ASSERT_NO_FATAL_FAILURE(PlayThorns());
        ASSERT_NO_FATAL_FAILURE(PlayOintment());
        ASSERT_NO_FATAL_FAILURE(PlayInjection());
        ASSERT_NO_FATAL_FAILURE(PlayBandage());
        ASSERT_NO_FATAL_FAILURE(PlayLamp());
      }
      ASSERT_NO_FATAL_FAILURE(PlayXray());
      ASSERT_NO_FATAL_FAILURE(PlayMarker());
      ASSERT_NO_FATAL_FAILURE(PlayKnife());
      ASSERT_NO_FATAL_FAILURE(PlayTongs());
      ASSERT_NO_FATAL_FAILURE(PlayKneeCap());
      ASSERT_NO_FATAL_FAILURE(PlayNeedle());
      ASSERT_NO_FATAL_FAILURE(PlayFilm());
      ASSERT_NO_FATAL_FAILURE(PlayCotton());
      ASSERT_NO_FATAL_FAILURE(PlayBrace());
    }
    WaitUntil([&] { return Heard(kEndingVocal, 0); }, limit, "the patient's thanks");
  }

  std::string State() const { return TrayState() + ", brace " + std::to_string(L->isBraceFitted); }
};

}  // namespace kneetest
