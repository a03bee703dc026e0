/*
 * Holds the one installed bridge in a function-local static; installing another destroys the
 * previous one, so pointers from getHostBridge must not be kept.
 */
#include "platform/HostBridge.h"

namespace {
std::unique_ptr<HostBridge>& bridgeSlot() {
  static std::unique_ptr<HostBridge> bridge;
  return bridge;
}
}  // namespace

void setHostBridge(std::unique_ptr<HostBridge> bridge) { bridgeSlot() = std::move(bridge); }

HostBridge* getHostBridge() { return bridgeSlot().get(); }
