// The default asset pack against the game: every file name the game's code
// loads is declared in assets/manifest/*.json, every declared file is in the
// generated pack with the declared pixel size, and the runtime reads the
// pack's skeletons, particle systems and translation table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/plist.h"
#include "engine/core/texture.h"
#include "engine/particles/particle_system.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Both macros have to be string literals supplied at compile time. The first is the root under
// which assets/manifest and Classes are looked up, the second the directory the pack's files are
// read from.
const std::string kSourceDir = MM_SOURCE_DIR;
const std::string kPackDir = MM_TEST_ASSET_DIR;

// Binary mode keeps PNG and MP3 bytes as they are on disk. A file that cannot be opened gives an
// empty string rather than an error, and the form checks below then report it as not a PNG, not an
// MP3 or not JSON.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The kind picks the check a file gets in the pack test. AtlasPage is apart from Image because the
// manifest gives it no size: its PNG is compared with the size its atlas states instead.
enum class Kind { Image, Sound, Particle, SkeletonJson, Atlas, AtlasPage, Font, Plist };

struct Declared {
  Kind kind;
  // Zero means no size was declared, and the size comparison is then skipped.
  int width = 0, height = 0;  // images with a declared size
};

// Everything the manifest promises, with patterns expanded.
struct Manifest {
  // Keyed by file name, so a name declared twice is checked once, with the recipe read last.
  std::map<std::string, Declared> files;
  std::set<std::string> patterns;   // printf-style names the manifest declares
  std::set<std::string> notInPack;  // names the game writes itself
  std::vector<std::string> skeletons;
  std::vector<std::string> translationKeys;
  std::map<std::string, std::string> englishWording;  // where the table words a key otherwise
  // A key is its own English text unless the table has an "en" wording for it.
  std::string englishText(const std::string& key) const {
    auto it = englishWording.find(key);
    return it == englishWording.end() ? key : it->second;
  }
};

// Turns each axis of a pattern into its list of numbers. An axis is either a [first, last] pair
// with both ends included or an object with a "values" list: [[1, 3], {"values": [5, 9]}] gives
// {1, 2, 3} and {5, 9}. A pair whose first number is above its last gives an empty axis, and the
// pattern then expands to no files.
std::vector<std::vector<int>> rangeValues(const json& ranges) {
  std::vector<std::vector<int>> out;
  for (const auto& r : ranges) {
    std::vector<int> v;
    if (r.is_array()) {
      for (int i = r.at(0).get<int>(); i <= r.at(1).get<int>(); ++i) v.push_back(i);
    } else {
      for (const auto& x : r.at("values")) v.push_back(x.get<int>());
    }
    out.push_back(v);
  }
  return out;
}

// Takes one value or two: an empty list must not be passed, and a third value would be ignored.
// The pattern needs as many integer conversions as there are values. Names are cut at 511
// characters by the buffer.
std::string format(const std::string& pattern, const std::vector<int>& values) {
  char buf[512];
  if (values.size() == 1) {
    std::snprintf(buf, sizeof buf, pattern.c_str(), values[0]);
  } else {
    std::snprintf(buf, sizeof buf, pattern.c_str(), values[0], values[1]);
  }
  return buf;
}

void addFile(Manifest& m, const std::string& name, Kind kind, const json& recipe) {
  Declared d{kind};
  // A size is [width, height] in pixels. It is taken from image recipes alone, so other kinds keep
  // 0 x 0.
  if (kind == Kind::Image && recipe.contains("size")) {
    d.width = recipe["size"][0].get<int>();
    d.height = recipe["size"][1].get<int>();
  }
  m.files[name] = d;
}

const Manifest& manifest() {
  // Built on the first call and shared by all the tests, so the reference stays valid for the
  // whole run. A manifest file that is not valid JSON throws out of that first call, and the next
  // call starts the reading again.
  static const Manifest m = [] {
    Manifest out;
    const std::vector<std::pair<std::string, Kind>> kinds = {{"images", Kind::Image},
                                                             {"sounds", Kind::Sound},
                                                             {"particles", Kind::Particle},
                                                             {"fonts", Kind::Font},
                                                             {"plists", Kind::Plist}};
    for (const auto& entry : fs::directory_iterator(kSourceDir + "/assets/manifest")) {
      if (entry.path().extension() != ".json") continue;
      const json doc = json::parse(readFile(entry.path()));
      for (const auto& [section, kind] : kinds) {
        if (doc.contains(section)) {
          for (const auto& [name, recipe] : doc[section].items()) addFile(out, name, kind, recipe);
        }
        // The pattern section's name comes from the plain one by dropping its final s: "images"
        // becomes "image_patterns". A section added to the list above has to follow the same
        // spelling.
        const std::string patternSection = section.substr(0, section.size() - 1) + "_patterns";
        if (!doc.contains(patternSection)) continue;
        for (const auto& p : doc[patternSection]) {
          const std::string pattern = p["pattern"];
          out.patterns.insert(pattern);
          const auto values = rangeValues(p["ranges"]);
          // Builds the product of the axes one axis at a time. It must start from a single empty
          // combination, since an empty list would leave nothing to extend. With axes {1, 2} and
          // {5, 9} the list grows from {} to {1}, {2} and then to {1,5}, {1,9}, {2,5}, {2,9}.
          std::vector<std::vector<int>> combos = {{}};
          for (const auto& axis : values) {
            std::vector<std::vector<int>> next;
            for (const auto& c : combos) {
              for (int v : axis) {
                next.push_back(c);
                next.back().push_back(v);
              }
            }
            combos = next;
          }
          for (const auto& c : combos) {
            // A fresh copy for each combination, so that one number's override does not leak into
            // the next.
            json recipe = p["recipe"];
            std::string key;
            // The override key joins the numbers with a dash: the combination {2, 5} looks up
            // "2-5", a single 2 looks up "2".
            for (size_t i = 0; i < c.size(); ++i) key += (i ? "-" : "") + std::to_string(c[i]);
            if (recipe.contains("by_value") && recipe["by_value"].contains(key)) {
              // Fields of the override replace those of the shared recipe and the rest stay, so
              // one number of a pattern can have its own size.
              recipe.update(recipe["by_value"][key]);
            }
            addFile(out, format(pattern, c), kind, recipe);
          }
        }
      }
      // These patterns excuse a name in the sources but add no files, so the pack is not searched
      // for them.
      if (doc.contains("declared_patterns")) {
        for (const auto& p : doc["declared_patterns"])
          out.patterns.insert(p["pattern"].get<std::string>());
      }
      if (doc.contains("skeletons")) {
        // One skeleton entry promises three files: the JSON, the atlas and the page picture, which
        // is the skeleton's name with .png unless the recipe names another page.
        for (const auto& [name, recipe] : doc["skeletons"].items()) {
          out.skeletons.push_back(name);
          out.files[name + ".json"] = {Kind::SkeletonJson};
          out.files[name + ".atlas"] = {Kind::Atlas};
          out.files[recipe.value("page", name + ".png")] = {Kind::AtlasPage};
        }
      }
      if (doc.contains("not_in_pack")) {
        // Kept out of files on purpose: the source scan accepts these names, while the pack test
        // does not expect them on disk.
        for (const auto& n : doc["not_in_pack"]) out.notInPack.insert(n.get<std::string>());
      }
      if (doc.contains("plists") && doc["plists"].contains("MultiLanguage.plist")) {
        const json& table = doc["plists"]["MultiLanguage.plist"];
        for (const auto& k : table["keys"]) {
          out.translationKeys.push_back(k.get<std::string>());
        }
        if (table.contains("translations")) {
          for (const auto& [key, row] : table["translations"].items())
            if (row.contains("en")) out.englishWording[key] = row["en"].get<std::string>();
        }
      }
    }
    return out;
  }();
  return m;
}

struct Literal {
  std::string text;
  std::string where;  // file:line
};

// String literals naming asset files in the game's sources.
std::vector<Literal> assetLiteralsInClasses() {
  // An escaped character is consumed as a pair, so \" does not end the literal. The raw string
  // needs its own delimiter because the pattern itself contains a parenthesis followed by a quote.
  static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
  static const std::regex assetName(R"(.*\.(png|mp3|plist|json|atlas|ttf)$)");
  std::vector<Literal> out;
  for (const auto& entry : fs::recursive_directory_iterator(kSourceDir + "/Classes")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    // The scan is textual and goes line by line: a quoted name in a comment counts as well, and a
    // literal has to open and close on the same line.
    std::istringstream lines(readFile(entry.path()));
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
      ++lineNo;
      for (auto it = std::sregex_iterator(line.begin(), line.end(), literal);
           it != std::sregex_iterator(); ++it) {
        const std::string text = (*it)[1];
        // A match also proves the text is not empty, which the look at its first character below
        // relies on.
        if (!std::regex_match(text, assetName)) continue;
        // A piece of a name built by concatenation (".png", "_Use.png").
        if (text[0] == '.' || text[0] == '_') continue;
        out.push_back(
            {text, fs::relative(entry.path(), kSourceDir).string() + ":" + std::to_string(lineNo)});
      }
    }
  }
  return out;
}

// Expands %d (%i, %02d ...) over 0..20 for undeclared patterns.
std::vector<std::string> expandSmall(const std::string& pattern) {
  static const std::regex conversion(R"(%[0-9]*[di])");
  // Counts the integer conversions. With none, or more than two, the result stays empty and the
  // caller reports the pattern as missing. One conversion gives 21 names, two give 21 x 21 = 441.
  const auto count = std::distance(std::sregex_iterator(pattern.begin(), pattern.end(), conversion),
                                   std::sregex_iterator());
  std::vector<std::string> out;
  if (count == 1) {
    for (int a = 0; a <= 20; ++a) out.push_back(format(pattern, {a}));
  } else if (count == 2) {
    for (int a = 0; a <= 20; ++a)
      for (int b = 0; b <= 20; ++b) out.push_back(format(pattern, {a, b}));
  }
  return out;
}

// A literal passes if it is a declared file or a name the game writes. One with a percent sign
// also passes if the manifest declares the same pattern text, or if an expansion of it is a
// declared file. The rest are gathered first, so one run lists them all with their places.
TEST(AssetManifest, DeclaresEveryFileTheGameLoads) {
  const auto& m = manifest();
  const auto literals = assetLiteralsInClasses();
  // Without this a scan that finds nothing would let the test pass.
  EXPECT_FALSE(literals.empty()) << "no asset names found under Classes/";
  std::vector<std::string> missing;
  for (const auto& lit : literals) {
    if (m.files.count(lit.text) || m.notInPack.count(lit.text)) continue;
    if (lit.text.find('%') != std::string::npos) {
      if (m.patterns.count(lit.text)) continue;
      // One declared file among the expansions is enough, because the code's real range of numbers
      // is not known here.
      bool any = false;
      for (const auto& name : expandSmall(lit.text)) any = any || m.files.count(name) > 0;
      if (any) continue;
    }
    missing.push_back(lit.text + "  (" + lit.where + ")");
  }
  std::string list;
  for (const auto& s : missing) list += "\n  " + s;
  EXPECT_TRUE(missing.empty()) << missing.size()
                               << " names the code loads are not in the manifest:" << list;
}

// PNG width/height from the IHDR chunk; (0, 0) when the file is not a PNG.
std::pair<int, int> pngSize(const std::string& bytes) {
  static const std::string sig("\x89PNG\r\n\x1a\n", 8);
  // The header is laid out as 8 signature bytes, a 4-byte chunk length, the chunk type at 12, the
  // width at 16 and the height at 20, so 24 bytes are the least that can be read.
  if (bytes.size() < 24 || bytes.compare(0, 8, sig) != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  auto be32 = [&](size_t at) {
    // The casts matter where char is signed: a byte of 0x80 or more would otherwise turn negative
    // and set all the bits above it. The bytes 00 00 01 2C give 300.
    return int((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) |
               (uint8_t(bytes[at + 2]) << 8) | uint8_t(bytes[at + 3]));
  };
  return {be32(16), be32(20)};
}

// Looks at the start of the file without decoding it: either an ID3 tag or a frame header, whose
// first eleven bits are set. For FF FB the second byte masked with E0 is E0, so it passes. The
// minimum length also makes the indexing valid for empty files.
bool looksLikeMp3(const std::string& bytes) {
  if (bytes.size() < 256) return false;
  if (bytes.compare(0, 3, "ID3") == 0) return true;
  return uint8_t(bytes[0]) == 0xFF && (uint8_t(bytes[1]) & 0xE0) == 0xE0;
}

TEST(AssetPack, HoldsEveryDeclaredFileInItsDeclaredForm) {
  const auto& m = manifest();
  // Guards against a manifest that was hardly read, with which the loop below would prove little.
  ASSERT_GT(m.files.size(), 100u);
  std::vector<std::string> bad;
  for (const auto& [name, d] : m.files) {
    const fs::path path = fs::path(kPackDir) / name;
    if (!fs::exists(path)) {
      bad.push_back(name + ": missing");
      continue;
    }
    const std::string bytes = readFile(path);
    switch (d.kind) {
      case Kind::Image:
      case Kind::AtlasPage: {
        const auto [w, h] = pngSize(bytes);
        // pngSize answers (0, 0) for anything it does not recognise, so a zero width stands for a
        // file that is not a PNG.
        if (w == 0) {
          bad.push_back(name + ": not a PNG");
        } else if (d.width && (w != d.width || h != d.height)) {
          bad.push_back(name + ": " + std::to_string(w) + "x" + std::to_string(h) + ", declared " +
                        std::to_string(d.width) + "x" + std::to_string(d.height));
        }
        break;
      }
      case Kind::Sound:
        if (!looksLikeMp3(bytes)) bad.push_back(name + ": empty or not an MP3");
        break;
      case Kind::Font:
        // The explicit length of 4 is needed because the signature begins with a zero byte; built
        // from the bare literal, the string would be empty.
        if (bytes.size() < 1000 || (bytes.compare(0, 4, std::string("\0\1\0\0", 4)) != 0 &&
                                    bytes.compare(0, 4, "OTTO") != 0))
          bad.push_back(name + ": not a TrueType font");
        break;
      case Kind::SkeletonJson:
        // accept checks the syntax and returns false on bad input, where parse would throw and end
        // the test before the other files were looked at.
        if (!json::accept(bytes)) bad.push_back(name + ": not JSON");
        break;
      case Kind::Particle:
      case Kind::Plist: {
        pugi::xml_document doc;
        // A missing child gives a null node whose own children are null too, so the chain needs no
        // check in between.
        if (!doc.load_buffer(bytes.data(), bytes.size()) || !doc.child("plist").child("dict"))
          bad.push_back(name + ": not an XML plist dictionary");
        break;
      }
      case Kind::Atlas:
        if (bytes.find("size:") == std::string::npos) bad.push_back(name + ": not an atlas");
        break;
    }
  }
  std::string list;
  for (const auto& s : bad) list += "\n  " + s;
  EXPECT_TRUE(bad.empty()) << bad.size() << " pack files are wrong:" << list;
}

// Every picture of the pack says it holds premultiplied colour, and every
// one does: no channel is brighter than its alpha. Straight colour at a soft
// edge (a light pixel half covered) would break that, which the
// half-transparent pixels the pack has show.
TEST(AssetPack, PicturesArePremultipliedAsEachSays) {
  size_t pictures = 0, soft = 0;
  std::vector<std::string> bad, unmarked;
  for (const auto& [name, d] : manifest().files) {
    if (d.kind != Kind::Image && d.kind != Kind::AtlasPage) continue;
    const std::string bytes = readFile(fs::path(kPackDir) / name);
    // The mark and the pixels are checked apart, since a file can carry the mark and still hold
    // straight colour.
    if (!eng::pngSaysPremultiplied(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
      unmarked.push_back(name);
    eng::Image img = eng::decodeImageFile((fs::path(kPackDir) / name).string());
    ASSERT_FALSE(img.empty()) << name;
    ++pictures;
    // Pixels are four bytes, red, green, blue and alpha. White at half cover is 255, 255, 255, 128
    // as straight colour and fails, since 255 > 128; premultiplied it is 128, 128, 128, 128 and
    // passes. A fully transparent pixel has to be all zero.
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
      const uint8_t a = img.rgba[i + 3];
      if (a > 0 && a < 255) ++soft;
      if (img.rgba[i] > a || img.rgba[i + 1] > a || img.rgba[i + 2] > a) {
        bad.push_back(name);
        // One bad pixel settles the picture, so it is listed once.
        break;
      }
    }
  }
  EXPECT_GT(pictures, 100u);
  // An opaque pixel passes whether or not its colour was multiplied, so the test means something
  // only if enough partly transparent ones were seen.
  EXPECT_GT(soft, 1000u) << "too few half-transparent pixels to tell";
  std::string list;
  for (size_t i = 0; i < bad.size() && i < 20; ++i) list += "\n  " + bad[i];
  EXPECT_TRUE(bad.empty()) << bad.size() << " pictures hold straight colour:" << list;
  EXPECT_TRUE(unmarked.empty()) << unmarked.size()
                                << " pictures do not say they are premultiplied, "
                                << "the first " << (unmarked.empty() ? "" : unmarked[0]);
}

// The tests on this fixture hand the loaders bare file names, so the pack is set as the search
// path beforehand. The texture cache is one shared instance and is emptied after each test, so
// that no test leans on textures another one loaded.
class PackRuntime : public ::testing::Test {
 protected:
  void SetUp() override { eng::TextureCache::instance().setSearchPath(kPackDir); }
  void TearDown() override { eng::TextureCache::instance().removeAll(); }
};

TEST_F(PackRuntime, EverySkeletonLoadsWithItsAtlasPage) {
  for (const auto& name : manifest().skeletons) {
    SCOPED_TRACE(name);
    auto atlas = eng::loadAtlas(name + ".atlas");
    ASSERT_NE(atlas, nullptr);
    // The manifest names one page picture per skeleton, so an atlas with a second page would need
    // a file nothing declares.
    ASSERT_EQ(atlas->pages.size(), 1u);
    // The size is read from the PNG itself and then bounds the regions, so an atlas written for a
    // picture of another size is caught.
    const auto [w, h] = pngSize(readFile(fs::path(kPackDir) / atlas->pages[0].name));
    EXPECT_EQ(w, atlas->pages[0].width);
    EXPECT_EQ(h, atlas->pages[0].height);
    for (const auto& r : atlas->regions) {
      EXPECT_LE(r.x + r.width, w) << r.name;
      EXPECT_LE(r.y + r.height, h) << r.name;
    }
    std::string error;
    auto data = eng::loadSkeletonData(name + ".json", atlas, 1, &error);
    ASSERT_NE(data, nullptr) << error;
    const eng::Skin* skin = data->defaultSkin();
    ASSERT_NE(skin, nullptr);
    for (const auto& [key, att] : skin->attachments) {
      // An attachment finds its picture by its path when it has one and by its name otherwise.
      EXPECT_NE(atlas->findRegion(att.path.empty() ? att.name : att.path), nullptr) << att.name;
    }
    for (const auto& a : data->animations) EXPECT_GT(a.duration, 0.f) << a.name;
  }
}

// The animation, bone and slot names the screens ask the skeletons for.
TEST_F(PackRuntime, SkeletonsHaveTheNamesTheScreensUse) {
  const std::vector<std::string> moods = {"Idle",  "Sad",    "Pain", "Happy",
                                          "Weird", "Wonder", "Tired"};
  const std::vector<std::string> directions = {"",
                                               "_Down",
                                               "_Left",
                                               "_Right",
                                               "_Up",
                                               "_Left_Cross_Down",
                                               "_Left_Cross_Up",
                                               "_Right_Cross_Down",
                                               "_Right_Cross_Up"};
  // Idle_Eb and Idle_EB are two separate entries, and both have to be found.
  std::vector<std::string> patientAnims = {"Idle_Eb", "Idle_EB", "Pain2", "Sad3"};
  // Seven moods times nine directions, the empty one being the plain mood, add 63 names to the
  // four above.
  for (const auto& m : moods)
    for (const auto& d : directions) patientAnims.push_back(m + d);
  struct Case {
    std::string skeleton;
    std::vector<std::string> animations, bones, slots;
  };
  const std::vector<std::string> eyes = {"L_Eye_BAll", "R_Eye_Ball"};
  const std::vector<std::string> torso = {"Shirt", "Body", "Neck", "Pent"};
  // Takes its first list by value, so the shared eyes and torso lists stay as they are.
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // An empty list means nothing of that sort is checked for the skeleton. The _No_Movement
  // skeletons pass the eye names in both lists, so they need a bone and a slot of each name.
  const std::vector<Case> cases = {
      {"MS_Boy_1",
       {"Idle_Eb", "Idle", "Idle_Down", "Idle_Left", "Idle_Right", "Idle_Up", "Tap"},
       {},
       {}},
      {"Dr", {"Idle_EB", "Idle", "Tap"}, {}, {}},
      {"Squirrel", {"Idle", "Tap_1", "Tap_2"}, {}, {}},
      {"Boy_1", patientAnims, eyes, torso},
      {"Boy_2", patientAnims, eyes, torso},
      {"girl_1", patientAnims, eyes, torso},
      {"girl_2", patientAnims, eyes, with(torso, {"down"})},
      {"girl_1_No_Movement", patientAnims, eyes,
       with(eyes, {"Hair_1", "Hair_Back_1", "Hair_Back_2"})},
      {"girl_2_No_Movement", patientAnims, eyes, with(eyes, {"hair", "Back_Hair"})},
      {"Boy_1_No_Movement", patientAnims, eyes, with(eyes, {"Hair_2"})},
      {"Boy_2_No_Movement", patientAnims, eyes, with(eyes, {"Back_Hair", "Hair_2"})},
      {"GERM_1", {"Idle_EB", "Movement"}, {}, {}},
      {"GERM_2", {"Idle_EB", "Movement"}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skeleton);
    auto atlas = eng::loadAtlas(c.skeleton + ".atlas");
    ASSERT_NE(atlas, nullptr);
    auto data = eng::loadSkeletonData(c.skeleton + ".json", atlas, 1);
    ASSERT_NE(data, nullptr);
    for (const auto& a : c.animations)
      EXPECT_NE(data->findAnimation(a), nullptr) << "animation " << a;
    // Bones and slots are found by index, where 0 is a valid answer and a negative one means not
    // found; animations come back as pointers.
    for (const auto& b : c.bones) EXPECT_GE(data->findBone(b), 0) << "bone " << b;
    for (const auto& s : c.slots) EXPECT_GE(data->findSlot(s), 0) << "slot " << s;
  }
  // A hand slot too, which the arm level hides by name.
  auto data = eng::loadSkeletonData("Boy_1.json", eng::loadAtlas("Boy_1.atlas"), 1);
  ASSERT_NE(data, nullptr);
  bool hand = false;
  for (const auto& s : data->slots) hand = hand || s.name.find("Hand") != std::string::npos;
  EXPECT_TRUE(hand);
}

TEST_F(PackRuntime, EveryParticleSystemLoadsWithItsTexture) {
  for (const auto& [name, d] : manifest().files) {
    if (d.kind != Kind::Particle) continue;
    SCOPED_TRACE(name);
    eng::PlistValue v;
    // The plist is first read on its own, so a failure names the missing texture or key; then the
    // game's own particle class has to load the same file.
    ASSERT_TRUE(eng::loadPlistFile(name, v));
    const std::string texture = v.stringAt("textureFileName");
    EXPECT_TRUE(fs::exists(fs::path(kPackDir) / texture)) << texture;
    EXPECT_NE(v.find("maxParticles"), nullptr);
    auto system = eng::ParticleSystem::create(name);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->loaded());
    EXPECT_GT(system->getTotalParticles(), 0);
  }
}

TEST_F(PackRuntime, TranslationTableHas55EntriesPerKeyWithEnglishAt13) {
  eng::PlistValue table;
  std::string error;
  ASSERT_TRUE(eng::loadPlistFile("MultiLanguage.plist", table, &error)) << error;
  ASSERT_EQ(table.type, eng::PlistValue::Type::Dict);
  std::vector<std::string> keys = manifest().translationKeys;
  // These four are checked even if the manifest does not list them. The size comparison at the end
  // then fails, as the table would hold more keys than the manifest.
  for (const char* sign : {"knee surgery", "arm surgery", "brain surgery", "teeth surgery"})
    keys.push_back(sign);
  ASSERT_GE(keys.size(), 20u);
  for (const auto& key : keys) {
    SCOPED_TRACE(key);
    const eng::PlistValue* row = table.find(key);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->type, eng::PlistValue::Type::Array);
    // Has to stop the test rather than just record a failure, because entry 13 is read next.
    ASSERT_EQ(row->array.size(), 55u);
    // English words the key itself, or as the story's voice says it.
    EXPECT_EQ(row->array[13].string, manifest().englishText(key));
    for (const auto& entry : row->array) EXPECT_FALSE(entry.string.empty());
  }
  // Each manifest key was found above, so with no key listed twice equal counts mean the table has
  // no undeclared rows.
  EXPECT_EQ(table.dict.size(), manifest().translationKeys.size());
}

}  // namespace
