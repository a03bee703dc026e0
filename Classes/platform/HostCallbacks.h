// Functions the host calls into the game (exported with C linkage so any
// host can find them by name).
#pragma once

extern "C" {
// The host's view-scale report: a decimal text (for example "-21").
void ScaleMyView(const char* text);
// The host finished sharing "Image_Save.png".
void saveShareCallback();
}
