#include "engine/drivers/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/core/texture.h"

namespace eng {

namespace {

constexpr int kChannels = 32;
// Keeps at most this many decoded effects; older ones that are not sounding
// are dropped when the cache grows past it.
constexpr size_t kMaxCachedChunks = 96;

// Set by the mixer (on its own thread) when a channel stops; read on the
// frame thread. A channel's previous sound always reports before the
// channel can be handed out again, so clearing the flag on a new play is
// safe.
std::array<std::atomic<bool>, kChannels> gFinished;

// Does no bookkeeping here, because SDL_mixer functions must not be called from this callback and
// the channel tables have no lock; update() picks the flag up.
void onChannelFinished(int channel) {
  if (channel >= 0 && channel < kChannels) gFinished[size_t(channel)].store(true);
}

int mixVolume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

struct SdlAudio::Impl {
  bool device = false;
  Mix_Music* music = nullptr;
  std::map<std::string, Mix_Chunk*> chunks;
  std::set<std::string> missing;           // reported once each
  std::array<unsigned, kChannels> idOn{};  // effect id sounding on a channel, 0 = none
  // The inverse of idOn; both must change together, or a stale id would stop a channel that now
  // plays another sound.
  std::unordered_map<unsigned, int> channelOf;

  void forgetChannel(int ch) {
    if (unsigned id = idOn[size_t(ch)]) channelOf.erase(id);
    idOn[size_t(ch)] = 0;
  }

  // Does nothing while no music is loaded, which is why stopMusic() can call it without checking
  // for a device.
  void freeMusic() {
    if (!music) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    music = nullptr;
  }

  // With 97 effects cached, the next load frees idle ones in file name order until 48 are left, or
  // fewer go if too many are sounding.
  void trimCache() {
    if (chunks.size() <= kMaxCachedChunks) return;
    std::set<Mix_Chunk*> busy;
    for (int ch = 0; ch < kChannels; ++ch)
      if (Mix_Playing(ch)) busy.insert(Mix_GetChunk(ch));
    for (auto it = chunks.begin(); it != chunks.end() && chunks.size() > kMaxCachedChunks / 2;) {
      // Freeing a chunk that is playing would cut its sound off.
      if (busy.count(it->second)) {
        ++it;
        continue;
      }
      Mix_FreeChunk(it->second);
      it = chunks.erase(it);
    }
  }

  // The decoded sound, null when the mixer cannot decode it (`why` says why,
  // the first time).
  Mix_Chunk* chunkFor(const std::string& file, std::string& why) {
    auto it = chunks.find(file);
    if (it != chunks.end()) return it->second;
    if (missing.count(file)) return nullptr;
    std::string path = TextureCache::instance().fullPath(file);
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
      missing.insert(file);
      why = Mix_GetError();
      return nullptr;
    }
    trimCache();
    chunks[file] = c;
    return c;
  }
};

SdlAudio::SdlAudio(bool useDevice) : impl_(std::make_unique<Impl>()) {
  if (!useDevice) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("Audio: no sound device (%s); playing silently", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log("Audio: no sound device (%s); playing silently", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  for (auto& f : gFinished) f.store(false);
  Mix_ChannelFinished(onChannelFinished);
  Mix_VolumeMusic(mixVolume(heardMusicVolume()));
  Mix_Volume(-1, mixVolume(getEffectsVolume()));
  impl_->device = true;
}

SdlAudio::~SdlAudio() {
  Impl& m = *impl_;
  if (!m.device) return;
  // Unhooked first, so that halting the channels no longer calls back; the chunks and music are
  // then freed while the mixer is still open.
  Mix_ChannelFinished(nullptr);
  Mix_HaltChannel(-1);
  m.freeMusic();
  for (auto& [file, c] : m.chunks) Mix_FreeChunk(c);
  m.chunks.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::hasDevice() const { return impl_->device; }

void SdlAudio::playMusic(const std::string& file, bool loop) {
  HeadlessAudio::playMusic(file, loop);
  Impl& m = *impl_;
  if (!m.device) return;
  m.freeMusic();
  if (!playable(file)) return;
  std::string path = TextureCache::instance().fullPath(file);
  m.music = Mix_LoadMUS(path.c_str());
  if (!m.music) {
    undecodable(file, Mix_GetError());
    return;
  }
  Mix_VolumeMusic(mixVolume(heardMusicVolume()));
  Mix_PlayMusic(m.music, loop ? -1 : 1);
}

void SdlAudio::stopMusic() {
  HeadlessAudio::stopMusic();
  impl_->freeMusic();
}

void SdlAudio::applyMusicVolume(float heard) {
  if (impl_->device) Mix_VolumeMusic(mixVolume(heard));
}

void SdlAudio::startSound(unsigned id, const std::string& file, bool loop) {
  Impl& m = *impl_;
  if (!m.device) return;
  if (!playable(file)) return;
  std::string why;
  Mix_Chunk* c = m.chunkFor(file, why);
  if (!why.empty()) undecodable(file, why);
  if (!c) return;
  // The channel keeps the volume of its last sound: this one sets its own.
  int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return;  // every channel busy: this one is not heard
  Mix_Volume(ch, mixVolume(getEffectsVolume() * soundGain(id)));
  gFinished[size_t(ch)].store(false);
  m.forgetChannel(ch);
  m.idOn[size_t(ch)] = id;
  m.channelOf[id] = ch;
}

void SdlAudio::setSoundGain(unsigned id, float gain) {
  int ch = channelOf(id);
  if (impl_->device && ch >= 0) Mix_Volume(ch, mixVolume(getEffectsVolume() * gain));
}

void SdlAudio::stopEffect(unsigned id) {
  HeadlessAudio::stopEffect(id);
  Impl& m = *impl_;
  auto it = m.channelOf.find(id);
  if (it == m.channelOf.end()) return;
  int ch = it->second;
  // Halting raises the channel's finished flag, but update() skips a channel without an id and the
  // next play clears the flag.
  m.forgetChannel(ch);
  Mix_HaltChannel(ch);
}

void SdlAudio::stopAllEffects() {
  HeadlessAudio::stopAllEffects();
  Impl& m = *impl_;
  if (!m.device) return;
  Mix_HaltChannel(-1);
  m.idOn.fill(0);
  m.channelOf.clear();
}

void SdlAudio::pauseAllEffects() {
  HeadlessAudio::pauseAllEffects();
  if (impl_->device) Mix_Pause(-1);
}

void SdlAudio::resumeAllEffects() {
  HeadlessAudio::resumeAllEffects();
  if (impl_->device) Mix_Resume(-1);
}

void SdlAudio::setEffectsVolume(float v) {
  HeadlessAudio::setEffectsVolume(v);
  Impl& m = *impl_;
  if (!m.device) return;
  Mix_Volume(-1, mixVolume(getEffectsVolume()));
  for (const auto& [id, ch] : m.channelOf)
    Mix_Volume(ch, mixVolume(getEffectsVolume() * soundGain(id)));
}

void SdlAudio::update(float dt) {
  HeadlessAudio::update(dt);
  Impl& m = *impl_;
  if (!m.device) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (!m.idOn[size_t(ch)]) continue;
    // The mixer's report, and a plain check in case a very short sound
    // ended before its play call returned.
    if (gFinished[size_t(ch)].exchange(false) || !Mix_Playing(ch)) m.forgetChannel(ch);
  }
}

// An effect that has ended still counts until the next update().
size_t SdlAudio::soundingEffects() const { return impl_->channelOf.size(); }

int SdlAudio::channelOf(unsigned id) const {
  auto it = impl_->channelOf.find(id);
  return it == impl_->channelOf.end() ? -1 : it->second;
}

}  // namespace eng
