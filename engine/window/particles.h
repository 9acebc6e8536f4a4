#pragma once
// Particle effects simulated on the CPU in world space and drawn as camera-facing quads.
// A fountain throws drops up along its object's up axis and lets them fall; smoke drifts out
// along the object's forward axis, rises, grows and fades; sparks fly out fast and fall.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render.h"

namespace dv {

struct Particle {
  Vec3 position, velocity;
  float age = 0, lifetime = 1, size = 0.1f;
};

// Per quality level: how many of the authored particles are emitted, and a cap per effect.
struct ParticleBudget {
  float rate_scale = 1;
  std::size_t max_per_effect = 512;
};

class ParticleState {
 public:
  explicit ParticleState(std::uint32_t seed = 1) : seed_(seed) {}
  // Ages and moves the particles, and emits new ones at the effect's place while it plays.
  void step(const ParticleSystem& ps, const Object& obj, float dt, const ParticleBudget& budget);
  const std::vector<Particle>& particles() const { return particles_; }
  // The drawn size and colour of a particle.
  static float drawn_size(const ParticleSystem& ps, const Particle& p);
  static Color drawn_color(const ParticleSystem& ps, const Particle& p);
  void clear() { particles_.clear(); }

 private:
  float random();  // -1 to 1
  std::vector<Particle> particles_;
  float owed_ = 0;  // fractional particles carried to the next step
  std::uint32_t seed_;
};

}  // namespace dv
