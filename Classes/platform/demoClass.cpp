/*
 * Maps each static call to a fixed host method name, with a text argument where one is needed, and
 * passes it on through callHost.
 */
#include "platform/demoClass.h"

#include <string>

#include "platform/HostBridge.h"

namespace {
// A call the host cannot take (no bridge installed) is skipped silently.
void callHost(const std::string& method, const std::optional<std::string>& arg = std::nullopt) {
  // The bridge is looked up on every call, so installing or replacing one takes effect from the
  // next call.
  if (HostBridge* bridge = getHostBridge()) bridge->invoke(method, arg);
}
}  // namespace

void demoClass::VESKPromotion_ShowMoreButton() { callHost("showMore"); }

void demoClass::VESKPromotion_HideMoreButton() { callHost("hideMore"); }

void demoClass::VESKPromotion_ShowHomeScreenPopup(bool isMainScreen) {
  callHost(isMainScreen ? "mainScreenTrue" : "mainScreenFalse");
}

void demoClass::My_LanguageCodeIs(int languageId) {
  // The bridge takes only text arguments, so index 13 travels as "13".
  callHost("call_multilang", std::to_string(languageId));
}

void demoClass::Open_Share_Sheet() {
  callHost("SaveImageAndroidJNI", std::string("Image_Save.png"));
}

void demoClass::getInstance() { callHost("getInstance"); }
