// The merrymend --headless program: options, the script, the trace.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "engine/core/director.h"
#include "engine/drivers/headless/headless_driver.h"
#include "engine/services/services.h"
#include "host/runner/harness.h"
#include "host/runner/monkey.h"
#include "host/runner/option_values.h"
#include "host/runner/script.h"

namespace mm {

namespace {

// The defaults and limits quoted here are plain text, not built from the constants, so a change in
// runHeadless or in the script parser has to be repeated here by hand.
const char kUsage[] =
    "usage: merrymend --headless [options]\n"
    "Plays the game without a window or sound device, one 1/60 s frame at a time.\n"
    "\n"
    "  --script FILE        commands to play (see below)\n"
    "  --trace FILE         write the run's trace as JSON lines (default: none)\n"
    "  --seconds S          game time to run when there is no script (default 5),\n"
    "                       or after the script ends (default 0)\n"
    "  --seed N             random seed (default 1)\n"
    "  --patient N          every level visit gets patient N (1, 2 boys; 3, 4 girls)\n"
    "                       instead of the one the board draws\n"
    "  --assets DIR         asset pack (default: the generated pack)\n"
    "  --data DIR           writable directory (default: a fresh temporary one,\n"
    "                       removed at exit)\n"
    "  --language CODE      device language, two letters (default: from LANG, else en)\n"
    "  --surface WxH        surface size in pixels (default 768x1024)\n"
    "  --analytics-url URL  where screen-view reports go\n"
    "  --monkey S           after the script, S seconds of game time of a random\n"
    "                       child (taps, drags, rubs, two hands, back, background,\n"
    "                       surface and view-scale changes; choices from --seed);\n"
    "                       fails when the game leaves a level by any other way\n"
    "                       than the back key or the settings panel\n"
    "  --help               this text\n"
    "\n"
    "Script: one command a line, '#' starts a comment. Time moves only through\n"
    "commands, in 1/60 s frames.\n"
    "  wait S                       run S seconds of frames\n"
    "  down P | move P | up P       one touch event (no frame runs)\n"
    "  tap P                        down and up, then one frame\n"
    "  drag P1 P2 [STEPS] [SECONDS] down at P1, STEPS moves to P2 over SECONDS\n"
    "                               (defaults 10 and 0.5), up at P2, one frame\n"
    "  back | background | foreground\n"
    "  surface W H                  the rendering surface is re-created at W x H\n"
    "  viewscale TEXT               the host's view-scale report\n"
    "  dump                         the scene tree into the trace\n"
    "  screenshot FILE              the last frame as PNG at the surface size\n"
    "A point P is X Y in canvas units (768 x 1024, origin bottom-left) or\n"
    "@IMAGE, @IMAGE#K, @IMAGE+DX,DY, @IMAGE#K+DX,DY: the centre (plus offset) of\n"
    "the K-th visible node, in drawing order, showing that image. Quote names with\n"
    "spaces (\"@Tool Box.png#1\"); tap/down/move/up also take the rest of the line.\n";

// The handler does nothing but set this flag, whose type is the one the language lets a signal
// handler write. The loops below poll it and wind the run down themselves.
volatile std::sig_atomic_t g_stop = 0;
extern "C" void onStopSignal(int) { g_stop = 1; }

// Runs `seconds` of frames a second at a time, stopping early on a signal.
void waitInterruptibly(Harness& h, double seconds) {
  // The end is fixed before the first step, so the pieces add up to the time asked for: 2.5 s goes
  // as 1, 1 and 0.5. The small tolerance in the loop keeps a rounding remainder from asking for
  // one more wait.
  double end = h.time() + seconds;
  while (!g_stop && h.time() < end - 1e-9) h.wait(std::min(1.0, end - h.time()));
}

// Replies to screen-view reports come back in real time, and a run plays far
// faster than that: before the run ends, the requests still in flight get a
// few seconds of wall time to be answered, so the trace holds every reply.
void awaitReplies() {
  // A steady clock, so that setting the system's time during the run neither stretches nor cuts
  // the five seconds.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  eng::Director& d = eng::Director::instance();
  // No frames run in this loop, so posted work is run by hand between polls. The millisecond of
  // sleep keeps the wait from spinning on a processor core.
  while (eng::http().pending() > 0 && !g_stop && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d.runPostedWork();
  }
  // One more pass for work posted after the loop's last one, for example when the final request
  // stopped being pending between that pass and the check.
  d.runPostedWork();
}

// Returns the exit status as well as printing, so that callers can write "return fail(...)".
int fail(const std::string& message) {
  std::fprintf(stderr, "merrymend: %s\n", message.c_str());
  return 2;
}

}  // namespace

// Exit statuses: 0 for a finished run or the help text, 1 for a script that cannot be loaded, a
// command that fails or a monkey fault, 2 for bad options, an incomplete trace or an exception,
// and 130 for a run stopped by a signal.
int runHeadless(int argc, char** argv) {
  HarnessOptions opt;
  std::string scriptFile;
  // Negative means "not given". The real default depends on whether there is a script, which is
  // known only once all options are read.
  double seconds = -1;
  double monkeySeconds = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--headless") continue;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Both "--seed 7" and "--seed=7" are taken. The cut is at the first '=', so a value may hold
    // more of them: "--data=a=b" gives the value "a=b".
    std::string value;
    bool inlineValue = false;
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
        inlineValue = true;
      }
    }
    // An option has to stand both here and in the chain below: missing here it is refused as
    // unknown, missing there its value is swallowed without effect.
    static const char* const kWithValue[] = {
        "--script",   "--trace",   "--seconds",       "--seed",   "--assets", "--data",
        "--language", "--surface", "--analytics-url", "--monkey", "--patient"};
    bool known = false;
    for (const char* k : kWithValue) known = known || arg == k;
    if (!known) return fail("unknown option " + arg + " (see --help)");
    // An empty inline value ("--data=") counts as given, so the next argument is left alone.
    // Otherwise the next argument is taken as it is, even when it starts with dashes.
    if (!inlineValue) {
      if (i + 1 >= argc) return fail(arg + " needs a value (see --help)");
      value = argv[++i];
    }
    if (arg == "--script") {
      scriptFile = value;
    } else if (arg == "--trace") {
      opt.traceFile = value;
    } else if (arg == "--seconds") {
      char* end = nullptr;
      seconds = std::strtod(value.c_str(), &end);
      // The end pointer must reach the end of the text, which refuses "5s". The finite test is
      // needed besides the range, because a NaN compares false with both limits and would pass
      // them.
      if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(seconds) ||
          seconds < 0 || seconds > kMaxScriptSeconds)
        return fail("--seconds needs a number of seconds from 0 to 1000000, not \"" +
                    value.substr(0, 40) + (value.size() > 40 ? "...\"" : "\""));
    } else if (arg == "--monkey") {
      // The same checks as for --seconds. Zero is accepted and means that no monkey plays.
      char* end = nullptr;
      monkeySeconds = std::strtod(value.c_str(), &end);
      if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(monkeySeconds) ||
          monkeySeconds < 0 || monkeySeconds > kMaxScriptSeconds)
        return fail("--monkey needs a number of seconds from 0 to 1000000, not \"" +
                    value.substr(0, 40) + (value.size() > 40 ? "...\"" : "\""));
    } else if (arg == "--seed") {
      if (!parseWholeNumber(value, opt.seed))
        return fail("--seed needs a whole number, not \"" + value + "\"");
    } else if (arg == "--patient") {
      // The range is checked on the 64-bit value before it is narrowed: 4294967297 is refused
      // here, where a cast made first could turn it into 1.
      uint64_t n = 0;
      if (!parseWholeNumber(value, n) || n < 1 || n > 4)
        return fail("--patient needs 1, 2, 3 or 4, not \"" + value.substr(0, 40) + "\"");
      opt.patient = static_cast<int>(n);
    } else if (arg == "--assets") {
      opt.assetDir = value;
    } else if (arg == "--data") {
      opt.dataDir = value;
    } else if (arg == "--language") {
      // The casts to unsigned char are required: the character functions are undefined for a
      // negative char. Capitals are accepted and lowered, so "FR" becomes "fr".
      if (value.size() != 2 || !std::isalpha(static_cast<unsigned char>(value[0])) ||
          !std::isalpha(static_cast<unsigned char>(value[1])))
        return fail("--language needs a two-letter code such as en or fr, not \"" + value + "\"");
      value[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(value[0])));
      value[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(value[1])));
      opt.language = value;
    } else if (arg == "--surface") {
      if (!parsePixelSize(value, opt.surfaceW, opt.surfaceH))
        return fail("--surface needs WIDTHxHEIGHT in pixels such as 768x1024, not \"" + value +
                    "\"");
    } else if (arg == "--analytics-url") {
      opt.analyticsUrl = value;
    }
  }

  // The script is read before anything starts, so a bad line costs nothing.
  Script script;
  if (!scriptFile.empty()) {
    std::string error;
    if (!loadScript(scriptFile, script, error)) {
      // Printed without the program's name in front, since the message already begins with the
      // script's path.
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  if (seconds < 0) seconds = scriptFile.empty() ? 5.0 : 0.0;

  // Declared outside the try block so that it outlives the harness, whose observer holds a
  // reference to it. The observer is there before launch, so by the time the monkey starts the
  // watch already knows which screen the script has led to.
  MonkeyWatch watch;
  if (monkeySeconds > 0) opt.traceObserver = [&watch](const eng::trace::Json& l) { watch.see(l); };
  try {
    // The harness lives inside the try block: it is destroyed on each way out, and a standard
    // exception from its construction or from play becomes exit status 2.
    Harness h(opt);
    // Only a screenshot needs the last frame drawn: without one, touches
    // need not build the frame they would otherwise keep for it.
    bool screenshots = false;
    for (const auto& cmd : script.commands)
      screenshots = screenshots || cmd.kind == ScriptCommand::Kind::Screenshot;
    if (!screenshots) h.driver().setKeepLastFrame(false);
    h.launch();
    // Ctrl-C or a kill ends the run between commands (and between seconds
    // of a long wait), so the temporary data directory is still removed.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    for (const auto& cmd : script.commands) {
      if (g_stop) break;
      std::string error;
      // A wait is cut into seconds with the flag checked between them. The other commands get a
      // callback that is asked before each frame, so a long drag can be stopped part way.
      if (cmd.kind == ScriptCommand::Kind::Wait) {
        waitInterruptibly(h, cmd.seconds);
      } else if (!runCommand(cmd, h, error, [] { return g_stop != 0; })) {
        // A command that fails ends the run here, without the monkey, the closing seconds or the
        // wait for replies.
        std::fprintf(stderr, "%s:%d: %s\n", script.file.c_str(), cmd.line, error.c_str());
        return 1;
      }
    }
    // A fault is remembered rather than returned at once, so that the closing seconds still run
    // and the trace is finished with the fault's surroundings in it.
    bool monkeyFault = false;
    std::string monkeySummary;
    if (monkeySeconds > 0 && !g_stop) {
      Monkey monkey(h, watch, opt.seed);
      monkeyFault = !monkey.play(monkeySeconds, [] { return g_stop != 0; });
      monkeySummary = monkey.summary();
      std::fprintf(stderr, "merrymend: %s\n", monkeySummary.c_str());
      if (monkeyFault) std::fprintf(stderr, "merrymend: monkey: %s\n", monkey.fault().c_str());
    }
    // After a signal this returns at once, as does the wait for replies, apart from its last pass
    // over posted work. Replies come before finish() so that they still reach the trace.
    waitInterruptibly(h, seconds);
    awaitReplies();
    h.finish();
    // The order decides which result is reported: a monkey fault hides a trace that could not be
    // written, and that in turn hides a stop by signal.
    if (monkeyFault) return 1;
    if (!h.traceWritten()) return fail("could not write the whole trace to " + opt.traceFile);
    if (g_stop) {
      std::fprintf(stderr, "merrymend: stopped at %.3f s of game time\n", h.time());
      // The shell's convention of 128 plus the signal number, here that of SIGINT (2). A SIGTERM
      // gives the same status.
      return 130;
    }
    std::fprintf(stderr, "merrymend: ran %.3f s of game time\n", h.time());
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}

}  // namespace mm
