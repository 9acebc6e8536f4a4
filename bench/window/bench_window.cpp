// Frames per second of a test city in a 1280x720 window at each graphics quality: 300
// buildings, 200 people (capsule and head), 20 cars (body, glass cabin, four wheels), four
// fountains, a sun, fog, and a HUD of texts, buttons, a stick and a minimap. Each frame is the
// whole frame the game runs: events, the runtime frame (which draws the scene and the UI), the
// copy to the window, and a wait for the GPU, so the time is real.
//
// DV_BENCH_SHOT=FILE saves the last frame of each quality as FILE-q0.png and FILE-q1.png.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "engine/window/gl_renderer.h"
#include "engine/window/window_app.h"
#include "platform/mesh.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/window/virtual_display.h"

namespace dv {
namespace {

constexpr int kPeopleLayer = 9, kCarLayer = 10;

// Walks back and forth along x, the way the city's people keep moving.
class Walker : public Behaviour {
  DV_COMPONENT(Walker)
 public:
  float speed = 1.4f, span = 20, t = 0;
  Vec3 origin{};
  void on_start() override { origin = object().position(); }
  void on_update() override {
    t += delta_time();
    object().set_position(origin + Vec3{span * std::sin(t * speed / span), 0, 0});
  }
};

// Drives round the ring road.
class Driver : public Behaviour {
  DV_COMPONENT(Driver)
 public:
  float radius = 120, speed = 12, angle = 0;
  void on_update() override {
    angle += speed / radius * delta_time();
    object().set_position({radius * std::sin(angle), 0.7f, radius * std::cos(angle)});
    object().set_euler_angles({0, angle * kRadToDeg + 90, 0});
  }
};

// A camera circling the centre above the roofs and looking across the city: most of it in
// view at once, the hardest case for the renderer.
class Flyby : public Behaviour {
  DV_COMPONENT(Flyby)
 public:
  float t = 0;
  void on_update() override {
    t += delta_time();
    float a = 0.1f * t;
    Vec3 p{90 * std::sin(a), 14, 90 * std::cos(a)};
    object().set_position(p);
    object().look_at({0, 2, 0});
  }
};

std::shared_ptr<Material> material(Color c, bool transparent = false) {
  auto m = std::make_shared<Material>();
  m->color = c;
  m->transparent = transparent;
  return m;
}

void solid(Scene& s, Object* parent, const char* name, std::shared_ptr<const MeshData> mesh,
           std::shared_ptr<Material> mat, Vec3 pos, Vec3 scale, int layer = 0) {
  auto& o = s.create(name, parent);
  o.set_local_position(pos);
  o.set_local_scale(scale);
  o.set_layer(layer);
  auto& r = o.add<MeshRenderer>();
  r.mesh = std::move(mesh);
  r.material = std::move(mat);
}

void build_city(Scene& s, Renderer& renderer) {
  std::mt19937 rng(7);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  auto& set = renderer.settings();
  set.ambient = {0.65f, 0.65f, 0.65f, 1};
  set.fog = true;

  auto& sun = s.create("sun");
  sun.set_euler_angles({50, 30, 0});
  auto& light = sun.add<Light>();
  light.kind = Light::Kind::directional;
  light.intensity = 0.6f;

  auto& cam = s.create("Main Camera");
  auto& c = cam.add<Camera>();
  c.far_clip = 1000;
  c.layer_cull_distances[kPeopleLayer] = 150;  // as the city's camera would
  c.layer_cull_distances[kCarLayer] = 300;
  cam.add<Flyby>();

  solid(s, nullptr, "ground", plane_mesh(), material({0.35f, 0.5f, 0.3f, 1}), {0, 0, 0},
        {70, 1, 60});
  auto road = material({0.25f, 0.25f, 0.27f, 1});
  for (int i = -7; i <= 7; ++i) {
    solid(s, nullptr, "road", box_mesh(), road, {i * 40.0f, 0.02f, 0}, {8, 0.04f, 600});
    solid(s, nullptr, "road", box_mesh(), road, {0, 0.02f, i * 40.0f}, {700, 0.04f, 8});
  }

  std::vector<std::shared_ptr<Material>> walls;
  for (int i = 0; i < 8; ++i)
    walls.push_back(material({uni(0.4f, 0.9f), uni(0.4f, 0.9f), uni(0.4f, 0.9f), 1}));
  int buildings = 0;
  for (int gx = -10; gx < 10 && buildings < 300; ++gx)
    for (int gz = -7; gz < 8 && buildings < 300; ++gz, ++buildings) {
      float w = uni(12, 24), d = uni(12, 24), h = uni(8, 60);
      solid(s, nullptr, "building", box_mesh(), walls[buildings % walls.size()],
            {gx * 40.0f + 20, h / 2, gz * 40.0f + 20}, {w, h, d});
    }

  std::vector<std::shared_ptr<Material>> clothes;
  for (int i = 0; i < 6; ++i)
    clothes.push_back(material({uni(0.1f, 1), uni(0.1f, 1), uni(0.1f, 1), 1}));
  auto skin = material({0.9f, 0.75f, 0.6f, 1});
  for (int i = 0; i < 200; ++i) {
    auto& p = s.create("human");
    p.set_tag("Human");
    p.set_position(
        {uni(-280, 280), 0, (i % 2 ? 1 : -1) * 6.0f + 40.0f * static_cast<float>(i % 13 - 6)});
    solid(s, &p, "body", capsule_mesh(), clothes[i % clothes.size()], {0, 0.85f, 0},
          {0.5f, 0.75f, 0.4f}, kPeopleLayer);
    solid(s, &p, "head", sphere_mesh(), skin, {0, 1.75f, 0}, {0.25f, 0.25f, 0.25f}, kPeopleLayer);
    auto& walk = p.add<Walker>();
    walk.span = uni(5, 15);
  }

  auto glass = material({0.3f, 0.4f, 0.5f, 0.5f}, true);
  auto tyre = material({0.1f, 0.1f, 0.1f, 1});
  for (int i = 0; i < 20; ++i) {
    auto& car = s.create("car");
    car.set_tag("Vehicle");
    auto& drive = car.add<Driver>();
    drive.angle = static_cast<float>(i) * 0.314f;
    drive.radius = i % 2 ? 120.0f : 160.0f;
    solid(s, &car, "body", box_mesh(),
          material({uni(0.2f, 1), uni(0.1f, 0.5f), uni(0.1f, 0.5f), 1}), {0, 0.3f, 0},
          {1.8f, 0.7f, 4.2f}, kCarLayer);
    solid(s, &car, "cabin", box_mesh(), glass, {0, 0.95f, -0.2f}, {1.6f, 0.6f, 2.2f}, kCarLayer);
    for (int k = 0; k < 4; ++k)
      solid(s, &car, "wheel", cylinder_mesh(), tyre,
            {k % 2 ? 0.9f : -0.9f, -0.1f, k / 2 ? 1.4f : -1.4f}, {0.6f, 0.12f, 0.6f}, kCarLayer);
  }
  for (int i = 0; i < 4; ++i) {
    auto& f = s.create("fountain");
    f.set_position({-100.0f + 60 * i, 0.5f, 10});
    auto& ps = f.add<ParticleSystem>();
    ps.kind = ParticleSystem::Kind::fountain;
    ps.color = {0.7f, 0.85f, 1, 0.8f};
    ps.rate = 120;
    ps.speed = 6;
    ps.lifetime = 1.4f;
    ps.play_on_awake = true;
  }

  auto& hud = s.create("HUD");
  hud.add<Canvas>();
  auto text = [&](const char* t, Vec2 at, float size) {
    auto& o = s.create("text", &hud);
    o.set_local_position({at.x, at.y, 0});
    auto& w = o.add<Text>();
    w.text = t;
    w.font_size = size;
    w.size = {400, 60};
  };
  text("12 500", {-480, 320}, 36);
  text("Гараж · Garage", {0, 320}, 28);
  for (int i = 0; i < 6; ++i) {
    auto& b = s.create("button", &hud);
    b.set_local_position({560, 250.0f - 90 * i, 0});
    auto& button = b.add<Button>();
    button.size = {120, 70};
    button.color = {0.15f, 0.2f, 0.3f, 0.8f};
    auto& cap = s.create("caption", &b);
    cap.add<Text>().text = i % 2 ? "Газ" : "Horn";
  }
  auto& stick = s.create("joystick", &hud);
  stick.set_local_position({-480, -200, 0});
  stick.add<Joystick>().size = {220, 220};
  auto& map = s.create("minimap", &hud);
  map.set_local_position({-540, 200, 0});
  auto& mi = map.add<Image>();
  mi.size = {180, 180};
  auto pic = std::make_shared<Picture>();
  pic->width = pic->height = 64;
  pic->pixels.resize(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      pic->pixels[y * 64 + x] = ((x / 8 + y / 8) % 2) ? 0xff808080u : 0xff404040u;
  mi.picture = pic;
}

struct City {
  Log log{false};
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<WindowApp> app;
  ~City() {
    rt.reset();
    app.reset();
  }
};

void BM_CityFrame(benchmark::State& state) {
  City city;
  city.rt = std::make_unique<Runtime>(Services{.log = &city.log});
  WindowOptions o;
  o.audio = false;
  o.vsync = false;
  o.gles = state.range(1) != 0;
  std::string err;
  city.app = WindowApp::open(o, *city.rt, city.log, &err);
  if (!city.app) {
    state.SkipWithError(err.c_str());
    return;
  }
  Runtime& rt = *city.rt;
  rt.set_max_physics_steps(1);
  build_city(rt.scene(), rt.renderer());
  rt.renderer().set_quality(static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) {  // warm up: buffers, particles in flight, the font atlas
    city.app->pump_events();
    rt.frame();
    city.app->present();
  }
  city.app->finish();
  for (auto _ : state) {
    city.app->pump_events();
    rt.frame();
    city.app->present();
    city.app->finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const auto& st = city.app->gl_renderer().last_stats();
  state.counters["drawn"] = st.drawn;
  state.counters["batches"] = st.batches;
  state.counters["particles"] = st.particles;
  if (const char* shot = std::getenv("DV_BENCH_SHOT"))
    city.app->gl_renderer().screenshot(std::string(shot) + "-q" + std::to_string(state.range(0)) +
                                       (o.gles ? "-es" : "") + ".png");
}
BENCHMARK(BM_CityFrame)
    ->ArgNames({"quality", "gles"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
}  // namespace dv

int main(int argc, char** argv) {
  dv::test::VirtualDisplay display;
  std::string note;
  display.ensure(&note);
  std::fprintf(stderr, "bench_window: %s\n", note.c_str());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
