// Platform log: one line per call to standard error, the log file, the
// optional hook and the run's trace.
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/trace.h"

namespace eng {

namespace {
struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct LogState {
  std::function<void(const std::string&)> hook;
  bool toStderr = true;
  std::unique_ptr<std::FILE, CloseFile> file;
  std::map<std::string, std::string> fileProblems;  // file -> the line last logged
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void log(const char* fmt, ...) {
  if (!fmt) return;
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    text.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(args);
  logLine(text);
}

void logHostLine(const std::string& text) {
  LogState& s = state();
  if (s.toStderr) std::fprintf(stderr, "%s\n", text.c_str());
  if (s.file) {
    // Written through, so the file holds everything up to a crash.
    std::fprintf(s.file.get(), "%s\n", text.c_str());
    std::fflush(s.file.get());
  }
}

void logLine(const std::string& text) {
  LogState& s = state();
  logHostLine(text);
  if (s.hook) {
    // A hook that logs would recurse forever; call a copy and ignore nesting.
    static bool inHook = false;
    if (!inHook) {
      inHook = true;
      auto hook = s.hook;
      hook(text);
      inHook = false;
    }
  }
  if (trace::enabled()) trace::emit("log", {{"text", text}});
}

void setLogHook(std::function<void(const std::string&)> hook) { state().hook = std::move(hook); }

void setLogToStderr(bool on) { state().toStderr = on; }

bool setLogFile(const std::string& path) {
  if (path.empty()) {
    state().file.reset();
    return true;
  }
  std::unique_ptr<std::FILE, CloseFile> f(std::fopen(path.c_str(), "w"));
  if (!f) return false;
  state().file = std::move(f);
  return true;
}

void logFileProblem(const std::string& file, const std::string& text) {
  std::string& last = state().fileProblems[file];
  if (last == text) return;
  last = text;
  logLine(text);
}

void fileIsFine(const std::string& file) { state().fileProblems.erase(file); }

void forgetFileProblems() { state().fileProblems.clear(); }

}  // namespace eng
