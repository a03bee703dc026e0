// Small helpers shared by the service tests: a scratch directory, a log
// catcher and a trace recorder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/trace.h"

namespace mmtest {

// A fresh directory under the system temp dir, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mm_services_XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Collects the log lines written while it lives (standard error stays quiet).
class LogCatcher {
 public:
  LogCatcher() {
    eng::setLogToStderr(false);
    eng::setLogHook([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCatcher() {
    eng::setLogHook(nullptr);
    eng::setLogToStderr(true);
  }
  std::vector<std::string> lines;
};

// Records the trace events emitted while it lives.
class TraceRecorder {
 public:
  TraceRecorder() {
    eng::trace::setSink([this](const eng::trace::Json& line) { lines.push_back(line); });
  }
  ~TraceRecorder() { eng::trace::setSink(nullptr); }
  std::vector<eng::trace::Json> events(const std::string& ev) const {
    std::vector<eng::trace::Json> out;
    for (const auto& l : lines)
      if (l.value("ev", "") == ev) out.push_back(l);
    return out;
  }
  std::vector<eng::trace::Json> lines;
};

}  // namespace mmtest
