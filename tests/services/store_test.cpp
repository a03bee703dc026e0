// The settings stores: typed reads and defaults, durability of each set,
// recovery from a damaged file and the fallback to memory.
#include "engine/services/store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <variant>

#include "services/sqlite_sync_watch.h"
#include "test_support.h"

namespace {

using eng::KeyValueStore;
using Value = std::variant<bool, int, float, std::string>;

// Runs KeyValueStore through its public calls, backed once by memory and once by an SQLite file,
// and holds both to the same table of typed reads. writeValue and readValue turn a variant into
// the call for the type it holds, so checkTypeCases can treat the table as plain data, with an
// optional reopen between writing and reading. The durability tests look at the file from outside:
// through a second SQLite connection, a child process that exits early, or counts of writes and
// syncs. The recovery tests put raw bytes into the file, before or after it is opened, and compare
// the values read, the log lines and the files left beside it.
void writeValue(KeyValueStore& s, const std::string& key, const Value& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        // The exact type match matters because bool converts to int without a word: a bool sent to
        // setInt would still compile, and the bool rows would then test int storage.
        if constexpr (std::is_same_v<T, bool>)
          s.setBool(key, x);
        else if constexpr (std::is_same_v<T, int>)
          s.setInt(key, x);
        else if constexpr (std::is_same_v<T, float>)
          s.setFloat(key, x);
        else
          s.setString(key, x);
      },
      v);
}

// Reads `key` as the type of `def`, passing `def` as the default.
Value readValue(KeyValueStore& s, const std::string& key, const Value& def) {
  // The type of the default picks the getter and the type once written plays no part, which is how
  // a row can write an int and read it as a string. The explicit Value return type is needed
  // because std::visit wants one return type from all four instantiations.
  return std::visit(
      [&](const auto& d) -> Value {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, bool>)
          return s.getBool(key, d);
        else if constexpr (std::is_same_v<T, int>)
          return s.getInt(key, d);
        else if constexpr (std::is_same_v<T, float>)
          return s.getFloat(key, d);
        else
          return s.getString(key, d);
      },
      def);
}

// One row of the conversion table. Where a stored value converts, the default in readAs differs
// from `expected`, so a getter that just handed back its default would fail the row.
struct TypeCase {
  const char* name;
  std::optional<Value> written;  // nothing: the key was never written
  Value readAs;                  // the type to read, holding the default passed
  Value expected;
};

// Numbers convert among themselves: 2.75f read as int gives 2 and -2.75f gives -2 (toward zero,
// not down to -3), 1e20f clamps to INT_MAX, and a nonzero value such as 0.25f is true. Strings
// convert neither way, so "12" read as int gives the default 5. Texts are wrapped in std::string
// because a bare literal is a pointer, which can also convert to the variant's bool.
const TypeCase kTypeCases[] = {
    {"missing bool", std::nullopt, false, false},
    {"missing bool, own default", std::nullopt, true, true},
    {"missing int", std::nullopt, 0, 0},
    {"missing int, own default", std::nullopt, 17, 17},
    {"missing float, own default", std::nullopt, 0.5f, 0.5f},
    {"missing string, own default", std::nullopt, std::string("en"), std::string("en")},
    {"bool true as bool", true, false, true},
    {"bool false as bool", false, true, false},
    {"bool true as int", true, 0, 1},
    {"bool true as float", true, 0.0f, 1.0f},
    {"bool as string gives default", true, std::string("d"), std::string("d")},
    {"int as int", 42, 0, 42},
    {"negative int as int", -123456, 0, -123456},
    {"int max", INT_MAX, 0, INT_MAX},
    {"int as bool", 42, false, true},
    {"zero int as bool", 0, true, false},
    {"int as float", -7, 0.0f, -7.0f},
    {"int as string gives default", 3, std::string("d"), std::string("d")},
    {"float as float", 2.75f, 0.0f, 2.75f},
    {"float keeps its bits", 0.1f, 0.0f, 0.1f},
    {"float as int truncates", 2.75f, 0, 2},
    {"negative float as int truncates", -2.75f, 0, -2},
    {"huge float as int clamps", 1e20f, 0, INT_MAX},
    {"huge negative float as int clamps", -1e20f, 0, INT_MIN},
    {"float as bool", 0.25f, false, true},
    {"zero float as bool", 0.0f, true, false},
    {"string as string", std::string("hello"), std::string(""), std::string("hello")},
    {"empty string is not missing", std::string(""), std::string("x"), std::string("")},
    {"string with quotes and unicode", std::string("it's \"ok\" \xc3\xa9"), std::string(""),
     std::string("it's \"ok\" \xc3\xa9")},
    {"string as int gives default", std::string("12"), 5, 5},
    {"string as bool gives default", std::string("true"), true, true},
    {"string as float gives default", std::string("1.5"), 9.0f, 9.0f},
};

// Writes the whole table before reading any of it, so a row that disturbed another row's key would
// show. With reopenBeforeRead, `open` is called twice and must lead to the same storage both
// times.
void checkTypeCases(const std::function<std::unique_ptr<KeyValueStore>()>& open,
                    bool reopenBeforeRead) {
  auto store = open();
  int n = 0;
  for (const auto& c : kTypeCases) {
    // The key comes from the row's position, so both loops must count rows that write nothing as
    // well: key0 to key5 are the missing ones.
    std::string key = "key" + std::to_string(n++);
    if (c.written) writeValue(*store, key, *c.written);
  }
  if (reopenBeforeRead) {
    // Destroying the old store first matters: a plain assignment would evaluate open() while the
    // first store still held the file.
    store.reset();
    store = open();
  }
  n = 0;
  for (const auto& c : kTypeCases) {
    SCOPED_TRACE(c.name);
    std::string key = "key" + std::to_string(n++);
    // Variants are equal when they hold the same alternative and the same value, so an int 1 does
    // not pass for true. Floats compare exactly here, which is what makes "float keeps its bits" a
    // real check.
    EXPECT_EQ(readValue(*store, key, c.readAs), c.expected);
  }
}

TEST(StoreTypes, MemoryStore) {
  checkTypeCases([] { return eng::openMemoryStore(); }, false);
}

TEST(StoreTypes, SqliteStore) {
  mmtest::ScratchDir dir;
  checkTypeCases([&] { return eng::openSqliteStore(dir.file("store.db")); }, false);
}

TEST(StoreTypes, SqliteStoreAfterReopen) {
  mmtest::ScratchDir dir;
  // The lambda names the same file on both calls, so values and their types have to come back from
  // the disk.
  checkTypeCases([&] { return eng::openSqliteStore(dir.file("store.db")); }, true);
}

TEST(StoreTypes, OverwriteWithAnotherTypeReplacesTheValue) {
  mmtest::ScratchDir dir;
  for (bool file : {false, true}) {
    SCOPED_TRACE(file ? "sqlite" : "memory");
    auto s = file ? eng::openSqliteStore(dir.file("store.db")) : eng::openMemoryStore();
    s->setInt("k", 3);
    s->setString("k", "three");
    EXPECT_EQ(s->getString("k"), "three");
    // A string does not convert to int, so the default comes back. A 3 here would mean that the
    // old int lived on beside the new string.
    EXPECT_EQ(s->getInt("k", -1), -1);
    s->setBool("k", true);
    EXPECT_EQ(s->getString("k", "gone"), "gone");
    // The bool converts to 1, which also tells it from the 3 stored at the start.
    EXPECT_EQ(s->getInt("k"), 1);
  }
}

TEST(StoreTrace, EverySetIsTracedWithItsValue) {
  mmtest::ScratchDir dir;
  for (bool file : {false, true}) {
    SCOPED_TRACE(file ? "sqlite" : "memory");
    auto s = file ? eng::openSqliteStore(dir.file("trace.db")) : eng::openMemoryStore();
    // Created after the store is open, so the events start with the first set.
    mmtest::TraceRecorder rec;
    s->setBool("IsLocalAppLanguage", true);
    s->setInt("MyMultiLanguageID", 3);
    s->setFloat("f", 0.3f);
    s->setString("s", "de");
    s->getInt("MyMultiLanguageID");  // reads are not traced
    auto ev = rec.events("store");
    // Stops the test on a wrong count, since the lines below index up to ev[3].
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0]["key"], "IsLocalAppLanguage");
    EXPECT_EQ(ev[0]["value"], true);
    EXPECT_EQ(ev[1]["value"], 3);
    // 0.3f widened to double is about 0.30000001, too far from 0.3 for EXPECT_DOUBLE_EQ. The
    // traced number therefore has to be the short decimal form of the float.
    EXPECT_DOUBLE_EQ(ev[2]["value"].get<double>(), 0.3);
    EXPECT_EQ(ev[3]["value"], "de");
  }
}

// ---- durability ------------------------------------------------------------

// Reads a row straight from the file with a separate connection.
std::optional<std::pair<std::string, std::string>> rawRow(const std::string& file,
                                                          const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<std::pair<std::string, std::string>> out;
  // Read-only and without the create flag, so a missing file gives an empty result instead of a
  // new database.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, CAST(value AS TEXT) FROM kv WHERE key = ?1", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      // The column pointers are valid only while the statement stays on this row, so emplace
      // copies the texts into strings before the finalize below.
      if (sqlite3_step(st) == SQLITE_ROW)
        out.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    // Has to come before the close, because sqlite3_close refuses while a statement is open. If
    // the prepare failed, st is still null, which sqlite3_finalize accepts.
    sqlite3_finalize(st);
  }
  // Runs after a failed open too, since SQLite usually hands out a handle even then.
  sqlite3_close(db);
  return out;
}

TEST(StoreDurability, ValueIsInTheFileWhenSetReturns) {
  mmtest::ScratchDir dir;
  auto file = dir.file("store.db");
  auto s = eng::openSqliteStore(file);
  s->setInt("MyMultiLanguageID", 4);
  // The store is still open and was never flushed.
  auto row = rawRow(file, "MyMultiLanguageID");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->first, "int");
  EXPECT_EQ(row->second, "4");
  s->setInt("MyMultiLanguageID", 5);
  // rawRow opens a new connection for each call, so nothing cached during the first look can
  // answer the second.
  EXPECT_EQ(rawRow(file, "MyMultiLanguageID")->second, "5");
}

TEST(StoreDurability, ReopenAfterDestroyWithoutFlush) {
  mmtest::ScratchDir dir;
  auto file = dir.file("store.db");
  {
    // The block ends the first store before the second one opens.
    auto s = eng::openSqliteStore(file);
    s->setBool("IsLocalAppLanguage", true);
    s->setString("name", "Merry");
  }
  auto s = eng::openSqliteStore(file);
  EXPECT_TRUE(s->getBool("IsLocalAppLanguage"));
  EXPECT_EQ(s->getString("name"), "Merry");
}

TEST(StoreDurability, ValueSurvivesAProcessThatDiesRightAfterTheSet) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must share this scratch dir
  mmtest::ScratchDir dir;
  auto file = dir.file("store.db");
  // The statement runs in a forked child, and the fast style lets that child carry on from here
  // with the same `file` instead of starting the test again. Since _exit runs no destructor, 99
  // can be in the file only if setInt put it there. Code 7 tells a finished child from one that
  // crashed.
  EXPECT_EXIT(
      {
        auto s = eng::openSqliteStore(file);
        s->setInt("counter", 99);
        _exit(7);  // no destructor, no flush
      },
      testing::ExitedWithCode(7), "");
  auto s = eng::openSqliteStore(file);
  EXPECT_EQ(s->getInt("counter"), 99);
}

TEST(StoreDurability, EverySetIsSyncedBeforeItReturnsWithOneSyncEach) {
  mmtest::ScratchDir dir;
  // Has to exist before the store opens, so that writes made by the open are counted too.
  mmtest::SyncWatch watch;
  auto s = eng::openSqliteStore(dir.file("store.db"));
  EXPECT_TRUE(watch.unsynced().empty()) << "bytes left unsynced by the open";
  // The base line: syncs made by the open are not charged to the sets.
  const int opened = watch.syncs;
  constexpr int kSets = 40;
  for (int i = 0; i < kSets; ++i) {
    SCOPED_TRACE("set " + std::to_string(i));
    int writesBefore = watch.writes;
    // Odd rounds overwrite one row and even rounds add a new one, so changing a row and growing
    // the file are held to the same rule. Round 2, for example, stores fifty 'c' under name2.
    if (i % 2)
      s->setInt("counter", i);
    else
      s->setString("name" + std::to_string(i), std::string(50, 'a' + i % 26));
    EXPECT_GT(watch.writes, writesBefore) << "the set reached no file";
    // What a set wrote is on the disk when it returns, whichever file holds it.
    EXPECT_EQ(watch.unsynced(), std::set<std::string>{});
  }
  // One sync a set, not the four a rollback journal costs (a few more are
  // allowed for starting the log).
  EXPECT_LE(watch.syncs - opened, kSets + 2);
  // Closing may write again when the log goes back into the main file, so the unsynced bytes are
  // checked once more afterwards.
  s.reset();
  EXPECT_TRUE(watch.unsynced().empty()) << "bytes left unsynced by the close";
  // The counter is written in odd rounds only, and the last of those is 39, or kSets - 1.
  EXPECT_EQ(eng::openSqliteStore(dir.file("store.db"))->getInt("counter"), kSets - 1);
}

TEST(StoreDurability, AScratchStoreSyncsNothingAndKeepsItsValuesWhileTheFileLasts) {
  mmtest::ScratchDir dir;
  mmtest::SyncWatch watch;
  {
    auto s = eng::openSqliteStore(dir.file("store.db"), eng::StoreSync::Scratch);
    for (int i = 0; i < 10; ++i) s->setInt("k" + std::to_string(i), i * 3);
    EXPECT_EQ(s->getInt("k7"), 21);
  }
  EXPECT_GT(watch.writes, 0) << "nothing reached the file";
  // Has to be checked before the store is opened again below, because that open uses the default
  // mode and the watch is still counting.
  EXPECT_EQ(watch.syncs, 0);
  // Still an ordinary store file, with the log, for the next open.
  auto again = eng::openSqliteStore(dir.file("store.db"));
  EXPECT_EQ(again->getInt("k9"), 27);
}

// ---- damaged files -----------------------------------------------------------

void writeBytes(const std::string& file, const std::string& bytes, std::streamoff at = -1) {
  // Opening for both reading and writing keeps the existing content, so a write at an offset
  // leaves the bytes around it alone. This mode fails when the file does not exist.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  // Without an offset, or without a file to patch, the file is created or emptied. So the default
  // of -1 replaces the whole content, while 0 patches the first bytes.
  if (!f || at < 0) f = std::fstream(file, std::ios::out | std::ios::binary | std::ios::trunc);
  if (at >= 0) f.seekp(at);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  // A file that cannot be opened reads as an empty string, because the iterator is then at its end
  // from the start.
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A real store file with enough rows to span several pages.
void makeStoreWithRows(const std::string& file) {
  // Creates the file and its kv table. The store is a temporary that closes at the end of this
  // statement, before the raw connection opens.
  eng::openSqliteStore(file)->setString("key0", "first");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // One transaction for the 199 inserts, which would otherwise be committed one by one. Their
  // values alone come to 19900 bytes, so at 4096 bytes a page they need at least five pages.
  std::string sql = "BEGIN;";
  for (int i = 1; i < 200; ++i)
    sql += "INSERT INTO kv VALUES('key" + std::to_string(i) + "', 'string', '" +
           std::string(100, 'x') + "');";
  sql += "COMMIT;";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// A way to leave a bad file at the given path, run while no store is open on it.
struct DamageCase {
  const char* name;
  std::function<void(const std::string& file)> damage;
};

const DamageCase kDamageCases[] = {
    {"garbage bytes", [](const std::string& f) { writeBytes(f, std::string(5000, '\x5a')); }},
    {"text file", [](const std::string& f) { writeBytes(f, "IsLocalAppLanguage=true\n"); }},
    {"damaged pages",
     [](const std::string& f) {
       makeStoreWithRows(f);
       // Keeps the first 4096 bytes and ruins the next three pages, up to byte 16383. The header
       // still looks like a database, so the damage shows only once those pages are read.
       writeBytes(f, std::string(4096 * 3, '\xff'), 4096);
     }},
    {"damaged header",
     [](const std::string& f) {
       makeStoreWithRows(f);
       // Replaces exactly the 16 bytes that hold SQLite's file signature; everything behind them
       // is still a good store.
       writeBytes(f, "not a database!!", 0);
     }},
};

TEST(StoreRecovery, DamagedFileIsMovedAsideAndAFreshStoreIsUsed) {
  for (const auto& c : kDamageCases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so the file moved aside gets number 1 every time.
    mmtest::ScratchDir dir;
    auto file = dir.file("store.db");
    c.damage(file);
    // Read before the store opens, to compare with the file moved aside.
    std::string before = readBytes(file);

    mmtest::LogCatcher log;
    auto s = eng::openSqliteStore(file);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(file + ".corrupt-1"), std::string::npos) << log.lines[0];
    // The old bytes are kept, untouched, beside the fresh file.
    EXPECT_EQ(readBytes(file + ".corrupt-1"), before);

    EXPECT_EQ(s->getInt("key1", -1), -1);
    s->setInt("fresh", 8);
    EXPECT_EQ(s->getInt("fresh"), 8);
    s.reset();
    auto again = eng::openSqliteStore(file);
    EXPECT_EQ(again->getInt("fresh"), 8);
    // Still one line: the second open found the fresh file in order and moved nothing.
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST(StoreRecovery, EachBadFileGetsItsOwnNumber) {
  mmtest::ScratchDir dir;
  auto file = dir.file("store.db");
  mmtest::LogCatcher log;
  for (int round = 1; round <= 2; ++round) {
    // Replaces the whole file, including the fresh store that round 1 left in its place.
    writeBytes(file, "garbage round " + std::to_string(round) + std::string(2000, '#'));
    eng::openSqliteStore(file);
  }
  EXPECT_EQ(log.lines.size(), 2u);
  // Fifteen characters reach just past the round number, so the two checks also show that the
  // second move did not overwrite the first file.
  EXPECT_EQ(readBytes(file + ".corrupt-1").substr(0, 15), "garbage round 1");
  EXPECT_EQ(readBytes(file + ".corrupt-2").substr(0, 15), "garbage round 2");
}

// Pages the store changed since it opened sit in the log until it closes,
// and closing writes them back whole: the file scribbled over while the
// store is open comes back with every value the store holds.
TEST(StoreRecovery, FileOverwrittenWhileOpenIsWrittenBackFromTheLog) {
  mmtest::ScratchDir dir;
  auto file = dir.file("store.db");
  auto s = eng::openSqliteStore(file);
  s->setInt("old", 1);
  // The file is emptied and refilled in place, not swapped for another, so the handle the store
  // holds now leads to these bytes.
  writeBytes(file, std::string(8192, '\x13'));

  mmtest::LogCatcher log;
  s->setInt("after", 2);
  EXPECT_EQ(s->getInt("old"), 1);
  EXPECT_EQ(s->getInt("after"), 2);
  s.reset();
  auto again = eng::openSqliteStore(file);
  EXPECT_EQ(again->getInt("old"), 1);
  EXPECT_EQ(again->getInt("after"), 2);
  EXPECT_TRUE(log.lines.empty()) << log.lines[0];
  EXPECT_FALSE(std::filesystem::exists(file + ".corrupt-1"));
}

// Damage the store has to read (another program changed the file, so what
// it had read before counts no more) is met by the next write: the file is
// moved aside and the write goes into the fresh one.
TEST(StoreRecovery, DamageMetByAWriteIsReplacedAndTheWriteKept) {
  mmtest::ScratchDir dir;
  auto file = dir.file("store.db");
  makeStoreWithRows(file);
  auto s = eng::openSqliteStore(file);
  // Brings pages into the store's memory before the damage. The insert below is what makes the
  // store read them again.
  ASSERT_EQ(s->getString("key150"), std::string(100, 'x'));
  // Another connection adds a row, then every page but the first goes bad
  // in the file (what that connection changed is still in the log).
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  EXPECT_EQ(
      sqlite3_exec(other, "INSERT INTO kv VALUES('zzz', 'int', 1)", nullptr, nullptr, nullptr),
      SQLITE_OK);
  // The store still has the file open, so this is not the last connection to close and SQLite
  // leaves the log in place.
  sqlite3_close(other);
  auto size = static_cast<size_t>(std::filesystem::file_size(file));
  // Makes sure that there are pages behind the first one, and keeps `size - 4096` below from
  // wrapping round.
  ASSERT_GT(size, 4096u * 4);
  writeBytes(file, std::string(size - 4096, '\xff'), 4096);

  mmtest::LogCatcher log;
  s->setString("key150", "after");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(file + ".corrupt-1"), std::string::npos) << log.lines[0];
  EXPECT_EQ(s->getString("key150"), "after");
  s.reset();
  // A value kept only in memory would be gone after the reset, so this shows that the write
  // reached the fresh file.
  EXPECT_EQ(eng::openSqliteStore(file)->getString("key150"), "after");
}

TEST(StoreRecovery, UnwritableDirectoryFallsBackToMemory) {
  mmtest::ScratchDir dir;
  // A regular file where the directory should be: nothing can be created
  // below it, whatever the user's rights.
  writeBytes(dir.file("blocker"), "x");
  auto file = dir.file("blocker") + "/sub/store.db";
  mmtest::LogCatcher log;
  auto s = eng::openSqliteStore(file);
  // Even with no file to be had the caller gets a working store, not null.
  ASSERT_TRUE(s);
  EXPECT_EQ(log.lines.size(), 1u);
  s->setInt("k", 5);
  EXPECT_EQ(s->getInt("k"), 5);
  // The blocking file must not be moved aside or overwritten as if it were a damaged store.
  EXPECT_EQ(readBytes(dir.file("blocker")), "x");
}

TEST(StoreRecovery, MissingDirectoryIsCreated) {
  mmtest::ScratchDir dir;
  // Two levels are missing, so creating just the last one would not be enough.
  auto file = dir.file("a/b/store.db");
  {
    auto s = eng::openSqliteStore(file);
    s->setFloat("f", 1.25f);
  }
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FLOAT_EQ(eng::openSqliteStore(file)->getFloat("f"), 1.25f);
}

}  // namespace
