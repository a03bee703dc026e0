#include "engine/base/file_stamp.h"

#include <sys/stat.h>

#include <chrono>

namespace eng {

namespace {

// File times move in steps of the kernel's coarse clock (a few
// milliseconds); a change this close before a stamp was taken may hide
// another one after it.
constexpr int64_t kSettledNs = 2'000'000'000;

int64_t ns(const struct timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

}  // namespace

FileStamp FileStamp::of(const std::string& path) {
  FileStamp s;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
  s.device = uint64_t(st.st_dev);
  s.inode = uint64_t(st.st_ino);
  s.size = uint64_t(st.st_size);
  const int64_t m = ns(st.st_mtim), c = ns(st.st_ctim);
  s.changedNs = m > c ? m : c;
  s.takenNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
  s.valid = true;
  return s;
}

bool FileStamp::stillMatches(const FileStamp& now) const {
  return valid && now.valid && device == now.device && inode == now.inode && size == now.size &&
         changedNs == now.changedNs && takenNs - changedNs >= kSettledNs;
}

}  // namespace eng
