// The store in localStorage: "<type>:<text>" under "<prefix><key>".
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/drivers/web/browser_services.h"
#include "engine/services/service_detail.h"

namespace eng {

namespace {

// clang-format off
EM_JS(int, mm_store_available, (), {
  try {
    // A browser can expose localStorage and still throw on use, so only a real write and removal
    // proves it works. A throw counts as unavailable.
    const k = '__merrymend_probe__';
    localStorage.setItem(k, '1');
    localStorage.removeItem(k);
    return 1;
  } catch (e) {
    return 0;
  }
});

// Every "<prefix>" key and its text, as "key\0text\0" pairs.
EM_JS(char*, mm_store_read_all, (const char* prefixPtr), {
  const prefix = UTF8ToString(prefixPtr);
  let out = '';
  for (let i = 0; i < localStorage.length; ++i) {
    // key() gives null for an index past the end, and other keys of the page's origin share this
    // storage, so both are skipped.
    const k = localStorage.key(i);
    if (k === null || !k.startsWith(prefix)) continue;
    // The prefix is cut off here and put back by set(). With prefix "g.", an entry "g.coins"
    // holding "int:5" becomes "coins", NUL, "int:5", NUL. The final NUL from stringToUTF8 then
    // ends the whole list, and the caller must free the buffer.
    out += k.substring(prefix.length) + '\u0000' + localStorage.getItem(k) + '\u0000';
  }
  const n = lengthBytesUTF8(out) + 1;
  const p = _malloc(n);
  stringToUTF8(out, p, n);
  return p;
});

// setItem throws when the quota is used up; the throw becomes a 0 so that it does not unwind
// through the C++ caller.
EM_JS(int, mm_store_write, (const char* keyPtr, const char* textPtr), {
  try {
    localStorage.setItem(UTF8ToString(keyPtr), UTF8ToString(textPtr));
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

using detail::StoredValue;

// The type name goes in front so that decode() can rebuild the same kind of value: the int 42 is
// kept as "int:42".
std::string encode(const StoredValue& v) {
  char buf[40];
  switch (v.type) {
    case StoredValue::Type::Bool:
    case StoredValue::Type::Int:
      std::snprintf(buf, sizeof buf, "%lld", v.i);
      return std::string(v.typeName()) + ":" + buf;
    case StoredValue::Type::Float:
      // Nine digits bring a float back exactly.
      std::snprintf(buf, sizeof buf, "%.9g", v.f);
      // For example 0.1f is written as "float:0.100000001", which strtof reads back as the same
      // float.
      return std::string("float:") + buf;
    case StoredValue::Type::String:
      return "string:" + v.s;
  }
  return "string:";
}

// Splits at the first colon only, so a string may hold colons itself: "string:a:b" gives "a:b".
// Without a colon or with an unknown type name it returns false and leaves `out` untouched. Digits
// are not checked: a number that cannot be parsed reads as 0.
bool decode(const std::string& text, StoredValue& out) {
  size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  StoredValue::Type type;
  if (!StoredValue::typeFromName(text.substr(0, colon), type)) return false;
  std::string rest = text.substr(colon + 1);
  switch (type) {
    case StoredValue::Type::Bool:
      out = StoredValue::ofBool(std::atoll(rest.c_str()) != 0);
      return true;
    case StoredValue::Type::Int:
      out = StoredValue::ofInt(static_cast<int>(std::atoll(rest.c_str())));
      return true;
    case StoredValue::Type::Float:
      out = StoredValue::ofFloat(std::strtof(rest.c_str(), nullptr));
      return true;
    case StoredValue::Type::String:
      out = StoredValue::ofString(rest);
      return true;
  }
  return false;
}

class BrowserStore : public KeyValueStore {
 public:
  explicit BrowserStore(std::string prefix) : prefix_(std::move(prefix)) {
    available_ = mm_store_available() != 0;
    if (!available_) {
      log("Store: the browser keeps no local storage here; values last until the page closes");
      // mm_store_read_all has no try block of its own, so it must not run when the probe failed.
      return;
    }
    char* all = mm_store_read_all(prefix_.c_str());
    // Pairs of NUL-ended texts (a key or text holding a NUL is cut there).
    const char* p = all;
    while (*p) {
      std::string key = p;
      p += key.size() + 1;
      std::string text = p;
      p += text.size() + 1;
      StoredValue v;
      // An entry that does not decode stays out of the map, so getters answer with their default;
      // its text remains in localStorage until a set of that key replaces it.
      if (decode(text, v))
        values_[key] = std::move(v);
      else
        log("Store: ignoring the unreadable value of \"%s\"", key.c_str());
      if (!*p) break;
    }
    // The buffer came from _malloc on the JavaScript side; the keys and texts were copied out
    // above.
    std::free(all);
  }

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
  void setBool(const std::string& key, bool v) override { set(key, StoredValue::ofBool(v)); }
  void setInt(const std::string& key, int v) override { set(key, StoredValue::ofInt(v)); }
  void setFloat(const std::string& key, float v) override { set(key, StoredValue::ofFloat(v)); }
  void setString(const std::string& key, const std::string& v) override {
    set(key, StoredValue::ofString(v));
  }
  void flush() override {}

 private:
  // The pointer leads into the map and stays good because entries are never erased, only assigned
  // over.
  const StoredValue* find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  // The value is traced, then encoded and written, and moved into the map last, since both earlier
  // steps still read it. A refused write still updates the map, so this session reads the new
  // value, and only the first refusal is logged.
  void set(const std::string& key, StoredValue v) {
    trace::emit("store", {{"key", key}, {"value", v.toJson()}});
    if (available_ && !mm_store_write((prefix_ + key).c_str(), encode(v).c_str()) &&
        !reportedFull_) {
      reportedFull_ = true;
      log("Store: the browser refused to keep \"%s\" (its storage is full)", key.c_str());
    }
    values_[key] = std::move(v);
  }

  std::string prefix_;
  bool available_ = false;
  bool reportedFull_ = false;
  // Getters read only this copy, filled at construction, so changes another tab makes later are
  // not seen.
  std::map<std::string, StoredValue> values_;
};

}  // namespace

std::unique_ptr<KeyValueStore> openBrowserStore(const std::string& prefix) {
  return std::make_unique<BrowserStore>(prefix);
}

}  // namespace eng
