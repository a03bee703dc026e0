// The whole head level played like a child, from the band to the spray:
// the main view's tools, the zoom view, the plasters and the spray.
#pragma once

#include "brain_main_steps.h"
#include "brain_zoom_steps.h"

namespace braintest {

inline void PlayWholeLevel(BrainTest& t, double* sprayedAt) {
  ASSERT_NO_FATAL_FAILURE(CutBand(t));
  for (auto step : {CutHair, Trim, Wipe, Inject, Ointment, Swab, Magnify}) {
    step(t);
    if (::testing::Test::HasFatalFailure()) return;
  }
  ASSERT_NE(t.Zoom(), nullptr);
  t.Wait(0.4);  // the zoom view grows to its full size
  ASSERT_NO_FATAL_FAILURE(brainzoom::PlayZoomView(t));
  ASSERT_EQ(t.Zoom(), nullptr) << "the bandage closes the zoom view";
  double closedAt = t.h->time();
  ASSERT_NO_FATAL_FAILURE(AfterZoom(t, closedAt - 0.1));
  ASSERT_NO_FATAL_FAILURE(CutPlasters(t));
  *sprayedAt = t.h->time();
  ASSERT_NO_FATAL_FAILURE(Spray(t));
}

}  // namespace braintest
