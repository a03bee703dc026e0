// Platform log: printf-style lines to standard error, and to the trace of a
// headless run. A hook lets tests capture the lines.
#pragma once

#include <functional>
#include <string>

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& text);
// Replaces where lines go besides standard error (null: nowhere else).
void setLogHook(std::function<void(const std::string&)> hook);
// Silences standard error (lines still reach the hook and the trace).
void setLogToStderr(bool on);

// A line about a broken asset file, logged only when it says something new
// about that file: a file that stays broken is reported once, not on every
// use, and again when what is wrong with it changes. A file that loads again
// is forgotten with `fileIsFine`, so a later fault is reported afresh.
void logFileProblem(const std::string& file, const std::string& text);
void fileIsFine(const std::string& file);
// Forgets every file (a fresh run in the same process).
void forgetFileProblems();

}  // namespace eng
