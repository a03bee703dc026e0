// The browser's services behind the runtime's interfaces: the store in the
// page's localStorage, the HTTP client on fetch, and the audio through Web
// Audio. Built into the browser program only (emscripten).
#pragma once

#include <memory>
#include <string>

#include "engine/services/audio.h"
#include "engine/services/http.h"
#include "engine/services/store.h"

namespace eng {

// The store kept in localStorage under "<prefix><key>", every set written
// through before it returns; the same keys and the same "store" trace lines
// as the SQLite store. Values already there are read at open. Without
// localStorage (a private window that refuses it) the values live in
// memory, with one log line.
std::unique_ptr<KeyValueStore> openBrowserStore(const std::string& prefix);

// GET requests through the browser's fetch, with the libcurl client's
// limits: only http and https, the total time-out, the body cap ("reply
// body too large"); replies run on the frame thread.
std::unique_ptr<HttpClient> createFetchHttpClient(HttpOptions options = {});

// Music and effects through Web Audio: the files are read from the pack and
// decoded by the browser (MP3 included); the bookkeeping and the trace lines
// are the headless service's, as the window host's mixer keeps them.
class WebAudio : public HeadlessAudio {
 public:
  explicit WebAudio(bool useDevice = true);
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  void playMusic(const std::string& file, bool loop) override;
  void stopMusic() override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void setEffectsVolume(float v) override;

  bool hasDevice() const { return device_; }

 protected:
  void startSound(unsigned id, const std::string& file, bool loop) override;
  void setSoundGain(unsigned id, float gain) override;
  void applyMusicVolume(float heard) override;

 private:
  bool device_ = false;
};

}  // namespace eng
