// The settings store as an SQLite file: one table kv(key, type, value).
//
// Every value the file holds is read when the store opens and kept in
// memory; reads answer from there, so a read never waits for the disk or
// for another program. A set changes the value in memory and writes it in
// one short transaction. The file keeps a write-ahead log with
// synchronous=FULL: a commit appends the changed pages to "<file>-wal" and
// syncs that one file, so the value is on disk when the call returns at the
// cost of one sync (a rollback journal needs four). The log is copied back
// into the file every thousand pages and when the store closes; until then
// readers (another connection, the next run after a crash) read through it.
// A scratch store (its directory goes when the process ends) syncs nothing.
//
// A file is set aside (moved to "<file>.corrupt-<n>") only when it is
// really damaged: SQLite read it and its own check failed, or it answered
// "corrupt" or "not a database". The fresh file then gets every value held
// in memory. Any other trouble (a full disk, a read-only file or directory,
// a lock held by another program, an error of the disk) is of the moment:
// the values the file holds are read however it can be read (read-only, or
// as an unchanging file), changes wait in memory, in order, and a helper
// thread writes them, all in one transaction, once writing works again.
// Writes never wait for another program's lock: a locked file answers at
// once and the changes are tried again later. One log line says why the
// store cannot be written, and one when it is written again.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/services/service_detail.h"
#include "engine/services/store.h"

namespace eng {

namespace {

namespace fs = std::filesystem;
using detail::StoredValue;
using Clock = std::chrono::steady_clock;

bool isCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isBusy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Why a file could not be used: the SQLite result code and its text.
// `damaged` is set only when the file was read and found broken.
struct Failure {
  int rc = SQLITE_OK;
  std::string reason;
  bool damaged = false;
};

// The first retry of a write that could not be made, and the longest wait
// between two retries.
constexpr auto kFirstRetry = std::chrono::milliseconds(50);
constexpr auto kLongestRetry = std::chrono::milliseconds(1000);
// How long the last write, when the store closes, waits for a lock.
constexpr int kClosingBusyMs = 1000;

// A connection that is closed when it goes.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(); }
  sqlite3*& handle() { return db_; }
  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  void close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void failWith(Failure& failure, sqlite3* db, int rc) {
  failure.rc = rc;
  failure.reason = db ? sqlite3_errmsg(db) : "";
  if (failure.reason.empty() || failure.reason == "not an error")
    failure.reason = sqlite3_errstr(rc);
  failure.damaged = isCorruption(rc);
}

// SQLITE_OK when SQLite's own check answers exactly "ok". A check that runs
// and finds damage marks the failure as damage.
int quickCheck(sqlite3* db, Failure& failure) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    failWith(failure, db, rc);
    return rc;
  }
  std::string first;
  int rows = 0;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (rows++ == 0) {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      first = text ? text : "";
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    failWith(failure, db, rc);
    return rc;
  }
  if (rows == 1 && first == "ok") return SQLITE_OK;
  failure.rc = SQLITE_CORRUPT;
  failure.reason = "integrity check: " + first;
  failure.damaged = true;
  return SQLITE_CORRUPT;
}

// Reads every row of kv into `out`, leaving keys already there alone (what
// is in memory is newer). A file without the table holds nothing.
int readAll(sqlite3* db, std::map<std::string, StoredValue>& out, Failure& failure) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db);
    if (msg.rfind("no such table", 0) == 0) return SQLITE_OK;
    failWith(failure, db, rc);
    return rc;
  }
  std::map<std::string, StoredValue> rows;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(k ? k : "", k ? sqlite3_column_bytes(st, 0) : 0);
    StoredValue v;
    std::string typeName;
    if (auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) typeName = t;
    if (!StoredValue::typeFromName(typeName, v.type)) {
      // A row written by hand: go by the column's own type.
      switch (sqlite3_column_type(st, 2)) {
        case SQLITE_INTEGER:
          v.type = StoredValue::Type::Int;
          break;
        case SQLITE_FLOAT:
          v.type = StoredValue::Type::Float;
          break;
        default:
          v.type = StoredValue::Type::String;
          break;
      }
    }
    switch (v.type) {
      case StoredValue::Type::Bool:
      case StoredValue::Type::Int:
        v.i = sqlite3_column_int64(st, 2);
        break;
      case StoredValue::Type::Float:
        v.f = sqlite3_column_double(st, 2);
        break;
      case StoredValue::Type::String: {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        v.s.assign(text ? text : "", text ? sqlite3_column_bytes(st, 2) : 0);
        break;
      }
    }
    rows.emplace(std::move(key), std::move(v));
  }
  if (rc != SQLITE_DONE) failWith(failure, db, rc);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return rc;
  for (auto& [key, v] : rows) out.emplace(key, std::move(v));
  return SQLITE_OK;
}

class SqliteStore : public KeyValueStore {
 public:
  SqliteStore(std::string path, StoreSync sync) : path_(std::move(path)), sync_(sync) {}
  ~SqliteStore() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (retry_.joinable()) retry_.join();
    std::lock_guard lock(mutex_);
    reportRecovery();
    if (!pending_.empty() && !unusable_) {
      // The last chance: wait a little for a lock, as nothing draws now.
      bool written = drain(kClosingBusyMs);
      if (!written)
        say("store: %zu changed values could not be written to %s (%s)", pending_.size(),
            path_.c_str(), lastFailure_.c_str());
    }
    closeDb();
  }

  void start() {
    std::lock_guard lock(mutex_);
    Failure failure;
    if (connect(failure, true)) return;
    if (failure.damaged) {
      replaceBadFile(failure.reason);
      return;
    }
    // Not damaged, only not writable now: read what the file holds.
    Failure readFailure;
    if (!readOnly(readFailure) && readFailure.damaged) {
      replaceBadFile(readFailure.reason);
      return;
    }
    enterWaiting(failure.reason, true);
  }

  bool getBool(const std::string& key, bool def) override {
    StoredValue v;
    return find(key, v) ? v.asBool(def) : def;
  }
  int getInt(const std::string& key, int def) override {
    StoredValue v;
    return find(key, v) ? v.asInt(def) : def;
  }
  float getFloat(const std::string& key, float def) override {
    StoredValue v;
    return find(key, v) ? v.asFloat(def) : def;
  }
  std::string getString(const std::string& key, const std::string& def) override {
    StoredValue v;
    return find(key, v) ? v.asString(def) : def;
  }
  void setBool(const std::string& key, bool v) override { write(key, StoredValue::ofBool(v)); }
  void setInt(const std::string& key, int v) override { write(key, StoredValue::ofInt(v)); }
  void setFloat(const std::string& key, float v) override { write(key, StoredValue::ofFloat(v)); }
  void setString(const std::string& key, const std::string& v) override {
    write(key, StoredValue::ofString(v));
  }
  // Every set that could be written is already on disk; the others are
  // being retried.
  void flush() override {
    std::lock_guard lock(mutex_);
    reportRecovery();
  }

 private:
  // Opens the file for writing. `check`: run SQLite's check first (once,
  // when the store opens). Reads the rows the first time it succeeds.
  bool connect(Failure& failure, bool check) {
    closeDb();
    int rc = sqlite3_open_v2(path_.c_str(), &db_.handle(),
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
      failWith(failure, db_.get(), code);
      closeDb();
      return false;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_.get(), 1);
    if (sqlite3_db_readonly(db_.get(), "main") == 1) {
      failure.rc = SQLITE_READONLY;
      failure.reason = "file is read-only";
      // Reading it is left to readOnly(), which leaves nothing beside it.
      closeDb();
      return false;
    }
    const char* syncing =
        sync_ == StoreSync::Durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF";
    if ((rc = exec(db_.get(), syncing)) != SQLITE_OK) return fail(rc);
    if (check && quickCheck(db_.get(), failure) != SQLITE_OK) {
      closeDb();
      return false;
    }
    // Where the log cannot be kept (no shared memory for its index) SQLite
    // stays with the rollback journal, which is as durable, only slower.
    if ((rc = exec(db_.get(), "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
    if ((rc = exec(db_.get(),
                   "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type TEXT "
                   "NOT NULL, value)")) != SQLITE_OK)
      return fail(rc);
    if (!loaded_) {
      if (readAll(db_.get(), values_, failure) != SQLITE_OK) {
        closeDb();
        return false;
      }
      loaded_ = true;
    }
    if ((rc = sqlite3_prepare_v2(db_.get(),
                                 "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)",
                                 -1, &set_, nullptr)) != SQLITE_OK)
      return fail(rc);
    // Never wait for another program's lock on the frame path.
    sqlite3_busy_timeout(db_.get(), 0);
    return true;
  }

  // Reads the values of a file that cannot be written now, creating
  // nothing beside it (files made now would keep the file's rights of the
  // moment): without a log beside it, as an unchanging file; else holding
  // the file alone, which keeps the log's index in memory; else read-only
  // as usual; and last as an unchanging file (what the log holds is then
  // missed). False when nothing could be read; a failure marked damaged
  // means SQLite read the file and found it broken. SQLite's check runs on
  // what is read.
  bool readOnly(Failure& failure) {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return false;
    struct Try {
      const char* uri;     // added to the file's URI
      const char* pragma;  // run first ("" none)
      bool damageCounts;   // what this read finds broken is the file's damage
    };
    // Without a log or a journal beside it the file alone is the whole
    // store, and reading it as unchanging is exact. The last resort reads
    // it so even with one: what it finds may be another program's write
    // half done, never damage.
    std::vector<Try> tries;
    if (!fs::exists(path_ + "-wal", ec) && !fs::exists(path_ + "-journal", ec))
      tries.push_back({"?immutable=1", "", true});
    tries.push_back({"", "PRAGMA locking_mode=EXCLUSIVE", true});
    tries.push_back({"", "", true});
    tries.push_back({"?immutable=1", "", false});
    const std::string uri = "file:" + uriPath(path_);
    for (const Try& t : tries) {
      Connection c;
      int rc = sqlite3_open_v2((uri + t.uri).c_str(), &c.handle(),
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      if (rc != SQLITE_OK) {
        failWith(failure, c.get(), rc);
        failure.damaged = failure.damaged && t.damageCounts;
        continue;
      }
      sqlite3_extended_result_codes(c.get(), 1);
      if (*t.pragma) exec(c.get(), t.pragma);
      Failure here;
      std::map<std::string, StoredValue> read;
      if (quickCheck(c.get(), here) == SQLITE_OK && readAll(c.get(), read, here) == SQLITE_OK) {
        values_.merge(read);  // what memory holds already is newer
        loaded_ = true;
        return true;
      }
      here.damaged = here.damaged && t.damageCounts;
      failure = here;
      if (here.damaged) return false;
    }
    return false;
  }

  static std::string uriPath(const std::string& path) {
    std::string out;
    for (char ch : fs::absolute(path).string()) {
      if (ch == '%' || ch == '?' || ch == '#') {
        static const char* hex = "0123456789ABCDEF";
        out += '%';
        out += hex[(static_cast<unsigned char>(ch) >> 4) & 15];
        out += hex[ch & 15];
      } else {
        out += ch;
      }
    }
    return out;
  }

  void closeDb() {
    sqlite3_finalize(set_);
    set_ = nullptr;
    db_.close();
  }

  // Changes cannot be written now: says so once and lets the helper retry.
  void enterWaiting(const std::string& reason, bool opening) {
    lastFailure_ = reason;
    if (!waiting_) {
      waiting_ = true;
      recovered_ = false;
      if (opening)
        say("store: %s cannot be written now (%s); its %zu values are read, changes are kept "
            "in memory and written when it can be",
            path_.c_str(), reason.c_str(), values_.size());
      else
        say("store: %s cannot be written now (%s); changes are kept in memory and written "
            "when it can be",
            path_.c_str(), reason.c_str());
    }
    if (!retry_.joinable()) retry_ = std::thread([this] { retryLoop(); });
    wake_.notify_all();
  }

  // Logs a line; one the helper thread has to say waits for the frame
  // thread (the log and the trace belong to it).
  void say(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (retry_.joinable() && std::this_thread::get_id() == retry_.get_id())
      heldLines_.emplace_back(text);
    else
      logLine(text);
  }

  // On the frame thread: the lines the helper held back, and that it got
  // the changes written.
  void reportRecovery() {
    for (const auto& line : heldLines_) logLine(line);
    heldLines_.clear();
    if (!recovered_) return;
    recovered_ = false;
    say("store: %s can be written again", path_.c_str());
  }

  // Moves the bad file (and any log or journal beside it) to the first free
  // "<file>.corrupt-<n>", logs one line and starts a fresh file holding
  // every value kept in memory.
  void replaceBadFile(const std::string& reason) {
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
      say("store: %s is damaged (%s) and cannot be moved aside (%s), settings are kept in "
          "memory",
          path_.c_str(), reason.c_str(), ec.message().c_str());
      unusable_ = true;
      return;
    }
    // A journal left behind would be played back into the fresh file.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      std::error_code ignored;
      if (fs::exists(path_ + suffix, ignored)) fs::rename(path_ + suffix, target + suffix, ignored);
      if (fs::exists(path_ + suffix, ignored)) fs::remove(path_ + suffix, ignored);
    }
    say("store: %s is corrupt (%s), moved to %s, starting a fresh store", path_.c_str(),
        reason.c_str(), target.c_str());
    loaded_ = true;  // what the damaged file held is not read again
    clearPending();
    for (const auto& [key, v] : values_) addPending(key, v);
    Failure fresh;
    if (!connect(fresh, false)) {
      enterWaiting(fresh.reason, false);
      return;
    }
    if (!pending_.empty() && !drain(0)) enterWaiting(lastFailure_, false);
  }

  bool find(const std::string& key, StoredValue& out) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    out = it->second;
    return true;
  }

  void write(const std::string& key, const StoredValue& v) {
    trace::emit("store", {{"key", key}, {"value", v.toJson()}});
    std::lock_guard lock(mutex_);
    values_[key] = v;
    if (unusable_) return;
    addPending(key, v);
    reportRecovery();
    if (waiting_) {
      wake_.notify_all();  // the helper writes it, after what waits before it
      return;
    }
    if (!drain(0)) enterWaiting(lastFailure_, false);
  }

  // A change to write. Waiting changes go into the file in one transaction,
  // all or none, so of a key set again only its last value need wait (in
  // the order of the last sets): hours of play on a store that cannot be
  // written keep one entry a key.
  void addPending(const std::string& key, const StoredValue& v) {
    auto at = pendingAt_.find(key);
    if (at != pendingAt_.end()) pending_.erase(at->second);
    pending_.emplace_back(key, v);
    pendingAt_[key] = std::prev(pending_.end());
  }
  void clearPending() {
    pending_.clear();
    pendingAt_.clear();
  }

  // Writes every waiting change, in order, in one transaction. True when
  // nothing waits any more. Damage met here sets the file aside (the fresh
  // one gets every value). Holds the lock.
  bool drain(int busyMs) {
    for (int attempt = 0; attempt < 2 && !pending_.empty(); ++attempt) {
      if (unusable_) return false;
      if (!db_) {
        Failure failure;
        if (!connect(failure, false)) {
          lastFailure_ = failure.reason;
          if (!failure.damaged) return false;
          replaceBadFile(failure.reason);
          return pending_.empty();
        }
      }
      sqlite3_busy_timeout(db_.get(), busyMs);
      int rc = writePending();
      sqlite3_busy_timeout(db_.get(), 0);
      if (rc == SQLITE_OK) {
        clearPending();
        return true;
      }
      lastFailure_ = sqlite3_errmsg(db_.get());
      if (lastFailure_.empty() || lastFailure_ == "not an error") lastFailure_ = sqlite3_errstr(rc);
      if (isCorruption(rc)) {
        replaceBadFile(lastFailure_);
        return pending_.empty();
      }
      // A lock keeps the connection; anything else opens afresh next time
      // (the disk may have been remounted, the file's rights changed).
      if (!isBusy(rc)) closeDb();
      return false;
    }
    return pending_.empty();
  }

  int writePending() {
    sqlite3* db = db_.get();
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    for (const auto& [key, v] : pending_) {
      rc = bindAndStep(key, v);
      if (rc != SQLITE_DONE) break;
      rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) {
      int keep = rc;
      exec(db, "ROLLBACK");
      rc = keep;
    }
    return rc;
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

  // The helper thread: while changes wait, tries to write them, waiting a
  // little longer after each failure.
  void retryLoop() {
    std::unique_lock lock(mutex_);
    auto wait = kFirstRetry;
    while (!stop_) {
      if (!waiting_) {
        wake_.wait(lock, [&] { return stop_ || waiting_; });
        wait = kFirstRetry;
        continue;
      }
      wake_.wait_for(lock, wait, [&] { return stop_; });
      if (stop_) break;
      if (unusable_) {
        waiting_ = false;
        continue;
      }
      if (pending_.empty()) {
        // Nothing was set since the store could not be written: try to
        // open it for writing all the same, so the next set goes straight in.
        Failure failure;
        if (db_ || connect(failure, false)) {
          waiting_ = false;
          recovered_ = true;
          continue;
        }
      } else if (drain(0)) {
        waiting_ = false;
        recovered_ = true;
        continue;
      }
      wait = std::min(wait * 2, std::chrono::duration_cast<decltype(wait)>(kLongestRetry));
    }
  }

  std::string path_;
  StoreSync sync_;
  std::mutex mutex_;  // everything below; the helper thread shares it
  std::condition_variable wake_;
  std::thread retry_;
  bool stop_ = false;
  Connection db_;
  sqlite3_stmt* set_ = nullptr;
  std::map<std::string, StoredValue> values_;               // every value, the file's and newer
  bool loaded_ = false;                                     // the file's values are in values_
  std::list<std::pair<std::string, StoredValue>> pending_;  // not yet in the file
  std::unordered_map<std::string, decltype(pending_)::iterator> pendingAt_;  // by key
  bool waiting_ = false;    // the file cannot be written now; the helper retries
  bool recovered_ = false;  // the helper wrote again; logged by the frame thread
  bool unusable_ = false;   // a damaged file that cannot be moved: memory only
  std::string lastFailure_;
  std::vector<std::string> heldLines_;  // said on the helper thread, logged later
};

}  // namespace

std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& path, StoreSync sync) {
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  if (!fs::exists(dir, ec)) fs::create_directories(dir, ec);
  auto store = std::make_unique<SqliteStore>(path, sync);
  store->start();
  return store;
}

}  // namespace eng
