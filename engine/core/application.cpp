// The host entry points: they create the game's application once, forward
// background / foreground and tear everything down at the end.
#include "engine/core/application.h"

#include "engine/core/director.h"

namespace eng {

namespace {
std::unique_ptr<Application> gApp;
bool gLaunched = false;
ApplicationFactory gFactory = nullptr;
}  // namespace

Application* Application::instance() { return gApp.get(); }

namespace host {

void setApplicationFactory(ApplicationFactory factory) { gFactory = factory; }

int libraryLoaded() { return 0x00010004; }

void surfaceCreated(int widthPx, int heightPx) {
  if (gLaunched) {
    // The rendering context came back: drivers re-upload what they need;
    // the game's state stays as it is.
    if (gApp) gApp->applicationSurfaceRecreated();
    return;
  }
  if (widthPx > 0 && heightPx > 0)
    Director::instance().setFrameSize(Size(float(widthPx), float(heightPx)));
  gLaunched = true;
  gApp = gFactory ? gFactory() : nullptr;
  if (gApp) gApp->applicationDidFinishLaunching();
}

void enterBackground() {
  if (gApp) gApp->applicationDidEnterBackground();
}

void enterForeground() {
  if (gApp) gApp->applicationWillEnterForeground();
}

void shutdown() {
  Director::instance().reset();
  gApp.reset();
  gLaunched = false;
}

bool launched() { return gLaunched; }

// The device language the host reported; "en" until it reports one.
namespace {
std::string& languageSlot() {
  static std::string code = "en";
  return code;
}
}  // namespace

void setDeviceLanguage(const std::string& code) { languageSlot() = code.empty() ? "en" : code; }

const std::string& deviceLanguage() { return languageSlot(); }

}  // namespace host
}  // namespace eng
