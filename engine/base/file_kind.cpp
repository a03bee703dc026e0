// Telling a file's kind by its first bytes.
#include "engine/base/file_kind.h"

#include <cstring>

namespace eng {

namespace {

bool startsWith(const uint8_t* data, size_t size, const char* magic, size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}

// An MPEG audio frame header: eleven sync bits, a layer, a bit rate that is
// neither free nor bad and a sample rate that is not reserved.
bool mpegFrame(const uint8_t* p, size_t size) {
  return size >= 4 && p[0] == 0xff && (p[1] & 0xe0) == 0xe0 && (p[1] & 0x06) != 0 &&
         (p[2] >> 4) != 0x0f && ((p[2] >> 2) & 0x03) != 0x03;
}

}  // namespace

std::string fileKindOf(const uint8_t* data, size_t size) {
  if (!data || size == 0) return "";
  if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return "PNG";
  if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return "JPEG";
  if (startsWith(data, size, "GIF8", 4)) return "GIF";
  if (startsWith(data, size, "BM", 2) && size >= 14) return "BMP";
  if (size >= 12 && startsWith(data, size, "RIFF", 4) && std::memcmp(data + 8, "WEBP", 4) == 0)
    return "WebP";
  if (size >= 12 && startsWith(data, size, "RIFF", 4) && std::memcmp(data + 8, "WAVE", 4) == 0)
    return "WAV";
  if (startsWith(data, size, "ID3", 3) || mpegFrame(data, size)) return "MP3";
  if (startsWith(data, size, "OggS", 4)) return "Ogg";
  if (startsWith(data, size, "fLaC", 4)) return "FLAC";
  size_t at = startsWith(data, size, "\xef\xbb\xbf", 3) ? 3 : 0;
  while (at < size && (data[at] == ' ' || data[at] == '\n' || data[at] == '\r' || data[at] == '\t'))
    ++at;
  if (at < size && data[at] == '<') return "XML";
  bool text = true;
  for (size_t i = 0; i < size && i < 64 && text; ++i)
    text = data[i] >= 0x20 || data[i] == '\n' || data[i] == '\r' || data[i] == '\t';
  return text ? "text" : "";
}

std::string wrongKindReason(const uint8_t* data, size_t size, const std::string& want) {
  if (size == 0) return "empty file";
  const std::string kind = fileKindOf(data, size);
  if (kind == want) return "";
  if (kind.empty()) return "not " + want + " bytes";
  return kind + " bytes, not " + want;
}

}  // namespace eng
