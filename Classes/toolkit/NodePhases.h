// Phases kept in the sprites, by name. A level that keeps a step's state in a
// node's tag or opacity names the values in an enum of its own (one enum per
// kind of node) and reads and writes them only through these, so searching
// for a phase's name finds every place it is set or tested.
#pragma once

#include <cstdint>

#include "engine/core/node.h"

// The phase a node's tag holds.
template <class Phase>
Phase TagPhase(const eng::Node* node) {
  return static_cast<Phase>(node->getTag());
}
template <class Phase>
void SetTagPhase(eng::Node* node, Phase phase) {
  node->setTag(static_cast<int>(phase));
}
template <class Phase>
bool InTagPhase(const eng::Node* node, Phase phase) {
  return node->getTag() == static_cast<int>(phase);
}

// The phase a node's opacity holds.
template <class Phase>
Phase OpacityPhase(const eng::Node* node) {
  return static_cast<Phase>(node->getOpacity());
}
template <class Phase>
void SetOpacityPhase(eng::Node* node, Phase phase) {
  node->setOpacity(static_cast<uint8_t>(phase));
}
template <class Phase>
bool InOpacityPhase(const eng::Node* node, Phase phase) {
  return node->getOpacity() == static_cast<uint8_t>(phase);
}
