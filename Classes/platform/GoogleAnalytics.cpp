#include "platform/GoogleAnalytics.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/services/services.h"
#include "platform/AnalyticsSettings.h"

namespace {

constexpr const char* kAppName = "Rodav%20Evid";  // already URL-encoded
constexpr const char* kAppId = "com.tallowick.merrymend";
constexpr const char* kAppVersion = "1.0.2";

// The collection URL: the endpoint as configured, with "/collect" when it
// names a host only.
std::string collectUrl(const std::string& endpoint) {
  size_t scheme = endpoint.find("://");
  size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  if (endpoint.find('/', hostStart) == std::string::npos) return endpoint + "/collect";
  return endpoint;
}

void logReply(const eng::HttpResponse* response) {
  if (!response) return;
  const char* tag = GoogleAnalytics::kRequestTag;
  if (*tag) eng::log("%s completed", tag);
  eng::log("response code: %d", int(response->status));
  char status[64];
  std::snprintf(status, sizeof status, "HTTP Status Code: %d, tag = %s", int(response->status),
                tag);
  eng::log("response code: %s", status);
  // Only a whole reply counts: a status line alone (the server hung up in
  // the middle of the headers) is a failure.
  if (response->status == 200 && response->succeeded) eng::log("Success. Thank You");
  if (!response->succeeded) {
    eng::log("response failed");
    eng::log("error buffer: %s", response->error.c_str());
    return;
  }
  std::fputs("Http Test, dump data: ", stdout);
  for (char c : response->body) std::putchar(c);
  std::putchar('\n');
  std::fflush(stdout);
}

}  // namespace

std::shared_ptr<GoogleAnalytics> GoogleAnalytics::create() {
  return std::shared_ptr<GoogleAnalytics>(new GoogleAnalytics());
}

std::string GoogleAnalytics::ScreenViewUrl(const std::string& endpoint,
                                           const std::string& trackingId,
                                           const std::string& screenName) {
  eng::Size win = eng::Director::instance().getWinSize();
  std::string resolution = std::to_string(int(win.width)) + "x" + std::to_string(int(win.height));
  std::string clientId = std::string(kAppName) + trackingId;
  return collectUrl(endpoint) + "?v=1&ul=en-us&t=appview&sr=" + resolution + "&an=" + kAppName +
         "&a=448166238&tid=" + trackingId + "&aid=" + kAppId + "&cid=" + clientId +
         "&_u=.sB&av=" + kAppVersion + "&_v=ma1b3&cd=" + screenName + "&qt=2500&z=185";
}

void GoogleAnalytics::call_google_analytics(const std::string& screenName) {
  const std::string endpoint = AnalyticsEndpoint();
  if (endpoint.empty()) {
    eng::log("Screen view %s not reported: no analytics endpoint", screenName.c_str());
    return;
  }
  eng::HttpRequest request;
  request.url = ScreenViewUrl(endpoint, AnalyticsTrackingId(), screenName);
  // The request holds the reporter until its reply has been handled, so a
  // reply that comes after the screen is gone is still logged.
  auto self = std::static_pointer_cast<GoogleAnalytics>(weak_from_this().lock());
  request.onReply = [self](const eng::HttpResponse& response) {
    if (self)
      self->onHttpRequestCompleted(nullptr, &response);
    else
      logReply(&response);
  };
  request.keepAlive = self;
  eng::http().send(std::move(request));
}

void GoogleAnalytics::onHttpRequestCompleted(eng::HttpClient*, const eng::HttpResponse* response) {
  logReply(response);
}
