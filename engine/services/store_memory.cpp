// The typed value both stores keep, and the store that lives in memory only
// (the default before the host installs the file store, and tests).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  if (!std::isfinite(v) || v == 0) return v;
  // The fewest significant digits that read back as the same float. The
  // correctly rounded text comes first; when it misses, its neighbours one
  // unit of the last digit away are tried: at a power of two the gap below
  // is half the gap above, so the text past the nearest one may read back.
  // (printf and strtod only: the browser build's library has no
  // floating-point to_chars.)
  char buf[64];
  int digits = 1;
  double shortest = v;
  for (; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, double(v));
    char* e = std::strchr(buf, 'e');
    const int exp10 = std::atoi(e + 1) - (digits - 1);
    std::string mant(buf, e);
    mant.erase(std::remove(mant.begin(), mant.end(), '.'), mant.end());
    const bool neg = mant[0] == '-';
    const long long m = std::atoll(mant.c_str() + (neg ? 1 : 0));
    bool found = false;
    for (long long cand : {m, m + 1, m - 1}) {
      if (cand <= 0) continue;
      std::snprintf(buf, sizeof buf, "%s%llde%d", neg ? "-" : "", cand, exp10);
      if (std::strtof(buf, nullptr) != v) continue;
      shortest = std::strtod(buf, nullptr);
      found = true;
      break;
    }
    if (found) break;
  }
  // A whole number whose digits are no longer than the exponent form is
  // written out whole, every digit exact ("67108872", not "6.710887e+07").
  if (std::trunc(v) == v) {
    const int whole = std::snprintf(buf, sizeof buf, "%.0f", std::fabs(double(v)));
    if (whole <= digits + (digits > 1 ? 1 : 0) + 4) return v;
  }
  return shortest;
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
