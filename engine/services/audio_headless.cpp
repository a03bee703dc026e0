// Headless audio: plays nothing, keeps the state a mixer would and traces
// every call. Effect lengths are unknown without decoding, so an effect
// counts as playing until it is stopped; a spoken line's length comes from
// the pack's table, so its turn in the voice queue is known without a mixer.
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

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

std::map<std::string, float> readSpokenLines(const std::string& path) {
  std::map<std::string, float> out;
  std::ifstream in(path);
  if (!in) return out;
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) return out;
  for (const auto& [file, seconds] : doc.items())
    if (seconds.is_number() && seconds.get<double>() > 0 && seconds.get<double>() < 600)
      out[file] = seconds.get<float>();
  return out;
}

void HeadlessAudio::setMusicVolume(float v) {
  musicVolume_ = clampVolume(v);
  trace::emit("music_volume", {{"v", detail::traceFloat(musicVolume_)}});
  applyMusicVolume(heardMusicVolume());
}

unsigned HeadlessAudio::playEffect(const std::string& file, bool loop) {
  unsigned id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;  // ids are never 0, even after wrapping
  playable(file);
  effects_.push_back(Effect{id, file, loop, false});
  trace::emit("sfx", {{"file", file}, {"id", id}, {"loop", loop}});
  const float span = spanNext_;
  spanNext_ = -1;
  auto line = spoken_.find(file);
  if (loop || line == spoken_.end()) {
    startSound(id, file, loop);
    return id;
  }
  // The same line asked again while it still speaks or waits is heard once.
  if (std::any_of(voices_.begin(), voices_.end(), [&](const Voice& o) { return o.file == file; })) {
    trace::emit("voice_repeat", {{"file", file}, {"id", id}});
    return id;
  }
  Voice v{id, file, span >= 0 ? std::min(line->second, span) : line->second, false};
  // A line waits its turn when nothing depends on its exact start: not a
  // timed one, not behind a full queue, not for long.
  if (!voices_.empty() && span < 0 && waitingVoices() < kQueuedVoices &&
      queueEnds() + kVoiceGap <= kLongestWait) {
    v.waiting = true;
    voices_.push_back(v);
    return id;
  }
  voices_.push_back(v);
  beginVoice(voices_.back());
  settleVoices();
  return id;
}

unsigned HeadlessAudio::playForSpan(const std::string& file, float seconds) {
  spanNext_ = std::max(seconds, 0.0f);
  unsigned id = playEffect(file, false);
  spanNext_ = -1;
  return id;
}

void HeadlessAudio::stopEffect(unsigned id) {
  std::erase_if(effects_, [id](const Effect& e) { return e.id == id; });
  trace::emit("sfx_stop", {{"id", id}});
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
  settleVoices();
}

void HeadlessAudio::stopAllEffects() {
  effects_.clear();
  trace::emit("sfx_stop_all");
  voices_.clear();
  settleVoices();
}

void HeadlessAudio::pauseAllEffects() {
  for (auto& e : effects_) e.paused = true;
  paused_ = true;
  trace::emit("sfx_pause_all");
}

void HeadlessAudio::resumeAllEffects() {
  for (auto& e : effects_) e.paused = false;
  paused_ = false;
  trace::emit("sfx_resume_all");
}

void HeadlessAudio::setEffectsVolume(float v) {
  effectsVolume_ = clampVolume(v);
  trace::emit("sfx_volume", {{"v", detail::traceFloat(effectsVolume_)}});
}

void HeadlessAudio::update(float dt) {
  // Paused (the game in the background), the voices hold where they are.
  if (paused_ || !(dt > 0)) return;
  if (musicRamp_ < musicDuck_) {  // the music coming back up
    musicRamp_ = std::min(musicDuck_, musicRamp_ + dt * (1 - kDuckedMusic) / kMusicRelease);
    applyMusicVolume(heardMusicVolume());
  }
  if (voices_.empty()) return;
  const size_t before = speakingVoices();
  for (auto& v : voices_) {
    if (v.waiting)
      v.waited += dt;
    else
      v.left -= dt;
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.waiting && v.left <= 0; });
  if (speakingVoices() == 0) {
    quietFor_ = before > 0 ? 0 : quietFor_ + dt;
    // The next line in the queue after a breath.
    auto next =
        std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.waiting; });
    if (next != voices_.end() && quietFor_ + 1e-4f >= kVoiceGap) beginVoice(*next);
  }
  settleVoices();
}

void HeadlessAudio::beginVoice(Voice& v) {
  v.waiting = false;
  v.gain = 1;
  // Started later than every voice speaking now: kept last in the list.
  Voice started = v;
  std::erase_if(voices_, [&](const Voice& o) { return o.id == started.id; });
  voices_.push_back(started);
  trace::emit(
      "voice",
      {{"file", started.file}, {"id", started.id}, {"waited", detail::traceFloat(started.waited)}});
  startSound(started.id, started.file, false);
}

void HeadlessAudio::settleVoices() {
  // A voice speaks up unless a later one is speaking too; the list keeps
  // the speaking voices in the order they started.
  const Voice* last = nullptr;
  for (const auto& v : voices_)
    if (!v.waiting) last = &v;
  for (auto& v : voices_) {
    if (v.waiting) continue;
    const float gain = &v == last ? 1.0f : kDuckedVoice;
    if (gain == v.gain) continue;
    v.gain = gain;
    trace::emit("voice_duck", {{"id", v.id}, {"gain", detail::traceFloat(gain)}});
    setSoundGain(v.id, gain);
  }
  const float duck = last ? kDuckedMusic : 1.0f;
  if (duck != musicDuck_) {
    musicDuck_ = duck;
    // The trace gives where the music goes; it drops at once and rises in
    // update().
    trace::emit("music_volume", {{"v", detail::traceFloat(musicVolume_)},
                                 {"heard", detail::traceFloat(musicVolume_ * duck)}});
    if (duck < musicRamp_) {
      musicRamp_ = duck;
      applyMusicVolume(heardMusicVolume());
    }
  }
}

float HeadlessAudio::queueEnds() const {
  float end = 0;
  for (const auto& v : voices_)
    if (!v.waiting) end = std::max(end, v.left);
  for (const auto& v : voices_)
    if (v.waiting) end += kVoiceGap + v.left;
  return end;
}

size_t HeadlessAudio::speakingVoices() const {
  return size_t(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.waiting; }));
}

size_t HeadlessAudio::waitingVoices() const { return voices_.size() - speakingVoices(); }

float HeadlessAudio::soundGain(unsigned id) const {
  for (const auto& v : voices_)
    if (v.id == id) return v.gain;
  return 1;
}

size_t HeadlessAudio::playingEffectCount() const {
  return std::count_if(effects_.begin(), effects_.end(), [](const Effect& e) { return !e.paused; });
}

size_t HeadlessAudio::pausedEffectCount() const {
  return std::count_if(effects_.begin(), effects_.end(), [](const Effect& e) { return e.paused; });
}

}  // namespace eng
