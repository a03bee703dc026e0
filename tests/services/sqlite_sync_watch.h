// A look below SQLite for the tests: wraps the default file layer (VFS),
// counts writes and syncs per kind of file, and knows which files hold
// written bytes that were not synced yet (a power cut could lose those).
// It can also play a full disk.
// Installed as the default VFS while it lives, so every connection opened
// meanwhile goes through it.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>

namespace mmtest {

// Slips a layer between SQLite and the default VFS and forwards the calls it does not refuse. The
// constructor registers a changed copy of that VFS; open() then wraps each real file in a File
// whose method table leads SQLite to the static functions here. Those reach the instance through
// pAppData on open and delete, and through File::watch afterwards, and update the counters and
// dirty_ that unsynced() reads. Connections opened meanwhile must be closed before this object
// goes, as their files point back to it.
class SyncWatch {
 public:
  SyncWatch() {
    // Looked up before registering: afterwards the default would be this wrapper, and open() would
    // call itself without end.
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "mm-sync-watch";
    // SQLite allocates this many bytes per open file, so it must be the wrapper's size; the real
    // file gets its own block in open().
    vfs_.szOsFile = static_cast<int>(sizeof(File));
    vfs_.pAppData = this;
    vfs_.xOpen = &SyncWatch::open;
    vfs_.xDelete = &SyncWatch::remove;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SyncWatch() { sqlite3_vfs_unregister(&vfs_); }

  int syncs = 0, writes = 0;
  // Set: every write and every growth answers that the disk is full, as a
  // full file system does (reads go on).
  std::atomic<bool> full{false};
  // Files (by their name's ending: "-wal", "-journal", "" for the store
  // itself) with writes since their last sync.
  std::set<std::string> unsynced() const {
    // A synced or deleted kind stays in the map as false, so the values are filtered here.
    std::set<std::string> out;
    for (const auto& [name, dirty] : dirty_)
      if (dirty) out.insert(name);
    return out;
  }

 private:
  struct File {
    // Must stay the first member: self() casts SQLite's sqlite3_file pointer straight to File.
    sqlite3_file base;
    sqlite3_file* real;
    SyncWatch* watch;
    std::string name;
  };

  static std::string kind(const char* path) {
    // "store.sqlite-wal" gives "-wal" and "store.sqlite" gives "". SQLite passes null for
    // temporary files, which also count as "".
    std::string p = path ? path : "";
    for (const char* suffix : {"-wal", "-journal", "-shm"})
      if (p.size() > std::strlen(suffix) && p.ends_with(suffix)) return suffix;
    return "";
  }
  static File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* real(sqlite3_file* f) { return self(f)->real; }

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    auto* watch = static_cast<SyncWatch*>(vfs->pAppData);
    File* f = self(file);
    // While this is null SQLite will not call close(), so a failed open leaves it null.
    f->base.pMethods = nullptr;
    f->real = static_cast<sqlite3_file*>(sqlite3_malloc(watch->real_->szOsFile));
    if (!f->real) return SQLITE_NOMEM;
    std::memset(f->real, 0, static_cast<size_t>(watch->real_->szOsFile));
    // Passes real_ rather than vfs, whose pAppData holds the watch instead of the real layer's own
    // data.
    int rc = watch->real_->xOpen(watch->real_, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
      sqlite3_free(f->real);
      return rc;
    }
    f->watch = watch;
    // SQLite hands over raw memory, so the string is constructed in place; close() destroys it by
    // hand.
    new (&f->name) std::string(kind(name));
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
  }
  static int remove(sqlite3_vfs* vfs, const char* name, int syncDir) {
    auto* watch = static_cast<SyncWatch*>(vfs->pAppData);
    watch->dirty_[kind(name)] = false;  // a deleted file holds nothing to lose
    return watch->real_->xDelete(watch->real_, name, syncDir);
  }

  static int close(sqlite3_file* file) {
    File* f = self(file);
    int rc = f->real->pMethods->xClose(f->real);
    sqlite3_free(f->real);
    f->name.~basic_string();
    return rc;
  }
  static int write(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
    // Comes before the count and the mark: a refused write changes neither, and no byte reaches
    // the real file.
    if (self(f)->watch->full) return SQLITE_FULL;
    ++self(f)->watch->writes;
    // Marked before the write, so one that fails partway still counts as unsynced. The "-shm"
    // index is left out because SQLite can rebuild it from the log.
    if (self(f)->name != "-shm") self(f)->watch->dirty_[self(f)->name] = true;
    return real(f)->pMethods->xWrite(real(f), data, n, at);
  }
  static int sync(sqlite3_file* f, int flags) {
    ++self(f)->watch->syncs;
    int rc = real(f)->pMethods->xSync(real(f), flags);
    // Only a successful sync clears the mark, though failed ones are counted too.
    if (rc == SQLITE_OK) self(f)->watch->dirty_[self(f)->name] = false;
    return rc;
  }
  static int truncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_int64 now = 0;
    // Only growth is refused: at 8192 bytes, a truncate to 12288 answers full while one to 4096
    // goes on.
    if (self(f)->watch->full && real(f)->pMethods->xFileSize(real(f), &now) == SQLITE_OK &&
        size > now)
      return SQLITE_FULL;
    self(f)->watch->dirty_[self(f)->name] = true;
    return real(f)->pMethods->xTruncate(real(f), size);
  }
  // The rest goes straight through.
  static int read(sqlite3_file* f, void* data, int n, sqlite3_int64 at) {
    return real(f)->pMethods->xRead(real(f), data, n, at);
  }
  static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
  }
  static int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
  static int unlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
  }
  static int checkReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
  }
  static int fileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
  }
  static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
  static int deviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
  }
  static int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
  }
  static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
  }
  static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
  static int shmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
  }
  // No memory-mapped reads: every page goes through read().
  static int fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
  }
  static int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

  // The entries are positional and must keep the order of sqlite3_io_methods. Version 3 tells
  // SQLite that the shared-memory calls, which WAL mode uses, and the fetch pair are present.
  static constexpr sqlite3_io_methods kMethods = {3,
                                                  &close,
                                                  &read,
                                                  &write,
                                                  &truncate,
                                                  &sync,
                                                  &fileSize,
                                                  &lock,
                                                  &unlock,
                                                  &checkReservedLock,
                                                  &fileControl,
                                                  &sectorSize,
                                                  &deviceCharacteristics,
                                                  &shmMap,
                                                  &shmLock,
                                                  &shmBarrier,
                                                  &shmUnmap,
                                                  &fetch,
                                                  &unfetch};

  sqlite3_vfs* real_ = nullptr;
  // SQLite keeps this member's address while it is registered, so the object must not move.
  sqlite3_vfs vfs_{};
  // Keyed by kind, not path: two stores open at once share the "" entry.
  std::map<std::string, bool> dirty_;
};

}  // namespace mmtest
