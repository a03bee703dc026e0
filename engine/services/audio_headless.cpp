// Headless audio: plays nothing, keeps the state a mixer would and traces
// every call. Effect lengths are unknown without decoding, so an effect
// counts as playing until it is stopped.
#include <algorithm>

#include "engine/base/trace.h"
#include "engine/services/audio.h"
#include "engine/services/service_detail.h"

namespace eng {

namespace {
float clampVolume(float v) {
  if (!(v >= 0)) return 0;  // also NaN
  return std::min(v, 1.0f);
}
}  // namespace

void HeadlessAudio::playMusic(const std::string& file, bool loop) {
  music_ = file;
  trace::emit("music", {{"file", file}, {"loop", loop}});
}

void HeadlessAudio::stopMusic() {
  music_.clear();
  trace::emit("music_stop");
}

void HeadlessAudio::setMusicVolume(float v) {
  musicVolume_ = clampVolume(v);
  trace::emit("music_volume", {{"v", detail::traceFloat(musicVolume_)}});
}

unsigned HeadlessAudio::playEffect(const std::string& file, bool loop) {
  unsigned id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;  // ids are never 0, even after wrapping
  effects_.push_back(Effect{id, file, loop, false});
  trace::emit("sfx", {{"file", file}, {"id", id}, {"loop", loop}});
  return id;
}

void HeadlessAudio::stopEffect(unsigned id) {
  std::erase_if(effects_, [id](const Effect& e) { return e.id == id; });
  trace::emit("sfx_stop", {{"id", id}});
}

void HeadlessAudio::stopAllEffects() {
  effects_.clear();
  trace::emit("sfx_stop_all");
}

void HeadlessAudio::pauseAllEffects() {
  for (auto& e : effects_) e.paused = true;
  trace::emit("sfx_pause_all");
}

void HeadlessAudio::resumeAllEffects() {
  for (auto& e : effects_) e.paused = false;
  trace::emit("sfx_resume_all");
}

void HeadlessAudio::setEffectsVolume(float v) {
  effectsVolume_ = clampVolume(v);
  trace::emit("sfx_volume", {{"v", detail::traceFloat(effectsVolume_)}});
}

size_t HeadlessAudio::playingEffectCount() const {
  return std::count_if(effects_.begin(), effects_.end(), [](const Effect& e) { return !e.paused; });
}

size_t HeadlessAudio::pausedEffectCount() const {
  return std::count_if(effects_.begin(), effects_.end(), [](const Effect& e) { return e.paused; });
}

}  // namespace eng
