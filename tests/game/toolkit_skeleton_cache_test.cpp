// The skeleton-data cache: parse once per run, its store bookkeeping, and a
// restart with a persistent store file.
#include "toolkit/SkeletonCache.h"
#include "toolkit_support.h"

namespace {

using mmtest::ToolkitTest;

// Cached data lives in a table in memory, while its bookkeeping lives in the store. These tests
// swap the memory store for a file, so that emptying the table and reopening the file stands in
// for a restart.
class ToolkitSkeletonCacheTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    mmtest::writeText(assets / "Boy.json", mmtest::skeletonJson());
    mmtest::writeText(assets / "Boy.atlas", mmtest::atlasText("Dr.png"));
    // Kept in the asset folder, so each test starts with a new store and TearDown deletes it with
    // the rest.
    storeFile = (assets / "store.sqlite").string();
    startProcess();
  }
  void TearDown() override {
    // The table is not part of the fixture and would carry its skeletons into the next test, so it
    // is emptied before the base class drops textures and services.
    ClearSkeletonCacheTable();
    ToolkitTest::TearDown();
  }
  // A new process: the persistent store reopened, an empty table, and the
  // start-up reset of the bookkeeping.
  void startProcess(bool resetBookkeeping = true) {
    // Replaces the store in use, so references taken from eng::store() before this call must be
    // fetched again.
    eng::setStore(eng::openSqliteStore(storeFile));
    ClearSkeletonCacheTable();
    if (resetBookkeeping) ResetSkeletonCacheBookkeeping();
  }
  std::string storeFile;
};

TEST_F(ToolkitSkeletonCacheTest, SecondBuildInARunComesFromTheCache) {
  auto first = CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  ASSERT_NE(first->getSkeletonData(), nullptr);
  // The log lines tell which path a build took, so the tests count them: one parse here, and still
  // one after the second build.
  EXPECT_EQ(countLogs("Dr.atlas Created From File "), 1u);
  auto second = CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  EXPECT_EQ(countLogs("Dr.atlas Created From File "), 1u);
  EXPECT_EQ(countLogs("Dr.atlas Created From Cache Animations "), 1u);
  EXPECT_EQ(countLogs("IndexNumber ==> 1"), 2u);
  EXPECT_EQ(countLogs("ownsSkeletonData====0"), 1u);
  // Both nodes point to the same data, which is why the second one is logged as not owning it.
  EXPECT_EQ(second->getSkeletonData(), first->getSkeletonData());
}

TEST_F(ToolkitSkeletonCacheTest, BookkeepingKeysFollowEachNewSkeleton) {
  // The returned nodes are dropped at once; the bookkeeping and the cached data do not depend on
  // them.
  CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  CreateSkeletonWithCache("Boy.json", "Boy.atlas");
  CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  auto& st = eng::store();
  EXPECT_TRUE(st.getBool("IsAppOpenFirsTime_Spine"));
  EXPECT_TRUE(st.getBool("SpineDataFlag_Dr.atlas"));
  EXPECT_TRUE(st.getBool("SpineDataFlag_Boy.atlas"));
  // Slots are numbered from 1 in order of first use. The third call finds Dr.atlas already known
  // and uses no new number.
  EXPECT_EQ(st.getInt("SpineDataIndexNumber_Dr.atlas"), 1);
  EXPECT_EQ(st.getInt("SpineDataIndexNumber_Boy.atlas"), 2);
  // The next free slot: two are taken, so the counter stands at 3.
  EXPECT_EQ(st.getInt("SpineIndex"), 3);
  // Names are also recorded under number keys from 1000 up, and SpineResetData holds the next free
  // key. After two names that is 1002, which tells the start-up reset where the list ends.
  EXPECT_EQ(st.getString("1000"), "Dr.atlas");
  EXPECT_EQ(st.getString("1001"), "Boy.atlas");
  EXPECT_EQ(st.getInt("SpineResetData"), 1002);
  EXPECT_EQ(SkeletonCacheFilledSlots(), 2);
}

TEST_F(ToolkitSkeletonCacheTest, AfterARestartTheFirstBuildParsesAgain) {
  CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  CreateSkeletonWithCache("Boy.json", "Boy.atlas");

  // Leaves the reset out at first, so the old run's records can be seen before they are cleared.
  startProcess(/*resetBookkeeping=*/false);
  // The old run's flag is still in the store until start-up clears it.
  EXPECT_TRUE(eng::store().getBool("SpineDataFlag_Dr.atlas"));
  logs.clear();
  ResetSkeletonCacheBookkeeping();
  EXPECT_EQ(countLogs("Dr.atlas"), 1u);  // each recorded name is logged
  EXPECT_EQ(countLogs("Boy.atlas"), 1u);
  auto& st = eng::store();
  // The reset finds these flags through the recorded names, then puts both counters back to their
  // first values.
  EXPECT_FALSE(st.getBool("SpineDataFlag_Dr.atlas"));
  EXPECT_FALSE(st.getBool("SpineDataFlag_Boy.atlas"));
  EXPECT_FALSE(st.getBool("IsAppOpenFirsTime_Spine"));
  EXPECT_EQ(st.getInt("SpineIndex"), 1);
  EXPECT_EQ(st.getInt("SpineResetData"), 1000);

  logs.clear();
  auto node = CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  EXPECT_NE(node->getSkeletonData(), nullptr);
  EXPECT_EQ(countLogs("Dr.atlas Created From File "), 1u);
  EXPECT_EQ(countLogs("Created From Cache"), 0u);
  // The counters started again, so Dr.atlas gets slot 1 and key 1000 as in a first run.
  EXPECT_EQ(st.getInt("SpineDataIndexNumber_Dr.atlas"), 1);
  EXPECT_EQ(st.getString("1000"), "Dr.atlas");
}

TEST_F(ToolkitSkeletonCacheTest, FreshStoreResetDoesNothingButTheCounters) {
  // An empty store has no recorded names, so nothing is logged and only the starting values are
  // written.
  eng::setStore(eng::openMemoryStore());
  logs.clear();
  ResetSkeletonCacheBookkeeping();
  EXPECT_TRUE(logs.empty());
  EXPECT_EQ(eng::store().getInt("SpineResetData"), 1000);
  EXPECT_EQ(eng::store().getInt("SpineIndex"), 1);
}

// A damaged counter far past anything the cache writes: the start-up clears
// the records it can have written, says so once, and starts afresh.
TEST_F(ToolkitSkeletonCacheTest, AHugeStoredCounterIsCappedAtStartUp) {
  CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  auto& st = eng::store();
  st.setInt("SpineResetData", 2000000000);
  // The store is reopened from its file next, so the damaged value has to be written out first.
  st.flush();
  logs.clear();
  startProcess();
  // Keys 1000 to 1199 make 200 records at most. Without the limit the reset would walk through
  // almost two billion keys.
  EXPECT_EQ(countLogs("SpineResetData 2000000000 is more than the cache can write, clearing up to "
                      "1199"),
            1u);
  EXPECT_FALSE(eng::store().getBool("SpineDataFlag_Dr.atlas"));
  EXPECT_EQ(eng::store().getInt("SpineResetData"), 1000);
  // One log line per record cleared, none for the damaged rest.
  EXPECT_LE(logs.size(), 210u);
}

TEST_F(ToolkitSkeletonCacheTest, AStaleFlagWithoutDataOfThisRunParsesAgain) {
  CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  // A new process whose start-up did not clear the store.
  startProcess(/*resetBookkeeping=*/false);
  logs.clear();
  // The flag in the store says cached, but the table is empty. The build must go by the data it
  // really has and parse the file, or the node would have no skeleton.
  auto node = CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  EXPECT_NE(node->getSkeletonData(), nullptr);
  EXPECT_EQ(countLogs("Dr.atlas Created From File "), 1u);
}

TEST_F(ToolkitSkeletonCacheTest, CachedDataOutlivesEveryNodeUsingIt) {
  {
    // The inner block ends the node's last reference after it has left the layer, so only the
    // cache still holds the data.
    auto node = CreateSkeletonWithCache("Dr.json", "Dr.atlas");
    layer->addChild(node);
    runUntil(0.1);
    layer->removeAllChildren();
  }
  auto again = CreateSkeletonWithCache("Dr.json", "Dr.atlas");
  ASSERT_NE(again->getSkeletonData(), nullptr);
  // Reads from the cached data itself: 1.5 s is the time of the last key of "Idle" in
  // skeletonJson.
  EXPECT_FLOAT_EQ(again->animationDuration("Idle"), 1.5f);
  EXPECT_EQ(countLogs("Created From Cache Animations "), 1u);
}

TEST_F(ToolkitSkeletonCacheTest, MissingFilesAreReportedAndGiveAnEmptyNode) {
  // A failed build still returns a node, so callers have to test its skeleton data, not the node
  // pointer.
  auto noAtlas = CreateSkeletonWithCache("Nobody.json", "Nobody.atlas");
  EXPECT_EQ(noAtlas->getSkeletonData(), nullptr);
  EXPECT_EQ(countLogs("Error reading atlas file."), 1u);
  // With an atlas present and the JSON absent, the failure comes one step later, in reading the
  // skeleton.
  mmtest::writeText(assets / "Broken.atlas", mmtest::atlasText("Dr.png"));
  auto noJson = CreateSkeletonWithCache("Broken.json", "Broken.atlas");
  EXPECT_EQ(noJson->getSkeletonData(), nullptr);
  // The line appears although the build gave no data, so it marks an attempt to parse, not a
  // success.
  EXPECT_GE(countLogs("Broken.atlas Created From File "), 1u);
}

}  // namespace
