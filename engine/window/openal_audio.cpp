/*
 * Plays a scene's sounds through OpenAL. Audio components arrive through component_added;
 * late_frame starts the play-on-awake sources once they are active, then lets update refresh the
 * gain and position of what is playing. play gets an AL buffer from buffer_for, picks the source's
 * own voice or a pooled one-shot, and has place set gain, direction and pitch before the sound
 * starts. The AL listener stays at the origin, and sources are moved into its frame instead. start
 * must succeed before a sound is played, and the destructor takes down whatever start had made.
 */
#include "engine/window/openal_audio.h"

#include <AL/alext.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dv {

namespace {

// Upper bound of the one-shot pool; past it, play takes over a source that is still sounding.
constexpr std::size_t kMaxOneShots = 32;

std::vector<std::int16_t> to_pcm16(const std::vector<float>& s) {
  std::vector<std::int16_t> out(s.size());
  // Clamping first keeps loud samples from wrapping round: 1.5 becomes 32767, not a negative
  // value. 0.5 gives 16383.5, which rounds to 16384.
  for (std::size_t i = 0; i < s.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

// Opens the default device with standard error silenced: on a machine without a sound card the
// sound libraries print a dozen lines of their own, and the caller says it in one.
ALCdevice* open_default_device_quietly() {
  // The last argument 0 leaves a level that the user has already set in place.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // Text buffered so far belongs to the real standard error, so it goes out before the switch.
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Without a saved descriptor there would be no way back, so the output is then left as it is.
  // The switch holds for the whole process, other threads included, until the restore below.
  if (saved >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
  ALCdevice* dev = alcOpenDevice(nullptr);
  // Whatever the libraries left in the buffer goes to /dev/null too, before the descriptor is
  // restored.
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  if (null_fd >= 0) close(null_fd);
  return dev;
}

}  // namespace

std::unique_ptr<OpenAlAudio> OpenAlAudio::open(Runtime& runtime, std::string* error) {
  ALCdevice* dev = open_default_device_quietly();
  if (!dev) {
    *error = "no sound device";
    return nullptr;
  }
  std::unique_ptr<OpenAlAudio> a(new OpenAlAudio(runtime));
  // start stores the device in the object first, so on failure the destructor closes it.
  if (!a->start(dev, nullptr, error)) return nullptr;
  return a;
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::open_loopback(Runtime& runtime, int sample_rate,
                                                        std::string* error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    *error = "OpenAL has no loopback device";
    return nullptr;
  }
  // The loopback calls belong to an extension, so they are looked up at run time and may come back
  // null.
  auto open_fn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  ALCdevice* dev = open_fn ? open_fn(nullptr) : nullptr;
  if (!dev) {
    *error = "the OpenAL loopback device did not open";
    return nullptr;
  }
  // Key and value pairs closed by a 0. Stereo float is the layout render hands out; HRTF is off,
  // so left and right come from plain panning.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               sample_rate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               0};
  std::unique_ptr<OpenAlAudio> a(new OpenAlAudio(runtime));
  a->loopback_ = true;
  a->render_samples_ = alcGetProcAddress(dev, "alcRenderSamplesSOFT");
  if (!a->start(dev, attributes, error)) return nullptr;
  return a;
}

bool OpenAlAudio::start(ALCdevice* device, const ALCint* attributes, std::string* error) {
  // Stored before anything can fail: from here on the destructor owns closing the device.
  device_ = device;
  context_ = alcCreateContext(device, attributes);
  if (!context_ || !alcMakeContextCurrent(context_)) {
    *error = "the OpenAL context did not start";
    return false;
  }
  // Attenuation is ours (rolloff_gain); OpenAL only pans sources placed around the listener.
  alDistanceModel(AL_NONE);
  alDopplerFactor(0);
  // The listener never moves from here: at the origin, looking along -z with +y up. place
  // expresses each source relative to it.
  alListener3f(AL_POSITION, 0, 0, 0);
  const ALfloat orientation[] = {0, 0, -1, 0, 1, 0};
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, master_);
  // Components added to the scene before this object existed are picked up here.
  scan(runtime_.scene());
  return true;
}

OpenAlAudio::~OpenAlAudio() {
  if (context_) {
    // AL calls act on the current context, so ours is made current before anything is deleted.
    // Sources go before buffers, because AL refuses to delete a buffer that a source still holds;
    // the context goes before its device.
    alcMakeContextCurrent(context_);
    for (auto& [_, id] : voices_) {
      alSourceStop(id);
      alDeleteSources(1, &id);
    }
    for (auto& o : one_shots_) {
      alSourceStop(o.id);
      alDeleteSources(1, &o.id);
    }
    for (auto& [_, b] : buffers_) alDeleteBuffers(1, &b.id);
    for (ALuint id : retired_) alDeleteBuffers(1, &id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_) alcCloseDevice(device_);
}

// ---- Registry ------------------------------------------------------------------------------

void OpenAlAudio::scan(Scene& s) {
  for (auto* o : s.objects())
    for (auto& c : o->components()) component_added(*c);
}

void OpenAlAudio::component_added(Component& c) {
  if (auto* s = dynamic_cast<AudioSource*>(&c)) {
    awaiting_awake_.emplace_back(s);  // its fields are set after it is added
  } else if (auto* l = dynamic_cast<AudioListener*>(&c)) {
    listeners_.emplace_back(l);
  }
}

// Voices are keyed by the component's raw pointer, so they must go before it does. Listeners need
// nothing here: update drops their refs once they are gone.
void OpenAlAudio::component_removed(Component& c) {
  auto* s = dynamic_cast<AudioSource*>(&c);
  if (!s) return;
  // Its sounds end with it.
  if (auto it = voices_.find(s); it != voices_.end()) {
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    voices_.erase(it);
  }
  // A pooled source is only stopped and detached, not deleted, so that update does not follow a
  // dead component and play can use the source again.
  for (auto& o : one_shots_)
    if (o.source == s) {
      alSourceStop(o.id);
      o.source = nullptr;
    }
}

void OpenAlAudio::scene_unloading(Scene&) {
  for (auto& [_, id] : voices_) {
    alSourceStop(id);
    alDeleteSources(1, &id);
  }
  voices_.clear();
  // The one-shot pool outlives the scene; only the ties to its components are cut.
  for (auto& o : one_shots_) {
    alSourceStop(o.id);
    o.source = nullptr;
  }
  awaiting_awake_.clear();
  listeners_.clear();
}

// ---- Playing -------------------------------------------------------------------------------

ALuint OpenAlAudio::buffer_for(const AudioClip& clip) {
  // Converts and uploads a clip once, then returns the same buffer while name, data pointer, size
  // and rate still match. Retired buffers are freed in the destructor.
  auto it = buffers_.find(&clip);
  if (it != buffers_.end()) {
    const Buffer& b = it->second;
    if (b.name == clip.name && b.data == clip.samples.data() && b.size == clip.samples.size() &&
        b.rate == clip.sample_rate)
      return b.id;
    // Another clip at a dead one's address. The old buffer may still be queued: keep it.
    retired_.push_back(it->second.id);
    buffers_.erase(it);
  }
  auto pcm = to_pcm16(clip.samples);
  ALuint id = 0;
  alGenBuffers(1, &id);
  // AL copies the samples, so pcm may go when this returns. The rate is kept at 1 or more, as zero
  // is not a valid frequency.
  alBufferData(id, AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
               std::max(1, clip.sample_rate));
  buffers_.emplace(
      &clip, Buffer{clip.name, clip.samples.data(), clip.samples.size(), clip.sample_rate, id});
  return id;
}

OpenAlAudio::Pose OpenAlAudio::listener_pose() const {
  // The first active listener in order of registration wins.
  for (auto& r : listeners_)
    if (r && r->active_and_enabled()) return {r->object().position(), r->object().rotation()};
  return last_pose_;
}

void OpenAlAudio::place(ALuint al, const AudioSource& s, const Pose& listener) {
  float blend = std::clamp(s.spatial_blend, 0.0f, 1.0f);
  float gain = std::max(0.0f, s.volume);
  if (blend > 0) {
    Vec3 d = s.object().position() - listener.position;
    // Blends flat and attenuated gain. With volume 0.8, blend 0.5 and a rolloff of 0.5 the result
    // is 0.8 * (0.5 + 0.25) = 0.6.
    gain *= (1 - blend) + blend * rolloff_gain(s, d.length());
    // Into the listener's frame, OpenAL's way: x right, y up, looking along -z.
    Vec3 local = listener.rotation.inverse() * d;
    // With the distance model off, this position sets only the direction. Something 3 units ahead
    // has local.z = 3 and is placed at -3.
    alSource3f(al, AL_POSITION, local.x, local.y, -local.z);
  } else {
    alSource3f(al, AL_POSITION, 0, 0, 0);
  }
  alSourcef(al, AL_GAIN, gain);
  // AL wants a pitch above zero, so zero and negative values end up at 0.01.
  alSourcef(al, AL_PITCH, std::max(0.01f, s.pitch));
}

void OpenAlAudio::play(AudioSource& source, const AudioClip* one_shot) {
  // A null one_shot means the source's own clip, on the voice kept for that source. A given clip
  // plays on a pooled source, so it can overlap the voice and other one-shots.
  const AudioClip* clip = one_shot ? one_shot : source.clip.get();
  if (!clip || clip->samples.empty()) return;
  ALuint buffer = buffer_for(*clip);
  ALuint al = 0;
  if (!one_shot) {
    auto it = voices_.find(&source);
    if (it == voices_.end()) {
      alGenSources(1, &al);
      // Positions are read relative to the listener, which is the frame place computes them in.
      alSourcei(al, AL_SOURCE_RELATIVE, AL_TRUE);
      voices_.emplace(&source, al);
    } else {
      al = it->second;
    }
    // AL also rejects a new buffer on a source that is playing, so the stop must come before
    // AL_BUFFER is set.
    alSourceStop(al);  // play restarts from the beginning
    alSourcei(al, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
  } else {
    OneShot* slot = nullptr;
    for (auto& o : one_shots_) {
      ALint state = 0;
      alGetSourcei(o.id, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) {
        slot = &o;
        break;
      }
    }
    // The pool grows only when no existing source is idle. The slot pointer is taken after
    // push_back, which may move the elements.
    if (!slot && one_shots_.size() < kMaxOneShots) {
      ALuint id = 0;
      alGenSources(1, &id);
      alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
      one_shots_.push_back({id, nullptr});
      slot = &one_shots_.back();
    }
    // Moving the front entry to the back also means that repeated steals go through the pool in
    // turn instead of cutting off the same sound.
    if (!slot) {
      // All busy: the oldest gives way.
      std::rotate(one_shots_.begin(), one_shots_.begin() + 1, one_shots_.end());
      slot = &one_shots_.back();
    }
    slot->source = &source;
    al = slot->id;
    alSourceStop(al);
    alSourcei(al, AL_LOOPING, AL_FALSE);
  }
  alSourcei(al, AL_BUFFER, static_cast<ALint>(buffer));
  // Gain and direction are set before the start, so the first samples are already right.
  place(al, source, listener_pose());
  alSourcePlay(al);
}

void OpenAlAudio::stop(AudioSource& source) {
  // The AL source is kept for the next play.
  if (auto it = voices_.find(&source); it != voices_.end()) alSourceStop(it->second);
  for (auto& o : one_shots_)
    if (o.source == &source) alSourceStop(o.id);
}

bool OpenAlAudio::is_playing(const AudioSource& source) const {
  // Only the source's own voice counts; one-shots started from it are not looked at.
  auto it = voices_.find(&source);
  if (it == voices_.end()) return false;
  ALint state = 0;
  alGetSourcei(it->second, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenAlAudio::set_master_volume(float v) {
  // master_ keeps the value as given, and only the gain handed to AL is held at zero or above.
  master_ = v;
  alListenerf(AL_GAIN, std::max(0.0f, v));
}

float OpenAlAudio::applied_gain(const AudioSource& source) const {
  // Gives 0 for a source that has no voice yet. The master volume is not included, since it sits
  // on the listener.
  auto it = voices_.find(&source);
  if (it == voices_.end()) return 0;
  ALfloat g = 0;
  alGetSourcef(it->second, AL_GAIN, &g);
  return g;
}

void OpenAlAudio::late_frame(float) {
  // Returning true takes an entry off the list: a source that is gone, or one that has had its
  // single chance to play on awake.
  std::erase_if(awaiting_awake_, [this](Ref<AudioSource>& ref) {
    AudioSource* s = ref.get();
    if (!s) return true;
    if (!s->active_and_enabled()) return false;  // plays on awake once it is first active
    if (s->play_on_awake) play(*s, nullptr);
    return true;
  });
  update();
}

void OpenAlAudio::update() {
  std::erase_if(listeners_, [](Ref<AudioListener>& r) { return r.gone(); });
  // Remembering the pose keeps sounds where they were when the last listener disappears.
  Pose listener = last_pose_ = listener_pose();
  for (auto& [s, al] : voices_) {
    ALint state = 0;
    alGetSourcei(al, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) place(al, *s, listener);
  }
  for (auto& o : one_shots_) {
    if (!o.source) continue;
    ALint state = 0;
    alGetSourcei(o.id, AL_SOURCE_STATE, &state);
    // A finished one-shot lets go of its source; the pool entry stays for play to reuse.
    if (state == AL_PLAYING)
      place(o.id, *o.source, listener);
    else
      o.source = nullptr;
  }
}

bool OpenAlAudio::render(float* out, int frames) {
  // False on an ordinary device or when the extension call was not found. out needs room for 2 *
  // frames floats.
  if (!loopback_ || !render_samples_) return false;
  reinterpret_cast<LPALCRENDERSAMPLESSOFT>(render_samples_)(device_, out, frames);
  return true;
}

}  // namespace dv
