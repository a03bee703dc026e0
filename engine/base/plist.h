// XML property lists (".plist"): dictionaries, arrays, strings, numbers,
// booleans and base64 data. Used by particle emitters and the translation
// table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct PlistValue {
  enum class Type { None, Dict, Array, String, Real, Integer, Bool, Data };
  Type type = Type::None;
  std::map<std::string, PlistValue> dict;
  std::vector<std::string> dictOrder;  // keys in file order
  std::vector<PlistValue> array;
  std::string string;  // also the raw text of numbers
  double number = 0;
  bool boolean = false;
  std::vector<uint8_t> data;

  const PlistValue* find(const std::string& key) const;
  // Numbers, numeric strings and booleans as a double (def when absent).
  double numberAt(const std::string& key, double def = 0) const;
  std::string stringAt(const std::string& key, const std::string& def = "") const;
};

// Parses a property list's text. On failure returns false and
// puts a one-line reason into `error`.
bool parsePlist(const std::string& xml, PlistValue& out, std::string* error = nullptr);

// Base64 and gzip/zlib helpers (embedded particle textures).
std::vector<uint8_t> base64Decode(const std::string& text);
bool inflateAny(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);

}  // namespace eng
