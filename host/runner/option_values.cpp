/*
 * Turns option text into numbers on an all-or-nothing rule: the whole text has to be used up, and
 * the outputs are written only on success, so a caller's default survives bad input.
 */
#include "host/runner/option_values.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace mm {

bool parseWholeNumber(const std::string& text, uint64_t& out) {
  // strtoull by itself would skip leading spaces and take a sign, reading "-1" as
  // 18446744073709551615, so the first character must be a digit.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // More digits than 64 bits hold is no number either.
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  out = v;
  return true;
}

bool parsePixelSize(const std::string& text, int& width, int& height) {
  // The split is at the first x: "1x2x3" leaves "2x3" as the height, which is refused.
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  uint64_t w = 0, h = 0;
  if (!parseWholeNumber(text.substr(0, x), w) || !parseWholeNumber(text.substr(x + 1), h))
    return false;
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace mm
