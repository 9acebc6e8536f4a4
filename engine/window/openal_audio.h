#pragma once
// Audio on OpenAL Soft. Each AudioSource gets an OpenAL source when it first plays; one-shots
// play on sources of their own. Distance attenuation is computed here with rolloff_gain() (the
// rule every backend shares, custom curves included), so OpenAL itself only pans: a source
// with spatial blend above 0 is placed in the world, a flat one sits on the listener, and its
// gain mixes flat and attenuated by the blend. The listener follows the active AudioListener's
// object; the master volume is the listener's gain.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace dv {

class OpenAlAudio : public Audio, public System {
 public:
  // The default output device; null with *error when there is none.
  static std::unique_ptr<OpenAlAudio> open(Runtime& runtime, std::string* error);
  // A device that renders into memory on request (ALC_SOFT_loopback), stereo float.
  static std::unique_ptr<OpenAlAudio> open_loopback(Runtime& runtime, int sample_rate,
                                                    std::string* error);
  ~OpenAlAudio() override;

  // Audio
  void play(AudioSource& source, const AudioClip* one_shot) override;
  void stop(AudioSource& source) override;
  bool is_playing(const AudioSource& source) const override;
  void set_master_volume(float v) override;
  float master_volume() const override { return master_; }

  // System
  void component_added(Component& c) override;
  void component_removed(Component& c) override;
  void scene_unloading(Scene& s) override;
  void late_frame(float dt) override;

  // Places the listener and every playing source, and sets their gains (done every frame).
  void update();
  // Loopback only: renders `frames` stereo frames (interleaved left, right).
  bool render(float* out, int frames);
  // The gain set on a source's OpenAL source, for tests.
  float applied_gain(const AudioSource& source) const;

 private:
  OpenAlAudio(Runtime& runtime) : runtime_(runtime) {}
  bool start(ALCdevice* device, const ALCint* attributes, std::string* error);
  ALuint buffer_for(const AudioClip& clip);
  struct Pose {
    Vec3 position;
    Quat rotation;
  };
  // Where the active listener is; where it last was when there is none.
  Pose listener_pose() const;
  void place(ALuint al, const AudioSource& s, const Pose& listener);
  void scan(Scene& s);

  Runtime& runtime_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool loopback_ = false;
  void* render_samples_ = nullptr;  // alcRenderSamplesSOFT of a loopback device
  float master_ = 1;

  struct Buffer {
    // Clips are told apart by address and contents' identity; the address alone may be reused.
    std::string name;
    const float* data;
    std::size_t size;
    int rate;
    ALuint id;
  };
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  std::vector<ALuint> retired_;
  std::unordered_map<const AudioSource*, ALuint> voices_;
  struct OneShot {
    ALuint id;
    const AudioSource* source;
  };
  std::vector<OneShot> one_shots_;
  std::vector<Ref<AudioSource>> awaiting_awake_;
  std::vector<Ref<AudioListener>> listeners_;
  Pose last_pose_;
};

}  // namespace dv
