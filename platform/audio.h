#pragma once
// Audio: players with a clip, positional blend and rolloff; the master volume.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/frame.h"

namespace dv {

struct AudioClip {
  std::string name;
  int sample_rate = 22050;
  std::vector<float> samples;  // mono, -1 to 1
  float length_seconds() const {
    return sample_rate > 0 ? static_cast<float>(samples.size()) / sample_rate : 0;
  }
};

// A clip field prints as the clip's name, or null; lists of clips can then be pick lists.
template <>
struct FieldValue<std::shared_ptr<const AudioClip>> {
  static constexpr bool has_refs = false;
  static std::string json(const std::shared_ptr<const AudioClip>& c) {
    return c ? field_json::text(c->name) : "null";
  }
};

enum class Rolloff { logarithmic, linear, custom };

class AudioSource : public Component {
  DV_COMPONENT(AudioSource)
 public:
  void fields(FieldTable& t) override;
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool play_on_awake = false;
  float spatial_blend = 0;  // 0 flat, 1 positional
  Rolloff rolloff = Rolloff::logarithmic;
  std::vector<Vec2> custom_curve;  // (distance / max distance, gain) points for custom rolloff
  float min_distance = 1;
  float max_distance = 500;

  void play();
  void stop();
  bool is_playing() const;
  // Plays a clip once on top, without changing `clip`.
  void play_one_shot(std::shared_ptr<const AudioClip> c);
};

// The listener (on the main camera).
class AudioListener final : public Component {
  DV_COMPONENT(AudioListener)
};

class Audio {
 public:
  virtual ~Audio() = default;
  virtual void play(AudioSource& source, const AudioClip* one_shot) = 0;
  virtual void stop(AudioSource& source) = 0;
  virtual bool is_playing(const AudioSource& source) const = 0;
  virtual void set_master_volume(float v) = 0;
  virtual float master_volume() const = 0;
};

// Gain of a positional source at a distance, by its rolloff (shared by every backend).
float rolloff_gain(const AudioSource& s, float distance);

// Sounds made by code, so scenes need no sound files (and the headless build has them too):
// "click", "coin", "horn", "door_open", "door_close", "engine" (loops seamlessly),
// "notification", "crash", "death", "buy". Each name gives the same clip every time; an
// unknown name gives null.
std::shared_ptr<const AudioClip> synth_clip(std::string_view name);
const std::vector<std::string>& synth_clip_names();

}  // namespace dv
