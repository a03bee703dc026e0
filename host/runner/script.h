// Scripts for the headless runner: one command a line, '#' at the start of
// a word begins a comment. Time moves only through commands, in whole
// 1/60 s frames. Points are canvas coordinates "X Y" or the centre of a
// node found by the image it shows ("@IMAGE", "@IMAGE#K", "@IMAGE+DX,DY",
// "@IMAGE#K+DX,DY"); image names with spaces are quoted, or, for commands
// that take a single point, simply run to the end of the line.
//
// Commands (the runner's --help says the same):
//   wait S                        run S seconds of frames
//   down P | move P | up P        one touch event (no frame runs)
//   tap P                         down and up, then one frame
//   drag P1 P2 [STEPS] [SECONDS]  down at P1, STEPS moves to P2 over SECONDS
//                                 (defaults 10 and 0.5), up at P2, one frame
//   back | background | foreground
//   surface W H                   the rendering surface is re-created at W x H
//   viewscale TEXT                the host's view-scale report
//   dump                          the scene tree into the trace
//   screenshot FILE               the picture as the last frame left it, as PNG
//                                 (headless: software-rasterised at the
//                                 surface size; the window host: the window)
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace mm {

class Harness;

struct ScriptPoint {
  bool byImage = false;
  eng::Vec2 xy;       // canvas point when !byImage
  std::string image;  // image file name when byImage
  int index = 0;      // K: which visible node showing it, in drawing order
  eng::Vec2 offset;   // added to the node's centre
};

struct ScriptCommand {
  enum class Kind {
    Wait,
    Down,
    Move,
    Up,
    Tap,
    Drag,
    Back,
    Background,
    Foreground,
    Surface,
    ViewScale,
    Dump,
    Screenshot,
  };
  Kind kind = Kind::Wait;
  int line = 0;
  double seconds = 0;         // wait; drag duration
  ScriptPoint p1, p2;         // point commands; drag from p1 to p2
  int steps = 10;             // drag
  int width = 0, height = 0;  // surface
  std::string text;           // viewscale; screenshot file
};

// Bounds of what a script may ask for: longer waits, drags and surfaces
// than any run needs are typing mistakes, and would otherwise run for ever
// or exhaust memory.
constexpr double kMaxScriptSeconds = 1e6;  // a wait or --seconds: about eleven days of play
constexpr double kMaxDragSeconds = 3600;
constexpr int kMaxDragSteps = 100000;
constexpr int kMaxSurfacePixels = 16384;  // per side, as --surface
// The longest script file read: only a file or a pipe is read, and no
// more than this (the longest checked-in demo holds 170 KiB).
constexpr size_t kMaxScriptBytes = size_t(16) << 20;

struct Script {
  std::string file;  // name used in messages
  std::vector<ScriptCommand> commands;
};

// Parses script text. On failure returns false and sets `error` to
// "file:line: message".
bool parseScript(const std::string& text, const std::string& file, Script& out, std::string& error);
// Reads and parses a script file: a regular file or a pipe of at most
// kMaxScriptBytes.
bool loadScript(const std::string& path, Script& out, std::string& error);
// A point word such as "@Tool Box.png#1+4,-2" (without quotes) or nullopt-
// like false when it is malformed; `error` says why.
bool parseImagePoint(const std::string& word, ScriptPoint& out, std::string& error);

// Runs every command against a launched harness. Stops at the first command
// that cannot run (an image no visible node shows) and reports it as
// "file:line: message".
bool runScript(const Script& script, Harness& harness, std::string& error);
// One command; `error` gets the message without the file:line prefix.
// `stop`, when given, is asked between frames: true ends the command there
// (a drag then lifts its finger where it is).
bool runCommand(const ScriptCommand& cmd, Harness& harness, std::string& error,
                const std::function<bool()>& stop = nullptr);

// Plays a script one frame at a time, for a host that runs the frames
// itself (the window host draws and reads its events between them).
// advance() carries out the commands up to the next frame the script asks
// for and returns Frame: the host then runs exactly one frame and calls
// advance() again. runScript and runCommand play through it too, so both
// hosts see the same frames and the same touches between them.
class ScriptPlayer {
 public:
  enum class Status { Frame, Ended, Failed };
  enum class Touch { Down, Move, Up };

  ScriptPlayer(const Script& script, Harness& harness);

  // What a host does instead of the harness; unset ones go to the harness.
  // `touch` gets canvas points (the harness turns them into view pixels).
  std::function<void(Touch phase, eng::Vec2 canvas)> touch;
  std::function<void()> back;
  std::function<void(int w, int h)> surface;
  // False with a message when the picture cannot be saved.
  std::function<bool(const std::string& file, std::string& error)> screenshot;

  // Failed: `error` says why, without the file:line prefix (see line()).
  Status advance(std::string& error);
  bool ended() const;
  // Ends a drag in the middle: the finger lifts where it last moved to.
  void liftFinger();
  // Line of the command being played (0 before the first).
  int line() const { return line_; }
  // Frames asked for so far.
  uint64_t frames() const { return frames_; }

 private:
  struct Drag {
    eng::Vec2 from, to;
    int steps = 1, step = 1;
    double seconds = 0;
    uint64_t start = 0;
  };
  bool start(const ScriptCommand& cmd, std::string& error);
  void sendTouch(Touch phase, eng::Vec2 p);

  const Script& script_;
  Harness& harness_;
  size_t next_ = 0;
  int line_ = 0;
  uint64_t frames_ = 0;
  uint64_t framesLeft_ = 0;  // of the command being played
  bool dragging_ = false;
  Drag drag_;
};

}  // namespace mm
