// Audio service: looping background music and sound effects with ids. The
// headless implementation plays nothing and records every call in the
// trace; the window host plugs in a real mixer built on it, so both hear
// the spoken lines one at a time and the music lowered under them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioService {
 public:
  virtual ~AudioService() = default;

  virtual void playMusic(const std::string& file, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void setMusicVolume(float v) = 0;  // 0..1
  virtual float getMusicVolume() const = 0;
  virtual bool isMusicPlaying() const = 0;

  // Returns the effect id (never 0) even when the file cannot be played.
  virtual unsigned playEffect(const std::string& file, bool loop = false) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void stopAllEffects() = 0;
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
  virtual void setEffectsVolume(float v) = 0;  // 0..1
  virtual float getEffectsVolume() const = 0;
  // A sound the caller stops after `seconds` (a level's timed line): it is
  // heard at once, never kept waiting behind another voice.
  virtual unsigned playForSpan(const std::string& file, float seconds) {
    (void)seconds;
    return playEffect(file, false);
  }
  // Called once a frame so finished effects are forgotten.
  virtual void update(float dt) { (void)dt; }
};

// The pack's spoken lines: file -> seconds from the start of the file to the
// end of its last word. Read from the pack's ".voices.json" (written by the
// generator); empty when the file is missing or unreadable.
std::map<std::string, float> readSpokenLines(const std::string& path);

// The headless service: keeps the state a real mixer would (volumes, which
// effects are playing or paused) so tests can ask, and traces every call.
//
// Spoken lines (those given to setSpokenLines) are heard one at a time: a
// line asked for while another still speaks waits for it ("voice" traces
// when a line really starts), unless its level cuts it after a span
// (playForSpan), the queue is full or the wait would be long; then it starts
// at once and the earlier voice is lowered ("voice_duck") while it speaks.
// The same line asked again while it speaks or waits is not said twice
// ("voice_repeat").
// While any line speaks the music is lowered too ("music_volume" with the
// volume heard); the game's own music volume stays as the game set it.
// Effects never wait. A driver plays what this decides through the hooks.
class HeadlessAudio : public AudioService {
 public:
  // A voice that is lowered while a later one speaks, and the music while
  // any voice speaks, play at these fractions of their volume.
  static constexpr float kDuckedVoice = 0.3f, kDuckedMusic = 0.35f;
  // The music drops at once when a voice starts (its first word is heard
  // clearly) and comes back up over this many seconds after the last one.
  static constexpr float kMusicRelease = 0.4f;
  // The breath between two queued lines; a line waits at most this long,
  // and at most this many lines wait at once.
  static constexpr float kVoiceGap = 0.15f, kLongestWait = 3.0f;
  static constexpr size_t kQueuedVoices = 2;

  void playMusic(const std::string& file, bool loop) override;
  void stopMusic() override;
  void setMusicVolume(float v) override;
  float getMusicVolume() const override { return musicVolume_; }
  bool isMusicPlaying() const override { return !music_.empty(); }
  unsigned playEffect(const std::string& file, bool loop = false) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void setEffectsVolume(float v) override;
  float getEffectsVolume() const override { return effectsVolume_; }
  unsigned playForSpan(const std::string& file, float seconds) override;
  void update(float dt) override;

  void setSpokenLines(std::map<std::string, float> lines) { spoken_ = std::move(lines); }
  const std::string& currentMusic() const { return music_; }
  size_t playingEffectCount() const;
  size_t pausedEffectCount() const;
  // The music's volume as heard now: the game's, lowered while a voice
  // speaks (and coming back up just after).
  float heardMusicVolume() const { return musicVolume_ * musicRamp_; }
  // Spoken lines speaking now, and those waiting for their turn.
  size_t speakingVoices() const;
  size_t waitingVoices() const;
  // What an effect id plays at, relative to the effects volume (a lowered
  // voice less than 1).
  float soundGain(unsigned id) const;

 protected:
  // Driver hooks: a sound really starts (now, or when its turn comes), an
  // effect's own gain changes, the music's heard volume changes.
  virtual void startSound(unsigned id, const std::string& file, bool loop) {
    (void)id, (void)file, (void)loop;
  }
  virtual void setSoundGain(unsigned id, float gain) { (void)id, (void)gain; }
  virtual void applyMusicVolume(float heard) { (void)heard; }

 protected:
  // Whether the pack's file for this sound is there and starts as an MP3.
  // The first time a sound is missing or unreadable, one log line says so
  // by name ("missing", "unreadable (JPEG bytes, not MP3)").
  bool playable(const std::string& file);
  // A sound the mixer could not decode after all: logged once, by name,
  // with the mixer's reason.
  void undecodable(const std::string& file, const std::string& reason);

 private:
  std::map<std::string, bool> playable_;
  struct Effect {
    unsigned id;
    std::string file;
    bool loop;
    bool paused;
  };
  struct Voice {
    unsigned id;
    std::string file;
    float left;  // seconds until its words end (or its span does)
    bool waiting;
    float waited = 0;
    float gain = 1;
  };
  void beginVoice(Voice& v);
  void settleVoices();
  float queueEnds() const;
  std::string music_;
  float musicVolume_ = 1, effectsVolume_ = 1;
  float musicDuck_ = 1, musicRamp_ = 1;  // where the music's fraction goes, and where it is
  unsigned nextId_ = 1;
  std::vector<Effect> effects_;
  std::map<std::string, float> spoken_;
  std::vector<Voice> voices_;  // waiting ones as asked; one moves to the end as it starts
  float spanNext_ = -1;        // set while playForSpan asks playEffect
  float quietFor_ = 1e9f;      // seconds since the last voice ended
  bool paused_ = false;
};

}  // namespace eng
