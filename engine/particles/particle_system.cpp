// Particle emitters from ".plist" files in the common emitter layout.
//
// Emission: maxParticles / particleLifespan particles a second while the
// system is active and has room, for `duration` seconds (-1 without end).
// Gravity mode moves particles by speed, gravity and the radial and
// tangential accelerations; radius mode turns them round the emitter while
// the radius goes from maxRadius to minRadius. Particles are kept where
// they were emitted ("free" positions): moving the emitter leaves a trail.
// Every variance draws from the shared seeded random source, in a fixed
// order per particle, so a run with the same seed repeats exactly.
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/base/file_stamp.h"
#include "engine/base/log.h"
#include "engine/base/plist.h"
#include "engine/base/random.h"
#include "engine/particles/emitter_config.h"

namespace eng {

namespace {

// Bounds of a particle file's numbers. The game's own files use at most 300
// particles, bursts of 2 s and particles of 30 units; what lies far beyond
// these bounds is a damaged or mistyped file, which would otherwise cost
// every frame (or, for NaN, draw nothing sensible).
constexpr int kMaxParticlesCap = 1000;
constexpr double kMaxEmitterSeconds = 60;                     // duration, life and its variance
constexpr double kMaxEmissionRate = kMaxParticlesCap * 60.0;  // the pool once a frame
constexpr double kMaxParticleSize = 2048;                     // sizes and their variances
// Live particles of every endless system together. A burst from a file
// that never ends (a damaged one) never removes itself, and every burst
// adds a system; past this number their new particles wait for room, so
// any number of endless emitters cost what the game's largest burst (300
// particles) does. The game's own endless emitter (the title's sky) keeps
// 40. Finite emitters end by themselves and are not counted (a level's
// bursts reach about 1700 live particles at their busiest).
constexpr size_t kMaxEndlessParticles = 300;

size_t& endlessParticles() {
  static size_t live = 0;
  return live;
}

// Spreads in addParticle() take the form base + variance * rnd(). Each call advances the shared
// source, so one call more or less shifts the values that later users of the source get.
float rnd() { return random().nextMinus1To1(); }

// Reads four keys per colour: the prefix "startColor" gives "startColorRed", "startColorGreen" and
// so on. A missing channel takes its own default from `def`, so a file may give just some of them.
Color4F readColor(const PlistValue& d, const std::string& prefix, Color4F def) {
  return {float(d.numberAt(prefix + "Red", def.r)), float(d.numberAt(prefix + "Green", def.g)),
          float(d.numberAt(prefix + "Blue", def.b)), float(d.numberAt(prefix + "Alpha", def.a))};
}

// A whole number of the file (a mode or a blend factor). A number no int
// holds, or none at all, reads as -1, which no mode or factor has: it then
// means what any other unknown number means.
int wholeNumberAt(const PlistValue& d, const std::string& key, int def) {
  // The range test comes before the cast because converting a double that int cannot hold is
  // undefined. NaN fails both comparisons and so also gives -1. Fractions are cut off: 770.6 reads
  // as 770.
  double v = d.numberAt(key, def);
  return v > -1e9 && v < 1e9 ? int(v) : -1;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/". A path without a slash gives nothing to put in front.
std::string dirOf(const std::string& file) {
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

}  // namespace

BlendFactor blendFactorFromGL(int gl) {
  switch (gl) {
    case 0:
      return BlendFactor::Zero;
    case 1:
      return BlendFactor::One;
    case 768:
      return BlendFactor::SrcColor;
    case 769:
      return BlendFactor::OneMinusSrcColor;
    case 770:
      return BlendFactor::SrcAlpha;
    case 771:
      return BlendFactor::OneMinusSrcAlpha;
    case 772:
      return BlendFactor::DstAlpha;
    case 773:
      return BlendFactor::OneMinusDstAlpha;
    case 774:
      return BlendFactor::DstColor;
    case 775:
      return BlendFactor::OneMinusDstColor;
    default:
      return BlendFactor::One;
  }
}

bool emitterFromPlist(const PlistValue& d, EmitterConfig& c, std::string* error,
                      std::vector<EmitterClamp>* clamps) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // A value outside its range is brought into it (NaN takes `fallback`),
  // and noted for the caller to report.
  auto ranged = [&](const char* key, double v, double lo, double hi, double fallback) {
    double used = std::isnan(v) ? fallback : std::clamp(v, lo, hi);
    if (used != v && clamps) clamps->push_back({key, v, used});
    return used;
  };
  if (d.type != PlistValue::Type::Dict) return fail("the file is not a dictionary");
  if (!d.find("maxParticles")) return fail("no maxParticles");
  if (!d.find("particleLifespan")) return fail("no particleLifespan");
  double maxP = d.numberAt("maxParticles", 0);
  if (!(maxP >= 0)) return fail("bad maxParticles");
  c.maxParticles = int(ranged("maxParticles", maxP, 0, kMaxParticlesCap, 0));
  // -1 (or any other negative number) emits without end; a longer burst
  // than a minute is a typing mistake.
  double duration = d.numberAt("duration", -1);
  if (duration < 0) duration = -1;
  c.duration = float(ranged("duration", duration, -1, kMaxEmitterSeconds, -1));
  c.mode = d.numberAt("emitterType", 0) == 1 ? EmitterConfig::Mode::Radius
                                             : EmitterConfig::Mode::Gravity;
  int pt = wholeNumberAt(d, "positionType", 0);
  c.positions = pt == 2   ? EmitterConfig::Positions::Grouped
                : pt == 1 ? EmitterConfig::Positions::Relative
                          : EmitterConfig::Positions::Free;
  c.angle = float(d.numberAt("angle"));
  c.angleVariance = float(d.numberAt("angleVariance"));
  c.lifespan = float(ranged("particleLifespan", std::max(0.0, d.numberAt("particleLifespan")), 0,
                            kMaxEmitterSeconds, 0));
  c.lifespanVariance =
      float(ranged("particleLifespanVariance", d.numberAt("particleLifespanVariance"),
                   -kMaxEmitterSeconds, kMaxEmitterSeconds, 0));
  // The whole pool may be refilled every frame, not faster.
  double rate = c.lifespan > 0 ? double(c.maxParticles) / c.lifespan : 0;
  c.emissionRate = float(ranged("emission rate", rate, 0, kMaxEmissionRate, 0));
  c.sourceVariance = Vec2(float(d.numberAt("sourcePositionVariancex")),
                          float(d.numberAt("sourcePositionVariancey")));
  c.startColor = readColor(d, "startColor", {1, 1, 1, 1});
  c.startColorVariance = readColor(d, "startColorVariance", {0, 0, 0, 0});
  c.finishColor = readColor(d, "finishColor", {1, 1, 1, 1});
  c.finishColorVariance = readColor(d, "finishColorVariance", {0, 0, 0, 0});
  auto size = [&](const char* key, double def) {
    return float(ranged(key, d.numberAt(key, def), -kMaxParticleSize, kMaxParticleSize, def));
  };
  c.startSize = size("startParticleSize", 0);
  c.startSizeVariance = size("startParticleSizeVariance", 0);
  c.finishSize = size("finishParticleSize", -1);
  c.finishSizeVariance = size("finishParticleSizeVariance", 0);
  c.rotationStart = float(d.numberAt("rotationStart"));
  c.rotationStartVariance = float(d.numberAt("rotationStartVariance"));
  c.rotationEnd = float(d.numberAt("rotationEnd"));
  c.rotationEndVariance = float(d.numberAt("rotationEndVariance"));
  c.speed = float(d.numberAt("speed"));
  c.speedVariance = float(d.numberAt("speedVariance"));
  c.gravity = Vec2(float(d.numberAt("gravityx")), float(d.numberAt("gravityy")));
  c.radialAccel = float(d.numberAt("radialAcceleration"));
  c.radialAccelVariance = float(d.numberAt("radialAccelVariance"));
  c.tangentialAccel = float(d.numberAt("tangentialAcceleration"));
  c.tangentialAccelVariance = float(d.numberAt("tangentialAccelVariance"));
  c.rotationIsDir = d.numberAt("rotationIsDir", 0) != 0;
  c.maxRadius = float(d.numberAt("maxRadius"));
  c.maxRadiusVariance = float(d.numberAt("maxRadiusVariance"));
  c.minRadius = float(d.numberAt("minRadius"));
  c.minRadiusVariance = float(d.numberAt("minRadiusVariance"));
  c.rotatePerSecond = float(d.numberAt("rotatePerSecond"));
  c.rotatePerSecondVariance = float(d.numberAt("rotatePerSecondVariance"));
  c.blend.src = blendFactorFromGL(wholeNumberAt(d, "blendFuncSource", 770));
  c.blend.dst = blendFactorFromGL(wholeNumberAt(d, "blendFuncDestination", 771));
  c.textureFileName = d.stringAt("textureFileName");
  c.textureImageData = d.stringAt("textureImageData");
  return true;
}

struct ParticleSystem::Particle {
  Vec2 pos;     // from the emission point, node units
  Vec2 origin;  // emission point (canvas space for free positions)
  // The delta fields are changes per second, worked out once in addParticle() and scaled by dt in
  // advance().
  Color4F color, deltaColor;
  float size = 0, deltaSize = 0;
  float rotation = 0, deltaRotation = 0;
  float life = 0;
  // gravity mode
  Vec2 dir;
  float radialAccel = 0, tangentialAccel = 0;
  // radius mode
  float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
};

namespace {

// Emitter files as parsed, by their path in the asset pack, with the bytes
// they were parsed from: bursts of one file come many times a level, and a
// file whose bytes changed is parsed afresh. The image embedded in a file
// is decoded once too. While the file shows the same size and time it is
// not even read again.
struct ParsedEmitter {
  FileStamp readAs;
  std::string bytes;
  std::shared_ptr<const EmitterConfig> config;
  std::shared_ptr<Texture> embedded;
};

// The map is built on first use. Entries stay until create() replaces them, or erases them when
// the file can no longer be read or parsed.
std::map<std::string, ParsedEmitter>& parsedEmitters() {
  static std::map<std::string, ParsedEmitter> parsed;
  return parsed;
}

}  // namespace

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
  auto ps = std::make_shared<ParticleSystem>();
  ps->file_ = plistFile;
  ps->particles_ = std::make_unique<std::vector<Particle>>();
  std::string bytes, why;
  const std::string path = TextureCache::instance().fullPath(plistFile);
  const FileStamp now = FileStamp::of(path);
  auto it = parsedEmitters().find(path);
  if (it == parsedEmitters().end() || !it->second.readAs.stillMatches(now)) {
    if (!readAssetFile(plistFile, bytes)) {
      parsedEmitters().erase(path);
      logFileProblem(path, "Particle file " + plistFile + ": cannot read " + plistFile);
      return ps;
    }
    if (it != parsedEmitters().end() && it->second.bytes == bytes) {
      it->second.readAs = now;
    } else {
      PlistValue dict;
      auto config = std::make_shared<EmitterConfig>();
      std::vector<EmitterClamp> clamps;
      if (!parsePlist(bytes, dict, &why) || !emitterFromPlist(dict, *config, &why, &clamps)) {
        parsedEmitters().erase(path);
        logFileProblem(path, "Particle file " + plistFile + ": " + why);
        return ps;
      }
      for (const auto& k : clamps) {
        char text[160];
        std::snprintf(text, sizeof text, ": %s %g is out of range, %g is used", k.key.c_str(),
                      k.value, k.used);
        // Once for each file and key.
        logFileProblem(path + "#" + k.key, "Particle file " + plistFile + text);
      }
      it = parsedEmitters()
               .insert_or_assign(path, ParsedEmitter{now, std::move(bytes), config, nullptr})
               .first;
    }
  }
  ps->config_ = it->second.config;
  ps->particles_->reserve(size_t(ps->config_->maxParticles));
  ps->loadTexture(it->second.embedded);
  ps->active_ = true;
  return ps;
}

ParticleSystem::~ParticleSystem() {
  if (particles_ && endless()) endlessParticles() -= particles_->size();
}

bool ParticleSystem::endless() const { return config_ && config_->duration == -1; }

// Tries the named texture beside the plist, then the same name as a path of its own, then the
// embedded image. If none works, texture_ stays null: the particles are still simulated but draw()
// skips them.
void ParticleSystem::loadTexture(std::shared_ptr<Texture>& embedded) {
  const EmitterConfig& c = *config_;
  auto& cache = TextureCache::instance();
  if (!c.textureFileName.empty()) {
    std::string beside = dirOf(file_) + c.textureFileName;
    if (assetExists(beside)) {
      texture_ = cache.addImage(beside);
    } else if (assetExists(c.textureFileName)) {
      texture_ = cache.addImage(c.textureFileName);
    }
    if (texture_) {
      fileIsFine(TextureCache::instance().fullPath(file_));
      return;
    }
  }
  if (c.textureImageData.empty()) {
    if (!c.textureFileName.empty())
      logFileProblem(TextureCache::instance().fullPath(file_),
                     "Particle file " + file_ + ": texture " + c.textureFileName + " not found");
    return;
  }
  if (embedded) {
    texture_ = embedded;
    fileIsFine(TextureCache::instance().fullPath(file_));
    return;
  }
  // Embedded image: base64 of a gzip (or zlib) compressed image file.
  std::vector<uint8_t> packed = base64Decode(c.textureImageData), raw;
  // If the data does not inflate, the decoded base64 is taken to be the image file itself.
  const std::vector<uint8_t>& bytes = inflateAny(packed, raw) ? raw : packed;
  Image img = decodeImageMemory(bytes.data(), bytes.size());
  if (img.empty()) {
    logFileProblem(TextureCache::instance().fullPath(file_),
                   "Particle file " + file_ + ": texture " + c.textureFileName +
                       " not found and the embedded image is unreadable");
    return;
  }
  fileIsFine(TextureCache::instance().fullPath(file_));
  // draw() emits premultiplied vertex colours and changes the blend factor to suit, so the pixels
  // must be premultiplied as well.
  premultiplyAlpha(img);
  std::string key = c.textureFileName.empty() ? file_ + "#texture" : c.textureFileName;
  texture_ = std::make_shared<Texture>(key, std::move(img));
  // Writes through the reference into the parsedEmitters() entry, so later systems take the early
  // return above instead of decoding again.
  embedded = texture_;
}

void ParticleSystem::resetSystem() {
  if (endless()) endlessParticles() -= particles_->size();
  particles_->clear();
  active_ = config_ != nullptr;
  elapsed_ = 0;
  emitCounter_ = 0;
  removing_ = false;
}

void ParticleSystem::stopSystem() {
  active_ = false;
  elapsed_ = config_ ? config_->duration : 0;
  emitCounter_ = 0;
}

size_t ParticleSystem::getParticleCount() const { return particles_->size(); }
int ParticleSystem::getTotalParticles() const { return config_ ? config_->maxParticles : 0; }
float ParticleSystem::getDuration() const { return config_ ? config_->duration : 0; }

// Affects this system alone; the shared embedded image is left as it is. A null texture makes
// draw() skip the particles.
void ParticleSystem::setTexture(const std::shared_ptr<Texture>& tex) { texture_ = tex; }

// Gives the emission point in the space that draw() later converts back from: world space for free
// positions, the parent's space for relative ones. Grouped particles need no origin because they
// move with the node.
Vec2 ParticleSystem::emissionOrigin() const {
  if (!config_) return {};
  switch (config_->positions) {
    case EmitterConfig::Positions::Free:
      return nodeToWorldTransform().apply(Vec2());
    case EmitterConfig::Positions::Relative:
      return getPosition();
    case EmitterConfig::Positions::Grouped:
      break;
  }
  return {};
}

void ParticleSystem::addParticle(Vec2 origin) {
  const EmitterConfig& c = *config_;
  Particle p;
  p.origin = origin;
  p.life = std::max(0.0f, c.lifespan + c.lifespanVariance * rnd());
  // Two statements, y first: the order of a call's arguments is the
  // compiler's choice, and every build must place the same particles.
  const float spreadY = c.sourceVariance.y * rnd();
  const float spreadX = c.sourceVariance.x * rnd();
  p.pos = Vec2(spreadX, spreadY);
  Color4F s{clamp01(c.startColor.r + c.startColorVariance.r * rnd()),
            clamp01(c.startColor.g + c.startColorVariance.g * rnd()),
            clamp01(c.startColor.b + c.startColorVariance.b * rnd()),
            clamp01(c.startColor.a + c.startColorVariance.a * rnd())};
  Color4F e{clamp01(c.finishColor.r + c.finishColorVariance.r * rnd()),
            clamp01(c.finishColor.g + c.finishColorVariance.g * rnd()),
            clamp01(c.finishColor.b + c.finishColorVariance.b * rnd()),
            clamp01(c.finishColor.a + c.finishColorVariance.a * rnd())};
  float inv = p.life > 0 ? 1.0f / p.life : 0;
  p.color = s;
  p.deltaColor = {(e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv};
  p.size = std::max(0.0f, c.startSize + c.startSizeVariance * rnd());
  if (c.finishSize == -1) {
    p.deltaSize = 0;
  } else {
    float end = std::max(0.0f, c.finishSize + c.finishSizeVariance * rnd());
    p.deltaSize = (end - p.size) * inv;
  }
  p.rotation = c.rotationStart + c.rotationStartVariance * rnd();
  float endRot = c.rotationEnd + c.rotationEndVariance * rnd();
  p.deltaRotation = (endRot - p.rotation) * inv;

  if (c.mode == EmitterConfig::Mode::Gravity) {
    float a = degToRad(c.angle + c.angleVariance * rnd());
    float speed = c.speed + c.speedVariance * rnd();
    p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
    p.radialAccel = c.radialAccel + c.radialAccelVariance * rnd();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * rnd();
    if (c.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180.0f / kPi;
  } else {
    float startR = c.maxRadius + c.maxRadiusVariance * rnd();
    float endR = c.minRadius + c.minRadiusVariance * rnd();
    p.radius = startR;
    p.deltaRadius = (endR - startR) * inv;
    p.angle = degToRad(c.angle + c.angleVariance * rnd());
    p.degreesPerSecond = degToRad(c.rotatePerSecond + c.rotatePerSecondVariance * rnd());
  }
  particles_->push_back(p);
}

void ParticleSystem::advance(float dt) {
  if (removing_) return;
  if (dt < 0) dt = 0;
  if (config_) {
    const EmitterConfig& c = *config_;
    if (active_ && c.emissionRate > 0) {
      float period = 1.0f / c.emissionRate;
      int room = c.maxParticles - int(particles_->size());
      if (endless())
        room = std::min(
            room, int(kMaxEndlessParticles - std::min(kMaxEndlessParticles, endlessParticles())));
      if (room > 0) emitCounter_ += dt;
      int count = int(std::min<float>(float(room), emitCounter_ / period));
      if (count > 0) {
        Vec2 origin = emissionOrigin();
        for (int i = 0; i < count; ++i) addParticle(origin);
        if (endless()) endlessParticles() += size_t(count);
        emitCounter_ -= period * float(count);
      }
      elapsed_ += dt;
      if (c.duration != -1 && c.duration < elapsed_) stopSystem();
    }

    auto& ps = *particles_;
    size_t live = 0;
    for (size_t i = 0; i < ps.size(); ++i) {
      Particle& p = ps[i];
      p.life -= dt;
      if (p.life <= 0) continue;
      if (c.mode == EmitterConfig::Mode::Gravity) {
        Vec2 radial;
        float len = p.pos.length();
        if (len > 0) radial = p.pos / len;
        Vec2 tangential(-radial.y, radial.x);
        Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity;
        p.dir += acc * dt;
        p.pos += p.dir * dt;
      } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
      }
      p.color.r += p.deltaColor.r * dt;
      p.color.g += p.deltaColor.g * dt;
      p.color.b += p.deltaColor.b * dt;
      p.color.a += p.deltaColor.a * dt;
      p.size = std::max(0.0f, p.size + p.deltaSize * dt);
      p.rotation += p.deltaRotation * dt;
      if (live != i) ps[live] = p;
      ++live;
    }
    if (endless()) endlessParticles() -= ps.size() - live;
    ps.resize(live);
  }

  if (autoRemove_ && !active_ && particles_->empty() && getParent()) {
    // Removing drops the parent's reference; hold our own until we return
    // so nothing runs on a destroyed node.
    removing_ = true;
    std::shared_ptr<Node> self = weak_from_this().lock();
    unschedule("particle-advance");
    removeFromParent();
  }
}

void ParticleSystem::draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color) {
  if (!config_ || !texture_ || particles_->empty()) return;
  const EmitterConfig& c = *config_;
  // Textures and vertex colours are premultiplied, so a source factor of
  // "source alpha" is already applied: draw it as "one".
  BlendFunc blend = c.blend;
  if (blend.src == BlendFactor::SrcAlpha) blend.src = BlendFactor::One;
  // Origins were stored in world or parent space, while corners are built in node space and then
  // go through toWorld. The inverses bring the origins into node space.
  Affine toNode = nodeToWorldTransform().inverse();
  Affine parentToNode = nodeToParentTransform().inverse();
  float nodeAlpha = float(opacity) / 255.0f;
  for (const Particle& p : *particles_) {
    Vec2 centre = p.pos;
    if (c.positions == EmitterConfig::Positions::Free) {
      // Keeps a particle in place while the emitter moves: emitted at world x 100 with an
      // unrotated, unscaled node now at 130, its origin becomes -30 in node space, which is 100
      // again in the world.
      centre += toNode.apply(p.origin);
    } else if (c.positions == EmitterConfig::Positions::Relative) {
      centre += parentToNode.apply(p.origin);
    }
    float half = p.size / 2;
    float r = -degToRad(p.rotation);  // rotation is clockwise
    float cs = std::cos(r), sn = std::sin(r);
    const float corners[4][2] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
    // Alpha is multiplied into the colour channels below as well. Full red at alpha 0.5, with
    // white tint and full opacity, gives red 128 and alpha 128.
    float a = clamp01(p.color.a) * nodeAlpha;
    Color4B col{toByte(p.color.r * float(color.r) / 255.0f * a),
                toByte(p.color.g * float(color.g) / 255.0f * a),
                toByte(p.color.b * float(color.b) / 255.0f * a), toByte(a)};
    // Matches `corners` index by index: the corners with negative y take v = 1 and those with
    // positive y take v = 0. Reordering one table means reordering the other.
    const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
      Vec2 local(centre.x + corners[i][0] * cs - corners[i][1] * sn,
                 centre.y + corners[i][0] * sn + corners[i][1] * cs);
      v[i].pos = toWorld.apply(local);
      v[i].u = uv[i][0];
      v[i].v = uv[i][1];
      v[i].color = col;
    }
    out.addQuad(texture_, blend, v);
  }
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  // advance() unschedules by this same name when the node removes itself, so the two strings must
  // stay equal.
  scheduleUpdate([this](float dt) { advance(dt); }, "particle-advance");
}

}  // namespace eng
