// Scripts for the headless runner: one command a line, '#' at the start of
// a word begins a comment. Time moves only through commands, in whole
// 1/60 s frames. Points are canvas coordinates "X Y" or the centre of a
// node found by the image it shows ("@IMAGE", "@IMAGE#K", "@IMAGE+DX,DY",
// "@IMAGE#K+DX,DY"); image names with spaces are quoted, or, for commands
// that take a single point, simply run to the end of the line.
#pragma once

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
  };
  Kind kind = Kind::Wait;
  int line = 0;
  double seconds = 0;         // wait; drag duration
  ScriptPoint p1, p2;         // point commands; drag from p1 to p2
  int steps = 10;             // drag
  int width = 0, height = 0;  // surface
  std::string text;           // viewscale
};

struct Script {
  std::string file;  // name used in messages
  std::vector<ScriptCommand> commands;
};

// Parses script text. On failure returns false and sets `error` to
// "file:line: message".
bool parseScript(const std::string& text, const std::string& file, Script& out, std::string& error);
// Reads and parses a script file.
bool loadScript(const std::string& path, Script& out, std::string& error);
// A point word such as "@Tool Box.png#1+4,-2" (without quotes) or nullopt-
// like false when it is malformed; `error` says why.
bool parseImagePoint(const std::string& word, ScriptPoint& out, std::string& error);

// Runs every command against a launched harness. Stops at the first command
// that cannot run (an image no visible node shows) and reports it as
// "file:line: message".
bool runScript(const Script& script, Harness& harness, std::string& error);
// One command; `error` gets the message without the file:line prefix.
bool runCommand(const ScriptCommand& cmd, Harness& harness, std::string& error);

}  // namespace mm
