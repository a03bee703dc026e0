// Floats in the trace (stored values, volumes) are written as their shortest
// decimal text. The browser build's library lacks floating-point to_chars, so
// the trace formats them itself: it must give the text to_chars gives here.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/services/service_detail.h"

namespace {

double byToChars(float v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, v);
  *res.ptr = 0;
  return std::strtod(buf, nullptr);
}

void expectSame(float v) {
  double got = eng::detail::traceFloat(v);
  double want = byToChars(v);
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got));
    return;
  }
  EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
      << "float bits 0x" << std::hex << std::bit_cast<uint32_t>(v) << ": got " << got
      << ", to_chars reads " << want;
}

TEST(TraceFloat, KnownTexts) {
  EXPECT_EQ(eng::detail::traceFloat(0.3f), 0.3);
  EXPECT_EQ(eng::detail::traceFloat(1.25f), 1.25);
  EXPECT_EQ(eng::detail::traceFloat(-7.1f), -7.1);
  EXPECT_EQ(eng::detail::traceFloat(1e10f), 1e10);
  EXPECT_EQ(eng::detail::traceFloat(16777216.0f), 16777216.0);
}

TEST(TraceFloat, SpecialValuesAsToChars) {
  for (float v : {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::lowest()})
    expectSame(v);
}

// Powers of two are where the gap below a float is half the gap above it,
// so the nearest text of some length may not read back while another does.
TEST(TraceFloat, EveryPowerOfTwoAndItsNeighboursAsToChars) {
  for (int e = -149; e <= 127; ++e) {
    float p = std::ldexp(1.0f, e);
    for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, 1e38f), -p}) expectSame(v);
  }
}

TEST(TraceFloat, VolumesAndSpreadBitPatternsAsToChars) {
  for (int i = 0; i <= 1000; ++i) expectSame(i / 1000.0f);
  // A fixed spread over every bit pattern (every sign, exponent and mantissa).
  uint64_t x = 0x9E3779B97F4A7C15ull;
  int failures = 0;
  for (int i = 0; i < 400000 && failures < 5; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    float v = std::bit_cast<float>(static_cast<uint32_t>(x));
    double got = eng::detail::traceFloat(v), want = byToChars(v);
    if (std::isnan(want) ? !std::isnan(got)
                         : std::bit_cast<uint64_t>(got) != std::bit_cast<uint64_t>(want)) {
      ++failures;
      expectSame(v);
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
