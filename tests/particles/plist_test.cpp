// Property-list reader and the base64 / inflate helpers.
#include "engine/base/plist.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/core/texture.h"
#include "skeleton/skeleton_fixture.h"

namespace eng {
namespace {

// Compresses with a zlib (window 15) or gzip (window 31) header.
std::vector<uint8_t> deflateBytes(const std::string& in, int windowBits) {
  // Zeroing the struct leaves zalloc, zfree and opaque null, which deflateInit2 reads as a request
  // for zlib's own allocator.
  z_stream zs{};
  // EXPECT rather than ASSERT here and below: a fatal assertion returns without a value, which
  // does not compile in a function that returns a vector.
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The single Z_FINISH call must fit the whole result to return Z_STREAM_END. The 128 spare bytes
  // cover the header, the trailer and short input that grows when packed.
  std::vector<uint8_t> out(in.size() + 128);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = uInt(in.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST(Plist, ReadsEveryValueType) {
  const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>zeta</key><real>2.5</real>
  <key>alpha</key><integer>-7</integer>
  <key>name</key><string>Tree_Touch.png</string>
  <key>count</key><string>12.5</string>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>blob</key><data>TWFu</data>
  <key>list</key><array><string>a</string><integer>3</integer><dict/></array>
  <key>inner</key><dict><key>x</key><real>1e2</real></dict>
</dict>
</plist>)";
  PlistValue v;
  std::string why;
  ASSERT_TRUE(parsePlist(xml, v, &why)) << why;
  ASSERT_EQ(v.type, PlistValue::Type::Dict);
  EXPECT_EQ(v.dictOrder.front(), "zeta");  // file order, not sorted
  // The key x sits in inner's own dict, so it is not counted among these nine.
  EXPECT_EQ(v.dictOrder.size(), 9u);
  EXPECT_DOUBLE_EQ(v.numberAt("zeta"), 2.5);
  EXPECT_DOUBLE_EQ(v.numberAt("alpha"), -7);
  // count is a string element, yet its text converts to a number; name below does not convert and
  // gives the caller's default.
  EXPECT_DOUBLE_EQ(v.numberAt("count"), 12.5);
  EXPECT_DOUBLE_EQ(v.numberAt("on"), 1);
  EXPECT_DOUBLE_EQ(v.numberAt("name", 4), 4);  // not numeric
  EXPECT_DOUBLE_EQ(v.numberAt("absent", -1), -1);
  EXPECT_EQ(v.stringAt("name"), "Tree_Touch.png");
  EXPECT_EQ(v.stringAt("off"), "false");
  EXPECT_EQ(v.stringAt("absent", "x"), "x");
  ASSERT_TRUE(v.find("blob"));
  EXPECT_EQ(std::string(v.find("blob")->data.begin(), v.find("blob")->data.end()), "Man");
  const PlistValue* list = v.find("list");
  ASSERT_TRUE(list);
  // Fatal on a wrong size, because the next lines index into the array.
  ASSERT_EQ(list->array.size(), 3u);
  EXPECT_EQ(list->array[1].type, PlistValue::Type::Integer);
  EXPECT_EQ(list->array[2].type, PlistValue::Type::Dict);
  EXPECT_DOUBLE_EQ(v.find("inner")->numberAt("x"), 100);
}

TEST(Plist, ReadsTheTranslationTableLayout) {
  skeltest::ScratchAssets assets;
  std::string xml = "<plist version=\"1.0\"><dict><key>knee surgery</key><array>";
  for (int i = 0; i < 55; ++i) xml += "<string>knee " + std::to_string(i) + " &amp; co</string>";
  xml += "</array></dict></plist>";
  assets.write("MultiLanguage.plist", xml);
  PlistValue v;
  ASSERT_TRUE(loadPlistFile("MultiLanguage.plist", v));
  const PlistValue* row = v.find("knee surgery");
  ASSERT_TRUE(row);
  ASSERT_EQ(row->array.size(), 55u);
  // Entry 13 was written as "knee 13 &amp; co", so this checks both the array order and that the
  // entity is decoded.
  EXPECT_EQ(row->array[13].string, "knee 13 & co");
}

TEST(Plist, BrokenInputFailsWithAReason) {
  struct Case {
    const char* name;
    // A std::string, so that the binary row can give its length: 8 characters plus 3 raw bytes
    // make 11.
    std::string xml;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not xml", "maxParticles = 5"},
      {"truncated", "<plist><dict><key>a</key><real>1</real><key>b</key><str"},
      {"unclosed", "<plist><dict><key>a</key><real>1</real>"},
      {"key without value", "<plist><dict><key>a</key></dict></plist>"},
      {"two keys in a row", "<plist><dict><key>a</key><key>b</key><real>1</real></dict></plist>"},
      {"value without key", "<plist><dict><real>1</real></dict></plist>"},
      {"bad number", "<plist><dict><key>a</key><real>one</real></dict></plist>"},
      {"empty number", "<plist><dict><key>a</key><integer/></dict></plist>"},
      {"unknown element", "<plist><dict><key>a</key><colour>red</colour></dict></plist>"},
      {"empty plist", "<plist version=\"1.0\"></plist>"},
      {"binary", std::string("bplist00\xd1\x01\x02", 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlistValue v;
    // Starts from a type that no failure should leave behind, so the None check below proves that
    // parsePlist resets its output.
    v.type = PlistValue::Type::Bool;
    std::string why;
    EXPECT_FALSE(parsePlist(c.xml, v, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(v.type, PlistValue::Type::None);
  }
  skeltest::ScratchAssets assets;
  PlistValue v;
  std::string why;
  EXPECT_FALSE(loadPlistFile("missing.plist", v, &why));
  EXPECT_NE(why.find("missing.plist"), std::string::npos);
}

TEST(Plist, Base64SkipsLineBreaksAndStopsAtPadding) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Four characters carry three bytes, and each = drops one. In "TQ==", T is 19 and Q is 16, so
  // the one byte is 19 * 4 + 16 / 16 = 77, which is M.
  const Case cases[] = {{"TWFu", "Man"},
                        {"TWE=", "Ma"},
                        {"TQ==", "M"},
                        {"TW\nFu\r\n", "Man"},
                        {"aGVsbG8gd29ybGQ=", "hello world"},
                        {"", ""}};
  for (const Case& c : cases) {
    auto bytes = base64Decode(c.in);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.out) << c.in;
  }
}

TEST(Plist, InflateReadsZlibAndGzipAndRefusesBrokenStreams) {
  std::string text(5000, 'x');
  // Every seventh character changes (a, h, o, v, c and so on), so the text packs well without
  // being one long run.
  for (size_t i = 0; i < text.size(); i += 7) text[i] = char('a' + i % 26);
  // 15 is the largest window with a zlib header; adding 16 to it asks zlib for a gzip header
  // instead.
  for (int window : {15, 31}) {
    SCOPED_TRACE(window);
    auto packed = deflateBytes(text, window);
    std::vector<uint8_t> out;
    ASSERT_TRUE(inflateAny(packed, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
    // The first half keeps a valid header, so the failure has to come from the stream ending
    // early.
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + long(packed.size() / 2));
    EXPECT_FALSE(inflateAny(cut, out));
    // out still held the full text from the successful call, so empty here means that the failed
    // call cleared it.
    EXPECT_TRUE(out.empty());
  }
  std::vector<uint8_t> out;
  EXPECT_FALSE(inflateAny({}, out));
  // These bytes open neither format: gzip starts with 1f 8b, and a zlib header has 8 in the low
  // four bits of its first byte, where 'P' (0x50) has 0.
  EXPECT_FALSE(inflateAny({'P', 'N', 'G', 1, 2, 3}, out));
}

}  // namespace
}  // namespace eng
