// Where a step of the arm or knee level stands is kept in its sprites: a
// node's opacity (one or a few below full, so the picture looks the same) or
// its tag. Each level names those values in one enum per kind, in its header;
// every place that reads or writes one goes through these, so searching a
// phase's name finds every place it changes. (The dirt, the bruises and the
// ointment film are no phases: their opacity is how much of them still shows,
// and each rub takes its own share off.)
#pragma once

#include <cstdint>

#include "toolkit/NodePhases.h"

// A tray image dimmed once its tool's work is over (a little below
// kToolWaiting, the tray's own waiting look).
constexpr uint8_t kToolUsed = 150;
