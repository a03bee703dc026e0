// The window host's audio: looping MP3 music and sound effects on mixer
// channels. It keeps the bookkeeping (and the trace lines) of the headless
// service it builds on, so a window run traces the same calls as a headless
// one, and plays the sounds on top.
#pragma once

#include <memory>
#include <string>

#include "engine/services/audio.h"

namespace eng {

class SdlAudio : public HeadlessAudio {
 public:
  // With `useDevice` false (muted) or when no sound device opens, nothing
  // is heard and only the bookkeeping runs.
  explicit SdlAudio(bool useDevice = true);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void playMusic(const std::string& file, bool loop) override;
  void stopMusic() override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void setEffectsVolume(float v) override;
  void update(float dt) override;

  bool hasDevice() const;
  // Effects the mixer is playing (or holds paused) right now.
  size_t soundingEffects() const;
  // The mixer channel of an effect id, -1 when it is not sounding.
  int channelOf(unsigned id) const;

 protected:
  void startSound(unsigned id, const std::string& file, bool loop) override;
  void setSoundGain(unsigned id, float gain) override;
  void applyMusicVolume(float heard) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
