// The game's random source: xoshiro256** seeded through splitmix64.
#include "engine/base/random.h"

namespace eng {

namespace {
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

Random& Random::instance() {
  static Random& r = []() -> Random& {
    static Random inst;
    inst.seed(1);
    return inst;
  }();
  return r;
}

void Random::seed(uint64_t s) {
  seed_ = s;
  uint64_t x = s;
  for (auto& w : state_) w = splitmix64(x);
}

uint32_t Random::next() {
  uint64_t* s = state_;
  uint64_t result = rotl(s[1] * 5, 7) * 9;
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  // The high bits are the best ones.
  return static_cast<uint32_t>(result >> 32);
}

float Random::next01() {
  // 24 random bits: every value is exact in a float and below 1.
  return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

int Random::nextInt(int lo, int hi) {
  if (lo > hi) {
    int t = lo;
    lo = hi;
    hi = t;
  }
  uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  if (range > 0xFFFFFFFFull) return static_cast<int>(static_cast<int64_t>(lo) + next());
  // Reject the top values that would make some results more likely.
  uint64_t limit = (0x100000000ull / range) * range;
  uint64_t r;
  do {
    r = next();
  } while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(r % range));
}

}  // namespace eng
