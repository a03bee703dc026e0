// Asynchronous HTTP GET client. Requests run on one worker thread (libcurl)
// with connect and total time-outs and a cap on the reply body; each reply
// is handed back on the frame-loop thread through the director. A request
// keeps its owner (any shared object, usually the node that sent it) alive
// until its reply callback has run. Shutting down with requests in flight
// abandons them without hanging.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

struct HttpResponse {
  std::string url;
  long status = 0;         // HTTP status, 0 when no reply came
  bool succeeded = false;  // a reply with status 200..299 arrived
  std::string body;        // at most the body cap
  bool truncated = false;  // body was longer than the cap
  std::string error;       // text of the failure, "" on success
};

struct HttpRequest {
  std::string url;
  std::function<void(const HttpResponse&)> onReply;  // runs on the frame thread
  std::shared_ptr<void> keepAlive;                   // released after onReply
};

struct HttpOptions {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 10000;
  size_t maxBodyBytes = 64 * 1024;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual void send(HttpRequest request) = 0;
  // Requests handed over and not yet answered.
  virtual size_t pending() const = 0;
};

// libcurl client on its own worker thread; replies go through
// Director::postToFrameThread. The thread starts, and libcurl is opened,
// with the first request; a libcurl that cannot be opened fails every
// request with the reason.
std::unique_ptr<HttpClient> createCurlHttpClient(HttpOptions options = {});

}  // namespace eng
