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

}  // namespace eng
