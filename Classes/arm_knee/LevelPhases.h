// Where a step of the arm or knee level stands is kept in its sprites: a
// node's opacity (one or a few below full, so the picture looks the same) or
// its tag. Each level names those values in one enum per kind, in its header;
// every place that reads or writes one goes through these, so searching a
// phase's name finds every place it changes. (The dirt, the bruises and the
// ointment film are no phases: their opacity is how much of them still shows,
// and each rub takes its own share off.)
#pragma once

#include <cstdint>

#include "engine/core/node.h"

// A tray image dimmed once its tool's work is over (a little below
// kToolWaiting, the tray's own waiting look).
constexpr uint8_t kToolUsed = 150;

// The phase a node's opacity holds.
template <class Phase>
Phase OpacityPhase(const eng::Node* n) {
  return static_cast<Phase>(n->getOpacity());
}
template <class Phase>
void SetOpacityPhase(eng::Node* n, Phase phase) {
  n->setOpacity(static_cast<uint8_t>(phase));
}

// The phase a node's tag holds.
template <class Phase>
Phase TagPhase(const eng::Node* n) {
  return static_cast<Phase>(n->getTag());
}
template <class Phase>
void SetTagPhase(eng::Node* n, Phase phase) {
  n->setTag(static_cast<int>(phase));
}
