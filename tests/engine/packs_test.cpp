// Studio packs laid over the default pack: which folders are packs, where
// each file is found, and what the log says about it.
#include "engine/core/packs.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "engine/core/texture.h"
#include "render_fixtures.h"

using namespace eng;
using fixtures::pixelAt;

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, so callers can name nested paths. The default single byte is
// enough where only a file's name matters. The stream is a temporary, closed at the end of the
// statement, so the bytes can be read back at once.
void put(const std::string& path, const std::string& bytes = "x") {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The fixture's own directory plays the default pack, and each test lays further temporary folders
// over it.
class PacksTest : public fixtures::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A studio file counts as the game's only if its bare name is among these. Their content is no
    // picture, so tests that decode one write a real PNG over it first.
    for (const char* name : {"Tool.png", "Room.png", "Cry.mp3", "MultiLanguage.plist"})
      put(dir.file(name));
  }
  void TearDown() override {
    TextureCache::instance().setSearchPath("");
    EngineTest::TearDown();
  }
  Pack open(const std::string& path) {
    Pack p;
    std::vector<std::string> unknown;
    std::string error;
    // EXPECT, not ASSERT, because gtest's ASSERT macros need a function returning void. After a
    // failure the test goes on with whatever the pack then holds.
    EXPECT_TRUE(openPack(path, dir.path(), p, unknown, error)) << error;
    return p;
  }
};

TEST_F(PacksTest, AFolderThatIsNoPackIsRefusedSayingWhy) {
  fixtures::TempDir studio;
  // Serves two cases below: its path is the "a file" case, and as the folder's sole content it
  // gives the count of 1.
  put(studio.file("notes.txt"));
  fixtures::TempDir twice;
  put(twice.file("images/Tool.png"));
  put(twice.file("old/Tool.png"));
  fixtures::TempDir empty;
  const struct {
    const char* name;
    std::string path;
    const char* says;
  } cases[] = {
      {"no such folder", studio.file("nothing"), "does not exist"},
      {"a file", studio.file("notes.txt"), "is no folder"},
      {"an empty folder", empty.path(), "holds no file of the game's pack (it is empty)"},
      {"only other files", studio.path(), "none of its 1 files has the name of a file"},
      {"one name twice", twice.path(), "holds Tool.png twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pack p;
    std::vector<std::string> unknown;
    std::string error;
    EXPECT_FALSE(openPack(c.path, dir.path(), p, unknown, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(PacksTest, EachFileComesFromTheFirstPackThatHoldsIt) {
  fixtures::TempDir lower, upper;
  put(lower.file("images/Tool.png"));
  // Found by its bare name however deep it lies.
  put(lower.file("sounds/deep/Cry.mp3"));
  put(lower.file(".hidden/Room.png"));  // hidden folders are left out
  put(lower.file("Tool_old.png"));      // no file of the game
  put(upper.file("Tool.png"));
  Pack l;
  std::vector<std::string> unknown;
  std::string error;
  ASSERT_TRUE(openPack(lower.path(), dir.path(), l, unknown, error)) << error;
  // The hidden Room.png appears neither here nor among the pack's files.
  EXPECT_EQ(unknown, std::vector<std::string>{"Tool_old.png"});
  EXPECT_EQ(l.files.count("Room.png"), 0u);

  auto& cache = TextureCache::instance();
  // Order is priority: Tool.png is in both packs and must come from the upper one, listed first.
  cache.setPacks(dir.path(), {open(upper.path()), l});
  fixtures::LogCapture logs;
  const struct {
    const char* file;
    // An empty pack means the default one, whose path is also given for a name no pack holds.
    std::string path, pack;
  } cases[] = {
      {"Tool.png", upper.file("Tool.png"), upper.path()},
      {"Cry.mp3", lower.file("sounds/deep/Cry.mp3"), lower.path()},
      {"Room.png", dir.file("Room.png"), ""},
      {"Unknown.png", dir.file("Unknown.png"), ""},
  };
  // The second round must add no log line. The exact list below also fixes the order, that of
  // first asking.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      EXPECT_EQ(cache.fullPath(c.file), c.path);
      EXPECT_EQ(cache.packOf(c.file), c.pack);
    }
  }
  // Which pack a replaced file came from, once each; nothing for the rest.
  EXPECT_EQ(logs.lines, (std::vector<std::string>{
                            "Pack: \"Tool.png\" from " + upper.path(),
                            "Pack: \"Cry.mp3\" from " + lower.path(),
                        }));
  std::string text;
  EXPECT_TRUE(readAssetFile("Tool.png", text));
  EXPECT_TRUE(assetExists("Cry.mp3"));
}

// A studio's straight-colour picture beside the generator's premultiplied
// ones: each is drawn with its own colour.
TEST_F(PacksTest, AStudioPictureWithStraightColourSitsBesideTheDefaultOnes) {
  // Each colour times alpha over 255: 200 * 128 / 255 = 100.4, kept as 100.
  const Color4B colour{200, 100, 50, 128}, premultiplied{100, 50, 25, 128};
  // The default picture as the generator writes it: premultiplied, and saying so.
  Image stored = makeImage(2, 2, premultiplied);
  ASSERT_TRUE(writePng(dir.file("Room.png"), stored));
  std::string png;
  ASSERT_TRUE(readAssetFile("Room.png", png));
  // Length 13, type, then 13 letters of data. The size is passed explicitly because the literal
  // starts with zero bytes, which would otherwise end the string at once.
  const std::string chunk("\0\0\0\x0dmmPApremultiplied", 4 + 4 + 13);
  // 33 is the 8-byte signature plus the 25-byte header chunk, so the mark lands before the image
  // data.
  std::string marked = png.substr(0, 33) + chunk;
  // A PNG checksum covers type and data but not the length, hence the offset of 4.
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), 4 + 13));
  for (int k = 0; k < 4; ++k) marked += char(crc >> (24 - 8 * k));
  put(dir.file("Room.png"), marked + png.substr(33));
  fixtures::TempDir studio;
  // Unlike put, writePng makes no folders and fails without this one.
  fs::create_directories(studio.file("images"));
  fixtures::writeSolidPng(studio.file("images/Tool.png"), 2, 2, colour);

  auto& cache = TextureCache::instance();
  cache.setPacks(dir.path(), {open(studio.path())});
  // Multiplying the marked picture again would turn its red from 100 to 50.
  EXPECT_EQ(pixelAt(cache.addImage("Room.png")->image(), 1, 1), premultiplied);
  EXPECT_EQ(pixelAt(cache.addImage("Tool.png")->image(), 1, 1), premultiplied);
}

// A studio picture of another size than the default one is said once: a
// level may compute a working point from its edges.
TEST_F(PacksTest, AStudioPictureOfAnotherSizeIsSaidOnce) {
  fixtures::writeSolidPng(dir.file("Tool.png"), 4, 6, Color4B{1, 2, 3, 255});
  fixtures::writeSolidPng(dir.file("Room.png"), 4, 6, Color4B{1, 2, 3, 255});
  fixtures::TempDir studio;
  fixtures::writeSolidPng(studio.file("Tool.png"), 5, 6, Color4B{9, 9, 9, 255});
  // Same size as the default, so this one must stay unmentioned.
  fixtures::writeSolidPng(studio.file("Room.png"), 4, 6, Color4B{9, 9, 9, 255});
  auto& cache = TextureCache::instance();
  cache.setPacks(dir.path(), {open(studio.path())});
  fixtures::LogCapture logs;
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(cache.addImage("Tool.png"), nullptr);
    ASSERT_NE(cache.addImage("Room.png"), nullptr);
  }
  EXPECT_EQ(logs.countContaining("\"Tool.png\" from " + studio.path() +
                                 " is 5 x 6, the default pack's 4 x 6"),
            1u);
  // Counts size lines for any picture, so Room.png gave none.
  EXPECT_EQ(logs.countContaining("the default pack's"), 1u);
}

}  // namespace
