// Headless audio: the state it keeps and the trace events it emits.
#include "engine/services/audio.h"

#include <fstream>

#include "engine/core/texture.h"
#include "engine/services/services.h"
#include "test_support.h"

namespace {

using eng::HeadlessAudio;

TEST(HeadlessAudio, EffectIdsStartAtOneAndEffectsPlayUntilStopped) {
  HeadlessAudio a;
  unsigned first = a.playEffect("Tap.mp3");
  unsigned second = a.playEffect("PUT SOME ICE .mp3", true);
  unsigned third = a.playEffect("missing file.mp3");
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(third, 3u);
  a.update(100);  // no lengths are known: nothing ends by itself
  EXPECT_EQ(a.playingEffectCount(), 3u);

  a.stopEffect(second);
  EXPECT_EQ(a.playingEffectCount(), 2u);
  a.stopEffect(second);  // stopping twice, or an unknown id, is harmless
  a.stopEffect(999);
  EXPECT_EQ(a.playingEffectCount(), 2u);
  EXPECT_EQ(a.playEffect("Tap.mp3"), 4u);  // ids are never reused
  a.stopAllEffects();
  EXPECT_EQ(a.playingEffectCount(), 0u);
}

TEST(HeadlessAudio, PauseAndResumeAll) {
  HeadlessAudio a;
  a.playEffect("a.mp3");
  unsigned b = a.playEffect("b.mp3", true);
  a.pauseAllEffects();
  EXPECT_EQ(a.playingEffectCount(), 0u);
  EXPECT_EQ(a.pausedEffectCount(), 2u);
  a.playEffect("c.mp3");  // started while the others are paused
  EXPECT_EQ(a.playingEffectCount(), 1u);
  a.stopEffect(b);
  EXPECT_EQ(a.pausedEffectCount(), 1u);
  a.resumeAllEffects();
  EXPECT_EQ(a.playingEffectCount(), 2u);
  EXPECT_EQ(a.pausedEffectCount(), 0u);
}

TEST(HeadlessAudio, MusicAndVolumes) {
  HeadlessAudio a;
  EXPECT_FALSE(a.isMusicPlaying());
  a.playMusic("Background.mp3", true);
  EXPECT_TRUE(a.isMusicPlaying());
  EXPECT_EQ(a.currentMusic(), "Background.mp3");
  a.playMusic("Fanfare.mp3", false);
  EXPECT_EQ(a.currentMusic(), "Fanfare.mp3");
  a.stopMusic();
  EXPECT_FALSE(a.isMusicPlaying());

  const struct {
    float set, expected;
  } volumes[] = {{0.25f, 0.25f}, {0, 0}, {1, 1}, {1.5f, 1}, {-0.5f, 0}};
  for (const auto& v : volumes) {
    SCOPED_TRACE(v.set);
    a.setMusicVolume(v.set);
    a.setEffectsVolume(v.set);
    EXPECT_FLOAT_EQ(a.getMusicVolume(), v.expected);
    EXPECT_FLOAT_EQ(a.getEffectsVolume(), v.expected);
  }
}

// A pack whose sounds are all there and readable: playing them logs nothing.
class SoundPack {
 public:
  explicit SoundPack(std::initializer_list<std::pair<const char*, std::string>> files) {
    for (const auto& [name, bytes] : files)
      std::ofstream(dir.file(name), std::ios::binary) << bytes;
    eng::TextureCache::instance().setSearchPath(dir.path().string());
  }
  ~SoundPack() { eng::TextureCache::instance().setSearchPath(""); }
  mmtest::ScratchDir dir;
};

const std::string kId3Start("ID3\x04\0\0\0\0\0\0", 10);

TEST(HeadlessAudio, EveryCallIsTraced) {
  SoundPack pack({{"Background.mp3", kId3Start}, {"Tap.mp3", kId3Start}, {"Rub.mp3", kId3Start}});
  mmtest::TraceRecorder rec;
  HeadlessAudio a;
  a.playMusic("Background.mp3", true);
  a.setMusicVolume(0.5f);
  unsigned id = a.playEffect("Tap.mp3", false);
  a.playEffect("Rub.mp3", true);
  a.stopEffect(id);
  a.pauseAllEffects();
  a.resumeAllEffects();
  a.setEffectsVolume(0.3f);
  a.stopAllEffects();
  a.stopMusic();

  using Json = eng::trace::Json;
  const std::pair<const char*, Json> expected[] = {
      {"music", {{"file", "Background.mp3"}, {"loop", true}}},
      {"music_volume", {{"v", 0.5}}},
      {"sfx", {{"file", "Tap.mp3"}, {"id", 1}, {"loop", false}}},
      {"sfx", {{"file", "Rub.mp3"}, {"id", 2}, {"loop", true}}},
      {"sfx_stop", {{"id", 1}}},
      {"sfx_pause_all", Json::object()},
      {"sfx_resume_all", Json::object()},
      {"sfx_volume", {{"v", 0.3}}},
      {"sfx_stop_all", Json::object()},
      {"music_stop", Json::object()},
  };
  ASSERT_EQ(rec.lines.size(), std::size(expected));
  for (size_t i = 0; i < rec.lines.size(); ++i) {
    SCOPED_TRACE(i);
    Json fields = rec.lines[i];
    EXPECT_EQ(fields["ev"], expected[i].first);
    fields.erase("ev");
    fields.erase("t");
    EXPECT_EQ(fields, expected[i].second);
  }
}

// A sound that cannot be heard is named once, with what is wrong with it; a
// good one (an ID3 tag or a bare MPEG frame first) is not named at all.
TEST(HeadlessAudio, MissingAndUnreadableSoundsAreNamedOnceEach) {
  const struct {
    const char* file;
    const char* bytes;  // nullptr: not in the pack
    size_t size;
    const char* logged;  // nullptr: nothing
  } cases[] = {
      {"Gone.mp3", nullptr, 0, "Audio: sound \"Gone.mp3\" missing"},
      {"Photo.mp3", "\xff\xd8\xff\xe0\0\x10JFIF", 10,
       "Audio: sound \"Photo.mp3\" unreadable (JPEG bytes, not MP3)"},
      {"Empty.mp3", "", 0, "Audio: sound \"Empty.mp3\" unreadable (empty file)"},
      {"Page.mp3", "<?xml version", 13,
       "Audio: sound \"Page.mp3\" unreadable (XML bytes, not MP3)"},
      // The window's mixer plays a wave file under any name.
      {"Wave.mp3", "RIFF\x24\0\0\0WAVEfmt ", 16, nullptr},
      {"Tagged.mp3", "ID3\x04\0\0\0\0\0\0", 10, nullptr},
      {"Bare.mp3", "\xff\xfb\x90\x64\0\0", 6, nullptr},
  };
  mmtest::ScratchDir dir;
  for (const auto& c : cases) {
    if (c.bytes) std::ofstream(dir.file(c.file), std::ios::binary) << std::string(c.bytes, c.size);
  }
  eng::TextureCache::instance().setSearchPath(dir.path().string());
  mmtest::LogCatcher log;
  HeadlessAudio a;
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      a.playEffect(c.file);
      a.playMusic(c.file, false);
    }
  }
  eng::TextureCache::instance().setSearchPath("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    size_t named = 0;
    for (const auto& l : log.lines) {
      if (l.find(std::string("\"") + c.file + "\"") == std::string::npos) continue;
      ++named;
      if (c.logged) {
        EXPECT_EQ(l, c.logged);
      }
    }
    EXPECT_EQ(named, c.logged ? 1u : 0u);
  }
}

TEST(Services, DefaultsAreUsableAndInstalledServicesAreReturned) {
  eng::resetServices();
  // Quiet defaults.
  EXPECT_NE(dynamic_cast<HeadlessAudio*>(&eng::audio()), nullptr);
  eng::store().setInt("k", 3);
  EXPECT_EQ(eng::store().getInt("k"), 3);

  auto audio = std::make_unique<HeadlessAudio>();
  auto* raw = audio.get();
  eng::setAudioService(std::move(audio));
  EXPECT_EQ(&eng::audio(), raw);
  eng::audio().playMusic("Background.mp3", true);
  eng::resetServices();
  EXPECT_FALSE(eng::audio().isMusicPlaying());  // a fresh default took its place
  EXPECT_EQ(eng::store().getInt("k", -1), -1);  // a reset store starts empty
  eng::resetServices();
}

TEST(Services, WritablePathEndsWithASlash) {
  const struct {
    const char* set;
    const char* expected;
  } cases[] = {{"/tmp/mm", "/tmp/mm/"}, {"/tmp/mm/", "/tmp/mm/"}, {"", "./"}};
  for (const auto& c : cases) {
    eng::setWritablePath(c.set);
    EXPECT_EQ(eng::writablePath(), c.expected) << c.set;
  }
  EXPECT_EQ(eng::writablePath() + "Image_Save.png", "./Image_Save.png");
}

}  // namespace
