// The game's application object: launch completion, background and
// foreground, and the re-created rendering surface.
#pragma once

#include "engine/core/application.h"

class AppDelegate : public eng::Application {
 public:
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void applicationSurfaceRecreated() override;
};

// The horizontal inset of a surface reported at launch (44 on the wide
// landscape phone surfaces, 0 otherwise).
int HorizontalInsetFor(float widthPx, float heightPx);
// Fills `StoryText` with the sixteen story sentences.
void FillStoryText();
