/*
 * Turns a command line into a filled DesktopOptions and works out the default writable directory
 * from the environment. The parser walks the arguments once: plain switches are matched first,
 * then options that carry a value, whose text is checked and stored either in the window's own
 * fields or in the nested harness options. Rules that span several options wait until the walk is
 * over, so options may come in any order. The first problem ends parsing with a message handed
 * back to the caller; nothing is printed here, and the output may by then be partly filled.
 */
#include "host/desktop/options.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/runner/option_values.h"
#include "host/runner/script.h"

namespace mm {

// A const array at namespace scope would normally be private to its source file; the extern
// declaration in the included header is what lets other files link to it.
const char kDesktopUsage[] =
    "usage: merrymend [options]\n"
    "Plays the game in a window. With --headless it runs without a window instead\n"
    "(merrymend --headless --help lists those options).\n"
    "\n"
    "  --size WxH             window size in pixels (default: as tall as the screen\n"
    "                         allows, 3:4); the picture keeps its 3:4 shape in any\n"
    "                         window, with plain bars beside or above it\n"
    "  --fullscreen           fill the screen (the picture keeps its shape)\n"
    "  --mute                 no sound\n"
    "  --view-scale TEXT      the view-scale report the game gets at start\n"
    "  --screenshot FILE      save the window as PNG at --screenshot-at, then quit\n"
    "                         (with --script: once the script has ended too)\n"
    "  --screenshot-at S      game time of the screenshot in seconds (default 0);\n"
    "                         repeat the pair for more pictures in one run\n"
    "  --script FILE          play a script's commands in game time, the same\n"
    "                         commands as merrymend --headless --help lists; its\n"
    "                         touches go through the window's event queue, its\n"
    "                         screenshot FILE saves the window. The window stays\n"
    "                         open when it ends.\n"
    "  --quit-after-script    quit when the script has ended\n"
    "  --fast                 run frames as fast as the window draws them instead of\n"
    "                         60 a second (for scripts)\n"
    "  --offscreen            draw on SDL's offscreen display: no window is shown\n"
    "                         (for scripts and screenshots without a screen);\n"
    "                         without it a display that cannot be opened fails\n"
    "  --seed N               random seed (default 1)\n"
    "  --assets DIR           a studio's pack over the default one (may be repeated;\n"
    "                         a later one is searched first)\n"
    "  --data DIR             writable directory (default: $XDG_DATA_HOME/merrymend,\n"
    "                         else ~/.local/share/merrymend)\n"
    "  --language CODE        device language, two letters (default: from LANG, else en)\n"
    "  --analytics-url URL    where screen-view reports go\n"
    "  --trace FILE           write the run's trace as JSON lines\n"
    "  --verbose              the game's log on the terminal as well as in\n"
    "                         merrymend.log in the writable directory\n"
    "  --help                 this text\n"
    "\n"
    "Playing: the mouse (left button) or a touch screen is the finger.\n"
    "  Escape, Backspace      the back key\n"
    "  F2 / F3                view scale down / up by 10 (starts at 99)\n"
    "  F12                    screenshot into the writable directory\n"
    "  Minimising the window sends the game to the background.\n";

bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error) {
  // Kept apart from the pictures because a time may come before its file. Pairing is by count, not
  // by neighbourhood: two --screenshot options followed by one --screenshot-at 5 put the first
  // picture at 5 and leave the second at 0.
  std::vector<double> times;  // --screenshot-at values, in order
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a bad option later in the line still makes the call fail.
      out.help = true;
      continue;
    }
    if (arg == "--fullscreen") {
      out.fullscreen = true;
      continue;
    }
    if (arg == "--mute") {
      out.mute = true;
      continue;
    }
    if (arg == "--quit-after-script") {
      out.quitAfterScript = true;
      continue;
    }
    if (arg == "--fast") {
      out.fast = true;
      continue;
    }
    if (arg == "--offscreen") {
      out.offscreen = true;
      continue;
    }
    if (arg == "--verbose") {
      out.verbose = true;
      continue;
    }
    std::string value;
    bool inlineValue = false;
    // The switches above were compared whole, so --mute=1 gets this far, is cut to --mute and is
    // refused as unknown. An argument without the leading dashes is not split.
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      // Only the first equals sign divides: --data=a=b gives the value a=b.
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
        // Needed because an empty value does not tell the two forms apart: --data= has its value,
        // an empty one, and must not take the next argument.
        inlineValue = true;
      }
    }
    // Each name here needs its branch in the chain below. A name without a branch would be
    // accepted and its value dropped; a branch without a name here is never reached.
    static const char* const kWithValue[] = {
        "--size", "--view-scale", "--screenshot",    "--screenshot-at", "--seed",  "--assets",
        "--data", "--language",   "--analytics-url", "--trace",         "--script"};
    bool known = false;
    for (const char* k : kWithValue) known = known || arg == k;
    if (!known) {
      error = "unknown option " + arg + " (see --help)";
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) {
        error = arg + " needs a value (see --help)";
        return false;
      }
      // Moves the loop's own index, so the value is not read again as an option. It is taken as it
      // stands, even when it starts with dashes.
      value = argv[++i];
    }
    if (arg == "--size") {
      if (!parsePixelSize(value, out.width, out.height)) {
        error = "--size needs WIDTHxHEIGHT in pixels such as 600x800, not \"" + value + "\"";
        return false;
      }
    } else if (arg == "--view-scale") {
      // Being optional, this keeps an empty text given by the user distinct from no option at all.
      out.viewScale = value;
    } else if (arg == "--screenshot") {
      if (value.empty()) {
        error = "--screenshot needs a file name";
        return false;
      }
      out.screenshots.push_back({value, 0});
    } else if (arg == "--screenshot-at") {
      char* end = nullptr;
      double s = std::strtod(value.c_str(), &end);
      // An empty text needs its own test, since strtod stops at its start, which is also its end.
      // The end test refuses trailing text such as 2s, and isfinite refuses the inf and nan that
      // strtod accepts.
      if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(s) || s < 0 ||
          s > kMaxScriptSeconds) {
        error = "--screenshot-at needs a number of seconds from 0 to 1000000, not \"" +
                value.substr(0, 40) + (value.size() > 40 ? "...\"" : "\"");
        return false;
      }
      times.push_back(s);
    } else if (arg == "--seed") {
      if (!parseWholeNumber(value, out.harness.seed)) {
        error = "--seed needs a whole number from 0 to 18446744073709551615, not \"" +
                value.substr(0, 40) + (value.size() > 40 ? "...\"" : "\"");
        return false;
      }
    } else if (arg == "--assets") {
      // Kept in the order given; the harness walks the list backwards, so the last pack is
      // searched first.
      out.harness.packs.push_back(value);
    } else if (arg == "--data") {
      out.harness.dataDir = value;
    } else if (arg == "--language") {
      // The casts matter: passing a negative char, as bytes of non-ASCII text can be, to isalpha
      // or tolower is undefined.
      if (value.size() != 2 || !std::isalpha(static_cast<unsigned char>(value[0])) ||
          !std::isalpha(static_cast<unsigned char>(value[1]))) {
        error = "--language needs a two-letter code such as en or fr, not \"" + value + "\"";
        return false;
      }
      // FR and fr end up the same; the harness uses a given code unchanged.
      for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.harness.language = value;
    } else if (arg == "--analytics-url") {
      out.harness.analyticsUrl = value;
    } else if (arg == "--trace") {
      out.harness.traceFile = value;
    } else if (arg == "--script") {
      if (value.empty()) {
        error = "--script needs a file name";
        return false;
      }
      out.script = value;
    }
  }
  // The k-th --screenshot-at is the time of the k-th --screenshot.
  if (times.size() > out.screenshots.size() && !out.help) {
    error = out.screenshots.empty() ? "--screenshot-at needs --screenshot FILE"
                                    : "--screenshot-at needs a --screenshot FILE of its own";
    return false;
  }
  for (size_t i = 0; i < times.size(); ++i) out.screenshots[i].at = times[i];
  // An empty script name was refused above, so empty here means that no --script was given.
  if (out.quitAfterScript && out.script.empty() && !out.help) {
    error = "--quit-after-script needs --script FILE";
    return false;
  }
  return true;
}

// Only builds the path; creating the directory is left to the harness, which takes an empty path
// as a request for a temporary one.
std::string defaultDataDir() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME counts; a relative one is ignored.
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "merrymend").string();
  const char* home = std::getenv("HOME");
  if (home && home[0]) return (fs::path(home) / ".local" / "share" / "merrymend").string();
  return "";
}

}  // namespace mm
