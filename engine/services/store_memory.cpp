// The typed value both stores keep, and the store that lives in memory only
// (the default before the host installs the file store, and tests).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "engine/services/service_detail.h"
#include "engine/services/store.h"

namespace eng {

namespace detail {

StoredValue StoredValue::ofBool(bool v) {
  StoredValue s;
  s.type = Type::Bool;
  // Kept as 0 or 1 in the integer field, so asInt reads true back as 1 and asBool can treat Bool
  // and Int alike.
  s.i = v ? 1 : 0;
  return s;
}

StoredValue StoredValue::ofInt(int v) {
  StoredValue s;
  s.type = Type::Int;
  s.i = v;
  return s;
}

StoredValue StoredValue::ofFloat(float v) {
  StoredValue s;
  s.type = Type::Float;
  // Widening to double is exact, so asFloat gives back the same float.
  s.f = v;
  return s;
}

StoredValue StoredValue::ofString(std::string v) {
  StoredValue s;
  s.type = Type::String;
  s.s = std::move(v);
  return s;
}

double traceFloat(float v) {
  char buf[32];
  // Without a precision, to_chars writes the fewest digits that still identify the float, and it
  // adds no terminator, hence the byte held back for the zero. For 0.1f the text is "0.1", which
  // strtod turns into the double 0.1 rather than 0.10000000149011612.
  auto res = std::to_chars(buf, buf + sizeof buf - 1, v);
  *res.ptr = 0;
  return std::strtod(buf, nullptr);
}

bool StoredValue::asBool(bool def) const {
  switch (type) {
    case Type::Bool:
    case Type::Int:
      return i != 0;
    case Type::Float:
      // NaN compares unequal to 0 and would read as true, so it is answered with the default
      // first.
      return std::isnan(f) ? def : f != 0;
    case Type::String:
      return def;
  }
  return def;
}

int StoredValue::asInt(int def) const {
  constexpr long long lo = std::numeric_limits<int>::min();
  constexpr long long hi = std::numeric_limits<int>::max();
  switch (type) {
    case Type::Bool:
    case Type::Int:
      // The integer field is wider than int and the file store fills it from a 64-bit column, so
      // 3000000000 reads as 2147483647 instead of wrapping.
      return static_cast<int>(std::clamp(i, lo, hi));
    case Type::Float:
      // Truncates toward zero like a cast, but never outside int's range.
      if (std::isnan(f)) return def;
      // The limits are tested before the cast because converting an out-of-range double to int is
      // undefined. Infinities end at the limits too, and -2.7 becomes -2.
      if (f <= static_cast<double>(lo)) return static_cast<int>(lo);
      if (f >= static_cast<double>(hi)) return static_cast<int>(hi);
      return static_cast<int>(f);
    case Type::String:
      return def;
  }
  return def;
}

float StoredValue::asFloat(float def) const {
  switch (type) {
    case Type::Bool:
    case Type::Int:
      // Integers beyond 2^24 may round here: 16777217 reads as 16777216.
      return static_cast<float>(i);
    case Type::Float:
      return static_cast<float>(f);
    case Type::String:
      return def;
  }
  return def;
}

std::string StoredValue::asString(const std::string& def) const {
  return type == Type::String ? s : def;
}

trace::Json StoredValue::toJson() const {
  switch (type) {
    case Type::Bool:
      return i != 0;
    case Type::Int:
      return i;
    case Type::Float:
      // JSON has no NaN or infinity, so those are traced as null.
      return std::isfinite(f) ? trace::Json(traceFloat(static_cast<float>(f)))
                              : trace::Json(nullptr);
    case Type::String:
      return s;
  }
  return nullptr;
}

// The file store writes these names and reads them back through typeFromName, so the two lists
// must stay in step.
const char* StoredValue::typeName() const {
  switch (type) {
    case Type::Bool:
      return "bool";
    case Type::Int:
      return "int";
    case Type::Float:
      return "float";
    case Type::String:
      return "string";
  }
  return "string";
}

// Matches exact lower-case names and leaves out untouched when it returns false; the file store
// then picks a type from the column itself.
bool StoredValue::typeFromName(const std::string& name, Type& out) {
  if (name == "bool")
    out = Type::Bool;
  else if (name == "int")
    out = Type::Int;
  else if (name == "float")
    out = Type::Float;
  else if (name == "string")
    out = Type::String;
  else
    return false;
  return true;
}

}  // namespace detail

namespace {

class MemoryStore : public KeyValueStore {
 public:
  bool getBool(const std::string& key, bool def) override {
    auto* v = find(key);
    return v ? v->asBool(def) : def;
  }
  int getInt(const std::string& key, int def) override {
    auto* v = find(key);
    return v ? v->asInt(def) : def;
  }
  float getFloat(const std::string& key, float def) override {
    auto* v = find(key);
    return v ? v->asFloat(def) : def;
  }
  std::string getString(const std::string& key, const std::string& def) override {
    auto* v = find(key);
    return v ? v->asString(def) : def;
  }
  void setBool(const std::string& key, bool v) override {
    set(key, detail::StoredValue::ofBool(v));
  }
  void setInt(const std::string& key, int v) override { set(key, detail::StoredValue::ofInt(v)); }
  void setFloat(const std::string& key, float v) override {
    set(key, detail::StoredValue::ofFloat(v));
  }
  void setString(const std::string& key, const std::string& v) override {
    set(key, detail::StoredValue::ofString(v));
  }
  void flush() override {}

 private:
  // Null for a key never written, which the getters turn into the caller's default. The pointer
  // refers to the map's own entry, so a later set of that key changes what it shows.
  const detail::StoredValue* find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  void set(const std::string& key, detail::StoredValue v) {
    // Traced before the move below, which would leave a string value unspecified.
    trace::emit("store", {{"key", key}, {"value", v.toJson()}});
    // Replaces the type along with the value: after setInt on a key that held a string, getString
    // returns its default.
    values_[key] = std::move(v);
  }

  std::map<std::string, detail::StoredValue> values_;
};

}  // namespace

std::unique_ptr<KeyValueStore> openMemoryStore() { return std::make_unique<MemoryStore>(); }

}  // namespace eng
