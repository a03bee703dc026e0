// The service registry. Every accessor hands out a usable object: when the
// host installed nothing, a quiet default is created on first use (headless
// audio, a store in memory, an HTTP client that answers every request with
// a failure).
#include "engine/services/services.h"

#include <cctype>
#include <utility>

#include "engine/base/trace.h"
#include "engine/core/director.h"
#include "engine/services/service_detail.h"

namespace eng {

namespace detail {

std::shared_ptr<void> PendingCounter::take() {
  count_->fetch_add(1);
  auto count = count_;
  // The deleter runs when the last copy of the token goes, i.e. when the
  // reply that carries it has run or was dropped.
  return std::shared_ptr<void>(nullptr, [count](void*) { count->fetch_sub(1); });
}

bool hasHttpScheme(const std::string& url) {
  auto startsWith = [&](const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

void postReply(HttpRequest request, HttpResponse response, std::shared_ptr<void> pendingToken) {
  // The request sits in one shared box so that every copy of the posted
  // function refers to the same keepAlive; it is moved out and released
  // right after the callback, on the frame thread.
  struct Box {
    HttpRequest request;
    HttpResponse response;
    std::shared_ptr<void> token;
  };
  auto box =
      std::make_shared<Box>(Box{std::move(request), std::move(response), std::move(pendingToken)});
  Director::instance().postToFrameThread([box] {
    auto keep = std::move(box->request.keepAlive);
    auto onReply = std::move(box->request.onReply);
    trace::emit("http_reply", {{"status", box->response.status}, {"ok", box->response.succeeded}});
    if (onReply) onReply(box->response);
    onReply = nullptr;
    keep.reset();
    box->token.reset();
  });
}

}  // namespace detail

namespace {

// Used when the host installed no client: every request fails, on the frame
// thread like a real reply would.
class NoHttpClient : public HttpClient {
 public:
  void send(HttpRequest request) override {
    trace::emit("http", {{"url", request.url}});
    HttpResponse response;
    response.url = request.url;
    response.error = "no HTTP client";
    detail::postReply(std::move(request), std::move(response), pending_.take());
  }
  size_t pending() const override { return pending_.value(); }

 private:
  detail::PendingCounter pending_;
};

std::unique_ptr<AudioService> g_audio;
std::unique_ptr<KeyValueStore> g_store;
std::unique_ptr<HttpClient> g_http;
std::string g_writablePath = "./";

}  // namespace

AudioService& audio() {
  if (!g_audio) g_audio = std::make_unique<HeadlessAudio>();
  return *g_audio;
}

KeyValueStore& store() {
  if (!g_store) g_store = openMemoryStore();
  return *g_store;
}

HttpClient& http() {
  if (!g_http) g_http = std::make_unique<NoHttpClient>();
  return *g_http;
}

void setAudioService(std::unique_ptr<AudioService> a) { g_audio = std::move(a); }
void setStore(std::unique_ptr<KeyValueStore> s) { g_store = std::move(s); }
void setHttpClient(std::unique_ptr<HttpClient> h) { g_http = std::move(h); }

void resetServices() {
  // The HTTP client goes first: its worker may still be finishing a
  // transfer, and nothing else depends on it.
  g_http.reset();
  g_audio.reset();
  g_store.reset();
}

// Kept with a trailing '/' so callers can append a file name directly.
void setWritablePath(const std::string& dir) {
  g_writablePath = dir.empty() ? std::string("./") : dir;
  if (g_writablePath.back() != '/') g_writablePath += '/';
}

const std::string& writablePath() { return g_writablePath; }

}  // namespace eng
