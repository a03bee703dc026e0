#include "toolkit/SkeletonCache.h"

#include <algorithm>
#include <array>

#include "engine/base/log.h"
#include "engine/services/services.h"

namespace {

// Store keys of the cache bookkeeping.
constexpr const char* kIndexKey = "SpineIndex";
constexpr const char* kResetKey = "SpineResetData";
constexpr const char* kFirstTimeKey = "IsAppOpenFirsTime_Spine";
constexpr const char* kFlagPrefix = "SpineDataFlag_";
constexpr const char* kSlotPrefix = "SpineDataIndexNumber_";
constexpr int kFirstRecord = 1000;
constexpr int kPreparedSlots = 100;

// The table of parsed skeletons, for the whole run. `filled` marks slots that
// hold data parsed in this run, so a flag left in the store by an earlier run
// never hands out an empty slot.
struct CacheTable {
  std::array<std::shared_ptr<eng::SkeletonData>, kSkeletonCacheSlots> data;
  std::array<std::shared_ptr<eng::Atlas>, kSkeletonCacheSlots> atlas;
  std::array<bool, kSkeletonCacheSlots> filled{};
};

CacheTable& table() {
  static CacheTable t;
  return t;
}

void storeBool(const std::string& key, bool v) {
  eng::store().setBool(key, v);
  eng::store().flush();
}
void storeInt(const std::string& key, int v) {
  eng::store().setInt(key, v);
  eng::store().flush();
}
void storeString(const std::string& key, const std::string& v) {
  eng::store().setString(key, v);
  eng::store().flush();
}

// First node after start-up: empty data in slots 1..100, fresh counters.
void prepareTable() {
  if (eng::store().getBool(kFirstTimeKey)) return;
  auto& t = table();
  for (int i = 1; i <= kPreparedSlots; ++i) {
    t.data[i] = eng::createEmptySkeletonData();
    t.atlas[i].reset();
    t.filled[i] = false;
  }
  storeInt(kIndexKey, 1);
  storeBool(kFirstTimeKey, true);
  storeInt(kResetKey, kFirstRecord);
}

bool usableSlot(int i) { return i >= 1 && i < kSkeletonCacheSlots; }

}  // namespace

std::shared_ptr<eng::SkeletonData> GetCachedSkeletonData(const std::string& skeletonFile,
                                                         const std::string& atlasFile,
                                                         float scale) {
  prepareTable();
  auto& t = table();
  auto& st = eng::store();
  const std::string flagKey = kFlagPrefix + atlasFile;
  const std::string slotKey = kSlotPrefix + atlasFile;

  if (st.getBool(flagKey)) {
    int i = st.getInt(slotKey);
    if (usableSlot(i) && t.filled[i]) {
      eng::log("%s Created From Cache Animations ", atlasFile.c_str());
      eng::log("FileName ==> %s", atlasFile.c_str());
      eng::log("IndexNumber ==> %d", i);
      eng::log("ownsSkeletonData====%d", 0);
      return t.data[i];
    }
    // A flag without data of this run: parse again below.
  }

  auto atlas = eng::loadAtlas(atlasFile);
  if (!atlas) eng::log("Error reading atlas file.");
  std::string error;
  std::shared_ptr<eng::SkeletonData> data;
  if (atlas) data = eng::loadSkeletonData(skeletonFile, atlas, scale, &error);
  eng::log("%s Created From File ", atlasFile.c_str());

  int i = st.getInt(kIndexKey);
  if (usableSlot(i)) {
    storeBool(flagKey, true);
    t.data[i] = data;
    t.atlas[i] = atlas;
    t.filled[i] = true;
    storeInt(slotKey, i);
    eng::log("FileName ==> %s", atlasFile.c_str());
    eng::log("IndexNumber ==> %d", i);
    storeInt(kIndexKey, i + 1);
    int r = st.getInt(kResetKey);
    storeString(std::to_string(r), atlasFile);
    storeInt(kResetKey, r + 1);
  } else {
    // Every slot taken: the skeleton is used without being cached.
    eng::log("Skeleton cache full, %s not cached", atlasFile.c_str());
  }

  if (!data) {
    if (!atlas || error.empty())
      eng::log("Error reading skeleton data file.");
    else
      eng::log("%s", error.c_str());
  }
  return data;
}

std::shared_ptr<eng::SkeletonAnimation> CreateSkeletonWithCache(const std::string& skeletonFile,
                                                                const std::string& atlasFile,
                                                                float scale) {
  auto data = GetCachedSkeletonData(skeletonFile, atlasFile, scale);
  return eng::SkeletonAnimation::createWithData(data, skeletonFile);
}

void ResetSkeletonCacheBookkeeping() {
  auto& st = eng::store();
  // The cache writes one record per slot it fills, so the counter never
  // passes this; a larger stored value is damage, and trusting it would run
  // the clearing below that many rounds at start-up.
  constexpr int kLastRecord = kFirstRecord + kSkeletonCacheSlots - 1;
  if (int stored = st.getInt(kResetKey); stored > kLastRecord)
    eng::log("SpineResetData %d is more than the cache can write, clearing up to %d", stored,
             kLastRecord);
  // Clear the flags of every atlas recorded in the previous run.
  for (int n = kFirstRecord; n <= std::min(st.getInt(kResetKey), kLastRecord); ++n) {
    std::string name = st.getString(std::to_string(n));
    eng::log("%s", name.c_str());
    storeBool(kFlagPrefix + name, false);
  }
  storeInt(kIndexKey, 1);
  storeBool(kFirstTimeKey, false);
  storeInt(kResetKey, kFirstRecord);
}

void ClearSkeletonCacheTable() {
  auto& t = table();
  t.data.fill(nullptr);
  t.atlas.fill(nullptr);
  t.filled.fill(false);
}

int SkeletonCacheFilledSlots() {
  int n = 0;
  for (bool f : table().filled) n += f ? 1 : 0;
  return n;
}
