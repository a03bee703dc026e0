// The settings store as an SQLite file: one table kv(key, type, value).
// Each set is its own autocommitted statement. The file keeps a write-ahead
// log with synchronous=FULL: a commit appends the changed pages to
// "<file>-wal" and syncs that one file, so the value is on disk when the
// call returns at the cost of one sync (a rollback journal needs four: the
// journal twice, its directory and the file). The log is copied back into
// the file every thousand pages and when the store closes; until then
// readers (another connection, the next run after a crash) read through it.
// A scratch store (its directory goes when the process ends) syncs nothing.
// A file that cannot be opened or fails its integrity check (at open, or
// later with a "corrupt" or "not a database" answer) is moved aside to
// "<file>.corrupt-<n>" and a fresh file is started; without a usable file
// the values are kept in memory.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>

#include "engine/base/log.h"
#include "engine/services/service_detail.h"
#include "engine/services/store.h"

namespace eng {

namespace {

namespace fs = std::filesystem;
using detail::StoredValue;

bool isCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isBusy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Why a file could not be used: the SQLite result code and its text.
struct OpenFailure {
  int rc = SQLITE_OK;
  std::string reason;
};

class SqliteStore : public KeyValueStore {
 public:
  SqliteStore(std::string path, StoreSync sync) : path_(std::move(path)), sync_(sync) {}
  ~SqliteStore() override { closeDb(); }

  // Opens the file, replacing a bad one. False when no file can be used.
  bool start() {
    OpenFailure failure;
    if (openDb(failure)) return true;
    if (isBusy(failure.rc)) {
      // Another program holds the file; it is not ours to move.
      log("store: %s is in use (%s), settings are kept in memory", path_.c_str(),
          failure.reason.c_str());
      return false;
    }
    return replaceBadFile(failure.reason);
  }

  bool getBool(const std::string& key, bool def) override {
    StoredValue v;
    return read(key, v) ? v.asBool(def) : def;
  }
  int getInt(const std::string& key, int def) override {
    StoredValue v;
    return read(key, v) ? v.asInt(def) : def;
  }
  float getFloat(const std::string& key, float def) override {
    StoredValue v;
    return read(key, v) ? v.asFloat(def) : def;
  }
  std::string getString(const std::string& key, const std::string& def) override {
    StoredValue v;
    return read(key, v) ? v.asString(def) : def;
  }
  void setBool(const std::string& key, bool v) override { write(key, StoredValue::ofBool(v)); }
  void setInt(const std::string& key, int v) override { write(key, StoredValue::ofInt(v)); }
  void setFloat(const std::string& key, float v) override { write(key, StoredValue::ofFloat(v)); }
  void setString(const std::string& key, const std::string& v) override {
    write(key, StoredValue::ofString(v));
  }
  // Every set is already on disk.
  void flush() override {}

 private:
  bool openDb(OpenFailure& failure) {
    closeDb();
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
      failure.rc = code;
      failure.reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
      if (failure.reason.empty()) failure.reason = sqlite3_errstr(code);
      closeDb();
      return false;
    };
    if (rc != SQLITE_OK) return fail(rc);
    if (sqlite3_db_readonly(db_, "main") == 1) {
      failure.rc = SQLITE_READONLY;
      failure.reason = "file is read-only";
      closeDb();
      return false;
    }
    sqlite3_busy_timeout(db_, 1000);
    sqlite3_extended_result_codes(db_, 1);
    const char* syncing =
        sync_ == StoreSync::Durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF";
    if ((rc = exec(syncing)) != SQLITE_OK) return fail(rc);
    if ((rc = quickCheck(failure)) != SQLITE_OK) {
      if (!failure.reason.empty()) {
        failure.rc = rc;
        closeDb();
        return false;
      }
      return fail(rc);
    }
    // Where the log cannot be kept (no shared memory for its index) SQLite
    // stays with the rollback journal, which is as durable, only slower.
    if ((rc = exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
    if ((rc = exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type TEXT NOT NULL, "
                   "value)")) != SQLITE_OK)
      return fail(rc);
    if ((rc = sqlite3_prepare_v2(db_, "SELECT type, value FROM kv WHERE key = ?1", -1, &get_,
                                 nullptr)) != SQLITE_OK)
      return fail(rc);
    if ((rc = sqlite3_prepare_v2(db_,
                                 "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)",
                                 -1, &set_, nullptr)) != SQLITE_OK)
      return fail(rc);
    return true;
  }

  // SQLITE_OK when the check answers exactly "ok". A check that runs but
  // finds damage sets failure.reason and returns SQLITE_CORRUPT.
  int quickCheck(OpenFailure& failure) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    std::string first;
    int rows = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (rows++ == 0) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        first = text ? text : "";
      }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return rc;
    if (rows == 1 && first == "ok") return SQLITE_OK;
    failure.reason = "integrity check: " + first;
    return SQLITE_CORRUPT;
  }

  int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

  void closeDb() {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    get_ = set_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  // Moves the bad file (and any journal beside it) to the first free
  // "<file>.corrupt-<n>", logs one line and opens a fresh file.
  bool replaceBadFile(const std::string& reason) {
    closeDb();
    std::error_code ec;
    std::string target;
    for (int n = 1;; ++n) {
      target = path_ + ".corrupt-" + std::to_string(n);
      if (!fs::exists(target, ec) && !fs::exists(target + "-journal", ec) &&
          !fs::exists(target + "-wal", ec))
        break;
    }
    bool moved = true;
    if (fs::exists(path_, ec) || fs::is_symlink(path_, ec)) {
      fs::rename(path_, target, ec);
      moved = !ec;
    }
    if (!moved) {
      log("store: %s is unusable (%s) and cannot be moved aside (%s), settings are kept in "
          "memory",
          path_.c_str(), reason.c_str(), ec.message().c_str());
      return false;
    }
    // A journal left behind would be played back into the fresh file.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      std::error_code ignored;
      if (fs::exists(path_ + suffix, ignored)) fs::rename(path_ + suffix, target + suffix, ignored);
      if (fs::exists(path_ + suffix, ignored)) fs::remove(path_ + suffix, ignored);
    }
    log("store: %s is unreadable or corrupt (%s), moved to %s, starting a fresh store",
        path_.c_str(), reason.c_str(), target.c_str());
    OpenFailure fresh;
    if (openDb(fresh)) return true;
    log("store: cannot start a fresh %s (%s), settings are kept in memory", path_.c_str(),
        fresh.reason.c_str());
    return false;
  }

  // Handles a failed statement. True when the file was replaced and the
  // statement may be tried once more on the fresh one.
  bool onError(int rc, const char* what) {
    if (isCorruption(rc)) return replaceBadFile(sqlite3_errstr(rc));
    log("store: %s failed for %s (%s)", what, path_.c_str(), db_ ? sqlite3_errmsg(db_) : "");
    return false;
  }

  bool read(const std::string& key, StoredValue& out) {
    if (!db_) {
      auto it = memory_.find(key);
      if (it == memory_.end()) return false;
      out = it->second;
      return true;
    }
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(get_);
    bool found = false;
    if (rc == SQLITE_ROW) {
      found = true;
      std::string typeName;
      if (auto* t = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0))) typeName = t;
      if (!StoredValue::typeFromName(typeName, out.type)) {
        // A row written by hand: go by the column's own type.
        switch (sqlite3_column_type(get_, 1)) {
          case SQLITE_INTEGER:
            out.type = StoredValue::Type::Int;
            break;
          case SQLITE_FLOAT:
            out.type = StoredValue::Type::Float;
            break;
          default:
            out.type = StoredValue::Type::String;
            break;
        }
      }
      switch (out.type) {
        case StoredValue::Type::Bool:
        case StoredValue::Type::Int:
          out.i = sqlite3_column_int64(get_, 1);
          break;
        case StoredValue::Type::Float:
          out.f = sqlite3_column_double(get_, 1);
          break;
        case StoredValue::Type::String: {
          auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 1));
          out.s.assign(text ? text : "", text ? sqlite3_column_bytes(get_, 1) : 0);
          break;
        }
      }
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      onError(rc, "read");
      return false;
    }
    return found;
  }

  void write(const std::string& key, const StoredValue& v) {
    trace::emit("store", {{"key", key}, {"value", v.toJson()}});
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!db_) {
        memory_[key] = v;
        return;
      }
      int rc = bindAndStep(key, v);
      if (rc == SQLITE_DONE) return;
      if (!onError(rc, "write")) {
        if (!db_) memory_[key] = v;  // the file is gone: keep the value at least here
        return;
      }
    }
  }

  int bindAndStep(const std::string& key, const StoredValue& v) {
    sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(set_, 2, v.typeName(), -1, SQLITE_STATIC);
    switch (v.type) {
      case StoredValue::Type::Bool:
      case StoredValue::Type::Int:
        sqlite3_bind_int64(set_, 3, v.i);
        break;
      case StoredValue::Type::Float:
        sqlite3_bind_double(set_, 3, v.f);
        break;
      case StoredValue::Type::String:
        sqlite3_bind_text(set_, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
        break;
    }
    int rc = sqlite3_step(set_);
    sqlite3_reset(set_);
    sqlite3_clear_bindings(set_);
    return rc;
  }

  std::string path_;
  StoreSync sync_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  // Used once no file can be used at all.
  std::map<std::string, StoredValue> memory_;
};

// The directory must exist (it is created when missing) and be writable:
// SQLite writes its journal beside the file.
bool directoryWritable(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& path, StoreSync sync) {
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  if (!directoryWritable(dir)) {
    log("store: directory %s is not writable, settings are kept in memory", dir.c_str());
    return openMemoryStore();
  }
  auto store = std::make_unique<SqliteStore>(path, sync);
  store->start();  // without a usable file it keeps the values in memory
  return store;
}

}  // namespace eng
