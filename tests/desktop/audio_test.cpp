// The mixer-backed audio service on SDL's dummy sound device: effect ids,
// channels, stopping, finished effects being forgotten, missing files, and
// the same trace lines as the headless service.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/drivers/sdl/sdl_audio.h"

namespace fs = std::filesystem;

namespace {

// A mono 16-bit WAV of a quiet tone.
void writeWav(const fs::path& path, double seconds) {
  // The count is truncated: 0.05 s gives 1102 samples, which is 2204 data bytes and a RIFF size of
  // 2240.
  const uint32_t rate = 22050, n = uint32_t(seconds * rate);
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header, so 36 is "WAVE" (4), the whole fmt chunk (24)
  // and the data chunk's header (8).
  u32(36 + n * 2);
  f.write("WAVEfmt ", 8);
  // The fmt chunk's fields must come in this order: 16 bytes long, PCM, one channel, sample rate,
  // bytes per second, bytes per frame, bits per sample. With one 16-bit channel a frame is 2
  // bytes, hence rate * 2.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(n * 2);
  // A sawtooth that repeats after 50 samples, about 441 Hz. The sum is unsigned and wraps for the
  // first 25 steps; the int16_t cast brings those back as negatives, so samples run from -1000 to
  // 960.
  for (uint32_t i = 0; i < n; ++i) u16(uint16_t(int16_t((i % 50) * 40 - 1000)));
}

// The sounds are written once for the whole suite, while each test gets a fresh service with its
// own trace and log records.
class AudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes that run at the same time from deleting each other's
    // files.
    dir_ = fs::temp_directory_path() / ("mm-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    writeWav(dir_ / "short.wav", 0.05);
    writeWav(dir_ / "long.wav", 3.0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    // This has to precede the service, since SDL looks at the variable when audio starts. The last
    // argument, 0, leaves a driver already chosen in the environment in place.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Both hooks go in before the service is built, so whatever its constructor traces or logs is
    // recorded too.
    eng::trace::setSink([this](const eng::trace::Json& j) { trace_.push_back(j); });
    eng::setLogHook([this](const std::string& line) { logs_.push_back(line); });
    audio_ = std::make_unique<eng::SdlAudio>(true);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests may rely on an open
    // device.
    ASSERT_TRUE(audio_->hasDevice()) << "the dummy sound device should open";
  }
  void TearDown() override {
    // The service goes first, while the hooks can still take its lines. The hooks capture this
    // fixture, so they must be cleared before it is destroyed.
    audio_.reset();
    eng::trace::setSink(nullptr);
    eng::setLogHook(nullptr);
  }

  static std::string file(const char* name) { return (dir_ / name).string(); }
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& j : trace_) out.push_back(j.value("ev", ""));
    return out;
  }

  static fs::path dir_;
  std::unique_ptr<eng::SdlAudio> audio_;
  std::vector<eng::trace::Json> trace_;
  std::vector<std::string> logs_;
};

fs::path AudioTest::dir_;

}  // namespace

TEST_F(AudioTest, EffectsGetIdsAndChannelsAndStopByIdOrAll) {
  // The 3 s file is used so that the effects cannot run out by themselves while the channels are
  // checked.
  unsigned a = audio_->playEffect(file("long.wav"));
  unsigned b = audio_->playEffect(file("long.wav"), true);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, a);
  int ca = audio_->channelOf(a), cb = audio_->channelOf(b);
  ASSERT_GE(ca, 0);
  ASSERT_GE(cb, 0);
  EXPECT_NE(ca, cb);
  EXPECT_EQ(audio_->soundingEffects(), 2u);

  audio_->stopEffect(a);
  EXPECT_EQ(audio_->channelOf(a), -1);
  // The mixer is asked as well, since the service could forget the id and still leave the channel
  // sounding.
  EXPECT_EQ(Mix_Playing(ca), 0);
  EXPECT_EQ(audio_->channelOf(b), cb);
  audio_->stopEffect(a);  // again: nothing left to stop

  unsigned c = audio_->playEffect(file("long.wav"));
  audio_->stopAllEffects();
  EXPECT_EQ(audio_->soundingEffects(), 0u);
  // Channel -1 makes Mix_Playing count the playing channels over the whole mixer, so 0 means
  // silence everywhere.
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(audio_->channelOf(c), -1);
}

TEST_F(AudioTest, FinishedEffectsAreForgottenLoopingOnesAreNot) {
  unsigned shortId = audio_->playEffect(file("short.wav"));
  unsigned loopId = audio_->playEffect(file("short.wav"), true);
  ASSERT_GE(audio_->channelOf(shortId), 0);
  // The dummy device consumes sound in real time: 50 ms of sound is over
  // well within a second.
  for (int i = 0; i < 100 && audio_->channelOf(shortId) >= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio_->update(1.0f / 60);
  }
  EXPECT_EQ(audio_->channelOf(shortId), -1);
  // It plays the same 50 ms file, so by now it has passed the file's end as well and keeps its
  // channel because it loops.
  EXPECT_GE(audio_->channelOf(loopId), 0);
}

TEST_F(AudioTest, PausedEffectsStaySoundingAndResume) {
  unsigned id = audio_->playEffect(file("long.wav"));
  int ch = audio_->channelOf(id);
  ASSERT_GE(ch, 0);
  audio_->pauseAllEffects();
  EXPECT_EQ(Mix_Paused(ch), 1);
  // SDL_mixer still reports a paused channel as playing. An update during the pause must therefore
  // not take the effect for a finished one.
  audio_->update(1.0f / 60);
  EXPECT_EQ(audio_->channelOf(id), ch);
  audio_->resumeAllEffects();
  EXPECT_EQ(Mix_Paused(ch), 0);
}

TEST_F(AudioTest, AMissingFileLogsOnceAndStillGivesAnId) {
  unsigned a = audio_->playEffect(file("nothing here.mp3"));
  unsigned b = audio_->playEffect(file("nothing here.mp3"));
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(audio_->channelOf(a), -1);
  int mentions = 0;
  // The comparison adds 1 for a line that names the file, so two failed plays must add up to a
  // single mention.
  for (const auto& l : logs_) mentions += l.find("nothing here.mp3") != std::string::npos;
  EXPECT_EQ(mentions, 1);
  audio_->playMusic(file("no music.mp3"), true);
  EXPECT_TRUE(audio_->isMusicPlaying());  // the game's view: asked for, silent
  // Said in the game's words, by name, before the mixer is asked.
  std::ofstream(file("photo.mp3"), std::ios::binary)
      << std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10);
  // The explicit length of 10 above keeps the bytes after the embedded zero, which would otherwise
  // end the string at four. The temporary stream closes at the end of its statement, so the file
  // is complete before it is played.
  audio_->playEffect(file("photo.mp3"));
  audio_->playEffect(file("photo.mp3"));
  const std::vector<std::string> want = {
      "Audio: sound \"" + file("nothing here.mp3") + "\" missing",
      "Audio: sound \"" + file("no music.mp3") + "\" missing",
      "Audio: sound \"" + file("photo.mp3") + "\" unreadable (JPEG bytes, not MP3)",
  };
  // The whole log is compared, so an extra line, a repeat or another order fails too.
  EXPECT_EQ(logs_, want);
}

TEST_F(AudioTest, SoundsFromThePackPlayAndVolumesReachTheMixer) {
  audio_->playMusic(std::string(MM_TEST_ASSET_DIR) + "/LEVEL SCREEN MUSIC.mp3", true);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  unsigned voice = audio_->playEffect(std::string(MM_TEST_ASSET_DIR) + "/AWW BANDAGE .mp3");
  EXPECT_GE(audio_->channelOf(voice), 0) << "an MP3 effect from the pack plays";
  audio_->setMusicVolume(0.5f);
  // A volume of -1 reads the mixer's setting without changing it. Half of MIX_MAX_VOLUME (128) is
  // 64.
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
  audio_->setEffectsVolume(0);
  EXPECT_EQ(Mix_Volume(0, -1), 0);
  audio_->stopMusic();
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_FALSE(audio_->isMusicPlaying());
}

// The window hears the spoken lines as the headless trace says: a line
// asked while another speaks reaches the mixer only when its turn comes, a
// timed line lowers the earlier voice's channel, and the music's mixer
// volume drops while a voice speaks and comes back after it, while the
// game's own music volume stays.
TEST_F(AudioTest, VoicesTakeTurnsAndLowerTheMusicInTheMixer) {
  const std::string story = file("long.wav"), prompt = file("short.wav");
  // The seconds tell how long the words last, which need not be the file's length: the story's
  // file runs 3 s but its words end after 1 s.
  audio_->setSpokenLines({{story, 1.0f}, {prompt, 0.05f}});
  audio_->playMusic(std::string(MM_TEST_ASSET_DIR) + "/LEVEL SCREEN MUSIC.mp3", true);
  audio_->setMusicVolume(0.8f);
  // Read after the volume is set and before a voice starts, because a voice lowers what the mixer
  // reports.
  const int full = Mix_VolumeMusic(-1);
  unsigned first = audio_->playEffect(story);
  unsigned second = audio_->playEffect(prompt);
  EXPECT_GE(audio_->channelOf(first), 0);
  EXPECT_EQ(audio_->channelOf(second), -1) << "the second line waits for the first";
  EXPECT_LT(Mix_VolumeMusic(-1), full / 2) << "the music is lowered under the voice";
  EXPECT_FLOAT_EQ(audio_->getMusicVolume(), 0.8f);
  // 70 steps are about 1.17 s of game time, run without sleeping, so turns follow the time given
  // to update and not the 3 s file.
  for (int i = 0; i < 70; ++i) audio_->update(1 / 60.0f);  // the story's words end at 1 s
  EXPECT_GE(audio_->channelOf(second), 0) << "its turn came";
  // Another half second covers the prompt's 0.05 s of words and the music's return.
  for (int i = 0; i < 30; ++i) audio_->update(1 / 60.0f);
  EXPECT_EQ(Mix_VolumeMusic(-1), full) << "the music comes back after the voices";
}

TEST_F(AudioTest, ATimedLineLowersTheEarlierVoicesChannel) {
  const std::string story = file("long.wav"), prompt = file("short.wav");
  audio_->setSpokenLines({{story, 2.0f}, {prompt, 0.5f}});
  unsigned first = audio_->playEffect(story);
  const int ch = audio_->channelOf(first);
  ASSERT_GE(ch, 0);
  EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);
  // No update runs between the calls here, so the lowering, and the recovery after stopEffect,
  // must happen within the calls themselves.
  unsigned timed = audio_->playForSpan(prompt, 0.5f);
  EXPECT_GE(audio_->channelOf(timed), 0) << "a timed line never waits";
  EXPECT_LT(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2);
  EXPECT_EQ(Mix_Volume(audio_->channelOf(timed), -1), MIX_MAX_VOLUME);
  audio_->stopEffect(timed);
  EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME) << "the earlier voice speaks up again";
}

TEST_F(AudioTest, TracesTheSameCallsAsTheHeadlessService) {
  // Taking the base interface lets one script drive both services with identical calls.
  auto play = [&](eng::AudioService& a) {
    a.playMusic(std::string(MM_TEST_ASSET_DIR) + "/LEVEL SCREEN MUSIC.mp3", true);
    a.setMusicVolume(0.25f);
    unsigned id = a.playEffect(file("short.wav"));
    a.pauseAllEffects();
    a.resumeAllEffects();
    a.stopEffect(id);
    a.setEffectsVolume(1);
    a.stopAllEffects();
    a.stopMusic();
  };
  play(*audio_);
  std::vector<eng::trace::Json> window = trace_;
  // Both services write to the same sink, so the first trace is copied and the record emptied
  // before the headless one is even built.
  trace_.clear();
  eng::HeadlessAudio headless;
  play(headless);
  // Two empty traces would compare equal and prove nothing.
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(window, trace_);
}

// Uses no fixture, as a service built with false opens no device. The effect counts as playing
// although it has no channel, and the name needs no file behind it.
TEST(AudioMuted, PlaysNothingButKeepsTheBookkeeping) {
  eng::SdlAudio muted(false);
  EXPECT_FALSE(muted.hasDevice());
  unsigned id = muted.playEffect("anything.mp3", true);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(muted.channelOf(id), -1);
  EXPECT_EQ(muted.playingEffectCount(), 1u);
  muted.setMusicVolume(0);
  EXPECT_EQ(muted.getMusicVolume(), 0.0f);
}
