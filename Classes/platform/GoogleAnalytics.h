// Screen-view reporter: a small node a screen adds as its child and asks,
// once during set-up, to report the screen's name to the analytics endpoint
// (one HTTP GET in the analytics query layout, version 1). The reply is only
// logged; nothing in the game waits for it. The request keeps the node alive
// until its reply has been handled, so a late reply is still logged.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/services/http.h"

class GoogleAnalytics : public eng::Node {
 public:
  static std::shared_ptr<GoogleAnalytics> create();
  std::string typeName() const override { return "GoogleAnalytics"; }

  // Builds and sends the report. With no endpoint configured nothing is
  // sent and one log line says so.
  void call_google_analytics(const std::string& screenName);
  // The reply callback (frame-loop thread). Null response: nothing.
  void onHttpRequestCompleted(eng::HttpClient* sender, const eng::HttpResponse* response);

  // The report URL for a screen. The endpoint is the collection URL; when it
  // names no path, "/collect" is used.
  static std::string ScreenViewUrl(const std::string& endpoint, const std::string& trackingId,
                                   const std::string& screenName);

  static constexpr const char* kRequestTag = "POST test1";
};
