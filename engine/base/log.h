// Platform log: printf-style lines to standard error (unless silenced), to a
// log file when one is set, and to the trace of a run. A hook lets tests
// capture the lines.
#pragma once

#include <functional>
#include <string>

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& text);
// Replaces where lines go besides standard error (null: nowhere else).
void setLogHook(std::function<void(const std::string&)> hook);
// Silences standard error (lines still reach the hook, the file and the trace).
void setLogToStderr(bool on);
// Lines also go to this file, started afresh and written through line by
// line ("" closes it). False when it cannot be opened (nothing changes then).
bool setLogFile(const std::string& path);
// A host's own line about what the game asked of it: to standard error
// (unless silenced) and the log file, but not to the hook or the trace, so a
// window run traces what a headless one does.
void logHostLine(const std::string& text);

// A line about a broken asset file, logged only when it says something new
// about that file: a file that stays broken is reported once, not on every
// use, and again when what is wrong with it changes. A file that loads again
// is forgotten with `fileIsFine`, so a later fault is reported afresh.
void logFileProblem(const std::string& file, const std::string& text);
void fileIsFine(const std::string& file);
// Forgets every file (a fresh run in the same process).
void forgetFileProblems();

}  // namespace eng
