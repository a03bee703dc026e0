// HTTP GET client on one worker thread. Requests wait in a queue; the
// worker runs them one at a time with a libcurl easy handle (driven through
// a multi handle so shutdown can wake it at once) and posts each reply to
// the frame thread. Shutdown sets a stop flag, aborts the transfer in
// flight, drops the queue and joins the worker.
//
// libcurl and the TLS and name libraries it needs are some thirty shared
// libraries, which took several milliseconds of every start although most
// runs never send a request (the screen-view reports are off without an
// endpoint). So the program does not link libcurl: the worker thread starts
// with the first request and opens the library (dlopen) then.
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/trace.h"
#include "engine/services/http.h"
#include "engine/services/service_detail.h"

namespace eng {

namespace {

constexpr const char* kHalfReply = "incomplete reply (the connection closed inside the headers)";

// The libcurl functions the client calls, from the library opened at run
// time. Their types come from curl.h, so a wrong one does not compile.
struct CurlLibrary {
// clang-format off
#define MM_CURL_FUNCTIONS(X) \
  X(curl_global_init) \
  X(curl_easy_init) \
  X(curl_easy_cleanup) \
  X(curl_easy_reset) \
  X(curl_easy_setopt) \
  X(curl_easy_getinfo) \
  X(curl_easy_strerror) \
  X(curl_multi_init) \
  X(curl_multi_cleanup) \
  X(curl_multi_add_handle) \
  X(curl_multi_remove_handle) \
  X(curl_multi_perform) \
  X(curl_multi_info_read) \
  X(curl_multi_poll) \
  X(curl_multi_wakeup)
// clang-format on
#define MM_CURL_POINTER(name) decltype(&::name) name = nullptr;
  MM_CURL_FUNCTIONS(MM_CURL_POINTER)
#undef MM_CURL_POINTER
  std::string error;  // why it cannot be used ("" when it can)
};

// Opens libcurl once (on the first worker that asks) and initialises it.
// The library stays loaded to the end of the process.
const CurlLibrary& curlLibrary() {
  static const CurlLibrary lib = [] {
    CurlLibrary l;
    void* handle = dlopen(MM_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      l.error = std::string("cannot load ") + MM_CURL_LIBRARY + ": " + (why ? why : "unknown");
      return l;
    }
#define MM_CURL_BIND(name)                                           \
  l.name = reinterpret_cast<decltype(l.name)>(dlsym(handle, #name)); \
  if (!l.name && l.error.empty()) l.error = MM_CURL_LIBRARY " lacks " #name;
    MM_CURL_FUNCTIONS(MM_CURL_BIND)
#undef MM_CURL_BIND
    if (l.error.empty() && l.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      l.error = "libcurl could not initialise";
    return l;
  }();
  return lib;
}
#undef MM_CURL_FUNCTIONS

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(HttpOptions options) : options_(options) {}

  ~CurlHttpClient() override {
    std::deque<Job> dropped;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      dropped.swap(queue_);
      if (multi_) curl_->curl_multi_wakeup(multi_);
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
    // The dropped requests (and the one aborted in flight) are released
    // here, on the caller's thread, not on the worker.
    dropped.clear();
    abandoned_.clear();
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
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
      if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    cv_.notify_one();
  }

  size_t pending() const override { return pending_.value(); }

 private:
  struct Job {
    HttpRequest request;
    std::shared_ptr<void> token;
  };

  // What the write and progress callbacks see.
  struct Transfer {
    CurlHttpClient* client = nullptr;
    std::string body;
    size_t cap = 0;
    bool truncated = false;
    bool headersEnded = false;  // the blank line after the reply's headers came
  };

  // A reply is whole only once its headers have ended: a server that hangs
  // up inside them leaves libcurl with a status line and no error.
  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n'))
      t->headersEnded = true;
    return n;
  }

  static size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->cap) {
      t->body.append(data, t->cap - t->body.size());
      t->truncated = true;
      return 0;  // anything but n aborts the transfer
    }
    t->body.append(data, n);
    return n;
  }

  static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->client->stop_.load() ? 1 : 0;  // non-zero aborts
  }

  void run() {
    const CurlLibrary& curl = curlLibrary();
    CURL* easy = curl.error.empty() ? curl.curl_easy_init() : nullptr;
    CURLM* multi = curl.error.empty() ? curl.curl_multi_init() : nullptr;
    {
      std::lock_guard lock(mutex_);
      curl_ = &curl;
      multi_ = multi;
    }
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stop_.load() || !queue_.empty(); });
        if (stop_) break;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      HttpResponse response;
      bool finished = perform(easy, multi, job.request.url, response);
      if (!finished) {
        // Stopped while in flight: hand the request to the destructor.
        std::lock_guard lock(mutex_);
        abandoned_.push_back(std::move(job));
        break;
      }
      detail::postReply(std::move(job.request), std::move(response), std::move(job.token));
    }
    {
      std::lock_guard lock(mutex_);
      multi_ = nullptr;
    }
    if (multi) curl.curl_multi_cleanup(multi);
    if (easy) curl.curl_easy_cleanup(easy);
  }

  // Runs one GET. False when the client stopped before the transfer ended.
  bool perform(CURL* easy, CURLM* multi, const std::string& url, HttpResponse& response) {
    response.url = url;
    if (!easy || !multi) {
      response.error = "HTTP client could not start";
      if (!curl_->error.empty()) response.error += " (" + curl_->error + ")";
      return true;
    }
    const CurlLibrary& curl = *curl_;
    Transfer transfer;
    transfer.client = this;
    transfer.cap = options_.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {0};

    curl.curl_easy_reset(easy);
    curl.curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl.curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl.curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl.curl_easy_setopt(easy, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl.curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl.curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    curl.curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttpClient::onWrite);
    curl.curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl.curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlHttpClient::onHeader);
    curl.curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl.curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl.curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlHttpClient::onProgress);
    curl.curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl.curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);

    curl.curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done && !stop_) {
      int running = 0;
      if (curl.curl_multi_perform(multi, &running) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        break;
      }
      int left = 0;
      while (CURLMsg* msg = curl.curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
          result = msg->data.result;
          done = true;
        }
      }
      if (!done && !stop_) curl.curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl.curl_multi_remove_handle(multi, easy);
    if (!done && stop_) return false;

    long status = 0;
    curl.curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    response.body = std::move(transfer.body);
    response.truncated = transfer.truncated;
    if (transfer.truncated) {
      response.error = detail::kBodyTooLarge;
    } else if (result != CURLE_OK) {
      response.error = errorText[0] ? errorText : curl.curl_easy_strerror(result);
    } else if (!transfer.headersEnded) {
      response.error = kHalfReply;
    } else if (status < 200 || status > 299) {
      response.error = "HTTP status " + std::to_string(status);
    } else {
      response.succeeded = true;
    }
    return true;
  }

  HttpOptions options_;
  detail::PendingCounter pending_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<bool> stop_{false};
  std::deque<Job> queue_;
  std::vector<Job> abandoned_;
  CURLM* multi_ = nullptr;             // the worker's, for waking it at shutdown
  const CurlLibrary* curl_ = nullptr;  // set by the worker before multi_
  std::thread worker_;                 // started by the first request
};

}  // namespace

std::unique_ptr<HttpClient> createCurlHttpClient(HttpOptions options) {
  return std::make_unique<CurlHttpClient>(options);
}

}  // namespace eng
