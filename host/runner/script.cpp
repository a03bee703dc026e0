// Script parsing and execution for the headless runner.
#include "host/runner/script.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "host/runner/harness.h"

namespace mm {

namespace {

using Kind = ScriptCommand::Kind;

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
    if (i >= n || line[i] == '#') break;
    Word w;
    w.begin = i;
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
    w.end = i;
    words.push_back(std::move(w));
  }
  return true;
}

bool parseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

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
    error = "bad number \"" + words[i].text + "\"";
    return false;
  }
  if (!parseNumber(words[i + 1].text, y)) {
    error = "bad number \"" + words[i + 1].text + "\"";
    return false;
  }
  out = ScriptPoint{};
  out.xy = eng::Vec2(static_cast<float>(x), static_cast<float>(y));
  i += 2;
  return true;
}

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
  };
  return names;
}

// Parses the words after the command name; `raw` is the line without its
// comment, for the commands that take the rest of the line.
bool parseArguments(const std::string& name, const std::vector<Word>& words, const std::string& raw,
                    ScriptCommand& cmd, std::string& error) {
  size_t i = 1;
  auto noMore = [&]() {
    if (i < words.size()) {
      error = "unexpected \"" + words[i].text + "\" after " + name;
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
        error = "bad number \"" + words[i].text + "\"";
        return false;
      }
      if (cmd.seconds < 0) {
        error = "wait needs a time of 0 seconds or more";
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
        std::string rest = raw.substr(words[i].begin, words.back().end - words[i].begin);
        return parseImagePoint(rest, cmd.p1, error);
      }
      if (!readPoint(words, i, cmd.p1, error)) return false;
      return noMore();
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
          error = "bad number of steps \"" + words[i].text + "\"";
          return false;
        }
        if (cmd.steps < 1) {
          error = "drag needs at least 1 step";
          return false;
        }
        ++i;
      }
      cmd.seconds = 0.5;
      if (i < words.size()) {
        if (!parseNumber(words[i].text, cmd.seconds)) {
          error = "bad number \"" + words[i].text + "\"";
          return false;
        }
        if (cmd.seconds < 0) {
          error = "drag needs a time of 0 seconds or more";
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
      for (int* v : {&cmd.width, &cmd.height}) {
        if (!parseInt(words[i].text, *v)) {
          error = "bad number \"" + words[i].text + "\"";
          return false;
        }
        if (*v <= 0) {
          error = "surface sizes must be positive";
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
      cmd.text = words.size() == 2 ? words[1].text
                                   : raw.substr(words[1].begin, words.back().end - words[1].begin);
      return true;
  }
  return true;
}

}  // namespace

bool parseImagePoint(const std::string& word, ScriptPoint& out, std::string& error) {
  if (word.empty() || word[0] != '@') {
    error = "an image point starts with @";
    return false;
  }
  std::string s = word.substr(1);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  ScriptPoint p;
  p.byImage = true;
  // "+DX,DY" at the end.
  size_t plus = s.rfind('+');
  if (plus != std::string::npos) {
    std::string off = s.substr(plus + 1);
    size_t comma = off.find(',');
    double dx = 0, dy = 0;
    if (comma != std::string::npos && parseNumber(off.substr(0, comma), dx) &&
        parseNumber(off.substr(comma + 1), dy)) {
      p.offset = eng::Vec2(static_cast<float>(dx), static_cast<float>(dy));
      s.resize(plus);
    } else if (comma != std::string::npos || off.empty()) {
      error = "bad offset \"+" + off + "\" (expected +DX,DY)";
      return false;
    }
  }
  // "#K" at the end.
  size_t hash = s.rfind('#');
  if (hash != std::string::npos) {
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

bool parseScript(const std::string& text, const std::string& file, Script& out,
                 std::string& error) {
  Script script;
  script.file = file;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<Word> words;
    std::string message;
    auto fail = [&](const std::string& m) {
      error = file + ":" + std::to_string(lineNo) + ": " + m;
      return false;
    };
    if (!splitWords(line, words, message)) return fail(message);
    if (words.empty()) continue;
    const std::string& name = words[0].text;
    auto it = commandNames().find(name);
    if (it == commandNames().end() || words[0].quoted)
      return fail("unknown command \"" + name + "\"");
    ScriptCommand cmd;
    cmd.kind = it->second;
    cmd.line = lineNo;
    if (!parseArguments(name, words, line, cmd, message)) return fail(message);
    script.commands.push_back(std::move(cmd));
  }
  out = std::move(script);
  return true;
}

bool loadScript(const std::string& path, Script& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the script";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return parseScript(ss.str(), path, out, error);
}

namespace {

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

bool runCommand(const ScriptCommand& cmd, Harness& h, std::string& error) {
  eng::Vec2 a, b;
  switch (cmd.kind) {
    case Kind::Wait:
      h.wait(cmd.seconds);
      return true;
    case Kind::Down:
      if (!resolve(cmd.p1, h, a, error)) return false;
      h.down(a);
      return true;
    case Kind::Move:
      if (!resolve(cmd.p1, h, a, error)) return false;
      h.move(a);
      return true;
    case Kind::Up:
      if (!resolve(cmd.p1, h, a, error)) return false;
      h.up(a);
      return true;
    case Kind::Tap:
      if (!resolve(cmd.p1, h, a, error)) return false;
      h.tap(a);
      return true;
    case Kind::Drag:
      // Both ends are found before the finger goes down, so the drag goes
      // where the nodes were when it started.
      if (!resolve(cmd.p1, h, a, error) || !resolve(cmd.p2, h, b, error)) return false;
      h.drag(a, b, cmd.steps, cmd.seconds);
      return true;
    case Kind::Back:
      h.back();
      return true;
    case Kind::Background:
      h.background();
      return true;
    case Kind::Foreground:
      h.foreground();
      return true;
    case Kind::Surface:
      h.surface(cmd.width, cmd.height);
      return true;
    case Kind::ViewScale:
      h.viewScale(cmd.text);
      return true;
    case Kind::Dump:
      h.dump();
      return true;
  }
  return true;
}

bool runScript(const Script& script, Harness& h, std::string& error) {
  for (const auto& cmd : script.commands) {
    std::string message;
    if (!runCommand(cmd, h, message)) {
      error = script.file + ":" + std::to_string(cmd.line) + ": " + message;
      return false;
    }
  }
  return true;
}

}  // namespace mm
