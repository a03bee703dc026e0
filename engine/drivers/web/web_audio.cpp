// Web Audio: one context, a gain for the music and one for the effects;
// decoded sounds are kept by file. A sound asked for before its decoding
// finished starts when it is ready (unless it was stopped meanwhile).
#include <emscripten.h>

#include "engine/core/texture.h"
#include "engine/drivers/web/browser_services.h"

namespace eng {

namespace {

// clang-format off
EM_JS(int, mm_audio_open, (), {
  const Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) return 0;
  const a = Module.mmAudio = {ctx: new Ctx(), buffers: new Map(), effects: new Map(),
                              music: null, musicToken: 0, paused: false};
  a.musicGain = a.ctx.createGain();
  a.effectsGain = a.ctx.createGain();
  a.musicGain.connect(a.ctx.destination);
  a.effectsGain.connect(a.ctx.destination);
  // Browsers start a page's sound only after a touch or a key.
  const wake = () => { if (a.ctx.state === 'suspended') a.ctx.resume(); };
  for (const ev of ['pointerdown', 'touchstart', 'keydown']) window.addEventListener(ev, wake, true);
  a.decode = (path) => {
    let b = a.buffers.get(path);
    if (b) return b;
    let bytes;
    try { bytes = FS.readFile(path); } catch (e) { bytes = null; }
    // A file not there yet (its package still coming) is looked for again
    // the next time it is played.
    if (!bytes) return Promise.resolve(null);
    b = a.ctx.decodeAudioData(bytes.slice().buffer).catch(() => null);
    a.buffers.set(path, b);
    return b;
  };
  a.start = (buffer, loop, gain) => {
    const s = a.ctx.createBufferSource();
    s.buffer = buffer;
    s.loop = loop;
    s.connect(gain);
    s.start();
    return s;
  };
  return 1;
});

// Decoding is asynchronous, so each request takes a new token and starts only if it is still the
// latest. If A takes token 1 and B takes token 2 before A is decoded, A finds 1 !== 2 and is
// dropped.
EM_JS(void, mm_audio_music, (const char* pathPtr, int loop), {
  const a = Module.mmAudio;
  if (a.music) { try { a.music.stop(); } catch (e) {} a.music = null; }
  const token = ++a.musicToken;
  a.decode(UTF8ToString(pathPtr)).then((buffer) => {
    if (!buffer || token !== a.musicToken) return;
    a.music = a.start(buffer, !!loop, a.musicGain);
  });
});

// Raising the token also cancels music that is still being decoded, which has no source to stop
// yet.
EM_JS(void, mm_audio_stop_music, (), {
  const a = Module.mmAudio;
  ++a.musicToken;
  if (a.music) { try { a.music.stop(); } catch (e) {} a.music = null; }
});

// Both gains are set together, so a caller changing one passes the current value of the other.
EM_JS(void, mm_audio_volumes, (float music, float effects), {
  const a = Module.mmAudio;
  a.musicGain.gain.value = music;
  a.effectsGain.gain.value = effects;
});

// Each effect has a gain of its own (a voice lowered under a later one)
// in front of the effects' gain.
EM_JS(void, mm_audio_effect, (int id, const char* pathPtr, int loop, float gain), {
  const a = Module.mmAudio;
  const own = a.ctx.createGain();
  own.gain.value = gain;
  own.connect(a.effectsGain);
  const e = {source: null, loop: !!loop, buffer: null, offset: 0, startedAt: 0, gain: own};
  a.effects.set(id, e);
  a.decode(UTF8ToString(pathPtr)).then((buffer) => {
    if (!buffer || a.effects.get(id) !== e) return;
    e.buffer = buffer;
    if (a.paused) return;
    e.source = a.start(buffer, e.loop, e.gain);
    e.startedAt = a.ctx.currentTime;
    e.source.onended = () => { if (a.effects.get(id) === e && e.source && !a.paused) a.effects.delete(id); };
  });
});

// The gain node exists from the moment the effect is asked for, so a change made during decoding
// or a pause is kept for when it sounds. An id that is gone is ignored.
EM_JS(void, mm_audio_effect_gain, (int id, float gain), {
  const e = Module.mmAudio.effects.get(id);
  if (e) e.gain.gain.value = gain;
});

// Removing the entry is what cancels an effect still being decoded: its callback no longer finds
// the same entry under the id.
EM_JS(void, mm_audio_stop_effect, (int id), {
  const a = Module.mmAudio;
  const e = a.effects.get(id);
  if (!e) return;
  a.effects.delete(id);
  if (e.source) { try { e.source.stop(); } catch (err) {} }
});

// Clearing the map also drops effects that have no source yet, so their decoding ends without a
// sound.
EM_JS(void, mm_audio_stop_all, (), {
  const a = Module.mmAudio;
  for (const e of a.effects.values()) if (e.source) { try { e.source.stop(); } catch (err) {} }
  a.effects.clear();
});

// Pausing keeps each effect's place; resuming plays on from there.
EM_JS(void, mm_audio_pause, (int on), {
  const a = Module.mmAudio;
  if (!!on === a.paused) return;
  a.paused = !!on;
  for (const id of Array.from(a.effects.keys())) {
    const e = a.effects.get(id);
    // Still decoding: the callback in mm_audio_effect checks the paused flag itself when the
    // buffer arrives.
    if (!e.buffer) continue;
    if (on) {
      if (!e.source) continue;
      // While a source plays, its position is the context's clock minus startedAt; it is saved in
      // offset because the source is about to go.
      e.offset += a.ctx.currentTime - e.startedAt;
      const s = e.source;
      // Cleared before stop(), whose end event comes later and must not take this for a sound that
      // finished by itself.
      e.source = null;
      try { s.stop(); } catch (err) {}
    } else {
      const d = e.buffer.duration;
      // A looped sound's elapsed time can exceed its length, so it is wrapped: 5 s into a 2 s loop
      // resumes at 1 s.
      let offset = e.loop && d > 0 ? e.offset % d : e.offset;
      // A one-shot that had already run to its end has nothing left to play, so its entry goes
      // instead of being restarted.
      if (!e.loop && offset >= d) { a.effects.delete(id); continue; }
      // A buffer source can be started only once, so each resume needs a new one on the effect's
      // own gain.
      const s = a.ctx.createBufferSource();
      s.buffer = e.buffer;
      s.loop = e.loop;
      s.connect(e.gain);
      s.start(0, offset);
      e.source = s;
      // Backdated by the offset, so the next pause again measures from the sound's beginning;
      // offset returns to 0 so that this part is not counted twice.
      e.startedAt = a.ctx.currentTime - offset;
      e.offset = 0;
      // Comparing with s keeps a late end event of an earlier source from removing the entry.
      s.onended = () => { if (a.effects.get(id) === e && e.source === s && !a.paused) a.effects.delete(id); };
    }
  }
});
// clang-format on

}  // namespace

// Without a device Module.mmAudio is not set up here, so every method below checks device_ before
// calling into JavaScript, while the base class still does its bookkeeping.
WebAudio::WebAudio(bool useDevice) {
  if (useDevice) device_ = mm_audio_open() != 0;
  if (device_) mm_audio_volumes(heardMusicVolume(), getEffectsVolume());
}

WebAudio::~WebAudio() {
  if (!device_) return;
  mm_audio_stop_all();
  mm_audio_stop_music();
}

// The gains are set before the start so that the music begins at the right level. The path pointer
// need only last for the call, as JavaScript copies the text before decoding.
void WebAudio::playMusic(const std::string& file, bool loop) {
  HeadlessAudio::playMusic(file, loop);
  if (!device_) return;
  mm_audio_volumes(heardMusicVolume(), getEffectsVolume());
  mm_audio_music(TextureCache::instance().fullPath(file).c_str(), loop ? 1 : 0);
}

void WebAudio::stopMusic() {
  HeadlessAudio::stopMusic();
  if (device_) mm_audio_stop_music();
}

void WebAudio::applyMusicVolume(float heard) {
  if (device_) mm_audio_volumes(heard, getEffectsVolume());
}

// The effect's own gain is passed along at the start, so a voice that is already lowered does not
// begin at full level.
void WebAudio::startSound(unsigned id, const std::string& file, bool loop) {
  if (!device_ || !playable(file)) return;
  mm_audio_effect(int(id), TextureCache::instance().fullPath(file).c_str(), loop ? 1 : 0,
                  soundGain(id));
}

void WebAudio::setSoundGain(unsigned id, float gain) {
  if (device_) mm_audio_effect_gain(int(id), gain);
}

void WebAudio::stopEffect(unsigned id) {
  HeadlessAudio::stopEffect(id);
  if (device_) mm_audio_stop_effect(int(id));
}

void WebAudio::stopAllEffects() {
  HeadlessAudio::stopAllEffects();
  if (device_) mm_audio_stop_all();
}

void WebAudio::pauseAllEffects() {
  HeadlessAudio::pauseAllEffects();
  if (device_) mm_audio_pause(1);
}

void WebAudio::resumeAllEffects() {
  HeadlessAudio::resumeAllEffects();
  if (device_) mm_audio_pause(0);
}

// The base class takes the new volume first; the value sent to the browser is then read back
// through its getter.
void WebAudio::setEffectsVolume(float v) {
  HeadlessAudio::setEffectsVolume(v);
  if (device_) mm_audio_volumes(heardMusicVolume(), getEffectsVolume());
}

}  // namespace eng
