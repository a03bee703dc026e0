/*
 * Turns calls from the host into writes to shared globals and log lines.
 */
#include "platform/HostCallbacks.h"

#include <cstdlib>

#include "engine/base/log.h"
#include "shell/Globals.h"

extern "C" {

void ScaleMyView(const char* text) {
  // The host's decimal text; anything unreadable counts as 0.
  long value = text ? std::strtol(text, nullptr, 10) : 0;
  int pixels = int(value);
  // Stored one above the reported number: "-21" gives -20, and null or unreadable text gives 1.
  ScalePixels = float(pixels + 1);
  IsScaleWithAnimation = true;
  eng::log("%d View Scale", pixels);
}

void saveShareCallback() { eng::log("Sharing Done"); }
}
