// The zoom view's points that more than one of its sources use: where each
// tool's work point sits from the finger, where tools rest, and the counts.
#pragma once

#include "engine/base/math.h"

namespace zoompoints {

const eng::Vec2 kBottleHeld{0, 100};
const eng::Vec2 kCottonAt{-27, 146};
const eng::Vec2 kScalpelBlade{-154, 97};
const eng::Vec2 kLaserLight{-135, 230};
const eng::Vec2 kLaserStrokeStart{-150, 230};
const eng::Vec2 kTweezersTip{-140, 86};
const eng::Vec2 kInjectionPicked{-120, 30};
const eng::Vec2 kScrewdriverHome{559, 5 - 132};
const eng::Vec2 kNeedleHome{269, 62 - 132};
constexpr int kDots = 28;
constexpr int kThorns = 9;

}  // namespace zoompoints
