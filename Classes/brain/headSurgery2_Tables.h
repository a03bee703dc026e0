// The main view's data shared by its sources: the four patient arts and the
// head's point lists.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace brain2 {

struct PatientArt {
  const char* skeleton;
  const char* atlas;
  std::vector<const char*> hairSlots;  // the skeleton's own hair, switched off
  int pieces;                          // hair pieces cut one by one
  int lowFrom, lowTo;                  // pieces drawn behind the head (z 19)
  bool boy;                            // which voice the moods use
  const std::vector<eng::Vec2>* atSetUp;
  const std::vector<eng::Vec2>* grownBack;
};

// Art 1..4 (anything else gives art 1).
const PatientArt& ArtOf(int artIndex);
// The 37 points the trimmer passes over.
const eng::Vec2* TrimPoints();

// A bubble's picture: kind 1 whole, 2 burst.
inline std::string BubbleImage(int bubble, int kind) {
  int shape = bubble <= 2 ? 1 : (bubble == 3 ? 2 : 3);
  char name[40];
  std::snprintf(name, sizeof name, "2_Bubble_%d_%d.png", shape, kind);
  return name;
}

}  // namespace brain2
