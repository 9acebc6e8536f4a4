// The city's sounds, made by code: the horn, the doors and the props' crashes.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "scenes/city/city_build.h"

namespace dv::city {

namespace {

// Samples per second for both generators, so a clip holds seconds times this many samples: the
// horn's 0.8 s gives 17640.
constexpr int kRate = 22050;
constexpr float kTwoPi = 6.2831853f;

struct Partial {
  float frequency;
  float gain;
};

// A sum of square-ish partials under an attack/release envelope.
std::shared_ptr<const AudioClip> tone(const char* name, std::initializer_list<Partial> partials,
                                      float seconds, float attack, float release, float drop = 0) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sample_rate = kRate;
  const int n = static_cast<int>(seconds * kRate);
  clip->samples.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Attack and release are divisors, so both must be above zero. The ramps start and end the
    // clip near silence, which avoids clicks.
    float env = std::min(1.0f, t / attack) * std::min(1.0f, (seconds - t) / release);
    float v = 0;
    for (const auto& p : partials) {
      // This scaled frequency is multiplied by t again in the phase, so the heard pitch falls by
      // twice the drop: at 0.3, a 180 Hz partial ends near 72 Hz.
      const float f = p.frequency * (1 - drop * t / seconds);
      // tanh flattens the sine's peaks to about 0.995, adding the harmonics of a near-square wave.
      v += p.gain * std::tanh(3 * std::sin(kTwoPi * f * t));
    }
    // Nothing clamps here, so the gains must sum to at most 2 to stay within -1 to 1; the horn's
    // 0.9 peaks near 0.45.
    clip->samples[static_cast<std::size_t>(i)] = 0.5f * env * v;
  }
  return clip;
}

// A knock: a noise burst and a few ringing partials, each dying away at its own rate.
std::shared_ptr<const AudioClip> knock(const char* name, std::initializer_list<Partial> partials,
                                       float seconds, float noise, float noise_decay,
                                       float ring_decay) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sample_rate = kRate;
  const int n = static_cast<int>(seconds * kRate);
  clip->samples.resize(static_cast<std::size_t>(n));
  // A fixed seed gives the same noise on every run; the unsigned arithmetic below wraps by design.
  unsigned seed = 12345;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly and map to -1 up to just under 1.
    const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1;
    float ring = 0;
    for (const auto& p : partials) ring += p.gain * std::sin(kTwoPi * p.frequency * t);
    // The last 20 ms fade to zero, since a ring can outlast the clip: metal's is still at about 3%
    // after 0.9 s.
    const float fade = std::min(1.0f, (seconds - t) / 0.02f);
    const float v = noise * white * std::exp(-t / noise_decay) + ring * std::exp(-t / ring_decay);
    clip->samples[static_cast<std::size_t>(i)] = std::clamp(0.6f * fade * v, -1.0f, 1.0f);
  }
  return clip;
}

}  // namespace

// The first call builds all three clips, whatever the material; later calls share them. Names must
// match exactly, and any other yields null, which the caller must expect.
std::shared_ptr<const AudioClip> prop_crash_clip(std::string_view material) {
  static const auto metal = knock("prop_crash_metal", {{420, 0.35f}, {1130, 0.25f}, {2210, 0.15f}},
                                  0.9f, 0.8f, 0.05f, 0.25f);
  static const auto wood =
      knock("prop_crash_wood", {{160, 0.5f}, {340, 0.25f}}, 0.45f, 0.9f, 0.04f, 0.06f);
  static const auto plastic =
      knock("prop_crash_plastic", {{620, 0.3f}, {930, 0.2f}}, 0.35f, 0.7f, 0.03f, 0.04f);
  if (material == "metal") return metal;
  if (material == "wood") return wood;
  if (material == "plastic") return plastic;
  return nullptr;
}

std::shared_ptr<const AudioClip> horn_clip() {
  static const auto clip = tone("horn", {{400, 0.5f}, {500, 0.4f}}, 0.8f, 0.01f, 0.05f);
  return clip;
}

std::shared_ptr<const AudioClip> door_open_clip() {
  static const auto clip =
      tone("door_open", {{180, 0.6f}, {620, 0.2f}}, 0.25f, 0.005f, 0.15f, 0.3f);
  return clip;
}

std::shared_ptr<const AudioClip> door_close_clip() {
  // With a drop of 0.5 the heard pitch slides all the way to zero by the clip's end, so a larger
  // drop would make it rise again.
  static const auto clip = tone("door_close", {{90, 0.8f}, {260, 0.3f}}, 0.2f, 0.002f, 0.12f, 0.5f);
  return clip;
}

}  // namespace dv::city
