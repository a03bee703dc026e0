// The brain surgery's zoom view: the patient's head on the operating table,
// opened, cleaned and closed. The main view (`headSurgery2`) adds it as a
// child while it is open; it removes itself once the bandage is on.
#pragma once

#include "shell/ScreenLayer.h"

class headSurgery : public ScreenLayer {
 public:
  // Never used by the game: the view always lives inside the main view.
  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<headSurgery> create();
  std::string typeName() const override { return "headSurgery"; }
  bool init();

  // Takes the view off its parent and lets the main view take over again.
  void removeView();
};
