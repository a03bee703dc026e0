// The game's side of the host entry points. The host (desktop program or
// headless runner) calls the free functions in `eng::host` in the order a
// device would; they forward to the one Application the game provides
// through `createApplication()`.
#pragma once

#include <memory>
#include <string>

namespace eng {

class Application {
 public:
  virtual ~Application() = default;
  // Launch completion (once per process). Returns true.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  // The rendering surface was re-created after the context was lost.
  virtual void applicationSurfaceRecreated() {}
  static Application* instance();
};

// Defined by the game.
std::unique_ptr<Application> createApplication();

using ApplicationFactory = std::unique_ptr<Application> (*)();

namespace host {
// Which application launch completion creates. Hosts pass the game's
// createApplication; the runtime itself never names the game.
void setApplicationFactory(ApplicationFactory factory);
// Library loaded: reports the native-interface version (0x00010004 = 1.4).
int libraryLoaded();
// Rendering surface created (first time: sets the frame size, creates the
// application and runs launch completion) or re-created.
void surfaceCreated(int widthPx, int heightPx);
// The app goes to the background / comes back to the foreground.
void enterBackground();
void enterForeground();
// The device language as a two-letter code ("en", "fr", ...), set by the
// host before launch; "en" when never set.
void setDeviceLanguage(const std::string& code);
const std::string& deviceLanguage();
// Drops the application (end of process or of a test).
void shutdown();
bool launched();
}  // namespace host

}  // namespace eng
