// Command-line options of the window host. The ones it shares with the
// headless runner mean the same there and fill the same harness options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/runner/harness.h"

namespace mm {

struct DesktopOptions {
  HarnessOptions harness;     // seed, assets, data, language, analytics, trace
  int width = 0, height = 0;  // window size; 0 = fit the screen at 3:4
  bool fullscreen = false;
  bool mute = false;
  std::optional<std::string> viewScale;  // the host's view-scale report at start
  // Pictures of the window to save (then quit): file and game time.
  struct Screenshot {
    std::string file;
    double at = 0;
  };
  std::vector<Screenshot> screenshots;  // in the order given
  std::string script;                   // commands to play in game time
  bool quitAfterScript = false;         // quit once the script has ended
  bool fast = false;                    // frames as fast as they draw, not 60 a second
  bool offscreen = false;               // draw on SDL's offscreen display, no screen
  bool verbose = false;                 // the game's log on the terminal too
  bool help = false;
};

extern const char kDesktopUsage[];

// False with a message in `error` for an unknown option or a bad value.
bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error);

// The writable directory: $XDG_DATA_HOME/merrymend, else
// ~/.local/share/merrymend ("" when neither can be found).
std::string defaultDataDir();

}  // namespace mm
