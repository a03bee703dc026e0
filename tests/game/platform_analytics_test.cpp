// Screen-view reports: the URL layout, the settings, and the replies of a
// loopback collector.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/AnalyticsSettings.h"
#include "platform/GoogleAnalytics.h"
#include "toolkit_support.h"

namespace {

using mmtest::ToolkitTest;

// The tracking id appears twice, as tid and as the tail of cid, and the screen name once, in cd,
// so this string fits only reports made with UA-TEST-1 and MM_MainScreen. Spaces are
// percent-encoded.
const char* kExpectedQuery =
    "?v=1&ul=en-us&t=appview&sr=768x1024&an=Rodav%20Evid&a=448166238&tid=UA-TEST-1"
    "&aid=com.tallowick.merrymend&cid=Rodav%20EvidUA-TEST-1&_u=.sB&av=1.0.2&_v=ma1b3"
    "&cd=MM_MainScreen&qt=2500&z=185";

// Counts the requests handed over without sending anything.
class CountingClient : public eng::HttpClient {
 public:
  // The vector is borrowed, not owned: it has to outlive the last send made through this client.
  explicit CountingClient(std::vector<std::string>* urls) : urls_(urls) {}
  // Only the URL is kept. The request dies on return and no reply is ever delivered, so tests
  // using this client can check what was sent but not how a reply is handled.
  void send(eng::HttpRequest request) override { urls_->push_back(request.url); }
  size_t pending() const override { return 0; }

 private:
  std::vector<std::string>* urls_;
};

// A collector on a loopback port that records the request targets.
class Collector {
 public:
  // The order matters: the handler is registered first, then the port is bound, so endpoint() has
  // its number before the thread starts. The constructor returns only once the server is running,
  // because stop() has no effect on a server that is not yet listening and the destructor's join
  // would then hang.
  explicit Collector(int replyDelayMs = 0) {
    server_.Get("/collect",
                [this, replyDelayMs](const httplib::Request& req, httplib::Response& res) {
                  if (replyDelayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(replyDelayMs));
                  {
                    // The handler runs on the server's threads while the test reads the list from
                    // its own. The target is stored before the reply goes out, so a test that has
                    // seen the reply also finds the target here.
                    std::lock_guard<std::mutex> lock(mutex_);
                    targets_.push_back(req.target);
                  }
                  res.set_content("collected", "text/plain");
                });
    server_.set_keep_alive_max_count(1);  // one report per connection
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop() is called, so it needs a thread of its own.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Collector() {
    // Stopping comes first: it ends the listening loop, without which the join would wait forever.
    server_.stop();
    thread_.join();
  }
  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
  std::vector<std::string> targets() {
    // The copy is made under the lock, so the caller can compare it while requests still come in.
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> targets_;
};

class PlatformAnalyticsTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // Variables set in the developer's shell would otherwise leak into the expected settings.
    unsetenv("MM_ANALYTICS_URL");
    unsetenv("MM_ANALYTICS_TID");
    SetAnalyticsTrackingId("UA-TEST-1");
  }
  void TearDown() override {
    SetAnalyticsEndpoint("");
    SetAnalyticsTrackingId("");
    ToolkitTest::TearDown();
  }
  // Runs frames until the reply line shows up (or a generous wall-clock
  // bound passes, for a broken client).
  bool pumpUntilLogged(const std::string& text) {
    // A steady clock keeps the bound right even if the system time is changed during the run.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Frames let the client hand over its replies, and the short sleep leaves time for the
    // network. Lines logged earlier count too, so a text already in the log ends the wait at once.
    while (countLogs(text) == 0 && std::chrono::steady_clock::now() < until) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return countLogs(text) > 0;
  }
  // The layer's reference keeps the reporter alive after the local one goes, so the returned
  // pointer is good only while the reporter stays in the tree or something else holds it.
  GoogleAnalytics* addReporter() {
    auto r = GoogleAnalytics::create();
    layer->addChild(r);
    return r.get();
  }
};

TEST_F(PlatformAnalyticsTest, UrlFollowsTheQueryLayout) {
  EXPECT_EQ(
      GoogleAnalytics::ScreenViewUrl("http://collector.test/collect", "UA-TEST-1", "MM_MainScreen"),
      std::string("http://collector.test/collect") + kExpectedQuery);
  // An endpoint naming only its host gets the collection path.
  EXPECT_EQ(GoogleAnalytics::ScreenViewUrl("http://collector.test", "UA-TEST-1", "MM_MainScreen"),
            std::string("http://collector.test/collect") + kExpectedQuery);
}

TEST_F(PlatformAnalyticsTest, SettingsPreferHostThenEnvironmentThenBuild) {
  // The variable stays set while the host's value comes and goes, so the last endpoint check shows
  // the environment being consulted again rather than an older answer being kept.
  setenv("MM_ANALYTICS_URL", "http://env.test/collect", 1);
  EXPECT_EQ(AnalyticsEndpoint(), "http://env.test/collect");
  SetAnalyticsEndpoint("http://host.test/collect");
  EXPECT_EQ(AnalyticsEndpoint(), "http://host.test/collect");
  SetAnalyticsEndpoint("");
  EXPECT_EQ(AnalyticsEndpoint(), "http://env.test/collect");
  unsetenv("MM_ANALYTICS_URL");
  setenv("MM_ANALYTICS_TID", "UA-ENV", 1);
  SetAnalyticsTrackingId("");
  EXPECT_EQ(AnalyticsTrackingId(), "UA-ENV");
  unsetenv("MM_ANALYTICS_TID");
}

TEST_F(PlatformAnalyticsTest, NoEndpointSendsNothingAndSaysSoOnce) {
  SetAnalyticsEndpoint("");
  if (!AnalyticsEndpoint().empty()) GTEST_SKIP() << "this build sets a default endpoint";
  std::vector<std::string> urls;
  eng::setHttpClient(std::make_unique<CountingClient>(&urls));
  // Start-up lines are dropped so that the count below covers this one report.
  logs.clear();
  addReporter()->call_google_analytics("MM_MainScreen");
  EXPECT_TRUE(urls.empty());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("no analytics endpoint"), std::string::npos);
}

// Two reporters for the same screen give two equal URLs: repeats are not merged, and the query
// holds no time or counter that would tell them apart.
TEST_F(PlatformAnalyticsTest, EachScreenBuildSendsItsOwnReport) {
  std::vector<std::string> urls;
  eng::setHttpClient(std::make_unique<CountingClient>(&urls));
  SetAnalyticsEndpoint("http://collector.test/collect");
  addReporter()->call_google_analytics("MM_MainScreen");
  addReporter()->call_google_analytics("MM_MainScreen");
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], std::string("http://collector.test/collect") + kExpectedQuery);
  EXPECT_EQ(urls[1], urls[0]);
}

TEST_F(PlatformAnalyticsTest, CollectorReceivesTheExactQuery) {
  Collector collector;
  eng::setHttpClient(eng::createCurlHttpClient());
  SetAnalyticsEndpoint(collector.endpoint());
  addReporter()->call_google_analytics("MM_MainScreen");
  ASSERT_TRUE(pumpUntilLogged("Success. Thank You"));
  EXPECT_EQ(collector.targets(),
            std::vector<std::string>{std::string("/collect") + kExpectedQuery});
  EXPECT_EQ(countLogs("POST test1 completed"), 1u);
  EXPECT_EQ(countLogs("response code: 200"), 1u);
  // This text and the one above differ right after "response code: ", so neither can match the
  // other's line.
  EXPECT_EQ(countLogs("response code: HTTP Status Code: 200, tag = POST test1"), 1u);
  EXPECT_EQ(countLogs("response failed"), 0u);
}

TEST_F(PlatformAnalyticsTest, LateReplyIsLoggedAfterTheScreenIsGone) {
  // The delay keeps the request in flight while the tree is torn down below.
  Collector collector(/*replyDelayMs=*/300);
  eng::setHttpClient(eng::createCurlHttpClient());
  SetAnalyticsEndpoint(collector.endpoint());
  std::weak_ptr<eng::Node> reporter;
  {
    auto* r = addReporter();
    // A weak pointer watches the reporter's lifetime without prolonging it.
    reporter = r->weak_from_this();
    r->call_google_analytics("MM_ArmView");
  }
  layer->removeAllChildren();        // the screen's node tree lets go of the reporter
  EXPECT_FALSE(reporter.expired());  // the request still holds it
  ASSERT_TRUE(pumpUntilLogged("POST test1 completed"));
  EXPECT_EQ(countLogs("Success. Thank You"), 1u);
  frame();
  EXPECT_TRUE(reporter.expired());  // released once the reply was handled
}

TEST_F(PlatformAnalyticsTest, RefusedConnectionIsLoggedAsFailed) {
  // A port that was just free: bound for a moment, never listened on.
  int port = 0;
  {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    // The port stays zero from the initializer, which asks the system for a free one; getsockname
    // then reads which it chose.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    close(fd);
  }
  eng::setHttpClient(eng::createCurlHttpClient());
  SetAnalyticsEndpoint("http://127.0.0.1:" + std::to_string(port) + "/collect");
  addReporter()->call_google_analytics("MM_LevelScreen");
  ASSERT_TRUE(pumpUntilLogged("response failed"));
  // No HTTP status ever arrived, so the code stays 0.
  EXPECT_EQ(countLogs("response code: 0"), 1u);
  EXPECT_EQ(countLogs("error buffer: "), 1u);
  EXPECT_EQ(countLogs("Success. Thank You"), 0u);
}

// A server that sends the start of a reply and hangs up: the status line
// says 200, but the reply never arrived whole, so it is no success.
TEST_F(PlatformAnalyticsTest, AHalfReplyIsAFailure) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Listening starts before the thread and the request, so a connection made before accept runs
  // waits in the backlog instead of being refused.
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  std::thread server([listener] {
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    std::string request;
    char buf[1024];
    // The blank line ends the request's headers. Reading up to it matters because closing a socket
    // with unread data can reset the connection instead of ending it in order.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, size_t(n));
    }
    // The reply breaks off inside a header name. The size less one leaves out the terminating
    // zero, so 27 bytes go out, and MSG_NOSIGNAL keeps a vanished peer from killing the test run
    // with SIGPIPE.
    const char half[] = "HTTP/1.1 200 OK\r\nContent-Le";
    (void)!send(fd, half, sizeof half - 1, MSG_NOSIGNAL);
    close(fd);
  });
  eng::setHttpClient(eng::createCurlHttpClient());
  SetAnalyticsEndpoint("http://127.0.0.1:" + std::to_string(port) + "/collect");
  addReporter()->call_google_analytics("MM_LevelScreen");
  // The result is kept and asserted only after the join: a failed ASSERT returns at once, and
  // destroying a thread that is still joinable terminates the program.
  bool failed = pumpUntilLogged("response failed");
  server.join();
  close(listener);
  ASSERT_TRUE(failed);
  EXPECT_EQ(countLogs("Success. Thank You"), 0u);
  EXPECT_EQ(countLogs("error buffer: "), 1u);
}

TEST_F(PlatformAnalyticsTest, NoResponseDoesNothing) {
  logs.clear();
  // The callback is called directly, with no request sent, and must return on a null response
  // before logging anything.
  addReporter()->onHttpRequestCompleted(nullptr, nullptr);
  EXPECT_TRUE(logs.empty());
}

}  // namespace
