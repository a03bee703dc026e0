// The host application behind the game's platform calls. The game calls
// `demoClass` (demoClass.h); demoClass forwards each call, by its host
// method name ("showMore", "hideMore", "mainScreenTrue", "mainScreenFalse",
// "call_multilang", "SaveImageAndroidJNI", "getInstance"), to the bridge the
// host installed. With no bridge installed the calls are skipped silently,
// as a host method that cannot be found is.
#pragma once

#include <memory>
#include <optional>
#include <string>

class HostBridge {
 public:
  virtual ~HostBridge() = default;
  virtual void invoke(const std::string& method, const std::optional<std::string>& arg) = 0;
};

void setHostBridge(std::unique_ptr<HostBridge> bridge);
HostBridge* getHostBridge();
