// Particle emitters read from XML property-list (".plist") files in the
// common particle-designer layout (gravity and radius modes). Particles use
// the shared seeded random source, so runs repeat exactly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/texture.h"

namespace eng {

struct EmitterConfig;  // parsed plist values

class ParticleSystem : public Node {
 public:
  // A missing or malformed file logs one line and gives a system that
  // emits nothing (and, when set to, removes itself). A file is parsed once:
  // later systems of the same file share what was read while the file's
  // contents stay the same.
  static std::shared_ptr<ParticleSystem> create(const std::string& plistFile);
  ~ParticleSystem() override;
  std::string typeName() const override { return "ParticleSystem"; }
  std::string imageFile() const override { return file_; }

  // Starts emitting from the beginning (clears live particles).
  void resetSystem();
  // Stops emitting; live particles finish their lives.
  void stopSystem();
  bool isActive() const { return active_; }
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }
  size_t getParticleCount() const;
  int getTotalParticles() const;
  float getDuration() const;  // -1 endless
  bool loaded() const { return config_ != nullptr; }
  // The texture every particle shows (from textureFileName, or the image
  // embedded in the file); callers may swap it.
  void setTexture(const std::shared_ptr<Texture>& tex);
  const std::shared_ptr<Texture>& getTexture() const { return texture_; }

  // Advances the simulation (scheduled every frame while running).
  void advance(float dt);
  void draw(DrawList& out, const Affine& toWorld, uint8_t opacity, Color3B color) override;
  void onEnter() override;

 private:
  struct Particle;
  // `embedded`: the file's embedded image as decoded before (made here when
  // it is needed and still null).
  void loadTexture(std::shared_ptr<Texture>& embedded);
  void addParticle(Vec2 origin);
  Vec2 emissionOrigin() const;
  // Emits without end: its particles count towards the endless pool.
  bool endless() const;
  std::string file_;
  std::shared_ptr<const EmitterConfig> config_;
  std::shared_ptr<Texture> texture_;
  std::unique_ptr<std::vector<Particle>> particles_;
  bool active_ = false;
  bool autoRemove_ = false;
  bool removing_ = false;
  float elapsed_ = 0, emitCounter_ = 0;
};

}  // namespace eng
