// The window host's side of the game's platform calls. Every call is traced
// as in the headless runner; on top of that "showMore" / "hideMore" show and
// hide a small "More apps" badge, the share call says where the picture is
// and answers with the share callback, and the rest is logged.
#pragma once

#include <functional>
#include <string>

#include "host/runner/headless_bridge.h"

namespace mm {

class DesktopHostBridge : public HeadlessHostBridge {
 public:
  // `showMore` is told whether the badge should show.
  explicit DesktopHostBridge(std::function<void(bool)> showMore) : showMore_(std::move(showMore)) {}
  void invoke(const std::string& method, const std::optional<std::string>& arg) override;

 private:
  std::function<void(bool)> showMore_;
};

}  // namespace mm
