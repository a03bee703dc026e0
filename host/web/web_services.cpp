// The page's store and HTTP client for a run whose options bring none: the
// browser's localStorage and fetch. The page is built without SQLite and
// libcurl (the native hosts' defaults, host/runner/harness_services.cpp).
#include "engine/drivers/web/browser_services.h"
#include "host/runner/harness.h"

namespace mm {

std::unique_ptr<eng::KeyValueStore> defaultStore(const std::string&, bool) {
  return eng::openBrowserStore("merrymend:");
}

std::unique_ptr<eng::HttpClient> defaultHttp() { return eng::createFetchHttpClient(); }

}  // namespace mm
