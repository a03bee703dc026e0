/*
 * Records each host call as a "host" trace line, with "arg" present only when one came.
 */
#include "host/runner/headless_bridge.h"

#include "engine/base/trace.h"

namespace mm {

void HeadlessHostBridge::invoke(const std::string& method, const std::optional<std::string>& arg) {
  eng::trace::Json fields = {{"call", method}};
  if (arg) fields["arg"] = *arg;
  eng::trace::emit("host", std::move(fields));
}

}  // namespace mm
