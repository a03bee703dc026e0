// Emitter values read from a particle ".plist" (the common emitter
// layout). Angles are degrees, sizes and distances design units, colours
// 0..1, times seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/plist.h"
#include "engine/core/draw.h"

namespace eng {

struct EmitterConfig {
  enum class Mode { Gravity, Radius };
  enum class Positions { Free, Relative, Grouped };

  Mode mode = Mode::Gravity;
  Positions positions = Positions::Free;
  int maxParticles = 0;
  float duration = -1;     // -1 endless
  float emissionRate = 0;  // particles per second
  float angle = 0, angleVariance = 0;
  float lifespan = 0, lifespanVariance = 0;
  Vec2 sourceVariance;
  Color4F startColor, startColorVariance{0, 0, 0, 0};
  Color4F finishColor, finishColorVariance{0, 0, 0, 0};
  float startSize = 0, startSizeVariance = 0;
  float finishSize = -1, finishSizeVariance = 0;  // -1: keep the start size
  float rotationStart = 0, rotationStartVariance = 0;
  float rotationEnd = 0, rotationEndVariance = 0;

  // Gravity mode.
  float speed = 0, speedVariance = 0;
  Vec2 gravity;
  float radialAccel = 0, radialAccelVariance = 0;
  float tangentialAccel = 0, tangentialAccelVariance = 0;
  bool rotationIsDir = false;

  // Radius mode.
  float maxRadius = 0, maxRadiusVariance = 0;
  float minRadius = 0, minRadiusVariance = 0;
  float rotatePerSecond = 0, rotatePerSecondVariance = 0;

  BlendFunc blend = BlendFunc::alphaNonPremultiplied();
  std::string textureFileName;
  std::string textureImageData;  // base64 text as written in the file
};

// GL blend-factor numbers of the file into our factors (unknown: One).
BlendFactor blendFactorFromGL(int gl);
// A number of the file outside its range (particle count, duration, life,
// emission rate, sizes), and the value used instead.
struct EmitterClamp {
  std::string key;
  double value = 0, used = 0;
};

// Reads the emitter from a parsed plist; false and a reason when the dict
// lacks what every emitter needs. Numbers outside their ranges are brought
// into them, each noted in `clamps` when given.
bool emitterFromPlist(const PlistValue& dict, EmitterConfig& out, std::string* error,
                      std::vector<EmitterClamp>* clamps = nullptr);

}  // namespace eng
