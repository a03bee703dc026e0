// XML property lists read with pugixml, and the base64 / zlib helpers the
// particle files need for their embedded textures.
#include "engine/base/plist.h"

#include <zlib.h>

#include <cstdlib>
#include <pugixml.hpp>

namespace eng {

namespace {

// Embedded images are small; anything that inflates past this is refused.
constexpr size_t kMaxInflated = 64u << 20;

// Declared ahead because parseDict and parseValue call each other for nested containers.
bool parseValue(const pugi::xml_node& node, PlistValue& out, std::string* error, int depth);

// Walks the children as key/value pairs, skipping text and comments between elements. The first
// bad entry fails the whole dict, and `error` keeps the reason from the innermost failure.
bool parseDict(const pugi::xml_node& node, PlistValue& out, std::string* error, int depth) {
  out.type = PlistValue::Type::Dict;
  pugi::xml_node child = node.first_child();
  while (child) {
    if (child.type() != pugi::node_element) {
      child = child.next_sibling();
      continue;
    }
    if (std::string(child.name()) != "key") {
      if (error) *error = std::string("dict entry <") + child.name() + "> without a <key>";
      return false;
    }
    std::string key = child.text().get();
    pugi::xml_node value = child.next_sibling();
    while (value && value.type() != pugi::node_element) value = value.next_sibling();
    // A second <key> here means the first one had no value; reading on would shift every later
    // pair by one.
    if (!value || std::string(value.name()) == "key") {
      if (error) *error = "key '" + key + "' has no value";
      return false;
    }
    PlistValue v;
    if (!parseValue(value, v, error, depth + 1)) return false;
    // A repeated key keeps its first place in dictOrder while the later value replaces the earlier
    // one, so dictOrder never lists a key twice.
    if (out.dict.find(key) == out.dict.end()) out.dictOrder.push_back(key);
    out.dict[key] = std::move(v);
    child = value.next_sibling();
  }
  return true;
}

// Picks the value's type from the element name and recurses for containers. The root comes in at
// depth 0 and each container adds one, so depth 64 still parses and 65 is refused, which bounds
// the recursion on the stack.
bool parseValue(const pugi::xml_node& node, PlistValue& out, std::string* error, int depth) {
  if (depth > 64) {
    if (error) *error = "nested too deeply";
    return false;
  }
  std::string name = node.name();
  if (name == "dict") return parseDict(node, out, error, depth);
  if (name == "array") {
    out.type = PlistValue::Type::Array;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      PlistValue v;
      if (!parseValue(c, v, error, depth + 1)) return false;
      out.array.push_back(std::move(v));
    }
    return true;
  }
  if (name == "string" || name == "date") {
    out.type = PlistValue::Type::String;
    out.string = node.text().get();
    return true;
  }
  if (name == "real" || name == "integer") {
    out.type = name == "real" ? PlistValue::Type::Real : PlistValue::Type::Integer;
    out.string = node.text().get();
    char* end = nullptr;
    // The whole text must be used up apart from trailing white space: "12 \n" reads as 12, while
    // "12px" stops at 'p' and fails.
    out.number = std::strtod(out.string.c_str(), &end);
    while (end && (*end == ' ' || *end == '\n' || *end == '\r' || *end == '\t')) ++end;
    if (out.string.empty() || !end || *end != '\0') {
      if (error) *error = "<" + name + "> is not a number: '" + out.string + "'";
      return false;
    }
    return true;
  }
  if (name == "true" || name == "false") {
    out.type = PlistValue::Type::Bool;
    out.boolean = name == "true";
    // Set as well so that numberAt can treat booleans like numbers.
    out.number = out.boolean ? 1 : 0;
    return true;
  }
  if (name == "data") {
    out.type = PlistValue::Type::Data;
    out.string = node.text().get();
    out.data = base64Decode(out.string);
    return true;
  }
  if (error) *error = "unknown element <" + name + ">";
  return false;
}

}  // namespace

// The pointer refers into `dict`, so it lasts only as long as that entry does. A value that is not
// a dict has an empty map and gives null.
const PlistValue* PlistValue::find(const std::string& key) const {
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : &it->second;
}

double PlistValue::numberAt(const std::string& key, double def) const {
  const PlistValue* v = find(key);
  if (!v) return def;
  switch (v->type) {
    case Type::Real:
    case Type::Integer:
    case Type::Bool:
      return v->number;
    case Type::String: {
      char* end = nullptr;
      double d = std::strtod(v->string.c_str(), &end);
      // Looser than parsing a <real>: a numeric prefix is enough, so "12px" gives 12, and only
      // text with no leading number gives `def`.
      return (v->string.empty() || end == v->string.c_str()) ? def : d;
    }
    default:
      return def;
  }
}

std::string PlistValue::stringAt(const std::string& key, const std::string& def) const {
  const PlistValue* v = find(key);
  if (!v) return def;
  switch (v->type) {
    case Type::String:
    case Type::Real:
    case Type::Integer:
    case Type::Data:
      return v->string;
    // A boolean stores no raw text when parsed, so its word is produced here.
    case Type::Bool:
      return v->boolean ? "true" : "false";
    default:
      return def;
  }
}

bool parsePlist(const std::string& xml, PlistValue& out, std::string* error) {
  // Cleared first, so a failed parse leaves an empty value of type None and not the caller's old
  // content.
  out = PlistValue();
  pugi::xml_document doc;
  pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
  if (!res) {
    if (error) *error = std::string("not XML: ") + res.description();
    return false;
  }
  pugi::xml_node root = doc.document_element();
  // The <plist> wrapper is optional: without it the root element itself is the value. With it,
  // only its first child element is read.
  if (std::string(root.name()) == "plist") {
    root = root.first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
    if (!root) {
      if (error) *error = "empty <plist>";
      return false;
    }
  }
  PlistValue v;
  if (!parseValue(root, v, error, 0)) return false;
  out = std::move(v);
  return true;
}

std::vector<uint8_t> base64Decode(const std::string& text) {
  std::vector<uint8_t> out;
  // Four characters carry three bytes, so this is enough room for the whole result.
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z') {
      v = ch - 'A';
    } else if (ch >= 'a' && ch <= 'z') {
      v = ch - 'a' + 26;
    } else if (ch >= '0' && ch <= '9') {
      v = ch - '0' + 52;
    } else if (ch == '+' || ch == '-') {
      // The URL-safe alphabet's '-' and '_' are accepted beside '+' and '/'.
      v = 62;
    } else if (ch == '/' || ch == '_') {
      v = 63;
    } else if (ch == '=') {
      break;
    } else {
      continue;  // line breaks and other filler
    }
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    // Fewer than 8 bits wait between characters, so at most one byte comes out per character. For
    // "TWFu", 'T' (19) and 'W' (22) make 1238 in 12 bits; shifted right by 4 that is 77, 'M', and
    // 4 bits stay for the next. Bits left at the end are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t((acc >> bits) & 0xFF));
    }
  }
  return out;
}

// Inflates in chunks through a fixed buffer. It succeeds only when the stream reaches its proper
// end; otherwise `out` is left empty.
bool inflateAny(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  out.clear();
  if (in.empty()) return false;
  z_stream zs{};
  // 15 + 32: accept both zlib and gzip headers.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = uInt(in.size());
  uint8_t buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = buf;
    zs.avail_out = sizeof(buf);
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.insert(out.end(), buf, buf + (sizeof(buf) - zs.avail_out));
    // Checked after each chunk, so `out` passes the limit by at most one buffer before the loop
    // gives up.
    if (out.size() > kMaxInflated) {
      rc = Z_MEM_ERROR;
      break;
    }
    // Spare output room shows that inflate stopped for lack of input. A full buffer may still have
    // output pending, so that case goes round again.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      rc = Z_BUF_ERROR;  // input ended before the stream did
      break;
    }
  }
  // Every way out of the loop comes through here, so zlib's state is released on failure too.
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace eng
