// Parses each skeleton once per run and hands the parsed data to every later
// node built from the same atlas file. A 200-slot table in memory (slot 0
// unused) plus bookkeeping in the persistent store, which start-up resets so
// that only the in-memory table decides what is cached in a run.
#pragma once

#include <memory>
#include <string>

#include "engine/skeleton/skeleton.h"

constexpr int kSkeletonCacheSlots = 200;

// Builds a skeletal node from the two files through the cache (keyed by the
// atlas file name). A file that cannot be read gives a node that shows
// nothing.
std::shared_ptr<eng::SkeletonAnimation> CreateSkeletonWithCache(const std::string& skeletonFile,
                                                                const std::string& atlasFile,
                                                                float scale = 1);
// The cache lookup alone: the shared data for the pair (null when the files
// cannot be read).
std::shared_ptr<eng::SkeletonData> GetCachedSkeletonData(const std::string& skeletonFile,
                                                         const std::string& atlasFile,
                                                         float scale = 1);

// Start-up: clears "SpineDataFlag_" of every atlas recorded under 1000 ..
// "SpineResetData", then "SpineIndex" = 1, "IsAppOpenFirsTime_Spine" =
// false, "SpineResetData" = 1000 (each write flushed).
void ResetSkeletonCacheBookkeeping();

// Empties the in-memory table, as a new process starts (tests).
void ClearSkeletonCacheTable();
// Number of slots holding parsed data of this run (tests, diagnostics).
int SkeletonCacheFilledSlots();
