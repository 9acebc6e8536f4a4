// OpenAL audio rendered through a loopback device, and the synthesized clips.
#include "platform/audio.h"

#include <cmath>

#include "engine/window/openal_audio.h"
#include "tests/window/window_fixture.h"

namespace dv::test {
namespace {

// Plays clips through an OpenAL loopback device, so the mix lands in a buffer where its loudness
// can be measured. The fixture sets up a listener and one looping source. A test changes either of
// them, then calls level() or rms(), which push the change with update() and render the next
// stretch of sound. Gains are checked as ratios of two measurements, so the absolute output scale
// drops out. The synthesized clips are checked directly on their samples.
constexpr int kRate = 44100;

// A length holding whole periods loops without a step: 2 s at 440 Hz is 880 of them.
std::shared_ptr<const AudioClip> sine(float seconds, float hz = 440) {
  auto c = std::make_shared<AudioClip>();
  c->name = "sine";
  c->sample_rate = kRate;
  c->samples.resize(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < c->samples.size(); ++i)
    c->samples[i] = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / kRate);
  return c;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt = std::make_unique<Runtime>(Services{.log = &log});
    std::string err;
    audio = OpenAlAudio::open_loopback(*rt, kRate, &err);
    ASSERT_TRUE(audio) << err;
    rt->use({.audio = audio.get()});
    registration = rt->add_system(*audio, SystemPhase::audio);
    auto& l = rt->scene().create("Main Camera");
    l.add<AudioListener>();
    listener = &l;
    src_obj = &rt->scene().create("src");
    src = &src_obj->add<AudioSource>();
    src->clip = sine(2);
    src->loop = true;
  }
  void TearDown() override {
    // The runtime was handed a raw pointer to the audio, so it must go first.
    rt.reset();
    audio.reset();
  }
  // Root mean square of each channel over `seconds` of output.
  std::pair<float, float> rms(float seconds = 0.1f) {
    // Nothing here steps the runtime's systems, so changes to the source and listener are passed
    // on by hand.
    audio->update();
    std::vector<float> settle(kRate / 50 * 2);  // OpenAL glides to a new gain; let it arrive
    audio->render(settle.data(), kRate / 50);
    // Two floats a frame: 0.1 s is 4410 frames, 8820 floats. That spans 44 whole periods of the
    // 440 Hz sine, so the result does not depend on the phase it starts at.
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * 2);
    EXPECT_TRUE(audio->render(out.data(), static_cast<int>(out.size() / 2)));
    double l = 0, r = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) {
      l += out[i] * out[i];
      r += out[i + 1] * out[i + 1];
    }
    double n = static_cast<double>(out.size() / 2);
    return {static_cast<float>(std::sqrt(l / n)), static_cast<float>(std::sqrt(r / n))};
  }
  float level() {
    auto [l, r] = rms();
    return l + r;
  }

  Log log{false};
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<OpenAlAudio> audio;
  SystemRegistration registration;
  Object* listener = nullptr;
  Object* src_obj = nullptr;
  AudioSource* src = nullptr;
};

TEST_F(AudioTest, PlayedClipsSoundUntilStoppedOrOver) {
  EXPECT_LT(level(), 1e-4f);
  src->play();
  EXPECT_TRUE(src->is_playing());
  float playing = level();
  EXPECT_GT(playing, 0.1f);

  audio->set_master_volume(0.5f);
  EXPECT_NEAR(level() / playing, 0.5f, 0.02f);
  audio->set_master_volume(1);

  src->stop();
  EXPECT_FALSE(src->is_playing());
  EXPECT_LT(level(), 1e-4f);

  src->clip = sine(0.05f);  // a short one, not looping, ends by itself
  src->loop = false;
  src->play();
  // Called only to move playback on: it renders 0.02 s to settle and 0.1 s to measure, more than
  // the clip's 0.05 s.
  level();
  EXPECT_FALSE(src->is_playing());

  // A one-shot plays on top and leaves the source's own state alone.
  src->play_one_shot(synth_clip("click"));
  EXPECT_FALSE(src->is_playing());
  // About 9 ms. The peak is taken because a mean would dilute a brief click.
  std::vector<float> out(400 * 2);
  audio->render(out.data(), 400);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.05f);
}

TEST_F(AudioTest, PositionalGainFollowsTheRolloff) {
  src->spatial_blend = 1;
  src->min_distance = 1;
  src->max_distance = 20;
  src->custom_curve = {{0, 1}, {0.5f, 0.2f}, {1, 0}};
  src->play();
  struct Case {
    Rolloff rolloff;
    float distance;
  };
  for (Case c :
       {Case{Rolloff::logarithmic, 4}, Case{Rolloff::logarithmic, 30}, Case{Rolloff::linear, 5},
        Case{Rolloff::linear, 19}, Case{Rolloff::custom, 5}, Case{Rolloff::custom, 15}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.rolloff)) + " at " + std::to_string(c.distance));
    src->rolloff = c.rolloff;
    src_obj->set_position({0, 0, 1});  // straight ahead of the listener, at the minimum
    float ref = level();
    float ref_gain = rolloff_gain(*src, 1);
    // Still straight ahead, so the panning is unchanged and the ratio shows the distance gain
    // alone.
    src_obj->set_position({0, 0, c.distance});
    float got = level();
    float want = rolloff_gain(*src, c.distance) / ref_gain;
    // The fixed part leaves some slack when the wanted gain is near zero; a wanted 0.25 allows
    // 0.015 either way.
    EXPECT_NEAR(got / ref, want, 0.01f + 0.02f * want);
  }
  // Flat sound ignores the distance.
  src->spatial_blend = 0;
  src->rolloff = Rolloff::linear;
  src_obj->set_position({0, 0, 1});
  float near_level = level();
  // Five times max_distance, so any rolloff leaking into flat sound would show.
  src_obj->set_position({0, 0, 100});
  EXPECT_NEAR(level() / near_level, 1.0f, 0.02f);
}

TEST_F(AudioTest, ListenerTurnsWithItsObject) {
  src->spatial_blend = 1;
  src->play();
  src_obj->set_position({3, 0, 0});  // to the right of a listener looking along +z
  auto [l, r] = rms();
  EXPECT_GT(r, 2 * l);
  listener->set_euler_angles({0, 180, 0});  // turned round: now on its left
  auto [l2, r2] = rms();
  EXPECT_GT(l2, 2 * r2);
}

TEST(SynthClipsTest, EveryNamedClipIsMadeOnceAndInRange) {
  ASSERT_EQ(synth_clip_names().size(), 12u);
  for (auto& name : synth_clip_names()) {
    SCOPED_TRACE(name);
    auto clip = synth_clip(name);
    ASSERT_NE(clip, nullptr);
    // Compares pointers: a second clip with equal samples would fail.
    EXPECT_EQ(clip, synth_clip(name));
    EXPECT_EQ(clip->name, name);
    EXPECT_GT(clip->length_seconds(), 0.02f);
    EXPECT_LT(clip->length_seconds(), 2.0f);
    float peak = 0;
    for (float v : clip->samples) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
  }
  EXPECT_EQ(synth_clip("nothing"), nullptr);
  // The engine loops without a click: its last sample leads smoothly into its first.
  auto& e = synth_clip("engine")->samples;
  EXPECT_LT(std::abs(e.front() - e.back()), 0.05f);
}

}  // namespace
}  // namespace dv::test
