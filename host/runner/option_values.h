// Parsing of the values both hosts' command lines take.
#pragma once

#include <cstdint>
#include <string>

namespace mm {

// A whole number written with digits only ("12"; not "-1", "+3" or "4x"),
// from 0 to 18446744073709551615.
bool parseWholeNumber(const std::string& text, uint64_t& out);
// A size in pixels written WxH ("768x1024"), each side 1..16384.
bool parsePixelSize(const std::string& text, int& width, int& height);

}  // namespace mm
