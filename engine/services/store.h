// Persistent key-value store with bool, int, float and string values. The
// real store is an SQLite file in the writable directory; every set is
// durable when it returns (flush is kept for callers that ask for it).
// Only a damaged store file is moved aside (to "<file>.corrupt-<n>") with
// one log line, and a fresh store holding every value is used. A file that
// cannot be written now (a full disk, a read-only file or directory, a lock
// held by another program) is read as it is; changes wait in memory and are
// written, in order, once writing works again. Reads never wait for the file.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace eng {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  // A key never written reads as false / 0 / 0.0 / "" (or the default).
  virtual bool getBool(const std::string& key, bool def = false) = 0;
  virtual int getInt(const std::string& key, int def = 0) = 0;
  virtual float getFloat(const std::string& key, float def = 0) = 0;
  virtual std::string getString(const std::string& key, const std::string& def = "") = 0;
  virtual void setBool(const std::string& key, bool v) = 0;
  virtual void setInt(const std::string& key, int v) = 0;
  virtual void setFloat(const std::string& key, float v) = 0;
  virtual void setString(const std::string& key, const std::string& v) = 0;
  virtual void flush() = 0;
};

// How the file store is kept. Durable: every set is on the disk when it
// returns. Scratch: for a file in a directory that is removed when the
// process ends (the headless runner's own temporary one): the same file,
// log and statements, but nothing is synced, as no set can outlive the
// process anyway.
enum class StoreSync { Durable, Scratch };

// Opens (or creates) the store file. Never fails: falls back to a fresh
// file after moving a damaged one aside, and keeps changes in memory while
// the file cannot be written.
std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& path,
                                               StoreSync sync = StoreSync::Durable);
// A store that lives in memory only (tests).
std::unique_ptr<KeyValueStore> openMemoryStore();

}  // namespace eng
