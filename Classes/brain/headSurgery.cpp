#include "brain/headSurgery.h"

#include "shell/Globals.h"

std::shared_ptr<eng::Scene> headSurgery::scene() { return MakeSceneWith<headSurgery>(); }

std::shared_ptr<headSurgery> headSurgery::create() { return MakeLayer<headSurgery>(); }

bool headSurgery::init() {
  StartViewScaling(ViewScaleFamily::Zoom);
  ReportScreen("MM_headSurgery");
  setTouchOn();
  return true;
}

void headSurgery::removeView() {
  isOpenZoomView = false;
  removeFromParent();
}
