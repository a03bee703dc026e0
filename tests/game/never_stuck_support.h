// What the "never stuck" probes of every level share: the real game launched
// with the monkey's watch on its trace, a stretch of random child play kept
// inside the level, and the settling afterwards (the surface put back, the
// last flights and fades run out) before the level is finished from
// whatever state the noise left it in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "host/runner/harness.h"
#include "host/runner/monkey.h"
#include "shell_support.h"

namespace neverstuck {

// Game time of random play before the level is finished, and the seeds
// each point of a level is probed with.
constexpr double kNoiseSeconds = 60;
#if defined(__SANITIZE_ADDRESS__)
#define MM_NEVER_STUCK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MM_NEVER_STUCK_SANITIZED 1
#endif
#endif
#ifdef MM_NEVER_STUCK_SANITIZED
// The sanitized debug build plays some fifty times slower: one seed there.
constexpr uint64_t kSeeds[] = {20};
#else
constexpr uint64_t kSeeds[] = {3, 11, 20};
#endif

// A probe: how many of the playthrough's steps are played cleanly before
// the noise, and the monkey's seed.
using Probe = std::tuple<int, uint64_t>;

// `Fixture` is one of the levels' own fixtures (a ShellTest): the noise
// runs through its harness, and the level is reached with its helpers.
template <class Fixture>
class NeverStuck : public Fixture {
 protected:
  using Fixture::Fixture;

  // The fixture's launch options, with the monkey's watch on the trace.
  mm::HarnessOptions Watched() {
    mm::HarnessOptions o = this->Options();
    o.traceObserver = [this](const eng::trace::Json& line) { watch.see(line); };
    return o;
  }

  // The monkey plays `seconds` of game time in the level, never pressing
  // back nor touching a settings-panel control; then the surface is put
  // back and the level gets `settle` seconds to finish what the last touch
  // started.
  void Noise(uint64_t seed, double seconds, double settle = 3) {
    mm::Monkey monkey(*this->h, watch, seed);
    monkey.stayInLevel(true);
    ASSERT_TRUE(monkey.play(seconds)) << monkey.fault();
    this->h->surface(768, 1024);
    this->h->wait(settle);
  }

  mm::MonkeyWatch watch;
};

// Every point from the level's first frame to just before its last step,
// each with every seed.
inline auto Probes(int steps) {
  return ::testing::Combine(::testing::Range(0, steps + 1), ::testing::ValuesIn(kSeeds));
}
inline std::string ProbeName(const ::testing::TestParamInfo<Probe>& info) {
  return "After" + std::to_string(std::get<0>(info.param)) + "StepsSeed" +
         std::to_string(std::get<1>(info.param));
}

}  // namespace neverstuck
