/*
 * Turns the game's named platform calls into what a window can show: a callback for the badge,
 * lines on standard error and a queued answer to the share call. Methods are told apart by exact
 * name, and an unknown one is only logged.
 */
#include "host/desktop/bridge.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "Classes/platform/HostCallbacks.h"
#include "engine/core/director.h"
#include "engine/services/services.h"

namespace mm {

namespace {
// The host's own lines go to standard error only, so a window run traces
// exactly what a headless one does.
void hostLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void hostLog(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  std::fputs("Host: ", stderr);
  std::vfprintf(stderr, fmt, ap);
  std::fputc('\n', stderr);
  va_end(ap);
}
}  // namespace

void DesktopHostBridge::invoke(const std::string& method, const std::optional<std::string>& arg) {
  HeadlessHostBridge::invoke(method, arg);
  if (method == "showMore" || method == "hideMore") {
    bool show = method == "showMore";
    hostLog("more-apps badge %s", show ? "shown" : "hidden");
    // runDesktop's callback just stores the visibility, which the badge reads at its next draw. An
    // empty function is skipped, since calling it would throw.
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
    // With the error_code overload a failed check counts as not found instead of throwing. The
    // share callback is queued either way.
    if (std::filesystem::exists(path, ec))
      hostLog("picture to share saved at %s", path.string().c_str());
    else
      hostLog("picture to share not found at %s", path.string().c_str());
    // A device's share sheet answers later, on the frame thread.
    eng::Director::instance().postToFrameThread([] { saveShareCallback(); });
  } else {
    hostLog("%s", method.c_str());
  }
}

}  // namespace mm
