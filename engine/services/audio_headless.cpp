// Headless audio: plays nothing, keeps the state a mixer would and traces
// every call. Effect lengths are unknown without decoding, so an effect
// counts as playing until it is stopped.
#include <algorithm>
#include <fstream>

#include "engine/base/file_kind.h"
#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/core/texture.h"
#include "engine/services/audio.h"
#include "engine/services/service_detail.h"

namespace eng {

namespace {
float clampVolume(float v) {
  if (!(v >= 0)) return 0;  // also NaN
  return std::min(v, 1.0f);
}
}  // namespace

bool HeadlessAudio::playable(const std::string& file) {
  auto [it, first] = playable_.emplace(file, false);
  if (!first) return it->second;
  if (file.empty()) return false;
  const std::string path = TextureCache::instance().fullPath(file);
  if (!assetExists(file)) {
    log("Audio: sound \"%s\" missing", file.c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log("Audio: sound \"%s\" unreadable (the file cannot be read)", file.c_str());
    return false;
  }
  char head[16] = {};
  in.read(head, sizeof head);
  // The pack's sounds are MP3; the window's mixer reads these others too.
  const auto* bytes = reinterpret_cast<const uint8_t*>(head);
  const std::string kind = fileKindOf(bytes, size_t(in.gcount()));
  const std::string reason = kind == "WAV" || kind == "Ogg" || kind == "FLAC"
                                 ? std::string()
                                 : wrongKindReason(bytes, size_t(in.gcount()), "MP3");
  if (!reason.empty()) {
    log("Audio: sound \"%s\" unreadable (%s)", file.c_str(), reason.c_str());
    return false;
  }
  it->second = true;
  return true;
}

void HeadlessAudio::undecodable(const std::string& file, const std::string& reason) {
  auto it = playable_.find(file);
  if (it != playable_.end() && !it->second) return;
  playable_[file] = false;
  log("Audio: sound \"%s\" unreadable (%s)", file.c_str(), reason.c_str());
}

void HeadlessAudio::playMusic(const std::string& file, bool loop) {
  playable(file);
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
  playable(file);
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
