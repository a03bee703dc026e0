// The store against faults of the moment: a full file system, a read-only
// file or directory, another program holding the lock. None of them is
// damage: the stored values are read and used, changes are kept and reach
// the file once it can be written again, and nothing is moved aside.
#include <grp.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "engine/services/store.h"
#include "services/sqlite_sync_watch.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 60;

std::string rowValue(int i) { return "row " + std::to_string(i) + std::string(150, 'v'); }

// A store with kRows string rows, closed again.
void makeStore(const std::string& file) {
  auto s = eng::openSqliteStore(file);
  for (int i = 0; i < kRows; ++i) s->setString("row" + std::to_string(i), rowValue(i));
  s->setInt("MyMultiLanguageID", 7);
}

int rowsReadBack(eng::KeyValueStore& s) {
  int n = 0;
  for (int i = 0; i < kRows; ++i) n += s.getString("row" + std::to_string(i)) == rowValue(i);
  return n;
}

// The value of `key` as the file holds it (another connection, never
// writing: an unchanging file when it cannot be read otherwise).
std::optional<std::string> rawValue(const std::string& file, const std::string& key) {
  // Without a log beside it an unchanging file is read as it is, and
  // nothing is made beside it.
  bool log = fs::exists(file + "-wal");
  for (const char* uri : {log ? "" : "?immutable=1", log ? "?immutable=1" : ""}) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    std::string name = "file:" + file + uri;
    bool opened = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                  nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    bool asked =
        opened && sqlite3_prepare_v2(db, "SELECT CAST(value AS TEXT) FROM kv WHERE key = ?1", -1,
                                     &st, nullptr) == SQLITE_OK;
    int rc = SQLITE_ERROR;
    if (asked) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return out;
  }
  return std::nullopt;
}

// Waits (up to ten seconds) until the file holds `value` under `key`.
bool fileGets(const std::string& file, const std::string& key, const std::string& value) {
  auto until = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < until) {
    if (rawValue(file, key) == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool anythingSetAside(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt") != std::string::npos) return true;
  return false;
}

// ---- a full file system ------------------------------------------------------

// A small memory file system mounted for the test (needs root).
class SmallDisk {
 public:
  SmallDisk() {
    if (geteuid() != 0) {
      why_ = "mounting a small file system needs root";
      return;
    }
    if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=1m") != 0) {
      why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  const std::string& whyNot() const { return why_; }
  std::string file(const std::string& name) const { return dir_.file(name); }
  const fs::path& path() const { return dir_.path(); }

  // Writes a filler file until the file system is full.
  void fill() {
    FILE* f = std::fopen(file("filler").c_str(), "wb");
    ASSERT_TRUE(f);
    std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
    // Whatever room is left in part-used pages goes too.
    f = std::fopen(file("filler2").c_str(), "wb");
    if (f) {
      while (std::fputc('g', f) != EOF && std::fflush(f) == 0) {
      }
      std::fclose(f);
    }
  }
  void makeRoom() {
    fs::remove(file("filler"));
    fs::remove(file("filler2"));
  }

 private:
  mmtest::ScratchDir dir_;
  bool mounted_ = false;
  std::string why_;
};

TEST(StoreFaults, AFullDiskKeepsTheStoredValuesAndWritesTheChangesOnceThereIsRoom) {
  SmallDisk disk;
  if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
  auto file = disk.file("store.sqlite");
  makeStore(file);
  disk.fill();

  mmtest::LogCatcher log;
  auto s = eng::openSqliteStore(file);
  EXPECT_EQ(rowsReadBack(*s), kRows);
  EXPECT_EQ(s->getInt("MyMultiLanguageID"), 7);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("cannot be written now"), std::string::npos) << log.lines[0];
  for (int i = 1; i <= 20; ++i) s->setInt("after", i);
  s->setString("row3", "changed");
  EXPECT_EQ(s->getInt("after"), 20);
  EXPECT_EQ(s->getString("row3"), "changed");
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_FALSE(anythingSetAside(disk.path()));

  disk.makeRoom();
  EXPECT_TRUE(fileGets(file, "after", "20")) << "the changes never reached the file";
  EXPECT_EQ(rawValue(file, "row3"), "changed");
  s.reset();
  auto again = eng::openSqliteStore(file);
  EXPECT_EQ(rowsReadBack(*again), kRows - 1);
  EXPECT_EQ(again->getInt("after"), 20);
  EXPECT_FALSE(anythingSetAside(disk.path()));
}

TEST(StoreFaults, AFirstStartOnAFullDiskIsNoDamage) {
  SmallDisk disk;
  if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
  auto file = disk.file("store.sqlite");
  disk.fill();
  mmtest::LogCatcher log;
  auto s = eng::openSqliteStore(file);
  s->setBool("IsLocalAppLanguage", true);
  s->setInt("MyMultiLanguageID", 4);
  EXPECT_TRUE(s->getBool("IsLocalAppLanguage"));
  EXPECT_EQ(s->getInt("MyMultiLanguageID"), 4);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].find("corrupt"), std::string::npos) << log.lines[0];
  EXPECT_FALSE(anythingSetAside(disk.path()));
  disk.makeRoom();
  EXPECT_TRUE(fileGets(file, "MyMultiLanguageID", "4"));
  EXPECT_EQ(rawValue(file, "IsLocalAppLanguage"), "1");
}

// The same below SQLite, for any user: every write answers "full" while the
// store is open and in use, then room comes back.
TEST(StoreFaults, ADiskThatFillsUpWhileInUseLosesNothing) {
  mmtest::ScratchDir dir;
  auto file = dir.file("store.sqlite");
  mmtest::SyncWatch disk;
  makeStore(file);
  auto s = eng::openSqliteStore(file);
  mmtest::LogCatcher log;
  disk.full = true;
  for (int i = 1; i <= 5; ++i) s->setInt("SpineIndex", i);
  s->setString("1000", "Dr.atlas");
  EXPECT_EQ(s->getInt("SpineIndex"), 5);
  EXPECT_EQ(s->getString("1000"), "Dr.atlas");
  EXPECT_EQ(rowsReadBack(*s), kRows);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("cannot be written now (database or disk is full)"),
            std::string::npos)
      << log.lines[0];
  disk.full = false;
  EXPECT_TRUE(fileGets(file, "SpineIndex", "5"));
  EXPECT_EQ(rawValue(file, "1000"), "Dr.atlas");
  s.reset();
  EXPECT_FALSE(anythingSetAside(dir.path()));
  auto again = eng::openSqliteStore(file);
  EXPECT_EQ(rowsReadBack(*again), kRows);
  EXPECT_EQ(again->getInt("SpineIndex"), 5);
}

// ---- read-only file and directory ------------------------------------------

// Runs `body` as a user who is not root (root may write any file): as
// "nobody" in a child process when the test runs as root. Returns why it
// could not (a system that does not let root become another user).
std::string asPlainUser(const std::function<void()>& body) {
  if (geteuid() != 0) {
    body();
    return "";
  }
  constexpr int kCannotBecomeNobody = 3;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return std::string("cannot fork: ") + std::strerror(errno);
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
      _exit(kCannotBecomeNobody);
    try {
      body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception: " << e.what();
    }
    std::fflush(nullptr);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotBecomeNobody)
    return "root cannot become the user nobody here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the case failed as the plain user (see above)";
  return "";
}

struct ReadOnlyCase {
  const char* name;
  // Takes writing away, and gives it back.
  std::function<void(const fs::path&dir, const std::string&file)> lock, unlock;
};

const ReadOnlyCase kReadOnlyCases[] = {
    {"read-only file", [](const fs::path&, const std::string& f) { chmod(f.c_str(), 0444); },
     [](const fs::path&, const std::string& f) { chmod(f.c_str(), 0644); }},
    {"read-only directory", [](const fs::path& d, const std::string&) { chmod(d.c_str(), 0555); },
     [](const fs::path& d, const std::string&) { chmod(d.c_str(), 0755); }},
};

TEST(StoreFaults, AReadOnlyStoreIsReadAndWrittenOnceItCanBe) {
  for (const auto& c : kReadOnlyCases) {
    SCOPED_TRACE(c.name);
    mmtest::ScratchDir scratch;
    chmod(scratch.path().c_str(), 0777);
    fs::path dir = scratch.path() / "data";
    std::string file = (dir / "store.sqlite").string();
    std::string whyNot = asPlainUser([&] {
      fs::create_directory(dir);
      makeStore(file);
      c.lock(dir, file);
      mmtest::LogCatcher log;
      auto s = eng::openSqliteStore(file);
      EXPECT_EQ(rowsReadBack(*s), kRows);
      EXPECT_EQ(s->getInt("MyMultiLanguageID"), 7);
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find("cannot be written now"), std::string::npos) << log.lines[0];
      s->setInt("MyMultiLanguageID", 2);
      s->setBool("IsLocalAppLanguage", true);
      EXPECT_EQ(s->getInt("MyMultiLanguageID"), 2);
      EXPECT_FALSE(anythingSetAside(dir));
      EXPECT_EQ(rawValue(file, "MyMultiLanguageID"), "7") << "the file was written all the same";

      c.unlock(dir, file);
      EXPECT_TRUE(fileGets(file, "IsLocalAppLanguage", "1"));
      EXPECT_EQ(rawValue(file, "MyMultiLanguageID"), "2");
      s.reset();
      auto again = eng::openSqliteStore(file);
      EXPECT_EQ(rowsReadBack(*again), kRows);
      EXPECT_EQ(again->getInt("MyMultiLanguageID"), 2);
    });
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;
  }
}

// ---- a lock held by another program -----------------------------------------

TEST(StoreFaults, ALockHeldElsewhereNeitherBlocksASetNorLosesIt) {
  mmtest::ScratchDir dir;
  auto file = dir.file("store.sqlite");
  makeStore(file);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  mmtest::LogCatcher log;
  auto s = eng::openSqliteStore(file);
  EXPECT_EQ(rowsReadBack(*s), kRows);
  auto start = Clock::now();
  constexpr int kSets = 10;
  for (int i = 1; i <= kSets; ++i) {
    s->setInt("SpineIndex", i);
    s->flush();
  }
  s->setString("row5", "mine");
  // Ten sets that each waited for the lock would take many seconds.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(s->getInt("SpineIndex"), kSets);
  EXPECT_EQ(s->getString("row5"), "mine");
  EXPECT_EQ(log.lines.size(), 1u);

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(fileGets(file, "SpineIndex", std::to_string(kSets)));
  EXPECT_EQ(rawValue(file, "row5"), "mine");
  s.reset();
  auto again = eng::openSqliteStore(file);
  EXPECT_EQ(again->getInt("SpineIndex"), kSets);
  EXPECT_EQ(rowsReadBack(*again), kRows - 1);
  EXPECT_FALSE(anythingSetAside(dir.path()));
}

// A file kept with a rollback journal (another program made it so) whose
// lock is held, mid-change, while the store opens: even readers must wait,
// so the store reads the file as it stands, sets nothing aside, and writes
// once the lock is let go.
TEST(StoreFaults, AFileLockedAgainstReadersIsReadAsItStands) {
  mmtest::ScratchDir dir;
  auto file = dir.file("store.sqlite");
  makeStore(file);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE kv SET value = 'half' WHERE key = 'row1'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);

  mmtest::LogCatcher log;
  auto s = eng::openSqliteStore(file);
  EXPECT_EQ(rowsReadBack(*s), kRows);
  EXPECT_EQ(log.lines.size(), 1u);
  s->setInt("after", 5);
  EXPECT_EQ(s->getInt("after"), 5);
  EXPECT_FALSE(anythingSetAside(dir.path()));

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(fileGets(file, "after", "5"));
  s.reset();
  auto again = eng::openSqliteStore(file);
  EXPECT_EQ(rowsReadBack(*again), kRows);
  EXPECT_EQ(again->getInt("after"), 5);
  EXPECT_FALSE(anythingSetAside(dir.path()));
}

// Damage met while changes wait (here: the file scribbled over while
// another program held the lock) sets the file aside as at any write, and
// the fresh file gets every value the store holds, the waiting ones too.
// The line about it waits for the game's own thread.
TEST(StoreFaults, DamageMetByAWaitingWriteKeepsEveryValue) {
  mmtest::ScratchDir dir;
  auto file = dir.file("store.sqlite");
  makeStore(file);
  auto s = eng::openSqliteStore(file);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO kv VALUES('zzz', 'int', 1)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  mmtest::LogCatcher log;
  s->setString("row5", "waiting");
  // Every page but the first goes bad in the file.
  {
    auto size = static_cast<size_t>(fs::file_size(file));
    ASSERT_GT(size, 4096u * 2);
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096);
    std::string junk(size - 4096, '\xff');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  EXPECT_TRUE(fileGets(file, "row5", "waiting"));
  EXPECT_EQ(rawValue(file, "row7"), rowValue(7)) << "the fresh file lacks a value held";
  EXPECT_TRUE(fs::exists(file + ".corrupt-1"));
  s->flush();
  bool told = false;
  for (const auto& line : log.lines) told = told || line.find(".corrupt-1") != std::string::npos;
  EXPECT_TRUE(told);
  s.reset();
  auto again = eng::openSqliteStore(file);
  EXPECT_EQ(rowsReadBack(*again), kRows - 1);
  EXPECT_EQ(again->getString("row5"), "waiting");
  EXPECT_EQ(again->getInt("MyMultiLanguageID"), 7);
}

}  // namespace
