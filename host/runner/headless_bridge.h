// The runner's host application: every call the game makes into the host
// (more-apps button, home-screen flag, language code, share sheet, ...)
// becomes one "host" line in the trace; nothing else happens.
#pragma once

#include "platform/HostBridge.h"

namespace mm {

class HeadlessHostBridge : public HostBridge {
 public:
  void invoke(const std::string& method, const std::optional<std::string>& arg) override;
};

}  // namespace mm
