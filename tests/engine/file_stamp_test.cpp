// A file's stamp vouches for it only while it is the same file, unchanged,
// and changed long enough before the stamp that no later change could hide
// in the same tick of the file clock.
#include "engine/base/file_stamp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kSecond = 1'000'000'000;

class FileStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("mm-stamp-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    file_ = (dir_ / "table.plist").string();
    write(file_, "<plist>one</plist>");
  }
  void TearDown() override { fs::remove_all(dir_); }
  static void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // The file's stamp as if taken three seconds after its last change.
  eng::FileStamp settled() const {
    eng::FileStamp s = eng::FileStamp::of(file_);
    s.takenNs = s.changedNs + 3 * kSecond;
    return s;
  }
  fs::path dir_;
  std::string file_;
};

}  // namespace

TEST_F(FileStampTest, VouchesOnlyForTheSameSettledFile) {
  struct Case {
    const char* name;
    void (*change)(const std::string& file, const fs::path& dir);
    bool stillMatches;
  };
  const std::vector<Case> cases = {
      {"left alone", [](const std::string&, const fs::path&) {}, true},
      {"new contents of another size",
       [](const std::string& f, const fs::path&) { write(f, "<plist>three</plist>"); }, false},
      {"same size, later time",
       [](const std::string& f, const fs::path&) {
         write(f, "<plist>two</plist>");
         fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(5));
       },
       false},
      {"replaced by another file",
       [](const std::string& f, const fs::path& d) {
         const std::string other = (d / "other").string();
         write(other, "<plist>one</plist>");
         fs::rename(other, f);
       },
       false},
      {"gone", [](const std::string& f, const fs::path&) { fs::remove(f); }, false},
  };
  for (const Case& c : cases) {
    write(file_, "<plist>one</plist>");
    const eng::FileStamp known = settled();
    ASSERT_TRUE(known.valid);
    c.change(file_, dir_);
    EXPECT_EQ(known.stillMatches(eng::FileStamp::of(file_)), c.stillMatches) << c.name;
  }
}

TEST_F(FileStampTest, AStampTakenRightAfterAChangeNeverVouches) {
  // Written a moment ago: a second write within the same clock tick, of
  // the same size, would leave the same stamp, so this one is not trusted.
  const eng::FileStamp fresh = eng::FileStamp::of(file_);
  ASSERT_TRUE(fresh.valid);
  EXPECT_FALSE(fresh.stillMatches(eng::FileStamp::of(file_)));
  // Nor does a stamp of no file, or of a directory.
  EXPECT_FALSE(eng::FileStamp::of((dir_ / "absent").string()).valid);
  EXPECT_FALSE(eng::FileStamp::of(dir_.string()).valid);
  eng::FileStamp none;
  EXPECT_FALSE(none.stillMatches(none));
}
