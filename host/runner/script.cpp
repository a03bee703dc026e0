// Script parsing and execution for the headless runner.
#include "host/runner/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "host/runner/harness.h"

namespace mm {

namespace {

using Kind = ScriptCommand::Kind;

// The text serves commands that take single words. The raw extent lets parseArguments cut a
// stretch of the line out again, with its inner spaces, for names such as Tool Box.png.
struct Word {
  std::string text;           // quotes removed
  bool quoted = false;        // some part of it was in double quotes
  size_t begin = 0, end = 0;  // raw extent in the line
};

// Splits a line into words. A double-quoted span may hold spaces and '#';
// an unquoted '#' at the start of a word starts a comment.
bool splitWords(const std::string& line, std::vector<Word>& words, std::string& error) {
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // '#' is tested only where a word begins, so "@A.png#1" keeps its index while "tap 1 2 # note"
    // loses the note.
    if (i >= n || line[i] == '#') break;
    Word w;
    w.begin = i;
    // A quoted span may touch other characters and stays in the same word: @"Tool Box.png"#1
    // becomes the one word @Tool Box.png#1. There is no escape, so a quoted span cannot hold a
    // double quote.
    while (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) {
      if (line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string::npos) {
          error = "missing closing quote";
          return false;
        }
        w.text.append(line, i + 1, close - i - 1);
        w.quoted = true;
        i = close + 1;
      } else {
        w.text += line[i++];
      }
    }
    // One past the last character, counting a closing quote, so end minus begin is the raw length.
    w.end = i;
    words.push_back(std::move(w));
  }
  return true;
}

// A word as messages show it: quoted, and cut short when it is long (a
// garbled line can hold megabytes).
std::string shown(const std::string& word) {
  // A word of 100 characters shows its first 40 and then "(100 characters)".
  constexpr size_t kShown = 40;
  if (word.size() <= kShown) return "\"" + word + "\"";
  return "\"" + word.substr(0, kShown) + "...\" (" + std::to_string(word.size()) + " characters)";
}

// Strict reading: the whole word must be used up and the value finite, so "1.5s", "inf" and "nan"
// fail. errno is cleared first because strtod sets it on an error but does not reset it on
// success. `out` changes only on success.
bool parseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// The explicit range matters where long has 64 bits: 3000000000 fits there without an error but
// not in the int it goes to.
bool parseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size() || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Reads a point starting at words[i]: one "@..." word or two numbers.
bool readPoint(const std::vector<Word>& words, size_t& i, ScriptPoint& out, std::string& error) {
  if (i >= words.size()) {
    error = "missing point";
    return false;
  }
  // `i` moves past the point only when it was read, by one word for an image and two for numbers,
  // so drag can call this twice in a row and then find its optional values.
  const std::string& first = words[i].text;
  if (!first.empty() && first[0] == '@') {
    if (!parseImagePoint(first, out, error)) return false;
    ++i;
    return true;
  }
  if (i + 1 >= words.size()) {
    error = "missing y coordinate";
    return false;
  }
  double x = 0, y = 0;
  if (!parseNumber(words[i].text, x)) {
    error = "bad number " + shown(words[i].text);
    return false;
  }
  if (!parseNumber(words[i + 1].text, y)) {
    error = "bad number " + shown(words[i + 1].text);
    return false;
  }
  // Clears what an earlier image point may have left in `out`; resolve() looks at byImage before
  // it looks at the coordinates.
  out = ScriptPoint{};
  out.xy = eng::Vec2(static_cast<float>(x), static_cast<float>(y));
  i += 2;
  return true;
}

// Names are matched exactly, capitals included. A new command needs an entry here, a case in
// parseArguments and one in ScriptPlayer::start. The map is built on the first call and then
// shared.
const std::map<std::string, Kind>& commandNames() {
  static const std::map<std::string, Kind> names = {
      {"wait", Kind::Wait},
      {"down", Kind::Down},
      {"move", Kind::Move},
      {"up", Kind::Up},
      {"tap", Kind::Tap},
      {"drag", Kind::Drag},
      {"back", Kind::Back},
      {"background", Kind::Background},
      {"foreground", Kind::Foreground},
      {"surface", Kind::Surface},
      {"viewscale", Kind::ViewScale},
      {"dump", Kind::Dump},
      {"screenshot", Kind::Screenshot},
  };
  return names;
}

// Parses the words after the command name; `raw` is the line without its
// comment, for the commands that take the rest of the line.
bool parseArguments(const std::string& name, const std::vector<Word>& words, const std::string& raw,
                    ScriptCommand& cmd, std::string& error) {
  // The next word not yet used; words[0] is the command's name. Each case moves it on as it reads,
  // and noMore() then refuses whatever is left over.
  size_t i = 1;
  auto noMore = [&]() {
    if (i < words.size()) {
      error = "unexpected " + shown(words[i].text) + " after " + name;
      return false;
    }
    return true;
  };
  switch (cmd.kind) {
    case Kind::Wait:
      if (i >= words.size()) {
        error = "wait needs a number of seconds";
        return false;
      }
      if (!parseNumber(words[i].text, cmd.seconds)) {
        error = "bad number " + shown(words[i].text);
        return false;
      }
      if (cmd.seconds < 0 || cmd.seconds > kMaxScriptSeconds) {
        error = "wait needs a time from 0 to 1000000 seconds";
        return false;
      }
      ++i;
      return noMore();
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
    case Kind::Tap:
      if (i >= words.size()) {
        error = name + " needs a point (X Y or @IMAGE)";
        return false;
      }
      // An unquoted image name runs to the end of the line, spaces included.
      if (!words[i].quoted && !words[i].text.empty() && words[i].text[0] == '@') {
        // Cut from the raw line: "tap @Tool Box.png#1" was split into two words, and this gives
        // "@Tool Box.png#1" back. It stops at the end of the last word, so a comment stays out.
        // All words are used up, so noMore() is not needed.
        std::string rest = raw.substr(words[i].begin, words.back().end - words[i].begin);
        return parseImagePoint(rest, cmd.p1, error);
      }
      if (!readPoint(words, i, cmd.p1, error)) return false;
      return noMore();
    // Image names with spaces must be quoted here, because what follows the first point belongs to
    // the second. The steps come before the seconds, so a time cannot be given without them: "drag
    // 0 0 10 10 20 1.5" makes 20 moves in 1.5 s.
    case Kind::Drag: {
      if (i >= words.size()) {
        error = "drag needs two points";
        return false;
      }
      if (!readPoint(words, i, cmd.p1, error)) return false;
      if (i >= words.size()) {
        error = "drag needs a second point";
        return false;
      }
      if (!readPoint(words, i, cmd.p2, error)) return false;
      if (i < words.size()) {
        if (!parseInt(words[i].text, cmd.steps)) {
          error = "bad number of steps " + shown(words[i].text);
          return false;
        }
        if (cmd.steps < 1 || cmd.steps > kMaxDragSteps) {
          error = "drag needs 1 to 100000 steps";
          return false;
        }
        ++i;
      }
      // The default is set here because wait keeps its duration in the same field.
      cmd.seconds = 0.5;
      if (i < words.size()) {
        if (!parseNumber(words[i].text, cmd.seconds)) {
          error = "bad number " + shown(words[i].text);
          return false;
        }
        if (cmd.seconds < 0 || cmd.seconds > kMaxDragSeconds) {
          error = "drag needs a time from 0 to 3600 seconds";
          return false;
        }
        ++i;
      }
      return noMore();
    }
    case Kind::Back:
    case Kind::Background:
    case Kind::Foreground:
    case Kind::Dump:
      return noMore();
    case Kind::Surface:
      if (i + 1 >= words.size()) {
        error = "surface needs a width and a height in pixels";
        return false;
      }
      // Width and height go through the same checks in turn, each using up one word.
      for (int* v : {&cmd.width, &cmd.height}) {
        if (!parseInt(words[i].text, *v)) {
          error = "bad number " + shown(words[i].text);
          return false;
        }
        if (*v <= 0 || *v > kMaxSurfacePixels) {
          error = "surface sizes must be 1 to 16384 pixels";
          return false;
        }
        ++i;
      }
      return noMore();
    case Kind::ViewScale:
      if (i >= words.size()) {
        error = "viewscale needs the text the host reports (for example -21)";
        return false;
      }
      // A single word is taken without its quotes, so "" reports an empty text. Several words are
      // taken as they stand in the line, with the spaces and quotes between them.
      cmd.text = words.size() == 2 ? words[1].text
                                   : raw.substr(words[1].begin, words.back().end - words[1].begin);
      return true;
    case Kind::Screenshot:
      // The file name is one (possibly quoted) word or the rest of the line.
      if (i >= words.size() || words[1].text.empty()) {
        error = "screenshot needs a file name (a .png)";
        return false;
      }
      cmd.text = words.size() == 2 ? words[1].text
                                   : raw.substr(words[1].begin, words.back().end - words[1].begin);
      return true;
  }
  return true;
}

}  // namespace

// The suffixes are taken off from the right, the offset before the index, because they are written
// in the opposite order. "@Tool Box.png#1+10,-5" gives the offset (10, -5), then the index 1, and
// leaves the image "Tool Box.png". `out` is written at the very end, so an error leaves it as it
// was.
bool parseImagePoint(const std::string& word, ScriptPoint& out, std::string& error) {
  if (word.empty() || word[0] != '@') {
    error = "an image point starts with @";
    return false;
  }
  std::string s = word.substr(1);
  // Quotes are dropped here only when they enclose everything after the '@'; splitWords has
  // already removed those of a quoted word.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  ScriptPoint p;
  p.byImage = true;
  // "+DX,DY" at the end.
  size_t plus = s.rfind('+');
  if (plus != std::string::npos) {
    // A plus may be part of the name. Without a comma after it the text stays in the name, as in
    // "@a+b.png"; with a comma it must be two numbers, so "+5,x" is an error, as is a plus with
    // nothing behind it.
    std::string off = s.substr(plus + 1);
    size_t comma = off.find(',');
    double dx = 0, dy = 0;
    if (comma != std::string::npos && parseNumber(off.substr(0, comma), dx) &&
        parseNumber(off.substr(comma + 1), dy)) {
      p.offset = eng::Vec2(static_cast<float>(dx), static_cast<float>(dy));
      // Cutting the offset off leaves the index, if there is one, at the end for the next step.
      s.resize(plus);
    } else if (comma != std::string::npos || off.empty()) {
      error = "bad offset \"+" + off + "\" (expected +DX,DY)";
      return false;
    }
  }
  // "#K" at the end.
  size_t hash = s.rfind('#');
  if (hash != std::string::npos) {
    // The last '#' must be followed by an index, unlike the plus above. "@a#b.png" is therefore
    // refused, while "@a#b.png#0" finds the image "a#b.png".
    std::string k = s.substr(hash + 1);
    int v = 0;
    if (!parseInt(k, v) || v < 0) {
      error = "bad index \"#" + k + "\" (expected #K with K from 0)";
      return false;
    }
    p.index = v;
    s.resize(hash);
  }
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  if (s.empty()) {
    error = "missing image name after @";
    return false;
  }
  p.image = s;
  out = p;
  return true;
}

// Parsing stops at the first bad line, and `out` is filled only when the whole text is good, so a
// caller is not handed half a script.
bool parseScript(const std::string& text, const std::string& file, Script& out,
                 std::string& error) {
  Script script;
  script.file = file;
  // A byte-order mark some editors put first is not part of the first command.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // rfind with position 0 tests just the start of the text, so the same bytes further on are left
  // alone.
  std::istringstream in(text.rfind(kByteOrderMark, 0) == 0 ? text.substr(kByteOrderMark.size())
                                                           : text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // getline leaves the carriage return of a Windows line end in place; it would otherwise stay
    // in the raw text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<Word> words;
    std::string message;
    // Puts the file and line before the message, as in "play.txt:3: missing point", and returns
    // false so that a failure is one statement.
    auto fail = [&](const std::string& m) {
      error = file + ":" + std::to_string(lineNo) + ": " + m;
      return false;
    };
    if (!splitWords(line, words, message)) return fail(message);
    // Blank lines and lines with nothing but a comment give no command, but they have been
    // counted, so later line numbers still match the file.
    if (words.empty()) continue;
    const std::string& name = words[0].text;
    auto it = commandNames().find(name);
    // A quoted command name is refused even when it is spelled right.
    if (it == commandNames().end() || words[0].quoted)
      return fail("unknown command " + shown(name));
    ScriptCommand cmd;
    cmd.kind = it->second;
    // Kept so that a failure while playing, long after parsing, can still name its line.
    cmd.line = lineNo;
    if (!parseArguments(name, words, line, cmd, message)) return fail(message);
    script.commands.push_back(std::move(cmd));
  }
  out = std::move(script);
  return true;
}

bool loadScript(const std::string& path, Script& out, std::string& error) {
  // Non-blocking, because opening a pipe that has no writer yet would otherwise hang before its
  // type could be looked at. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  // fstat runs only on a descriptor that did open, and it asks the opened file itself, so the type
  // checked is that of the file read below.
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    error = path + ": cannot read the script";
    return false;
  }
  // Only a file or a pipe holds a script: a device (/dev/zero) or a
  // directory would be read without end or not at all.
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    ::close(fd);
    error = path + (S_ISDIR(st.st_mode) ? ": is a directory, not a script"
                                        : ": is not a regular file or a pipe, not a script");
    return false;
  }
  // Reading waits for a pipe's writer again.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string text;
  char buf[65536];
  // A regular file tells its size, so one that is too long is refused without reading it. For a
  // pipe the loop has to count as it goes.
  bool tooLong = S_ISREG(st.st_mode) && st.st_size > off_t(kMaxScriptBytes);
  while (!tooLong) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A read broken off by a signal has failed at nothing and is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      error = path + ": cannot read the script (" + std::strerror(errno) + ")";
      return false;
    }
    if (n == 0) break;
    // Tested before appending, so the text held in memory stays within the limit even when a
    // regular file grows after its size was taken.
    if (text.size() + size_t(n) > kMaxScriptBytes)
      tooLong = true;
    else
      text.append(buf, size_t(n));
  }
  ::close(fd);
  if (tooLong) {
    // The shift by 20 turns bytes into whole MiB for the message.
    error = path + ": the script is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
    return false;
  }
  return parseScript(text, path, out, error);
}

namespace {

// Images are looked up when the command is played, not when the script is read, so a point follows
// where its node is at that moment.
bool resolve(const ScriptPoint& p, const Harness& h, eng::Vec2& out, std::string& error) {
  if (!p.byImage) {
    out = p.xy;
    return true;
  }
  auto at = h.pointOf(p.image, p.index, p.offset);
  if (!at) {
    error = "no visible node shows \"" + p.image + "\"";
    if (p.index > 0) error += " (index " + std::to_string(p.index) + ")";
    return false;
  }
  out = *at;
  return true;
}

}  // namespace

ScriptPlayer::ScriptPlayer(const Script& script, Harness& harness)
    : script_(script), harness_(harness) {}

void ScriptPlayer::liftFinger() {
  // With no drag under way nothing is lifted; a finger put down by a plain "down" command stays
  // down.
  if (!dragging_) return;
  dragging_ = false;
  // drag_.step is the move due next, so the finger is at the one before it. With step 4 of 10 it
  // lifts 3/10 of the way along, and before the first move it lifts at the start point.
  sendTouch(Touch::Up, drag_.from + (drag_.to - drag_.from) *
                                        static_cast<float>((drag_.step - 1.0) / drag_.steps));
}

bool ScriptPlayer::ended() const {
  // Also true after a failed command, because advance() then skips the rest of the script.
  return next_ >= script_.commands.size() && framesLeft_ == 0 && !dragging_;
}

void ScriptPlayer::sendTouch(Touch phase, eng::Vec2 p) {
  // A touch callback, when set, takes the event in place of the harness. The back, surface and
  // screenshot callbacks in start() work the same way.
  if (touch) {
    touch(phase, p);
    return;
  }
  switch (phase) {
    case Touch::Down:
      harness_.down(p);
      break;
    case Touch::Move:
      harness_.move(p);
      break;
    case Touch::Up:
      harness_.up(p);
      break;
  }
}

// Carries out what a command does at once; what it does over frames is
// left in framesLeft_ / drag_.
bool ScriptPlayer::start(const ScriptCommand& cmd, std::string& error) {
  eng::Vec2 a, b;
  switch (cmd.kind) {
    case Kind::Wait:
      // Rounds up to whole frames: 0.51 s is 30.6 frames and runs 31. The small subtraction keeps
      // a product that lands a hair above a whole number from costing one more frame.
      if (cmd.seconds > 0)
        framesLeft_ = static_cast<uint64_t>(std::ceil(cmd.seconds * 60.0 - 1e-6));
      return true;
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
      if (!resolve(cmd.p1, harness_, a, error)) return false;
      sendTouch(cmd.kind == Kind::Down   ? Touch::Down
                : cmd.kind == Kind::Move ? Touch::Move
                                         : Touch::Up,
                a);
      return true;
    case Kind::Tap:
      if (!resolve(cmd.p1, harness_, a, error)) return false;
      // Both events go out before any frame runs; the single frame after them is owed through
      // framesLeft_.
      sendTouch(Touch::Down, a);
      sendTouch(Touch::Up, a);
      framesLeft_ = 1;
      return true;
    case Kind::Drag:
      // Both ends are found before the finger goes down, so the drag goes
      // where the nodes were when it started.
      if (!resolve(cmd.p1, harness_, a, error) || !resolve(cmd.p2, harness_, b, error))
        return false;
      // The first move is number 1, and its time counts from the frames played so far. At least
      // one step is enforced because advance() divides by the count, and a command need not have
      // come from the parser.
      drag_ = Drag{a, b, std::max(cmd.steps, 1), 1, std::max(cmd.seconds, 0.0), frames_};
      dragging_ = true;
      sendTouch(Touch::Down, a);
      return true;
    case Kind::Back:
      if (back)
        back();
      else
        harness_.back();
      return true;
    case Kind::Background:
      harness_.background();
      return true;
    case Kind::Foreground:
      harness_.foreground();
      return true;
    case Kind::Surface:
      if (surface)
        surface(cmd.width, cmd.height);
      else
        harness_.surface(cmd.width, cmd.height);
      return true;
    case Kind::ViewScale:
      harness_.viewScale(cmd.text);
      return true;
    case Kind::Dump:
      harness_.dump();
      return true;
    case Kind::Screenshot:
      // The callback gives its own result and error text; the message below is for the harness's
      // way alone.
      if (screenshot) return screenshot(cmd.text, error);
      if (!harness_.screenshot(cmd.text)) {
        error = "cannot write the screenshot " + cmd.text;
        return false;
      }
      return true;
  }
  return true;
}

// Plays on until a frame is needed, the script ends or a command fails. On Frame the caller runs
// exactly one frame and calls again: the frame is already counted in frames_, which times the
// drags. Frames still owed go first, then a drag under way, then the next command.
ScriptPlayer::Status ScriptPlayer::advance(std::string& error) {
  for (;;) {
    if (framesLeft_ > 0) {
      --framesLeft_;
      ++frames_;
      return Status::Frame;
    }
    if (dragging_) {
      // Move i of n is due once i/n of the drag's time has passed; after
      // the last one the finger lifts at the end and one frame runs.
      Drag& d = drag_;
      // The step has passed the last move, so the finger lifts at the exact end point rather than
      // at a computed one.
      if (d.step > d.steps) {
        dragging_ = false;
        sendTouch(Touch::Up, d.to);
        framesLeft_ = 1;
        continue;
      }
      double f = static_cast<double>(d.step) / d.steps;
      // Due times are counted from the drag's start, so rounding does not add up. Ten steps in 0.5
      // s put move 1 at frame 3 and move 10 at frame 30. With more steps than frames, or a time of
      // 0, several moves go out before the next frame.
      uint64_t due = d.start + static_cast<uint64_t>(std::ceil(d.seconds * 60.0 * f - 1e-6));
      if (frames_ < due) {
        ++frames_;
        return Status::Frame;
      }
      sendTouch(Touch::Move, d.from + (d.to - d.from) * static_cast<float>(f));
      ++d.step;
      continue;
    }
    if (next_ >= script_.commands.size()) return Status::Ended;
    const ScriptCommand& cmd = script_.commands[next_++];
    // Set before the command starts, so that line() names the right one when it fails.
    line_ = cmd.line;
    if (!start(cmd, error)) {
      // Nothing more is played after a command that could not run.
      next_ = script_.commands.size();
      return Status::Failed;
    }
  }
}

namespace {

// Plays through the harness's own frames, until the end or until `stop`
// says so.
bool playAll(ScriptPlayer& player, Harness& h, std::string& error,
             const std::function<bool()>& stop = nullptr) {
  for (;;) {
    // Asked before each advance. A stop during a drag lifts the finger, so that the game is not
    // left with a touch held down, and it counts as success, not as an error.
    if (stop && stop()) {
      player.liftFinger();
      return true;
    }
    switch (player.advance(error)) {
      case ScriptPlayer::Status::Frame:
        // Runs the one frame that advance() has just counted.
        h.frame();
        break;
      case ScriptPlayer::Status::Ended:
        return true;
      case ScriptPlayer::Status::Failed:
        return false;
    }
  }
}

}  // namespace

bool runCommand(const ScriptCommand& cmd, Harness& h, std::string& error,
                const std::function<bool()>& stop) {
  // A script of one command, so that single commands and whole scripts share one player. It has no
  // file name, and the error carries no position; a caller that knows file and line adds them.
  Script one;
  one.commands.push_back(cmd);
  ScriptPlayer player(one, h);
  return playAll(player, h, error, stop);
}

bool runScript(const Script& script, Harness& h, std::string& error) {
  ScriptPlayer player(script, h);
  // The message is collected apart, so `error` changes only on a failure, when it gets the
  // script's file and the line of the command that failed.
  std::string message;
  if (playAll(player, h, message)) return true;
  error = script.file + ":" + std::to_string(player.line()) + ": " + message;
  return false;
}

}  // namespace mm
