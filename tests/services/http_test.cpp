// The HTTP client against a loopback server: replies arrive only through
// the frame loop, failures carry a text, the body cap, keepAlive lifetime,
// and shutting down with requests still in flight.
#include "engine/services/http.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "engine/core/director.h"
#include "engine/services/services.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// Runs frames until `done` holds or the wait gives up (a hang guard, not a
// speed check).
template <class Pred>
bool pumpUntil(Pred done, std::chrono::milliseconds limit = 10s) {
  // The steady clock keeps the limit right even if the system time is changed meanwhile.
  auto until = std::chrono::steady_clock::now() + limit;
  // The condition is tested before each frame, so one that already holds runs no frame. Giving up
  // only returns false; the caller decides whether that is a failure.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    eng::Director::instance().mainLoop();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A loopback server with a few routes. "/slow" holds its reply until the
// test ends, so requests to it stay in flight.
class LoopbackServer {
 public:
  // The handlers run on the server's own threads, so whatever they share with the test is either
  // atomic or guarded by mutex_.
  LoopbackServer() {
    server_.Get("/ok", [this](const httplib::Request&, httplib::Response& res) {
      served_.fetch_add(1);
      res.set_content("hello from the clinic", "text/plain");
    });
    // The number in the path is the body size: /bytes/65537 answers with 65537 letters.
    server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'b'), "application/octet-stream");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    // The target is /ok because that route counts its calls, so a client that followed the
    // redirect would show up in served().
    server_.Get("/moved",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // The arrival is counted and announced before the handler waits, which is what waitForSlow
      // relies on. Waiting gives up the mutex, so other requests and the test can still take it.
      // The 30 s limit ends the handler even if nobody releases it.
      std::unique_lock lock(mutex_);
      ++slowArrived_;
      cv_.notify_all();
      cv_.wait_for(lock, 30s, [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    // The system picks a free port. Binding before the thread starts means port_ is set by the
    // time url() can be called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The socket listens from bind on; early connections wait in its backlog.
  }
  // The order matters: held /slow handlers are released first, since the server thread cannot
  // finish while one is still waiting, and join() would then block for up to 30 s.
  ~LoopbackServer() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int served() const { return served_.load(); }
  // Waits until at least `count` requests have entered /slow since the server started; the count
  // never goes down. Returns false after 10 s.
  bool waitForSlow(int count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, 10s, [&] { return slowArrived_ >= count; });
  }
  int slowArrived() {
    std::lock_guard lock(mutex_);
    return slowArrived_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> served_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
  int slowArrived_ = 0;
  bool released_ = false;
};

// A port on which nobody listens.
int closedPort() {
  // Binds to port 0, so the system chooses a free port, reads the number back with getsockname and
  // closes the socket without ever listening on it. A connection there is then refused.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// Stands for the node that sent a request: notes when it is destroyed and
// on which thread.
struct Owner {
  explicit Owner(std::atomic<bool>& gone, std::thread::id* where = nullptr)
      : gone(gone), where(where) {}
  ~Owner() {
    // The thread id is written before `gone` is set, so a reader that sees `gone` as true also
    // sees the finished id.
    if (where) *where = std::this_thread::get_id();
    gone = true;
  }
  std::atomic<bool>& gone;
  std::thread::id* where;
};

// Filled in by the callback from requestTo. Until then `thread` is the default id, which names no
// thread.
struct Reply {
  bool arrived = false;
  eng::HttpResponse response;
  std::thread::id thread;
};

// The callback keeps a reference to `reply`, so `reply` must live until the request was answered
// or dropped.
eng::HttpRequest requestTo(const std::string& url, Reply& reply) {
  eng::HttpRequest r;
  r.url = url;
  r.onReply = [&reply](const eng::HttpResponse& res) {
    reply.arrived = true;
    reply.response = res;
    reply.thread = std::this_thread::get_id();
  };
  return r;
}

class HttpTest : public testing::Test {
 protected:
  // The director is one instance for the whole process, so each test starts from a reset one and
  // leaves a reset one behind.
  void SetUp() override { eng::Director::instance().reset(); }
  void TearDown() override { eng::Director::instance().reset(); }

  // Sends one request with `options` and pumps frames until its reply.
  Reply fetch(const std::string& url, eng::HttpOptions options = {}) {
    // The client lives only for this call. If no reply comes, the failure is recorded and a Reply
    // with `arrived` still false is returned.
    auto client = eng::createCurlHttpClient(options);
    Reply reply;
    client->send(requestTo(url, reply));
    EXPECT_TRUE(pumpUntil([&] { return reply.arrived; })) << url;
    EXPECT_EQ(client->pending(), 0u);
    return reply;
  }

  // Built anew for each test, so served() and slowArrived() start at 0. It also outlives the
  // clients that are local to a test body.
  LoopbackServer server;
};

TEST_F(HttpTest, SuccessArrivesOnTheFrameThreadOnly) {
  auto client = eng::createCurlHttpClient();
  Reply reply;
  client->send(requestTo(server.url("/ok"), reply));
  EXPECT_EQ(client->pending(), 1u);
  // The server answers, but without frames nothing is delivered.
  auto until = std::chrono::steady_clock::now() + 10s;
  // Waits by sleeping rather than with pumpUntil, because a frame run here could deliver the
  // reply.
  while (server.served() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(server.served(), 1);
  // Gives the reply time to travel back to the client. A client that called back from its own
  // thread would be caught by the next check.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(reply.arrived);
  // A request counts as pending until its reply is delivered, not just until the transfer is over.
  EXPECT_EQ(client->pending(), 1u);

  ASSERT_TRUE(pumpUntil([&] { return reply.arrived; }));
  EXPECT_EQ(reply.thread, std::this_thread::get_id());
  EXPECT_TRUE(reply.response.succeeded);
  EXPECT_EQ(reply.response.status, 200);
  EXPECT_EQ(reply.response.body, "hello from the clinic");
  EXPECT_EQ(reply.response.error, "");
  EXPECT_FALSE(reply.response.truncated);
  EXPECT_EQ(reply.response.url, server.url("/ok"));
  EXPECT_EQ(client->pending(), 0u);
}

TEST_F(HttpTest, RequestsAreTracedAndTheReplyEventComesBeforeTheCallback) {
  mmtest::TraceRecorder rec;
  auto client = eng::createCurlHttpClient();
  Reply reply;
  size_t eventsSeenByCallback = 0;
  auto request = requestTo(server.url("/missing"), reply);
  // Keeps the original callback, so that the wrapper can count the trace events first and then
  // pass the reply on.
  auto inner = request.onReply;
  request.onReply = [&, inner](const eng::HttpResponse& res) {
    eventsSeenByCallback = rec.events("http_reply").size();
    inner(res);
  };
  client->send(std::move(request));
  // The "http" event is written by send() itself; no frame has run yet.
  ASSERT_EQ(rec.events("http").size(), 1u);
  EXPECT_EQ(rec.events("http")[0]["url"], server.url("/missing"));
  ASSERT_TRUE(pumpUntil([&] { return reply.arrived; }));
  // 1 means that the reply event was already written when the callback ran; the other order would
  // give 0.
  EXPECT_EQ(eventsSeenByCallback, 1u);
  auto ev = rec.events("http_reply");
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0]["status"], 404);
  EXPECT_EQ(ev[0]["ok"], false);
}

// `status` is 0 where no HTTP reply came at all, and the server's own code otherwise.
struct FailureCase {
  const char* name;
  std::string path;  // on the loopback server; empty: a closed port
  long status;
  const char* errorPart;  // "" when any non-empty text will do
};

TEST_F(HttpTest, FailuresCarryAnErrorText) {
  const FailureCase cases[] = {
      {"refused connection", "", 0, ""},
      {"not found", "/missing", 404, "404"},
      {"redirect is not followed", "/moved", 302, "302"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string url = c.path.empty()
                          ? "http://127.0.0.1:" + std::to_string(closedPort()) + "/collect"
                          : server.url(c.path);
    Reply r = fetch(url);
    EXPECT_FALSE(r.response.succeeded);
    EXPECT_EQ(r.response.status, c.status);
    EXPECT_FALSE(r.response.error.empty());
    // Searching for "" succeeds in any text, so for the refused connection only the check above
    // says something.
    EXPECT_NE(r.response.error.find(c.errorPart), std::string::npos) << r.response.error;
  }
  EXPECT_EQ(server.served(), 0);  // the redirect target was never asked for
}

TEST_F(HttpTest, TotalTimeoutEndsASlowReply) {
  eng::HttpOptions options;
  // Far below the 30 s for which /slow holds its reply, so the client's limit ends the request. No
  // status line has arrived by then, hence status 0.
  options.totalTimeoutMs = 300;
  Reply r = fetch(server.url("/slow"), options);
  EXPECT_FALSE(r.response.succeeded);
  EXPECT_EQ(r.response.status, 0);
  EXPECT_FALSE(r.response.error.empty());
}

TEST_F(HttpTest, BodyCap) {
  eng::HttpOptions options;
  options.maxBodyBytes = 64 * 1024;
  struct Case {
    // The cap itself is still allowed: 65536 bytes pass and 65537 fail. An empty body is a success
    // too.
    size_t bytes;
    bool succeeded;
  } cases[] = {{0, true}, {64 * 1024, true}, {64 * 1024 + 1, false}, {200 * 1024, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    Reply r = fetch(server.url("/bytes/" + std::to_string(c.bytes)), options);
    EXPECT_EQ(r.response.succeeded, c.succeeded);
    // Size is the only cause of failure in this table, so `truncated` is the exact opposite of
    // `succeeded`.
    EXPECT_EQ(r.response.truncated, !c.succeeded);
    EXPECT_LE(r.response.body.size(), options.maxBodyBytes);
    if (c.succeeded) {
      EXPECT_EQ(r.response.body.size(), c.bytes);
      EXPECT_EQ(r.response.error, "");
    } else {
      EXPECT_EQ(r.response.error, "reply body too large");
    }
  }
}

TEST_F(HttpTest, OnlyHttpUrlsAreAccepted) {
  const char* urls[] = {
      "file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "/collect", "", "http:/",
      "httpx://127.0.0.1/"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    // A refused URL takes the same way as any other request: the reply comes through the callback
    // during a frame, so callers need no second error path.
    Reply r = fetch(url);
    EXPECT_FALSE(r.response.succeeded);
    EXPECT_EQ(r.response.status, 0);
    EXPECT_TRUE(r.response.body.empty());
    EXPECT_NE(r.response.error.find("http://"), std::string::npos) << r.response.error;
    EXPECT_EQ(r.thread, std::this_thread::get_id());
  }
  // Scheme letters are not case-sensitive.
  EXPECT_TRUE(fetch("HTTP" + server.url("/ok").substr(4)).response.succeeded);
}

TEST_F(HttpTest, KeepAliveIsReleasedOnlyAfterTheReplyRan) {
  auto client = eng::createCurlHttpClient();
  std::atomic<bool> ownerGone{false};
  std::thread::id releasedOn;
  // Starts as true, so the test cannot pass unless the callback really ran and saw the owner
  // alive.
  bool goneDuringReply = true;
  bool replied = false;
  {
    auto owner = std::make_shared<Owner>(ownerGone, &releasedOn);
    eng::HttpRequest r;
    r.url = server.url("/ok");
    // A second reference. When `owner` ends with the block, the request holds the last one.
    r.keepAlive = owner;
    r.onReply = [&](const eng::HttpResponse&) {
      goneDuringReply = ownerGone;
      replied = true;
    };
    client->send(std::move(r));
  }  // the screen that sent it is gone; the request still holds it
  EXPECT_FALSE(ownerGone);
  ASSERT_TRUE(pumpUntil([&] { return replied; }));
  EXPECT_FALSE(goneDuringReply);
  // pumpUntil stops after the frame that ran the callback, so the release must happen before that
  // same frame ends.
  EXPECT_TRUE(ownerGone);
  EXPECT_EQ(releasedOn, std::this_thread::get_id());
}

TEST_F(HttpTest, ShutdownWithRequestsInFlightDropsThemWithoutHanging) {
  // Both limits are longer than the 10 s allowed below, so a destructor that waited for a time-out
  // would fail the test.
  auto client = eng::createCurlHttpClient({.connectTimeoutMs = 60000, .totalTimeoutMs = 60000});
  std::atomic<bool> gone[4] = {false, false, false, false};
  std::thread::id where[4];
  int replies = 0;
  for (int i = 0; i < 4; ++i) {
    eng::HttpRequest r;
    r.url = server.url("/slow");
    r.keepAlive = std::make_shared<Owner>(gone[i], &where[i]);
    r.onReply = [&](const eng::HttpResponse&) { ++replies; };
    client->send(std::move(r));
  }
  ASSERT_TRUE(server.waitForSlow(1));  // one in flight, three queued
  EXPECT_EQ(client->pending(), 4u);

  // Destroying the client on another thread lets the test put a limit on the wait.
  auto done = std::async(std::launch::async, [&] { client.reset(); });
  ASSERT_EQ(done.wait_for(10s), std::future_status::ready) << "client destructor hangs";
  // Everything was released by the thread that destroyed the client, and
  // the server never saw the queued requests.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(gone[i]) << i;
    EXPECT_NE(where[i], std::thread::id()) << i;
  }
  // Still 1: the client works on one request at a time, and the queued three were dropped unsent.
  EXPECT_EQ(server.slowArrived(), 1);
  // Any reply left in the frame queue would run during these frames.
  for (int i = 0; i < 5; ++i) eng::Director::instance().mainLoop();
  EXPECT_EQ(replies, 0);
}

TEST_F(HttpTest, RepliesWaitingForAFrameOutliveTheClient) {
  auto client = eng::createCurlHttpClient();
  Reply reply;
  client->send(requestTo(server.url("/ok"), reply));
  auto until = std::chrono::steady_clock::now() + 10s;
  while (server.served() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  client.reset();  // the reply may already wait on the frame thread
  // The result is ignored on purpose. Whether the reply was handed over before the reset depends
  // on timing, so both outcomes pass, but a reply that does arrive must be complete. The short
  // limit keeps the other case quick.
  pumpUntil([&] { return reply.arrived; }, 200ms);
  if (reply.arrived) {
    EXPECT_TRUE(reply.response.succeeded);
  }
}

// Needs no server, so it does not use the fixture and resets the director itself.
TEST(HttpDefault, WithoutAClientEveryRequestFailsOnTheFrameThread) {
  eng::Director::instance().reset();
  eng::resetServices();
  Reply reply;
  std::atomic<bool> gone{false};
  auto r = requestTo("http://127.0.0.1:1/collect", reply);
  r.keepAlive = std::make_shared<Owner>(gone);
  eng::http().send(std::move(r));
  // Even this certain failure is not reported from inside send(). It waits for the next frame and
  // keeps the owner alive until then.
  EXPECT_FALSE(reply.arrived);
  EXPECT_EQ(eng::http().pending(), 1u);
  EXPECT_FALSE(gone);
  // One frame is enough, as no network thread takes part.
  eng::Director::instance().mainLoop();
  ASSERT_TRUE(reply.arrived);
  EXPECT_FALSE(reply.response.succeeded);
  EXPECT_EQ(reply.response.error, "no HTTP client");
  EXPECT_TRUE(gone);
  EXPECT_EQ(eng::http().pending(), 0u);
}

}  // namespace
