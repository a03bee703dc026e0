// Pieces shared by the service sources only (not part of the public API):
// the typed value both stores keep, with its conversions, and the hand-back
// of an HTTP reply to the frame thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/base/trace.h"
#include "engine/services/http.h"

namespace eng::detail {

// One stored value with the type it was written with. A value read back as
// another type converts between bool, int and float; strings only read back
// as strings (and numbers never read back as strings), otherwise the
// caller's default is returned.
struct StoredValue {
  enum class Type { Bool, Int, Float, String };
  Type type = Type::Int;
  long long i = 0;  // Bool and Int
  double f = 0;     // Float
  std::string s;    // String

  static StoredValue ofBool(bool v);
  static StoredValue ofInt(int v);
  static StoredValue ofFloat(float v);
  static StoredValue ofString(std::string v);

  bool asBool(bool def) const;
  int asInt(int def) const;
  float asFloat(float def) const;
  std::string asString(const std::string& def) const;
  // The value as it appears in the trace ("store" {key, value}).
  trace::Json toJson() const;
  // Names kept in the store file's type column.
  const char* typeName() const;
  static bool typeFromName(const std::string& name, Type& out);
};

// Counts requests handed to a client and not yet answered. The count is
// shared with the replies waiting on the frame thread, so it stays valid
// after the client itself is gone; a token is released (and the count
// drops) when its reply has run or was thrown away unrun.
class PendingCounter {
 public:
  PendingCounter() : count_(std::make_shared<std::atomic<size_t>>(0)) {}
  std::shared_ptr<void> take();
  size_t value() const { return count_->load(); }

 private:
  std::shared_ptr<std::atomic<size_t>> count_;
};

// Hands `response` to `request.onReply` on the frame thread: emits
// "http_reply" {status, ok}, runs the callback, then releases the request's
// keepAlive (on the frame thread, never before the callback ran).
void postReply(HttpRequest request, HttpResponse response, std::shared_ptr<void> pendingToken);

// What every HTTP client refuses, in the same words: a URL that is not
// http:// or https://, and a body over the cap.
inline constexpr const char* kBodyTooLarge = "reply body too large";
inline constexpr const char* kBadScheme =
    "unsupported URL (only http:// and https:// are accepted)";
bool hasHttpScheme(const std::string& url);

// A float as the double with the same shortest decimal text (0.3f traces as
// 0.3, not 0.30000001192092896).
double traceFloat(float v);

}  // namespace eng::detail
