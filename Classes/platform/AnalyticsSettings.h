// Where screen-view reports go. Both values are settings: the build gives
// defaults (MM_ANALYTICS_URL / MM_ANALYTICS_TID cache options), the
// environment variables MM_ANALYTICS_URL and MM_ANALYTICS_TID override them,
// and the host may override both again (--analytics-url). An empty endpoint
// means no report is sent (one log line says so).
#pragma once

#include <string>

void SetAnalyticsEndpoint(const std::string& url);
void SetAnalyticsTrackingId(const std::string& tid);
// Effective values (host override, else environment, else build setting).
std::string AnalyticsEndpoint();
std::string AnalyticsTrackingId();
