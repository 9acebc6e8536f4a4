/*
 * Ages and moves an effect's particles, removes the expired ones and then emits new ones from the
 * object's pose. Because step works in that order, a new particle first moves in the following
 * step. random spreads lifetimes and velocities, while drawn_size and drawn_color work out the
 * look from a particle's age without changing any state.
 */
#include "engine/window/particles.h"

#include <algorithm>
#include <cmath>

namespace dv {

float ParticleState::random() {
  seed_ = seed_ * 1664525u + 1013904223u;
  // The upper 24 bits give 0 to 16777215, so the result runs from -1 to just below 1.
  return static_cast<float>(seed_ >> 8) / 8388608.0f - 1.0f;
}

void ParticleState::step(const ParticleSystem& ps, const Object& obj, float dt,
                         const ParticleBudget& budget) {
  constexpr float kGravity = 9.81f;
  for (auto& p : particles_) {
    p.age += dt;
    switch (ps.kind) {
      case ParticleSystem::Kind::fountain:
      case ParticleSystem::Kind::sparks:
        p.velocity.y -= kGravity * dt;
        break;
      case ParticleSystem::Kind::smoke:
        // Air slows the puff while it rises.
        p.velocity = p.velocity * std::max(0.0f, 1 - 1.5f * dt);
        p.velocity.y += 0.6f * dt;
        break;
    }
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  // Live particles have already moved, so a stopped effect still plays out what it emitted.
  if (!ps.is_playing() || dt <= 0) return;
  owed_ += std::max(0.0f, ps.rate) * budget.rate_scale * dt;
  // At rate 50 and dt 0.016 the first step owes 0.8 and emits nothing; the second reaches 1.6,
  // emits one and keeps 0.6. Particles refused by the cap are dropped, not owed.
  auto n = static_cast<int>(owed_);
  owed_ -= static_cast<float>(n);
  Vec3 origin = obj.position();
  Quat rot = obj.rotation();
  for (int i = 0; i < n && particles_.size() < budget.max_per_effect; ++i) {
    Particle p;
    p.position = origin;
    // 60 to 100 percent of the authored lifetime. The floor keeps the later division by lifetime
    // away from zero.
    p.lifetime = std::max(0.05f, ps.lifetime * (0.8f + 0.2f * random()));
    float speed = ps.speed;
    switch (ps.kind) {
      case ParticleSystem::Kind::fountain:
        p.velocity = rot * Vec3{0.12f * speed * random(), speed * (1 + 0.08f * random()),
                                0.12f * speed * random()};
        p.size = 0.12f;
        break;
      case ParticleSystem::Kind::smoke:
        p.velocity =
            rot * Vec3{0.25f * random(), 0.25f * random(), speed * (0.8f + 0.2f * random())};
        p.size = 0.25f;
        break;
      case ParticleSystem::Kind::sparks:
        p.velocity = rot * Vec3{speed * random(), speed * random(), speed * (1 + random()) * 0.5f};
        p.size = 0.05f;
        break;
    }
    particles_.push_back(p);
  }
}

float ParticleState::drawn_size(const ParticleSystem& ps, const Particle& p) {
  float t = p.age / p.lifetime;
  // A puff grows to four times its size: 0.25 at birth, 1.0 at the end.
  return ps.kind == ParticleSystem::Kind::smoke ? p.size * (1 + 3 * t) : p.size;
}

Color ParticleState::drawn_color(const ParticleSystem& ps, const Particle& p) {
  float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  Color c = ps.color;
  // Smoke fades over its whole life; drops and sparks only at the end.
  c.a *= ps.kind == ParticleSystem::Kind::smoke ? 1 - t : std::min(1.0f, 4 * (1 - t));
  return c;
}

}  // namespace dv
