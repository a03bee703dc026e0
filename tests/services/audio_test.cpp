// Headless audio: the state it keeps and the trace events it emits.
#include "engine/services/audio.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/texture.h"
#include "engine/services/services.h"
#include "test_support.h"

namespace {

using eng::HeadlessAudio;

// Ids count up from 1 within one service. A file name that cannot be played still takes an id:
// "missing file.mp3" gets 3.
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
  // A paused effect leaves the playing count and enters the paused count, so the two sums never
  // overlap.
  EXPECT_EQ(a.playingEffectCount(), 0u);
  EXPECT_EQ(a.pausedEffectCount(), 2u);
  a.playEffect("c.mp3");  // started while the others are paused
  EXPECT_EQ(a.playingEffectCount(), 1u);
  // `b` is paused at this point, so stopEffect must reach paused effects as well as playing ones.
  // The paused count falls from 2 to 1.
  a.stopEffect(b);
  EXPECT_EQ(a.pausedEffectCount(), 1u);
  a.resumeAllEffects();
  // "a.mp3" comes back and joins "c.mp3", which makes 2. The stopped `b` must not return.
  EXPECT_EQ(a.playingEffectCount(), 2u);
  EXPECT_EQ(a.pausedEffectCount(), 0u);
}

TEST(HeadlessAudio, MusicAndVolumes) {
  HeadlessAudio a;
  EXPECT_FALSE(a.isMusicPlaying());
  a.playMusic("Background.mp3", true);
  EXPECT_TRUE(a.isMusicPlaying());
  EXPECT_EQ(a.currentMusic(), "Background.mp3");
  // New music replaces the current one without a stopMusic between them.
  a.playMusic("Fanfare.mp3", false);
  EXPECT_EQ(a.currentMusic(), "Fanfare.mp3");
  a.stopMusic();
  EXPECT_FALSE(a.isMusicPlaying());

  // Volumes are clamped to the range 0 to 1: 1.5 reads back as 1 and -0.5 as 0.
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

// The audio with the pack's spoken lines, recording what the driver is told
// to start and when, the gains it sets and the music volume heard.
class QueueAudio : public HeadlessAudio {
 public:
  QueueAudio() { setSpokenLines({{"STORY.mp3", 3.0f}, {"PROMPT.mp3", 1.0f}, {"OUCH.mp3", 0.5f}}); }
  void step(float seconds) {
    for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) {
      now += 1 / 60.0f;
      update(1 / 60.0f);
    }
  }
  float startOf(unsigned id) const {
    auto it = started.find(id);
    return it == started.end() ? -1 : it->second;
  }
  float now = 0;
  std::map<unsigned, float> started;
  std::map<unsigned, float> gains;
  std::vector<float> heard;

 protected:
  void startSound(unsigned id, const std::string&, bool) override { started[id] = now; }
  void setSoundGain(unsigned id, float gain) override { gains[id] = gain; }
  void applyMusicVolume(float v) override { heard.push_back(v); }
};

TEST(VoiceQueue, ALaterLineWaitsForTheEarlierOneAndEffectsNeverWait) {
  mmtest::TraceRecorder rec;
  QueueAudio a;
  unsigned story = a.playEffect("STORY.mp3");
  a.step(1.5f);
  unsigned prompt = a.playEffect("PROMPT.mp3");
  unsigned tap = a.playEffect("Tap.mp3");
  EXPECT_FLOAT_EQ(a.startOf(story), 0);
  EXPECT_NEAR(a.startOf(tap), 1.5f, 1e-3) << "an effect starts when asked";
  EXPECT_LT(a.startOf(prompt), 0) << "the prompt waits for the story";
  EXPECT_EQ(a.waitingVoices(), 1u);
  a.step(2.0f);
  // The story's words end at 3 s, a breath later the prompt starts.
  EXPECT_NEAR(a.startOf(prompt), 3.0f + HeadlessAudio::kVoiceGap, 0.02f);
  // The game's trace keeps when it asked ("sfx"); "voice" says when each
  // line was really heard.
  auto voices = rec.events("voice");
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(voices[1]["id"], prompt);
  EXPECT_NEAR(voices[1]["waited"].get<double>(), 1.65, 0.02);
  EXPECT_EQ(rec.events("sfx").size(), 3u);
}

TEST(VoiceQueue, ATimedLineStartsAtOnceAndLowersTheEarlierVoiceWhileItSpeaks) {
  mmtest::TraceRecorder rec;
  QueueAudio a;
  unsigned story = a.playEffect("STORY.mp3");
  a.step(0.5f);
  unsigned prompt = a.playForSpan("PROMPT.mp3", 0.8f);
  EXPECT_NEAR(a.startOf(prompt), 0.5f, 1e-3) << "a line its level cuts never waits";
  EXPECT_FLOAT_EQ(a.soundGain(story), HeadlessAudio::kDuckedVoice);
  EXPECT_FLOAT_EQ(a.soundGain(prompt), 1);
  a.step(1.0f);  // the span (0.8 s) is over, the story speaks up again
  EXPECT_FLOAT_EQ(a.gains[story], 1);
  EXPECT_EQ(rec.events("voice_duck").size(), 2u);
}

TEST(VoiceQueue, MusicIsLoweredWhileAVoiceSpeaksWithoutChangingTheGamesVolume) {
  mmtest::TraceRecorder rec;
  QueueAudio a;
  a.playMusic("Background.mp3", true);
  a.setMusicVolume(0.8f);
  a.playEffect("OUCH.mp3");
  EXPECT_FLOAT_EQ(a.getMusicVolume(), 0.8f) << "the game's setting stays";
  EXPECT_FLOAT_EQ(a.heardMusicVolume(), 0.8f * HeadlessAudio::kDuckedMusic);
  a.step(0.5f);  // the words end
  EXPECT_LT(a.heardMusicVolume(), 0.8f) << "the music comes back up gradually";
  a.step(0.5f);
  EXPECT_FLOAT_EQ(a.heardMusicVolume(), 0.8f);
  ASSERT_GE(a.heard.size(), 4u);  // the game's 0.8, lowered, then rising
  EXPECT_FLOAT_EQ(a.heard[1], 0.8f * HeadlessAudio::kDuckedMusic);
  EXPECT_TRUE(std::is_sorted(a.heard.begin() + 1, a.heard.end())) << "no jump down on the way up";
  EXPECT_FLOAT_EQ(a.heard.back(), 0.8f);
  auto lines = rec.events("music_volume");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[1]["heard"].get<double>(), 0.8 * HeadlessAudio::kDuckedMusic, 1e-3);
  EXPECT_NEAR(lines[1]["v"].get<double>(), 0.8, 1e-3);
  // Muted by the game while a voice speaks: nothing is heard, and it stays
  // muted when the voice ends.
  a.playEffect("OUCH.mp3");
  a.setMusicVolume(0);
  a.step(1.0f);
  EXPECT_FLOAT_EQ(a.heardMusicVolume(), 0);
  EXPECT_FLOAT_EQ(a.heard.back(), 0);
}

TEST(VoiceQueue, ShortQueueRepeatsStopsAndPauses) {
  {  // a full queue or a long wait: the line starts now over a lowered voice
    QueueAudio a;
    a.playEffect("STORY.mp3");
    a.step(1);
    unsigned p = a.playEffect("PROMPT.mp3");  // waits 2.15 s, its words end 3.15 s from now
    unsigned o = a.playEffect("OUCH.mp3");    // would wait past the longest wait
    EXPECT_LT(a.startOf(p), 0);
    EXPECT_NEAR(a.startOf(o), 1, 1e-3);
    EXPECT_EQ(a.speakingVoices(), 2u);
  }
  {  // the same line again while it speaks is said once
    mmtest::TraceRecorder rec;
    QueueAudio a;
    a.playEffect("PROMPT.mp3");
    unsigned again = a.playForSpan("PROMPT.mp3", 1);
    EXPECT_LT(a.startOf(again), 0);
    EXPECT_EQ(rec.events("voice_repeat").size(), 1u);
  }
  {  // a waiting line stopped by the game never starts; stopping all empties the queue
    QueueAudio a;
    a.playEffect("STORY.mp3");
    a.step(1);
    unsigned p = a.playEffect("PROMPT.mp3");
    a.stopEffect(p);
    a.step(4);
    EXPECT_LT(a.startOf(p), 0);
    a.playEffect("OUCH.mp3");
    a.playEffect("PROMPT.mp3");
    EXPECT_EQ(a.waitingVoices(), 1u);
    a.stopAllEffects();
    EXPECT_EQ(a.speakingVoices() + a.waitingVoices(), 0u);
    a.step(HeadlessAudio::kMusicRelease + 0.05f);
    EXPECT_FLOAT_EQ(a.heardMusicVolume(), 1);
  }
  {  // paused (the game in the background), the voices hold
    QueueAudio a;
    a.playEffect("OUCH.mp3");
    unsigned p = a.playEffect("PROMPT.mp3");
    a.pauseAllEffects();
    a.step(5);
    EXPECT_LT(a.startOf(p), 0);
    a.resumeAllEffects();
    a.step(1);
    EXPECT_GT(a.startOf(p), 5);
  }
}

TEST(VoiceQueue, SpokenLinesAreReadFromThePacksTable) {
  const auto dir = std::filesystem::temp_directory_path() / "mm_voice_table_test";
  std::filesystem::create_directories(dir);
  const struct {
    const char* text;
    size_t lines;
  } cases[] = {
      {R"({"A.mp3": 1.25, "B.mp3": 0.5})", 2},
      {R"({"A.mp3": 1.25, "B.mp3": "long", "C.mp3": -1, "D.mp3": 1e9})", 1},
      {R"([1, 2])", 0},
      {R"({"A.mp3": 1.)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(dir / "v.json") << c.text;
    EXPECT_EQ(eng::readSpokenLines((dir / "v.json").string()).size(), c.lines);
  }
  EXPECT_TRUE(eng::readSpokenLines((dir / "missing.json").string()).empty());
  std::filesystem::remove_all(dir);
}

TEST(Services, DefaultsAreUsableAndInstalledServicesAreReturned) {
  // The services are shared by the whole process, so an earlier test may have left its own
  // installed.
  eng::resetServices();
  // Quiet defaults.
  EXPECT_NE(dynamic_cast<HeadlessAudio*>(&eng::audio()), nullptr);
  eng::store().setInt("k", 3);
  EXPECT_EQ(eng::store().getInt("k"), 3);

  auto audio = std::make_unique<HeadlessAudio>();
  // The address is taken before the move, which leaves `audio` empty. It is only compared, never
  // followed.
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
  // The last case left the path at "./". The closing slash is what lets callers append a file name
  // directly.
  EXPECT_EQ(eng::writablePath() + "Image_Save.png", "./Image_Save.png");
}

}  // namespace
