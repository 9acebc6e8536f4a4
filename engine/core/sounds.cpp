// The game's sounds, synthesized: short envelopes over sines and noise. Deterministic, so a clip
// is the same on every run and in every build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "platform/audio.h"

namespace dv {

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

// A small fixed generator: the game's seeded random draws must not be touched by audio.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

struct Builder {
  std::vector<float> s;
  explicit Builder(float seconds) : s(static_cast<std::size_t>(seconds * kRate)) {}
  std::size_t size() const { return s.size(); }
  static float t(std::size_t i) { return static_cast<float>(i) / kRate; }
  // Adds f(t) to every sample from `start` seconds for `len` seconds.
  void add(float start, float len, const std::function<float(float)>& f) {
    auto a = static_cast<std::size_t>(std::max(0.0f, start) * kRate);
    auto b = std::min(size(), static_cast<std::size_t>((start + len) * kRate));
    for (std::size_t i = a; i < b; ++i) s[i] += f(t(i) - start);
  }
  // Scales to a peak of `peak`, and fades the ends by a few samples so nothing clicks.
  std::vector<float> finish(float peak = 0.8f, bool fade = true) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 0)
      for (float& v : s) v *= peak / m;
    if (fade) {
      std::size_t n = std::min<std::size_t>(64, size() / 2);
      for (std::size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= g;
        s[size() - 1 - i] *= g;
      }
    }
    return std::move(s);
  }
};

float decay(float t, float tau) { return std::exp(-t / tau); }
float tone(float t, float hz) { return std::sin(kTwoPi * hz * t); }

std::vector<float> click() {
  Builder b(0.04f);
  Noise n(7);
  b.add(0, 0.04f,
        [&](float t) { return (0.6f * tone(t, 2200) + 0.4f * n.next()) * decay(t, 0.004f); });
  return b.finish(0.7f);
}

std::vector<float> coin() {
  Builder b(0.55f);
  auto ring = [](float hz) {
    return [hz](float t) {
      return (tone(t, hz) + 0.3f * tone(t, 2 * hz)) * decay(t, 0.12f) * std::min(1.0f, t * 400);
    };
  };
  b.add(0, 0.09f, ring(988));
  b.add(0.07f, 0.48f, ring(1319));
  return b.finish();
}

std::vector<float> horn() {
  // Whole numbers of cycles of both pitches, so it also loops for a held horn.
  Builder b(1.0f);
  b.add(0, 1.0f, [](float t) {
    float v = 0;
    for (float hz : {400.0f, 500.0f})
      for (int k = 1; k <= 5; k += 2)
        v += tone(t, hz * static_cast<float>(k)) / static_cast<float>(k);
    return std::tanh(1.5f * v);
  });
  return b.finish(0.7f);
}

std::vector<float> door_open() {
  Builder b(0.55f);
  Noise n(11);
  // The latch, then a creak: a rising squeak with a rough edge.
  b.add(0, 0.03f, [&](float t) { return n.next() * decay(t, 0.006f); });
  float phase = 0;
  b.add(0.05f, 0.45f, [&](float t) {
    phase += kTwoPi * (300 + 500 * t) / kRate;
    float env = std::sin(3.14159f * t / 0.45f);
    return 0.5f * env * std::sin(phase) * (0.7f + 0.3f * std::sin(kTwoPi * 37 * t)) +
           0.1f * env * n.next();
  });
  return b.finish(0.6f);
}

std::vector<float> door_close() {
  Builder b(0.35f);
  Noise n(13);
  b.add(0, 0.35f, [&](float t) {
    return (tone(t, 70) + 0.5f * tone(t, 140)) * decay(t, 0.07f) +
           0.5f * n.next() * decay(t, 0.015f);
  });
  return b.finish();
}

std::vector<float> engine() {
  // Harmonics of a 40 Hz firing rhythm with a slow wobble, all periodic over the clip so the
  // loop is seamless; the car changes its pitch.
  Builder b(1.0f);
  b.add(0, 1.0f, [](float t) {
    float v = 0;
    const float amp[] = {1.0f, 0.6f, 0.45f, 0.3f, 0.25f, 0.15f, 0.1f, 0.08f};
    for (int k = 0; k < 8; ++k) v += amp[k] * tone(t, 40.0f * static_cast<float>(k + 1));
    return v * (0.85f + 0.15f * tone(t, 4));
  });
  return b.finish(0.6f, false);
}

std::vector<float> notification() {
  Builder b(0.45f);
  auto chime = [](float hz) {
    return [hz](float t) {
      return (tone(t, hz) + 0.25f * tone(t, 3 * hz)) * decay(t, 0.09f) * std::min(1.0f, t * 300);
    };
  };
  b.add(0, 0.2f, chime(660));
  b.add(0.15f, 0.3f, chime(880));
  return b.finish(0.7f);
}

std::vector<float> crash() {
  Builder b(0.9f);
  Noise n(17);
  b.add(0, 0.9f, [&](float t) {
    float metal = 0;
    for (float hz : {1130.0f, 1710.0f, 2870.0f, 3410.0f}) metal += tone(t, hz);
    return n.next() * decay(t, 0.12f) + 0.8f * tone(t, 55) * decay(t, 0.1f) +
           0.15f * metal * decay(t, 0.25f);
  });
  return b.finish(0.85f);
}

// A cry falling in pitch: the voice's start, its fall and length tell one person from another.
std::vector<float> cry(float from_hz, float fall_hz, float length, unsigned seed) {
  Builder b(length);
  Noise n(seed);
  float phase = 0;
  b.add(0, length, [&](float t) {
    float hz = from_hz - fall_hz * (t / length) + 8 * tone(t, 6);
    phase += kTwoPi * hz / kRate;
    float env = std::min(1.0f, t * 40) * (1 - t / length);
    float voice = std::sin(phase) + 0.4f * std::sin(2 * phase) + 0.2f * std::sin(3 * phase);
    return env * (voice + 0.15f * n.next());
  });
  return b.finish(0.7f);
}

std::vector<float> death() { return cry(300, 220, 0.75f, 19); }
std::vector<float> death_2() { return cry(520, 330, 0.6f, 29); }
std::vector<float> death_3() { return cry(190, 90, 0.9f, 31); }

std::vector<float> buy() {
  Builder b(0.7f);
  Noise n(23);
  b.add(0, 0.05f, [&](float t) { return n.next() * decay(t, 0.01f); });
  auto bell = [](float hz) {
    return [hz](float t) {
      return (tone(t, hz) + 0.4f * tone(t, 2.76f * hz)) * decay(t, 0.18f) * std::min(1.0f, t * 500);
    };
  };
  b.add(0.04f, 0.66f, bell(2093));
  b.add(0.1f, 0.6f, bell(2637));
  return b.finish();
}

struct Recipe {
  const char* name;
  std::vector<float> (*make)();
};

constexpr Recipe kRecipes[] = {
    {"click", click},
    {"coin", coin},
    {"horn", horn},
    {"door_open", door_open},
    {"door_close", door_close},
    {"engine", engine},
    {"notification", notification},
    {"crash", crash},
    {"death", death},
    {"death_2", death_2},
    {"death_3", death_3},
    {"buy", buy},
};

}  // namespace

std::shared_ptr<const AudioClip> synth_clip(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> made;
  std::lock_guard lock(mutex);
  if (auto it = made.find(name); it != made.end()) return it->second;
  for (auto& r : kRecipes) {
    if (name != r.name) continue;
    auto clip = std::make_shared<AudioClip>();
    clip->name = r.name;
    clip->sample_rate = kRate;
    clip->samples = r.make();
    return made.emplace(std::string(name), std::move(clip)).first->second;
  }
  return nullptr;
}

const std::vector<std::string>& synth_clip_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (auto& r : kRecipes) v.emplace_back(r.name);
    return v;
  }();
  return names;
}

}  // namespace dv
