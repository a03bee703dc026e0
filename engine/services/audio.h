// Audio service: looping background music and sound effects with ids. The
// headless implementation plays nothing and records every call in the
// trace; the window host plugs in a real mixer.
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
  // Called once a frame so finished effects are forgotten.
  virtual void update(float dt) { (void)dt; }
};

// The headless service: keeps the state a real mixer would (volumes, which
// effects are playing or paused) so tests can ask, and traces every call.
class HeadlessAudio : public AudioService {
 public:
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

  const std::string& currentMusic() const { return music_; }
  size_t playingEffectCount() const;
  size_t pausedEffectCount() const;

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
  std::string music_;
  float musicVolume_ = 1, effectsVolume_ = 1;
  unsigned nextId_ = 1;
  std::vector<Effect> effects_;
};

}  // namespace eng
