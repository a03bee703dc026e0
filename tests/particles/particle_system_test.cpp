// Particle emitters: emission counts, physics, determinism, textures,
// blend functions, removal when finished, and broken files.
#include "engine/particles/particle_system.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "engine/base/random.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/particles/emitter_config.h"
#include "skeleton/skeleton_fixture.h"

namespace eng {
namespace {

using Values = std::map<std::string, std::string>;

// An emitter file in the common emitter layout; numbers become <real>,
// the texture keys <string>.
std::string emitterPlist(const Values& overrides) {
  // The defaults make eight particles a second, each living one second, that neither move nor
  // change size or colour. A test therefore overrides only the keys it studies, and its expected
  // numbers follow from these.
  Values v = {{"maxParticles", "8"},
              {"particleLifespan", "1"},
              {"duration", "-1"},
              {"emitterType", "0"},
              {"angle", "90"},
              {"speed", "0"},
              {"gravityx", "0"},
              {"gravityy", "0"},
              {"startParticleSize", "4"},
              {"finishParticleSize", "4"},
              {"startColorRed", "1"},
              {"startColorGreen", "1"},
              {"startColorBlue", "1"},
              {"startColorAlpha", "1"},
              {"finishColorRed", "1"},
              {"finishColorGreen", "1"},
              {"finishColorBlue", "1"},
              {"finishColorAlpha", "1"},
              {"blendFuncSource", "770"},
              {"blendFuncDestination", "771"},
              {"textureFileName", "dot.png"}};
  // Overrides may also add keys the defaults lack, such as speedVariance.
  for (auto& [k, val] : overrides) v[k] = val;
  std::string xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (auto& [k, val] : v) {
    // The marker drops the key from the file altogether, which an empty value would not do.
    if (val == "<absent>") continue;
    // Every other value goes out as <real> unchecked, so a test can put "many" or "nan" where the
    // reader expects a number. Nothing is escaped, so values must not contain XML markup.
    bool text = k == "textureFileName" || k == "textureImageData";
    xml += "  <key>" + k + "</key>" + (text ? "<string>" : "<real>") + val +
           (text ? "</string>\n" : "</real>\n");
  }
  return xml + "</dict>\n</plist>\n";
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits. A short last group is
// padded with '=': the single byte 77 gives the digits 19 and 16, so "TQ==".
std::string base64(const std::vector<uint8_t>& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t n = uint32_t(in[i]) << 16;
    if (i + 1 < in.size()) n |= uint32_t(in[i + 1]) << 8;
    if (i + 2 < in.size()) n |= in[i + 2];
    out += t[(n >> 18) & 63];
    out += t[(n >> 12) & 63];
    out += i + 1 < in.size() ? t[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? t[n & 63] : '=';
    // i steps by 3 and 57 is 19 groups, so a break follows every 76 characters. A reader of the
    // embedded image has to skip these line breaks.
    if (i % 57 == 54) out += '\n';  // exported files wrap the text
  }
  return out;
}

std::vector<uint8_t> gzipBytes(const std::vector<uint8_t>& in) {
  // Zeroed fields leave the allocator hooks null, which makes zlib use its own.
  z_stream zs{};
  // Window bits of 31 are 15, the largest window, plus 16, which asks for a gzip header and
  // trailer instead of the zlib ones.
  deflateInit2(&zs, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  // The spare 256 bytes leave room for the gzip wrapper and for input that does not shrink, since
  // the single deflate call below must finish within this buffer.
  std::vector<uint8_t> out(in.size() + 256);
  // Without ZLIB_CONST, zlib declares its input pointer non-const, though deflate only reads from
  // it.
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = uInt(in.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Gives each test its own asset helper with the default texture in place, and reseeds the shared
// random generator so that no result depends on which tests ran before.
class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.writeImage("dot.png", 8, 8);
    random().seed(7);
  }
  // Writes every emitter to the same fx.plist, so a second call in one test replaces the file of
  // the first; systems already made keep their own values. It expects the file to load, so tests
  // of broken files call create themselves.
  std::shared_ptr<ParticleSystem> make(const Values& v) {
    assets.write("fx.plist", emitterPlist(v));
    auto ps = ParticleSystem::create("fx.plist");
    EXPECT_TRUE(ps->loaded());
    return ps;
  }
  // Quad centres in canvas space.
  static std::vector<Vec2> centres(ParticleSystem& ps) {
    // Reads positions from what is drawn, as the tests look at no particle directly. Each quad is
    // four vertices, and 0 and 3 are opposite corners, so their midpoint is the centre even when
    // the quad is turned. The order is that of drawing, with the oldest particle first in these
    // tests.
    DrawList list;
    ps.draw(list, ps.nodeToWorldTransform(), 255, Color3B{});
    std::vector<Vec2> out;
    for (auto& cmd : list.commands())
      for (size_t i = 0; i + 3 < cmd.vertices.size(); i += 4)
        out.push_back((cmd.vertices[i].pos + cmd.vertices[i + 3].pos) / 2);
    return out;
  }
  skeltest::ScratchAssets assets;
};

TEST_F(ParticleTest, FiniteEmitterEmitsForItsDurationThenEmpties) {
  // 8 particles over a 1 s life: one every 0.125 s, for 0.5 s.
  auto ps = make({{"duration", "0.5"}});
  EXPECT_EQ(ps->getTotalParticles(), 8);
  EXPECT_FLOAT_EQ(ps->getDuration(), 0.5f);
  // A particle is already aged in the step that emits it, so one born in step n is gone in step n
  // + 7: the first in step 8, the fifth in step 12. The fifth exists because the step that carries
  // the clock past 0.5 s still emits. Steps of 0.125 s add up without rounding, which lets the
  // counts be exact.
  const size_t expected[] = {1, 2, 3, 4, 5, 5, 5, 4, 3, 2, 1, 0, 0};
  for (size_t step = 0; step < std::size(expected); ++step) {
    ps->advance(0.125f);
    EXPECT_EQ(ps->getParticleCount(), expected[step]) << "step " << step + 1;
  }
  EXPECT_FALSE(ps->isActive());
}

TEST_F(ParticleTest, EndlessEmitterStaysFull) {
  auto ps = make({});
  EXPECT_FLOAT_EQ(ps->getDuration(), -1);
  // About 6.7 s, so the whole set of particles is replaced several times. A birth is due every 7.5
  // frames, which is why the count may dip by one for a frame.
  for (int i = 0; i < 400; ++i) ps->advance(1.0f / 60);
  EXPECT_TRUE(ps->isActive());
  // Full, or one short right after a particle's life ended this frame.
  EXPECT_GE(ps->getParticleCount(), 7u);
  EXPECT_LE(ps->getParticleCount(), 8u);
}

TEST_F(ParticleTest, StopLetsParticlesFinishAndResetStartsOver) {
  auto ps = make({});
  for (int i = 0; i < 4; ++i) ps->advance(0.125f);
  ps->stopSystem();
  // A running emitter would have a fifth particle after this step. The count stays at 4 because
  // nothing new is born and the oldest is only 0.625 s into its 1 s life.
  ps->advance(0.125f);
  EXPECT_EQ(ps->getParticleCount(), 4u);
  ps->advance(1);
  EXPECT_EQ(ps->getParticleCount(), 0u);
  // A reset makes a stopped system active again and restarts its emission clock, so the single
  // 0.25 s step below yields the two births due in it.
  ps->resetSystem();
  EXPECT_TRUE(ps->isActive());
  ps->advance(0.25f);
  EXPECT_EQ(ps->getParticleCount(), 2u);
  // Unlike stopSystem, a reset drops the live particles at once.
  ps->resetSystem();
  EXPECT_EQ(ps->getParticleCount(), 0u);
}

TEST_F(ParticleTest, SameSeedRepeatsExactly) {
  // The variances are what make random draws matter; without them any seed would give the same
  // picture.
  Values v = {{"speed", "50"},
              {"speedVariance", "30"},
              {"angleVariance", "180"},
              {"gravityy", "-20"},
              {"sourcePositionVariancex", "10"},
              {"particleLifespanVariance", "0.5"},
              {"radialAcceleration", "5"},
              {"tangentialAccelVariance", "8"},
              {"startParticleSizeVariance", "2"}};
  auto run = [&](uint64_t seed) {
    // Seeded before the system is made, so a draw taken while creating it would be repeated as
    // well.
    random().seed(seed);
    auto ps = make(v);
    std::vector<Vec2> all;
    for (int i = 0; i < 90; ++i) {
      ps->advance(1.0f / 60);
      auto c = centres(*ps);
      all.insert(all.end(), c.begin(), c.end());
    }
    return all;
  };
  auto a = run(11), b = run(11), c = run(12);
  // Two empty runs would compare equal, so there must be something to compare. The positions of
  // all 90 frames are then matched exactly, without a tolerance, and the run with seed 12 shows
  // that the seed has an effect.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// The spread around the source takes its y draw before its x draw, in
// every compiler's build: recordings made with one build play the same in
// another (the browser build's compiler among them).
TEST_F(ParticleTest, SourceSpreadDrawsYThenX) {
  auto ps = make({{"maxParticles", "2"},
                  {"particleLifespan", "2"},
                  {"sourcePositionVariancex", "100"},
                  {"sourcePositionVariancey", "40"}});
  ps->setPosition(300, 200);
  random().seed(21);
  ps->advance(1);  // one particle a second
  auto c = centres(*ps);
  ASSERT_EQ(c.size(), 1u);
  // The same seed again lets the test take the system's draws itself. The draw for the life is
  // taken even though its variance is zero, so it has to be skipped first.
  random().seed(21);
  random().nextMinus1To1();  // the particle's life
  // Two separate statements fix the order of the draws. As arguments of one call, their order
  // would be left to the compiler.
  float y = random().nextMinus1To1();
  float x = random().nextMinus1To1();
  // With equal draws a swapped order would go unnoticed.
  ASSERT_NE(x, y);
  EXPECT_NEAR(c[0].x, 300 + 100 * x, 1e-3);
  EXPECT_NEAR(c[0].y, 200 + 40 * y, 1e-3);
}

TEST_F(ParticleTest, GravityModeMovesBySpeedAndGravity) {
  const float dt = 0.125f;
  auto fast = make({{"maxParticles", "10"},
                    {"particleLifespan", "1"},
                    {"angle", "0"},
                    {"speed", "30"},
                    {"gravityy", "-100"}});
  fast->advance(0.1f);  // first particle, already moved one step
  // A birth is due every 0.1 s, and 0.475 s have passed in all, so there are four particles, due
  // at 0.1, 0.2, 0.3 and 0.4 s.
  for (int i = 0; i < 3; ++i) fast->advance(dt);
  auto c = centres(*fast);
  ASSERT_EQ(c.size(), 4u);
  // The oldest: x = speed * age; y by the same explicit steps the system takes.
  float vy = 0, y = 0;
  // Speed changes before position in each step: y goes -1, -3.8125, -8.1875, -14.125. The closed
  // formula would give about -11.28, so the steps have to be repeated here as the system takes
  // them.
  for (float step : {0.1f, dt, dt, dt}) {
    vy += -100 * step;
    y += vy * step;
  }
  EXPECT_NEAR(c[0].x, 30 * (0.1f + 3 * dt), 1e-3);
  EXPECT_NEAR(c[0].y, y, 1e-3);
}

TEST_F(ParticleTest, RadiusModeShrinksTheCircle) {
  auto ps2 = make({{"emitterType", "1"},
                   {"maxParticles", "2"},
                   {"particleLifespan", "1"},
                   {"angle", "0"},
                   {"maxRadius", "100"},
                   {"minRadius", "0"},
                   {"rotatePerSecond", "90"}});
  ps2->advance(0.5f);  // one particle, 0.5 s old: radius 50, turned 45 degrees
  auto c = centres(*ps2);
  ASSERT_EQ(c.size(), 1u);
  float a = degToRad(45);
  // The particle lies on the side of the source opposite to its angle, hence the minus signs: at
  // 45 degrees and radius 50 it is at about (-35.4, -35.4).
  EXPECT_NEAR(c[0].x, -std::cos(a) * 50, 1e-3);
  EXPECT_NEAR(c[0].y, -std::sin(a) * 50, 1e-3);
}

TEST_F(ParticleTest, ParticlesStayWhereTheyWereEmitted) {
  // One birth a second, and a speed of zero, so each particle marks where the emitter stood when
  // it was born.
  auto ps = make({{"maxParticles", "4"}, {"particleLifespan", "4"}});
  ps->setPosition(100, 50);
  ps->advance(1);
  ps->setPosition(300, 50);
  ps->advance(1);
  auto c = centres(*ps);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_NEAR(c[0].x, 100, 1e-3);
  EXPECT_NEAR(c[1].x, 300, 1e-3);
  ps->setScale(2);  // size scales with the node
  DrawList list;
  ps->draw(list, ps->nodeToWorldTransform(), 255, Color3B{});
  const auto& v = list.commands()[0].vertices;
  // The default size of 4 at scale 2 gives a bottom edge 8 long.
  EXPECT_NEAR(v[1].pos.x - v[0].pos.x, 8, 1e-3);
}

TEST_F(ParticleTest, ColourSizeAndRotationReachTheQuads) {
  // Start and finish values agree, so the particle's age does not matter to the expected colour
  // and rotation.
  auto ps = make({{"maxParticles", "2"},
                  {"startColorAlpha", "0.5"},
                  {"startColorGreen", "0"},
                  {"finishColorGreen", "0"},
                  {"finishColorAlpha", "0.5"},
                  {"rotationStart", "90"},
                  {"rotationEnd", "90"}});
  ps->advance(0.5f);
  DrawList list;
  // With the identity transform the corners are relative to the source: a size of 4 puts the
  // unturned bottom-left corner at (-2, -2).
  ps->draw(list, Affine(), 255, Color3B{});
  ASSERT_EQ(list.quadCount(), 1u);
  const auto& v = list.commands()[0].vertices;
  // Half of 255 is 127.5, so the tolerance of 1 allows either rounding. Red is full in the file
  // but is multiplied by the alpha, which brings it to the same value.
  EXPECT_NEAR(v[0].color.a, 128, 1);
  EXPECT_NEAR(v[0].color.r, 128, 1);  // premultiplied
  EXPECT_EQ(v[0].color.g, 0);
  // Turned a quarter clockwise: the bottom-left corner moves to the top-left.
  EXPECT_NEAR(v[0].pos.x, -2, 1e-4);
  EXPECT_NEAR(v[0].pos.y, 2, 1e-4);
}

TEST_F(ParticleTest, BlendNumbersOfTheFile) {
  struct Case {
    int gl;
    BlendFactor f;
  };
  const Case table[] = {{0, BlendFactor::Zero},       {1, BlendFactor::One},
                        {768, BlendFactor::SrcColor}, {769, BlendFactor::OneMinusSrcColor},
                        {770, BlendFactor::SrcAlpha}, {771, BlendFactor::OneMinusSrcAlpha},
                        {772, BlendFactor::DstAlpha}, {773, BlendFactor::OneMinusDstAlpha},
                        {774, BlendFactor::DstColor}, {775, BlendFactor::OneMinusDstColor}};
  for (const Case& c : table) EXPECT_EQ(blendFactorFromGL(c.gl), c.f) << c.gl;

  struct Drawn {
    const char* src;
    const char* dst;
    BlendFunc expect;
  };
  // Source alpha is already in the premultiplied colours: drawn as one.
  const Drawn drawn[] = {{"770", "1", {BlendFactor::One, BlendFactor::One}},
                         {"770", "771", BlendFunc::alphaPremultiplied()},
                         {"774", "771", {BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha}},
                         // Numbers no factor has, however large, are unknown ones.
                         {"7e70", "-1e300", {BlendFactor::One, BlendFactor::One}},
                         {"nan", "4294967296", {BlendFactor::One, BlendFactor::One}}};
  // An unknown number becomes One on either side. 4294967296 is 2 to the 32nd, which would turn
  // into 0, a valid factor, if it were cut down to 32 bits.
  for (const Drawn& d : drawn) {
    auto ps = make({{"blendFuncSource", d.src}, {"blendFuncDestination", d.dst}});
    ps->advance(0.25f);
    DrawList list;
    ps->draw(list, Affine(), 255, Color3B{});
    ASSERT_FALSE(list.commands().empty());
    EXPECT_EQ(list.commands()[0].blend, d.expect) << d.src << "/" << d.dst;
  }
}

TEST_F(ParticleTest, TextureFromFileOrFromTheEmbeddedImage) {
  auto fromFile = make({});
  ASSERT_TRUE(fromFile->getTexture());
  EXPECT_EQ(fromFile->getTexture()->pixelsWide(), 8);

  // A size of 5 by 3 tells this picture from the 8 by 8 default texture.
  assets.writeImage("embedded_src.png", 5, 3);
  std::string png;
  ASSERT_TRUE(readAssetFile("embedded_src.png", png));
  std::vector<uint8_t> bytes(png.begin(), png.end());
  auto embedded =
      make({{"textureFileName", "gone.png"}, {"textureImageData", base64(gzipBytes(bytes))}});
  ASSERT_TRUE(embedded->getTexture());
  EXPECT_EQ(embedded->getTexture()->pixelsWide(), 5);
  EXPECT_EQ(embedded->getTexture()->pixelsHigh(), 3);

  skeltest::LogCapture logs;
  // "AAAA" is valid base64 but decodes to three zero bytes, which are no image. With neither
  // source usable the file still counts as loaded, and both failures together make one log line.
  auto none = make({{"textureFileName", "gone.png"}, {"textureImageData", "AAAA"}});
  EXPECT_EQ(none->getTexture(), nullptr);
  EXPECT_EQ(logs.lines.size(), 1u);
  none->advance(0.5f);
  EXPECT_GT(none->getParticleCount(), 0u);  // still simulates, draws nothing
  DrawList list;
  none->draw(list, Affine(), 255, Color3B{});
  EXPECT_EQ(list.quadCount(), 0u);
  // No step is taken in between, so the particles that were already live become visible as soon as
  // there is a texture.
  none->setTexture(fromFile->getTexture());
  none->draw(list, Affine(), 255, Color3B{});
  EXPECT_GT(list.quadCount(), 0u);
}

TEST_F(ParticleTest, AFileIsReadAgainOnlyWhenItChanges) {
  auto first = make({{"maxParticles", "8"}});
  // Created directly, not through make, so the file on disk is left untouched between the two
  // uses.
  auto again = ParticleSystem::create("fx.plist");
  EXPECT_EQ(again->getTotalParticles(), 8);
  // New contents count from the next system on; earlier ones keep theirs.
  assets.write("fx.plist", emitterPlist({{"maxParticles", "3"}, {"duration", "2"}}));
  auto changed = ParticleSystem::create("fx.plist");
  EXPECT_EQ(changed->getTotalParticles(), 3);
  EXPECT_FLOAT_EQ(changed->getDuration(), 2);
  EXPECT_EQ(first->getTotalParticles(), 8);
  {
    // Broken or gone, it is reported every time, as if never read.
    skeltest::LogCapture logs;
    assets.write("fx.plist", "maxParticles 8");
    EXPECT_FALSE(ParticleSystem::create("fx.plist")->loaded());
    // The path is resolved through the texture cache, since a plist is found by its bare name in
    // the asset folder.
    std::filesystem::remove(TextureCache::instance().fullPath("fx.plist"));
    EXPECT_FALSE(ParticleSystem::create("fx.plist")->loaded());
    EXPECT_EQ(logs.lines.size(), 2u);
  }
  // The first contents again are read again.
  EXPECT_EQ(make({{"maxParticles", "8"}})->getTotalParticles(), 8);

  // The embedded image is decoded once for every system of the file.
  assets.writeImage("embedded_src.png", 5, 3);
  std::string png;
  ASSERT_TRUE(readAssetFile("embedded_src.png", png));
  const Values embedded = {{"textureFileName", "gone.png"},
                           {"textureImageData", base64(gzipBytes({png.begin(), png.end()}))}};
  auto a = make(embedded);
  // The file is not rewritten here, so both systems come from the same contents and must share one
  // texture object, not merely equal pixels.
  auto b = ParticleSystem::create("fx.plist");
  ASSERT_NE(a->getTexture(), nullptr);
  EXPECT_EQ(a->getTexture(), b->getTexture());
}

// A broken file used burst after burst is reported once, by name; a new
// fault is reported again, and so is the old one after the file was mended.
// A damaged or mistyped file's numbers are brought into range, each logged
// once for its file and key however often the file is used.
TEST_F(ParticleTest, NumbersOutOfRangeAreClampedAndLoggedOncePerFileAndKey) {
  struct Case {
    const char* key;
    const char* value;
    const char* logged;  // "" = in range, nothing logged
    std::function<void(ParticleSystem&)> check;
  };
  // Too large or infinite values end at the upper limit: 60 s for duration and life, 1000
  // particles, size 2048. A duration that is not a number becomes -1, endless. The tiny life is
  // reported through the emission rate that follows from it.
  const Case cases[] = {
      {"duration", "-1", "", [](ParticleSystem& p) { EXPECT_EQ(p.getDuration(), -1); }},
      {"duration", "inf", "duration inf",
       [](ParticleSystem& p) { EXPECT_EQ(p.getDuration(), 60); }},
      {"duration", "1e30", "duration 1e+30",
       [](ParticleSystem& p) { EXPECT_EQ(p.getDuration(), 60); }},
      {"duration", "nan", "duration nan",
       [](ParticleSystem& p) { EXPECT_EQ(p.getDuration(), -1); }},
      {"maxParticles", "1e9", "maxParticles 1e+09",
       [](ParticleSystem& p) { EXPECT_EQ(p.getTotalParticles(), 1000); }},
      {"particleLifespan", "inf", "particleLifespan inf",
       [](ParticleSystem& p) {
         // Lives of a minute: eight particles over 60 s, one every 7.5 s.
         p.advance(7.6f);
         EXPECT_EQ(p.getParticleCount(), 1u);
       }},
      {"particleLifespan", "1e-30", "emission rate",
       [](ParticleSystem& p) {
         p.advance(1.0f / 60);
         EXPECT_EQ(p.getParticleCount(), 0u) << "the lives end in the frame they begin";
       }},
      {"startParticleSize", "1e30", "startParticleSize 1e+30",
       [](ParticleSystem& p) {
         p.advance(0.2f);
         DrawList list;
         p.draw(list, p.nodeToWorldTransform(), 255, Color3B{});
         ASSERT_FALSE(list.commands().empty());
         const auto& v = list.commands()[0].vertices;
         // The finish size is set to -1 for this case, which keeps the start size for the whole
         // life. With the default finish of 4 the quad would already have shrunk below the limit
         // when it is drawn.
         EXPECT_FLOAT_EQ(v[3].pos.x - v[0].pos.x, 2048);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    // Each case gets a file name of its own, because reports are remembered by file and key and
    // the duration cases would otherwise silence one another.
    std::string file = std::string("range_") + std::to_string(&c - cases) + ".plist";
    Values v = {{c.key, c.value}};
    if (std::string(c.key) == "startParticleSize") v["finishParticleSize"] = "-1";
    assets.write(file, emitterPlist(v));
    skeltest::LogCapture logs;
    for (int use = 0; use < 3; ++use) {
      auto ps = ParticleSystem::create(file);
      ASSERT_TRUE(ps->loaded());
      // The check may advance the system, so it runs on one use only; the other two just show that
      // no further line is logged.
      if (use == 0) c.check(*ps);
    }
    if (*c.logged) {
      ASSERT_EQ(logs.lines.size(), 1u);
      EXPECT_NE(logs.lines[0].find(file), std::string::npos) << logs.lines[0];
      EXPECT_NE(logs.lines[0].find(c.logged), std::string::npos) << logs.lines[0];
    } else {
      // The message is built only when the check fails, so lines[0] is not read from an empty
      // list.
      EXPECT_TRUE(logs.lines.empty()) << logs.lines[0];
    }
  }
  // Two keys of one file out of range: a line for each, once.
  assets.write("two.plist", emitterPlist({{"duration", "1e30"}, {"maxParticles", "1e9"}}));
  skeltest::LogCapture logs;
  for (int use = 0; use < 3; ++use) ParticleSystem::create("two.plist");
  EXPECT_EQ(logs.lines.size(), 2u);
}

// Bursts that never end (each use of an endless file adds one) share one
// bounded pool of live particles: fifty of them cost what the game's
// largest burst (300 particles) does. Bursts that end are not held back.
TEST_F(ParticleTest, EndlessBurstsShareABoundedPool) {
  // Holding the pointers keeps all fifty systems alive, and with them their share of the pool,
  // until the list is cleared.
  std::vector<std::shared_ptr<ParticleSystem>> bursts;
  for (int i = 0; i < 50; ++i)
    bursts.push_back(
        make({{"duration", "-1"}, {"maxParticles", "1e9"}, {"particleLifespan", "30"}}));
  size_t most = 0;
  // Ten seconds, shorter than a life of 30 s, so nothing dies meanwhile. With the count brought
  // down to 1000, each burst alone would emit about 33 a second, and fifty would reach some 16,600
  // without the shared bound.
  for (int frame = 0; frame < 600; ++frame) {
    size_t live = 0;
    for (auto& b : bursts) {
      b->advance(1.0f / 60);
      live += b->getParticleCount();
    }
    most = std::max(most, live);
  }
  EXPECT_LE(most, 300u);
  EXPECT_GE(most, 290u) << "the pool is there to be used";
  // A burst that ends fills up all the same.
  auto finite = make({{"duration", "1e30"}, {"maxParticles", "50"}, {"particleLifespan", "30"}});
  // Runs for 20 s while the endless bursts still fill the pool. 20 / 0.6 is about 33, so the burst
  // emits at its full rate. Its duration is brought down to 60 s, which still makes it one that
  // ends.
  for (int step = 0; step < 40; ++step) finite->advance(0.5f);
  // One every 0.6 s, none ended yet.
  EXPECT_GE(finite->getParticleCount(), 32u);
  EXPECT_LE(finite->getParticleCount(), 34u);
  // Gone with their systems: a fresh endless one has the whole pool again.
  bursts.clear();
  auto fresh = make({{"maxParticles", "1e9"}, {"particleLifespan", "30"}});
  // 1000 particles over 30 s make about 100 in 3 s. Were the old bursts still counted, the nearly
  // full pool would leave room for only a few.
  fresh->advance(3.0f);
  EXPECT_NEAR(double(fresh->getParticleCount()), 100.0, 2.0);
}

TEST_F(ParticleTest, ABrokenFileIsLoggedOnceWhateverTheUses) {
  skeltest::LogCapture logs;
  auto burst = [] { return ParticleSystem::create("fx.plist")->loaded(); };
  assets.write("fx.plist", "maxParticles 8");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(burst());
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_NE(logs.lines[0].find("fx.plist"), std::string::npos) << logs.lines[0];
  assets.write("fx.plist", emitterPlist({{"maxParticles", "many"}}));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(burst());
  EXPECT_EQ(logs.lines.size(), 2u);
  assets.write("fx.plist", emitterPlist({{"textureFileName", "gone.png"}}));
  // The result is ignored because a missing texture does not keep the file from loading; only the
  // log line matters.
  for (int i = 0; i < 3; ++i) burst();
  EXPECT_EQ(logs.lines.size(), 3u) << "a missing texture, once";
  assets.write("fx.plist", emitterPlist({}));
  // A good load clears what was remembered about the file, so the first fault, with the very same
  // text, is logged again below as the fourth line.
  EXPECT_TRUE(burst());
  assets.write("fx.plist", "maxParticles 8");
  EXPECT_FALSE(burst());
  EXPECT_FALSE(burst());
  EXPECT_EQ(logs.lines.size(), 4u);
}

TEST_F(ParticleTest, BrokenFilesLogOnceEmitNothingAndCanRemoveThemselves) {
  struct Case {
    const char* name;
    std::string text;  // "" = no file at all
  };
  const Case cases[] = {
      {"missing", ""},
      {"not xml", "maxParticles 8"},
      {"truncated", emitterPlist({}).substr(0, 200)},
      {"no maxParticles", emitterPlist({{"maxParticles", "<absent>"}})},
      {"no lifespan", emitterPlist({{"particleLifespan", "<absent>"}})},
      {"bad number", emitterPlist({{"maxParticles", "many"}})},
      {"array root", "<plist><array><real>1</real></array></plist>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Separate names keep the cases apart, as a fault already reported for a file would not be
    // logged again.
    std::string file = std::string("broken_") + std::to_string(&c - cases) + ".plist";
    if (!c.text.empty()) assets.write(file, c.text);
    skeltest::LogCapture logs;
    auto parent = Node::create();
    auto ps = ParticleSystem::create(file);
    EXPECT_EQ(logs.lines.size(), 1u);
    EXPECT_FALSE(ps->loaded());
    EXPECT_FALSE(ps->isActive());
    // Neither a reset nor time may bring a system without a usable file to life.
    ps->resetSystem();
    ps->advance(1);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    parent->addChild(ps);
    ps->setAutoRemoveOnFinish(true);
    // With nothing live and nothing to emit, the system counts as finished at its first step after
    // the setting. The local pointer keeps the object alive while it leaves its parent.
    ps->advance(0.1f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
  }
}

TEST_F(ParticleTest, FinishedSystemRemovesItselfWhileTheSceneRuns) {
  Director::instance().reset();
  auto scene = Scene::create();
  auto layer = Layer::create();
  scene->addChild(layer);
  assets.write("burst.plist", emitterPlist({{"duration", "0.2"}, {"particleLifespan", "0.3"}}));
  // A weak pointer watches without owning. Once the block ends, the layer holds the system, so
  // expiry shows it was destroyed and not just taken off the layer.
  std::weak_ptr<ParticleSystem> watch;
  {
    auto ps = ParticleSystem::create("burst.plist");
    ps->setAutoRemoveOnFinish(true);
    layer->addChild(ps);
    watch = ps;
    // One that is stopped but not set to remove itself stays.
    auto kept = ParticleSystem::create("burst.plist");
    kept->stopSystem();
    layer->addChild(kept);
  }
  Director::instance().runWithScene(scene);
  // Twelve frames are about 0.2 s: emission is ending, but particles with a life of 0.3 s are
  // still in the air, so the system must not have gone yet.
  for (int i = 0; i < 12; ++i) Director::instance().mainLoop();
  ASSERT_FALSE(watch.expired());
  EXPECT_GT(watch.lock()->getParticleCount(), 0u);
  // Another second is well past the 0.5 s at which the last particle can end.
  for (int i = 0; i < 60; ++i) Director::instance().mainLoop();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(layer->getChildrenCount(), 1u);
  // Leaves no running scene behind in the shared director for later tests.
  Director::instance().reset();
}

}  // namespace
}  // namespace eng
