#include "host/desktop/bridge.h"

#include <filesystem>

#include "Classes/platform/HostCallbacks.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/services/services.h"

namespace mm {

void DesktopHostBridge::invoke(const std::string& method, const std::optional<std::string>& arg) {
  HeadlessHostBridge::invoke(method, arg);
  if (method == "showMore" || method == "hideMore") {
    if (showMore_) showMore_(method == "showMore");
  } else if (method == "mainScreenTrue" || method == "mainScreenFalse") {
    eng::log("Host: main screen %s", method == "mainScreenTrue" ? "in front" : "not in front");
  } else if (method == "call_multilang") {
    eng::log("Host: language code %s", arg ? arg->c_str() : "");
  } else if (method == "getInstance") {
    eng::log("Host: getInstance");
  } else if (method == "SaveImageAndroidJNI") {
    std::string file = arg && !arg->empty() ? *arg : std::string("Image_Save.png");
    std::filesystem::path path = std::filesystem::path(eng::writablePath()) / file;
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
      eng::log("Host: picture to share saved at %s", path.string().c_str());
    else
      eng::log("Host: picture to share not found at %s", path.string().c_str());
    // A device's share sheet answers later, on the frame thread.
    eng::Director::instance().postToFrameThread([] { saveShareCallback(); });
  } else {
    eng::log("Host: %s", method.c_str());
  }
}

}  // namespace mm
