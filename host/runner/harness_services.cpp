// The store and the HTTP client of a run whose host brings none: the SQLite
// store in the data directory and the libcurl client. In a file of their
// own, so that a host that always brings both (the browser page) is built
// without this file, and without SQLite and libcurl.
#include <filesystem>

#include "engine/services/http.h"
#include "engine/services/store.h"
#include "host/runner/harness.h"

namespace mm {

std::unique_ptr<eng::KeyValueStore> defaultStore(const std::string& dataDir, bool scratch) {
  return eng::openSqliteStore((std::filesystem::path(dataDir) / "store.sqlite").string(),
                              scratch ? eng::StoreSync::Scratch : eng::StoreSync::Durable);
}

std::unique_ptr<eng::HttpClient> defaultHttp() { return eng::createCurlHttpClient(); }

}  // namespace mm
