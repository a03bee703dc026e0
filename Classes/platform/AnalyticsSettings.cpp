#include "platform/AnalyticsSettings.h"

#include <cstdlib>

#ifndef MM_ANALYTICS_URL_DEFAULT
#define MM_ANALYTICS_URL_DEFAULT ""
#endif
#ifndef MM_ANALYTICS_TID_DEFAULT
#define MM_ANALYTICS_TID_DEFAULT ""
#endif

namespace {

// Host overrides; empty means "not overridden".
std::string& endpointOverride() {
  static std::string s;
  return s;
}
std::string& trackingIdOverride() {
  static std::string s;
  return s;
}

std::string effective(const std::string& hostValue, const char* envName, const char* buildValue) {
  if (!hostValue.empty()) return hostValue;
  if (const char* env = std::getenv(envName); env && *env) return env;
  return buildValue;
}

}  // namespace

// An empty value removes the host's override (the environment and the build
// setting apply again).
void SetAnalyticsEndpoint(const std::string& url) { endpointOverride() = url; }
void SetAnalyticsTrackingId(const std::string& tid) { trackingIdOverride() = tid; }

std::string AnalyticsEndpoint() {
  return effective(endpointOverride(), "MM_ANALYTICS_URL", MM_ANALYTICS_URL_DEFAULT);
}

std::string AnalyticsTrackingId() {
  return effective(trackingIdOverride(), "MM_ANALYTICS_TID", MM_ANALYTICS_TID_DEFAULT);
}
