#include "host/desktop/bridge.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/services/services.h"
#include "platform/HostCallbacks.h"

namespace mm {

namespace {
// The host's own lines go with the game's log (the log file, the terminal
// with --verbose) but not into the trace, so a window run traces exactly what
// a headless one does.
void hostLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void hostLog(const char* fmt, ...) {
  char line[1024];
  std::va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  eng::logHostLine(std::string("Host: ") + line);
}
}  // namespace

void DesktopHostBridge::invoke(const std::string& method, const std::optional<std::string>& arg) {
  HeadlessHostBridge::invoke(method, arg);
  if (method == "showMore" || method == "hideMore") {
    bool show = method == "showMore";
    hostLog("more-apps badge %s", show ? "shown" : "hidden");
    if (showMore_) showMore_(show);
  } else if (method == "mainScreenTrue" || method == "mainScreenFalse") {
    hostLog("main screen %s", method == "mainScreenTrue" ? "in front" : "not in front");
  } else if (method == "call_multilang") {
    hostLog("language code %s", arg ? arg->c_str() : "");
  } else if (method == "getInstance") {
    hostLog("getInstance");
  } else if (method == "SaveImageAndroidJNI") {
    std::string file = arg && !arg->empty() ? *arg : std::string("Image_Save.png");
    std::filesystem::path path = std::filesystem::path(eng::writablePath()) / file;
    std::error_code ec;
    // Where the picture went is for the player too, log or no log.
    const bool saved = std::filesystem::exists(path, ec);
    hostLog("picture to share %s at %s", saved ? "saved" : "not found", path.string().c_str());
    if (saved)
      std::fprintf(stderr, "merrymend: the picture to share is saved as %s\n",
                   path.string().c_str());
    // A device's share sheet answers later, on the frame thread.
    eng::Director::instance().postToFrameThread([] { saveShareCallback(); });
  } else {
    hostLog("%s", method.c_str());
  }
}

}  // namespace mm
