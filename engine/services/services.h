// Where the game finds its services. The host installs the real (or
// headless) implementations before launch; each accessor always returns a
// usable object (a quiet default when nothing was installed).
#pragma once

#include <memory>
#include <string>

#include "engine/services/audio.h"
#include "engine/services/http.h"
#include "engine/services/store.h"

namespace eng {

AudioService& audio();
KeyValueStore& store();
HttpClient& http();

void setAudioService(std::unique_ptr<AudioService> a);
void setStore(std::unique_ptr<KeyValueStore> s);
void setHttpClient(std::unique_ptr<HttpClient> h);
// Releases every service (end of run; in-flight HTTP requests are abandoned).
void resetServices();

// The writable directory (store file, screenshots, "Image_Save.png").
void setWritablePath(const std::string& dir);
const std::string& writablePath();

}  // namespace eng
