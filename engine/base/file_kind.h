// What kind of file some bytes start like, so a file of the wrong kind
// under a pack's name is reported as what it is ("JPEG picture bytes").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

// "PNG", "JPEG", "GIF", "BMP", "WebP", "MP3", "WAV", "Ogg", "FLAC", "XML",
// "text" or "" when the start says nothing.
std::string fileKindOf(const uint8_t* data, size_t size);

// The reason a pack file of kind `want` ("PNG", "MP3") is no such file,
// "" when its start looks right: "empty file", "JPEG bytes, not PNG"...
std::string wrongKindReason(const uint8_t* data, size_t size, const std::string& want);

}  // namespace eng
