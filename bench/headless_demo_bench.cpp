// How fast the headless game plays the demo scripts, and what the frames that
// build a screen cost.
//
// Usage: headless_demo_bench [RUNS] [SCRIPT...]
//   RUNS    runs of each script (default 7); the figures are medians
//   SCRIPT  demo scripts (default all five of this source tree: demo/arm.txt,
//           demo/knee.txt, demo/brain.txt, demo/teeth.txt and demo/shell.txt)
//
// For each script it prints
//   process  game time over the wall time of the whole merrymend --headless
//            --script process (start-up, every frame, exit), as `time` shows it,
//            and over the CPU time it used (the gap is time spent waiting,
//            mostly for the disk under the store's writes)
//   harness  the same for the run inside this process (a harness made,
//            launched and played through), without process start-up
//   build    the wall time of each frame in which a scene is built (the frame
//            that carries a "replace" trace line), named by its layer
// and the harness and build figures once more with the store kept in memory
// instead of the SQLite file (whose every write waits for the disk), to
// tell the store's share of a frame from the rest.
// Targets: 1000x real time or more for the process, and 5 ms or less for the
// frame that builds a level (ArmView, KneeView, headSurgery2, TeethView: every
// level's build frame in every demo that builds it, the shell demo's too).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/services/services.h"
#include "engine/services/store.h"
#include "host/runner/harness.h"
#include "host/runner/script.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Runs merrymend --headless --script FILE with its output thrown away but
// for the "ran S s of game time" line; returns wall seconds and sets `game`
// and the CPU seconds (user and system) the process used.
double runProcess(const std::string& script, double& game, double& cpu) {
  game = cpu = 0;
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return -1;
  auto t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(pipeFd[1], 2);
    close(pipeFd[0]);
    execl(MM_MERRYMEND, MM_MERRYMEND, "--headless", "--script", script.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFd[1]);
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
  close(pipeFd[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double wall = secondsSince(t0);
  cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  size_t at = err.rfind("ran ");
  if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
    std::fprintf(stderr, "headless_demo_bench: %s failed:\n%s", script.c_str(), err.c_str());
    return -1;
  }
  game = std::atof(err.c_str() + at + 4);
  return wall;
}

struct HarnessRun {
  double wall = 0, game = 0;
  // Frame wall time of each scene built, in order, with the layer's name.
  std::vector<std::pair<std::string, double>> builds;
  double slowestOther = 0;  // the slowest frame that builds no scene
  double slowestAt = 0;     // and its game time
};

bool runInProcess(const mm::Script& script, bool memoryStore, HarnessRun& out) {
  auto t0 = Clock::now();
  mm::HarnessOptions opt;
  opt.logToStderr = false;
  // The frames that build a screen are found by their replace lines.
  opt.keepTraceInMemory = true;
  mm::Harness h(opt);
  // Both stores start empty, so the game plays the same either way.
  if (memoryStore) eng::setStore(eng::openMemoryStore());
  h.launch();
  mm::ScriptPlayer player(script, h);
  std::string error;
  size_t traced = h.trace().size();
  for (;;) {
    auto f0 = Clock::now();
    auto status = player.advance(error);
    if (status == mm::ScriptPlayer::Status::Failed) {
      std::fprintf(stderr, "headless_demo_bench: %s:%d: %s\n", script.file.c_str(), player.line(),
                   error.c_str());
      return false;
    }
    if (status == mm::ScriptPlayer::Status::Ended) break;
    h.frame();
    double took = secondsSince(f0);
    const auto& trace = h.trace();
    bool built = false;
    for (size_t i = traced; i < trace.size(); ++i) {
      if (trace[i].value("ev", "") != "replace") continue;
      out.builds.emplace_back(trace[i].value("layer", "?"), took);
      built = true;
    }
    traced = trace.size();
    if (!built && took > out.slowestOther) {
      out.slowestOther = took;
      out.slowestAt = h.time();
    }
  }
  out.game = h.time();
  h.finish();
  out.wall = secondsSince(t0);
  return true;
}

// Medians of the in-process runs of one store kind.
struct Figures {
  std::vector<double> factor, slowest, slowestAt;
  std::map<std::string, std::vector<double>> builds;  // "NN layer" -> ms per run

  void add(const HarnessRun& run) {
    factor.push_back(run.game / run.wall);
    slowest.push_back(run.slowestOther * 1e3);
    slowestAt.push_back(run.slowestAt);
    for (size_t k = 0; k < run.builds.size(); ++k) {
      char key[96];
      std::snprintf(key, sizeof key, "%02zu %s", k + 1, run.builds[k].first.c_str());
      builds[key].push_back(run.builds[k].second * 1e3);
    }
  }
};

bool isLevel(const std::string& key) {
  for (const char* level : {"ArmView", "KneeView", "headSurgery2", "TeethView"})
    if (key.find(level) != std::string::npos) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  if (runs <= 0) runs = 7;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) files.push_back(argv[i]);
  if (files.empty())
    for (const char* d : {"arm", "knee", "brain", "teeth", "shell"})
      files.push_back(std::string(MM_SOURCE_DIR) + "/demo/" + d + ".txt");

  bool allMet = true;
  for (const std::string& file : files) {
    mm::Script script;
    std::string error;
    if (!mm::loadScript(file, script, error)) {
      std::fprintf(stderr, "headless_demo_bench: %s\n", error.c_str());
      return 1;
    }
    std::vector<double> processFactor, cpuFactor;
    Figures sqlite, memory;
    double game = 0;
    for (int r = 0; r < runs; ++r) {
      double cpu = 0;
      double wall = runProcess(file, game, cpu);
      if (wall <= 0) return 1;
      processFactor.push_back(game / wall);
      cpuFactor.push_back(cpu > 0 ? game / cpu : 0);
      HarnessRun a, b;
      if (!runInProcess(script, false, a) || !runInProcess(script, true, b)) return 1;
      sqlite.add(a);
      memory.add(b);
    }
    double proc = median(processFactor);
    std::printf("%s: %.3f s of game time, medians of %d runs\n", file.c_str(), game, runs);
    std::printf("  process  %7.0fx real time (game time over its CPU time: %.0fx)\n", proc,
                median(cpuFactor));
    std::printf("  %-32s %14s %14s\n", "", "SQLite store", "memory store");
    std::printf("  %-32s %13.0fx %13.0fx\n", "harness (real time)", median(sqlite.factor),
                median(memory.factor));
    for (const auto& [key, ms] : sqlite.builds) {
      auto other = memory.builds.find(key);
      std::printf("  build %-26s %11.2f ms %11.2f ms\n", key.c_str() + 3, median(ms),
                  other == memory.builds.end() ? 0.0 : median(other->second));
      if (isLevel(key)) {
        const bool met = median(ms) <= 5.0;
        if (!met) std::printf("  (the %s frame is over 5 ms)\n", key.c_str() + 3);
        allMet = allMet && met;
      }
    }
    std::printf("  %-32s %11.2f ms %11.2f ms  (at about %.2f s)\n",
                "slowest frame building no scene", median(sqlite.slowest), median(memory.slowest),
                median(memory.slowestAt));
    allMet = allMet && proc >= 1000;
  }
  std::printf("targets (process >= 1000x, level-building frame <= 5 ms): %s\n",
              allMet ? "met" : "NOT met");
  return 0;
}
