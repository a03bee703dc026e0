// One seeded uniform random source for all game randomness, so a run with
// the same seed plays the same way.
#pragma once

#include <cstdint>

namespace eng {

class Random {
 public:
  static Random& instance();
  void seed(uint64_t s);
  uint64_t seedValue() const { return seed_; }
  // Uniform over [0, 2^32).
  uint32_t next();
  // Uniform in [0, 1).
  float next01();
  // Uniform integer in [lo, hi], both included.
  int nextInt(int lo, int hi);
  // Uniform in [-1, 1).
  float nextMinus1To1() { return next01() * 2.0f - 1.0f; }

 private:
  uint64_t seed_ = 1;
  uint64_t state_[4] = {};
};

inline Random& random() { return Random::instance(); }

}  // namespace eng
