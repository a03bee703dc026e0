// GET requests through the browser's fetch. The page calls back into
// mm_fetch_done with what came; the reply is posted to the frame thread as
// the libcurl client's are.
#include <emscripten.h>

#include <cctype>
#include <map>

#include "engine/base/trace.h"
#include "engine/drivers/web/browser_services.h"
#include "engine/services/service_detail.h"

namespace eng {

namespace {

// clang-format off
// Starts a GET; the answer comes to _mm_fetch_done(ticket, status, body,
// length, truncated, error). The body is read up to `cap` bytes plus one,
// so a longer one is known to be too long without reading it all.
EM_JS(void, mm_fetch_start, (int ticket, const char* urlPtr, int totalMs, int cap), {
  const url = UTF8ToString(urlPtr);
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), totalMs);
  const done = (status, bytes, truncated, error) => {
    clearTimeout(timer);
    const n = bytes ? bytes.length : 0;
    const p = _malloc(Math.max(1, n));
    if (n) HEAPU8.set(bytes, p);
    const elen = lengthBytesUTF8(error) + 1;
    const e = _malloc(elen);
    stringToUTF8(error, e, elen);
    _mm_fetch_done(ticket, status, p, n, truncated ? 1 : 0, e);
    _free(p);
    _free(e);
  };
  fetch(url, {signal: abort.signal, cache: 'no-store'}).then(async (reply) => {
    const reader = reply.body ? reply.body.getReader() : null;
    const parts = [];
    let got = 0, truncated = false;
    while (reader) {
      const r = await reader.read();
      if (r.done) break;
      parts.push(r.value);
      got += r.value.length;
      if (got > cap) { truncated = true; abort.abort(); break; }
    }
    const all = new Uint8Array(Math.min(got, cap));
    let at = 0;
    for (const part of parts) {
      const take = Math.min(part.length, all.length - at);
      all.set(part.subarray(0, take), at);
      at += take;
      if (at >= all.length) break;
    }
    done(reply.status, all, truncated, '');
  }).catch((err) => {
    done(0, null, false, abort.signal.aborted ? 'Timeout was reached' : String(err && err.message || err));
  });
});
// clang-format on

class FetchHttpClient;
FetchHttpClient* g_client = nullptr;
// Tickets run on across clients: a reply that comes after its client was
// replaced never answers the new client's request of the same number.
int g_nextTicket = 1;

class FetchHttpClient : public HttpClient {
 public:
  explicit FetchHttpClient(HttpOptions options) : options_(options) { g_client = this; }
  ~FetchHttpClient() override {
    // Replies still in flight are dropped without their callbacks.
    if (g_client == this) g_client = nullptr;
  }

  void send(HttpRequest request) override {
    trace::emit("http", {{"url", request.url}});
    Job job{std::move(request), pending_.take()};
    if (!detail::hasHttpScheme(job.request.url)) {
      HttpResponse response;
      response.url = job.request.url;
      response.error = detail::kBadScheme;
      detail::postReply(std::move(job.request), std::move(response), std::move(job.token));
      return;
    }
    int ticket = g_nextTicket++;
    std::string url = job.request.url;
    jobs_.emplace(ticket, std::move(job));
    mm_fetch_start(ticket, url.c_str(), int(options_.totalTimeoutMs), int(options_.maxBodyBytes));
  }
  size_t pending() const override { return pending_.value(); }

  void done(int ticket, int status, const uint8_t* body, int length, bool truncated,
            const char* error) {
    auto it = jobs_.find(ticket);
    if (it == jobs_.end()) return;
    Job job = std::move(it->second);
    jobs_.erase(it);
    HttpResponse response;
    response.url = job.request.url;
    response.status = status;
    response.body.assign(reinterpret_cast<const char*>(body), size_t(length));
    response.truncated = truncated;
    if (truncated) {
      response.error = detail::kBodyTooLarge;
    } else if (status == 0) {
      response.error = error && *error ? error : "no reply";
    } else if (status < 200 || status > 299) {
      response.error = "HTTP status " + std::to_string(status);
    } else {
      response.succeeded = true;
    }
    detail::postReply(std::move(job.request), std::move(response), std::move(job.token));
  }

 private:
  struct Job {
    HttpRequest request;
    std::shared_ptr<void> token;
  };
  HttpOptions options_;
  detail::PendingCounter pending_;
  std::map<int, Job> jobs_;
};

}  // namespace

std::unique_ptr<HttpClient> createFetchHttpClient(HttpOptions options) {
  return std::make_unique<FetchHttpClient>(options);
}

}  // namespace eng

extern "C" EMSCRIPTEN_KEEPALIVE void mm_fetch_done(int ticket, int status, const uint8_t* body,
                                                   int length, int truncated, const char* error) {
  if (eng::g_client) eng::g_client->done(ticket, status, body, length, truncated != 0, error);
}
