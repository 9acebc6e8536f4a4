// The car model: a shaped body in one of three styles (the player's saloon, a hatchback, a tall
// people carrier) with wheel arches, bumpers, lamps, mirrors and window pillars; five wheel sets
// with spoked rims, three spoilers and five opening parts, each part on a pivot at its hinge.
// Space of the car: x right, y up, z forward, the origin on the ground between the axles.
//
// A pivot's closed pose is (-90, 0, 0): its local y then points backwards along the car and its
// local z up. The open poses the game turns them to swing them the right way. Each panel is
// modelled in the car's space and placed under its pivot with the pivot's pose undone, so it
// sits where it was modelled while the pivot is closed.
//
// What the tuning does not switch on its own is merged: the painted shell, the dark and bright
// trim, the lamps and the side glass each draw as one mesh, shared by every car of a style, so
// the traffic's cars draw instanced. Every mesh but the glass has a coarse stand-in far off.
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

#include "scenes/build_util.h"
#include "scenes/city/city_parts.h"
#include "scenes/shapes.h"

namespace dv {

namespace {

using shapes::tone;

constexpr Vec3 kClosed{-90, 0, 0};
// Beyond these the coarse stand-ins draw: a car 18 m off is some 150 pixels long at 720 lines, a
// rim's spokes 12 m off a few pixels each.
constexpr float kFarDistance = 18;
constexpr float kWheelFarDistance = 12;

// The player's car names its parts as the game's fields do; any other model (the garage's display
// car, the traffic) prefixes them with its own name, so they can stand in one scene.
constexpr std::string_view kPlayerCar = "main_game_car";
std::string part_name(const std::string& car, const char* part) {
  return car == kPlayerCar ? std::string(part) : car + "_" + part;
}

// ---- The body ---------------------------------------------------------------------------------

// Heights and widths every style shares: the doors, wheels and hinges stand where they always
// did, so the opening parts and the physics see the same car.
constexpr float kBelt = 0.95f;       // the windows' sill
constexpr float kHingeY = 0.93f;     // the lids' top at their hinges
constexpr float kHalfWidth = 0.88f;  // the shell's sides
constexpr float kSill = 0.36f;       // the shell's underside between the arches
constexpr float kArchRadius = 0.43f;
constexpr float kFrontAxle = 1.35f, kRearAxle = -1.3f;
constexpr float kLidThickness = 0.035f;

struct BodyStyle {
  float nose, tail;               // z of the shell's ends
  float nose_top, tail_top;       // the lids' top at the ends
  float screen_base, screen_top;  // z where the windscreen meets the bonnet and the roof
  float roof_rear, rear_base;     // z where the rear glass meets the roof and the deck
  float roof_y, roof_half;        // the roof's height and half width
  std::array<float, 2> pillars;   // z of the pillars between the side windows (0: none)
  float glass_sill;               // the side and rear windows' lower edge, painted below
};
constexpr BodyStyle kStyles[] = {
    // Saloon: the player's car, a bonnet and a boot deck either side of the cabin.
    {2.06f, -2.06f, 0.82f, 0.9f, 0.88f, 0.42f, -0.78f, -1.19f, 1.44f, 0.66f, {-0.1f, 0}, kBelt},
    // Hatchback: short, the roof running back to a steep tailgate.
    {2.0f, -1.88f, 0.8f, 0.92f, 0.88f, 0.4f, -1.38f, -1.8f, 1.48f, 0.68f, {-0.1f, 0}, kBelt},
    // People carrier: tall, a short bonnet and an upright back.
    {2.08f, -2.08f, 0.86f, 0.95f, 1.2f, 0.55f, -1.96f, -2.02f, 1.86f, 0.74f, {-0.1f, -1.2f}, 1.24f},
};

// The lids' top: level at the hinge, dropping in a curve to the car's end.
float lid_top(const BodyStyle& st, float z) {
  if (z >= st.screen_base) {
    const float t = (z - st.screen_base) / (st.nose - st.screen_base);
    return kHingeY + (st.nose_top - kHingeY) * std::pow(std::clamp(t, 0.0f, 1.0f), 1.6f);
  }
  const float t = (st.rear_base - z) / (st.rear_base - st.tail);
  return kHingeY + (st.tail_top - kHingeY) * std::pow(std::clamp(t, 0.0f, 1.0f), 1.6f);
}

// The shell's underside: the sill, rising over each wheel in an arch.
float underside(float z) {
  float y = kSill;
  for (float axle : {kFrontAxle, kRearAxle}) {
    const float d = z - axle;
    if (std::fabs(d) < kArchRadius)
      y = std::max(y, 0.34f + std::sqrt(kArchRadius * kArchRadius - d * d));
  }
  return y;
}

// The shell narrows in plan towards its ends.
float half_width(const BodyStyle& st, float z) {
  const float d = std::min(st.nose - z, z - st.tail);
  const float t = 1 - std::clamp(d / 0.55f, 0.0f, 1.0f);
  return kHalfWidth - 0.1f * t * t;
}

std::vector<Vec3> shell_ring(const BodyStyle& st, float z, float top, float shrink, int steps) {
  const float hw = half_width(st, z) - shrink;
  // Near, the sides swell a little under the doors' line, so they shade from ground to sky.
  return shapes::rounded_ring(z, underside(z) + shrink, top - shrink * 0.5f, hw, hw - 0.06f, 0.1f,
                              0.06f, steps, steps > 1 ? 0.025f : 0);
}

// The painted shell from nose to tail, under the lids and the cabin; `coarse` for far off.
void add_shell(MeshData& m, const BodyStyle& st, bool coarse) {
  const int steps = coarse ? 1 : 2;
  std::vector<std::vector<Vec3>> rings;
  auto ring = [&](float z, float top, float shrink = 0) {
    rings.push_back(shell_ring(st, z, top, shrink, steps));
  };
  auto lid_z = [&](float z) { ring(z, lid_top(st, z) - kLidThickness); };
  auto arch = [&](float axle, float from, float to) {
    const int n = coarse ? 2 : 4;
    for (int k = 0; k <= n; ++k) {
      const float z = axle + kArchRadius * (1 - 2 * static_cast<float>(k) / n);
      if (z <= from && z >= to) {
        if (z >= st.screen_base || z <= st.rear_base)
          lid_z(z);
        else
          ring(z, kBelt);
      }
    }
  };
  // The nose, rounded by two smaller rings in front.
  ring(st.nose, lid_top(st, st.nose) - kLidThickness, 0.07f);
  if (!coarse) ring(st.nose - 0.04f, lid_top(st, st.nose - 0.04f) - kLidThickness, 0.025f);
  lid_z(st.nose - 0.14f);
  arch(kFrontAxle, st.nose - 0.2f, st.screen_base + 0.02f);
  // A step up from under the bonnet to the windows' sill: a crease either side.
  auto step = [&](float z, float lid_side, float cabin_side) {
    for (int k = 0; k < 2; ++k) ring(z + lid_side, lid_top(st, z) - kLidThickness);
    for (int k = 0; k < 2; ++k) ring(z + cabin_side, kBelt);
  };
  step(st.screen_base, 0.001f, 0);
  arch(kFrontAxle, st.screen_base - 0.02f, st.rear_base + 0.02f);
  if (!coarse) ring(0.3f, kBelt);
  ring(-0.4f, kBelt);
  arch(kRearAxle, st.screen_base - 0.02f, st.rear_base + 0.02f);
  // The cabin's back meets the deck.
  for (int k = 0; k < 2; ++k) ring(st.rear_base, kBelt);
  for (int k = 0; k < 2; ++k)
    ring(st.rear_base - 0.001f, lid_top(st, st.rear_base) - kLidThickness);
  arch(kRearAxle, st.rear_base - 0.02f, st.tail + 0.2f);
  // A short deck (the hatchback's, the people carrier's) leaves room for fewer rings: they must
  // run on from front to back, or the loft folds.
  if (st.tail + 0.14f < st.rear_base - 0.02f) lid_z(st.tail + 0.14f);
  if (!coarse && st.tail + 0.04f < st.rear_base - 0.02f)
    ring(st.tail + 0.04f, lid_top(st, st.tail + 0.04f) - kLidThickness, 0.025f);
  ring(st.tail, lid_top(st, st.tail) - kLidThickness, 0.07f);
  shapes::add_loft(m, rings);
}

// A lid from its hinge at z0 to z1 (the bonnet forwards, the boot backwards), crowned.
void add_lid(MeshData& m, const BodyStyle& st, float z0, float z1, bool coarse) {
  const int n = coarse ? 2 : 4;
  std::vector<std::vector<Vec3>> rings;
  for (int k = 0; k <= n; ++k) {
    const float z = z0 + (z1 - z0) * static_cast<float>(k) / n;
    const float hw = half_width(st, z) - 0.06f - 0.05f;
    rings.push_back(
        shapes::panel_ring(z, lid_top(st, z), hw, coarse ? 0 : 0.025f, 0.03f, coarse ? 2 : 4));
  }
  shapes::add_loft(m, rings);
}

// The roof over the cabin: crowned across and rounded down at its front and back edges.
void add_roof(MeshData& m, const BodyStyle& st, bool coarse) {
  std::vector<std::vector<Vec3>> rings;
  const float zs[] = {st.screen_top + 0.02f, st.screen_top - 0.06f, st.roof_rear + 0.06f,
                      st.roof_rear - 0.02f};
  const float drop[] = {0.03f, 0, 0, 0.03f};
  for (int k = 0; k < 4; ++k) {
    if (coarse && (k == 1 || k == 2)) continue;
    rings.push_back(shapes::panel_ring(zs[k], st.roof_y - drop[k], st.roof_half - drop[k],
                                       coarse ? 0 : 0.035f, 0.05f, coarse ? 2 : 6));
  }
  shapes::add_loft(m, rings);
}

// Where the side windows' plane lies at height y: leaning in from the sill to the roof.
float side_x(const BodyStyle& st, float y) {
  return 0.8f + (st.roof_half - 0.8f) * (y - kBelt) / (st.roof_y - kBelt);
}

// Where the windscreen's and the rear window's edges cross height y.
float front_line(const BodyStyle& st, float y) {
  return st.screen_base + (st.screen_top - st.screen_base) * (y - kBelt) / (st.roof_y - kBelt);
}
float rear_line(const BodyStyle& st, float y) {
  return st.rear_base + (st.roof_rear - st.rear_base) * (y - kBelt) / (st.roof_y - kBelt);
}

// The pillars round the windows and the mirrors, painted; on a tall body, the panels under its
// windows.
void add_pillars(MeshData& m, const BodyStyle& st) {
  const float top = st.roof_y - 0.03f;
  if (st.glass_sill > kBelt + 0.01f) {
    const float lo = kBelt, hi = st.glass_sill;
    for (float s : {-1.0f, 1.0f}) {
      auto out = [&](float z, float y) { return Vec3{s * (side_x(st, y) + 0.01f), y, z}; };
      auto in = [&](float z, float y) { return Vec3{s * (side_x(st, y) - 0.04f), y, z}; };
      shapes::add_block(
          m, {out(front_line(st, lo), lo), out(rear_line(st, lo), lo), in(rear_line(st, lo), lo),
              in(front_line(st, lo), lo), out(front_line(st, hi), hi), out(rear_line(st, hi), hi),
              in(rear_line(st, hi), hi), in(front_line(st, hi), hi)});
    }
    auto back = [&](float x, float y, float dz) {
      return Vec3{x * side_x(st, y), y, rear_line(st, y) + dz};
    };
    shapes::add_block(
        m, {back(-1, lo, -0.01f), back(1, lo, -0.01f), back(1, lo, 0.04f), back(-1, lo, 0.04f),
            back(-1, hi, -0.01f), back(1, hi, -0.01f), back(1, hi, 0.04f), back(-1, hi, 0.04f)});
  }
  for (float s : {-1.0f, 1.0f}) {
    const Vec3 across{s, 0, 0};
    shapes::add_beam(m, {s * 0.79f, kBelt, st.screen_base},
                     {s * (st.roof_half - 0.01f), top, st.screen_top}, across, 0.07f, 0.08f);
    shapes::add_beam(m, {s * 0.79f, kBelt, st.rear_base},
                     {s * (st.roof_half - 0.01f), top, st.roof_rear}, across, 0.07f, 0.16f);
    for (float z : st.pillars)
      if (z != 0)
        shapes::add_beam(m, {s * side_x(st, kBelt), kBelt, z}, {s * side_x(st, top), top, z},
                         {0, 0, 1}, 0.1f, 0.07f);
    // The mirror: an arm from the door's front corner and a housing facing back.
    const float mz = std::min(st.screen_base - 0.1f, 0.82f);
    shapes::add_beam(m, {s * 0.82f, kBelt + 0.04f, mz}, {s * 0.93f, kBelt + 0.07f, mz - 0.02f},
                     {0, 0, 1}, 0.05f, 0.03f);
    shapes::add_bevel_box(m, {s * 0.99f, kBelt + 0.08f, mz - 0.03f}, {0.17f, 0.11f, 0.09f}, 0.025f);
  }
}

// A door's outline in (z, y), cut round the wheel arch it stands over.
std::vector<Vec2> door_outline(float hinge_z) {
  const float front = hinge_z, back = hinge_z - 1.0f, bottom = 0.42f, top = 0.97f;
  if (hinge_z > 0.5f)
    return {{back, bottom}, {front - 0.09f, bottom}, {front, 0.55f}, {front, top}, {back, top}};
  return {{front, bottom}, {back + 0.24f, bottom}, {back, 0.72f}, {back, top}, {front, top}};
}

// A door modelled where it hangs closed: a panel standing off the shell, its handle a shade in
// the paint; `coarse` leaves the handle off.
void add_door(MeshData& m, float side, float hinge_z, bool coarse) {
  shapes::add_prism_x(m, door_outline(hinge_z), side * 0.86f, side * 0.92f);
  if (!coarse)
    shapes::add_bevel_box(m, {side * 0.925f, 0.86f, hinge_z - 0.88f}, {0.03f, 0.05f, 0.18f}, 0,
                          tone(0.35f));
}

// The trim: underbody, sills, bumpers, grille, plates, the mirrors' glass, the exhaust, and
// what the glass lets one see inside (floor, dashboard, seats). In tones and colours of its own.
void add_trim(MeshData& m, const BodyStyle& st, bool coarse) {
  const Color dark = tone(0.06f), plastic = tone(0.15f), chrome = tone(0.75f);
  const Color plate{0.92f, 0.92f, 0.86f, 1}, seat{0.42f, 0.36f, 0.3f, 1};
  // Far off a bevelled box becomes a plain one inside it (within the near mesh's bounds).
  const float bev = 0.05f;
  const Vec3 inset = coarse ? Vec3{bev, bev, bev} * 2 : Vec3{};
  const float length = st.nose - st.tail;
  shapes::add_bevel_box(m, {0, 0.5f, (st.nose + st.tail) / 2}, {1.2f, 0.52f, length - 0.5f}, 0,
                        dark);
  shapes::add_bevel_box(m, {0, 0.44f, st.nose + 0.02f}, Vec3{1.84f, 0.2f, 0.16f} - inset,
                        coarse ? 0 : bev, plastic);
  shapes::add_bevel_box(m, {0, 0.44f, st.tail - 0.02f}, Vec3{1.84f, 0.2f, 0.16f} - inset,
                        coarse ? 0 : bev, plastic);
  if (coarse) return;
  for (float s : {-1.0f, 1.0f}) {
    shapes::add_bevel_box(m, {s * 0.87f, 0.39f, (kFrontAxle + kRearAxle) / 2},
                          {0.05f, 0.08f, kFrontAxle - kRearAxle - 2 * kArchRadius - 0.02f}, 0,
                          plastic);
    const float mz = std::min(st.screen_base - 0.1f, 0.82f);
    shapes::add_face(m,
                     {{s * 0.92f, kBelt + 0.04f, mz - 0.08f},
                      {s * 1.06f, kBelt + 0.04f, mz - 0.08f},
                      {s * 1.06f, kBelt + 0.12f, mz - 0.08f},
                      {s * 0.92f, kBelt + 0.12f, mz - 0.08f}},
                     {s * 0.99f, kBelt + 0.08f, mz}, chrome);
  }
  shapes::add_bevel_box(m, {0, 0.62f, st.nose - 0.01f}, {0.78f, 0.15f, 0.06f}, 0, dark);
  shapes::add_bevel_box(m, {0, 0.66f, st.nose + 0.015f}, {0.7f, 0.02f, 0.02f}, 0, chrome);
  shapes::add_bevel_box(m, {0, 0.45f, st.nose + 0.105f}, {0.48f, 0.11f, 0.01f}, 0, plate);
  shapes::add_bevel_box(m, {0, 0.45f, st.tail - 0.105f}, {0.48f, 0.11f, 0.01f}, 0, plate);
  shapes::add_beam(m, {0.55f, 0.3f, st.tail + 0.12f}, {0.55f, 0.3f, st.tail - 0.08f}, {1, 0, 0},
                   0.08f, 0.07f, chrome);
  // Inside, lighter than the tint so the glass shows how dark it is.
  const float cabin_front = st.screen_base - 0.02f, cabin_back = st.rear_base + 0.02f;
  shapes::add_bevel_box(m, {0, kBelt + 0.004f, (cabin_front + cabin_back) / 2},
                        {1.46f, 0.008f, cabin_front - cabin_back}, 0, tone(0.22f));
  // Seen through the glass only: plain boxes.
  shapes::add_bevel_box(m, {0, kBelt + 0.09f, cabin_front - 0.2f}, {1.5f, 0.16f, 0.34f}, 0,
                        tone(0.12f));
  const float front_seats = std::min(cabin_front - 0.75f, -0.2f);
  for (float s : {-1.0f, 1.0f}) {
    // Under the roof's underside (kept clear by 5 cm) whatever the style.
    shapes::add_bevel_box(m, {s * 0.38f, kBelt + 0.15f, front_seats}, {0.5f, 0.32f, 0.12f}, 0,
                          seat);
    shapes::add_bevel_box(m, {s * 0.38f, kBelt + 0.37f, front_seats - 0.02f}, {0.26f, 0.12f, 0.1f},
                          0, seat);
  }
  for (float z = front_seats - 0.75f; z > cabin_back + 0.2f; z -= 0.8f)
    shapes::add_bevel_box(m, {0, kBelt + 0.15f, z}, {1.4f, 0.32f, 0.12f}, 0, seat);
}

// The lamps, lit by themselves: headlamps and indicators at the nose, tail lamps at the back,
// all inside the shell's narrowing ends.
void add_lamps(MeshData& m, const BodyStyle& st, bool coarse) {
  const Color head{1, 0.97f, 0.86f, 1}, amber{1, 0.55f, 0.1f, 1}, red{0.85f, 0.05f, 0.04f, 1};
  const float bev = coarse ? 0 : 0.025f;
  const Vec3 inset =
      coarse ? Vec3{0.05f, 0.05f, 0.05f} : Vec3{};  // plain boxes inside the bevelled
  for (float s : {-1.0f, 1.0f}) {
    shapes::add_bevel_box(m, {s * 0.52f, 0.69f, st.nose - 0.035f}, Vec3{0.34f, 0.11f, 0.1f} - inset,
                          bev, head);
    shapes::add_bevel_box(m, {s * 0.55f, 0.74f, st.tail + 0.035f}, Vec3{0.3f, 0.12f, 0.1f} - inset,
                          bev, red);
    if (!coarse)
      shapes::add_bevel_box(m, {s * 0.74f, 0.69f, st.nose - 0.08f}, {0.08f, 0.07f, 0.1f}, 0, amber);
  }
}

// The side windows and the rear window, each one face looking out: from outside one sees the
// tint once, as dark as the tuning made it.
void add_side_glass(MeshData& m, const BodyStyle& st) {
  const float top = st.roof_y - 0.03f;
  for (float s : {-1.0f, 1.0f}) {
    auto at = [&](float z, float y) { return Vec3{s * (side_x(st, y) + 0.005f), y, z}; };
    const float sill = st.glass_sill;
    shapes::add_face(m,
                     {at(front_line(st, sill) - 0.02f, sill), at(st.screen_top - 0.02f, top),
                      at(st.roof_rear + 0.02f, top), at(rear_line(st, sill) + 0.02f, sill)},
                     {0, 1.1f, 0});
  }
}

void add_rear_glass(MeshData& m, const BodyStyle& st) {
  const float top = st.roof_y - 0.03f;
  shapes::add_face(
      m,
      {{-(st.roof_half - 0.02f), top, st.roof_rear},
       {st.roof_half - 0.02f, top, st.roof_rear},
       {side_x(st, st.glass_sill) - 0.01f, st.glass_sill, rear_line(st, st.glass_sill)},
       {-(side_x(st, st.glass_sill) - 0.01f), st.glass_sill, rear_line(st, st.glass_sill)}},
      {0, 1.1f, (st.screen_base + st.rear_base) / 2});
}

void add_front_glass(MeshData& m, const BodyStyle& st) {
  const float top = st.roof_y - 0.03f;
  shapes::add_face(m,
                   {{-0.79f, kBelt, st.screen_base},
                    {0.79f, kBelt, st.screen_base},
                    {st.roof_half - 0.02f, top, st.screen_top},
                    {-(st.roof_half - 0.02f), top, st.screen_top}},
                   {0, 1.1f, (st.screen_base + st.rear_base) / 2});
}

// The meshes of one style, made once and shared by every car of it.
struct StyleMeshes {
  std::shared_ptr<const MeshData> shell, shell_far, roof, roof_far, trim, trim_far, lamps,
      lamps_far, side_glass, rear_glass, front_glass, bonnet, bonnet_far, boot, boot_far;
  // Doors by place: FL (part of the shell), FR, BR, BL.
  std::shared_ptr<const MeshData> fr, fr_far, br, br_far, bl, bl_far;
};

const StyleMeshes& style_meshes(CarStyle style) {
  static std::map<CarStyle, StyleMeshes> made;
  auto it = made.find(style);
  if (it != made.end()) return it->second;
  const BodyStyle& st = kStyles[static_cast<int>(style)];
  const std::string n = "car_" + std::to_string(static_cast<int>(style)) + "_";
  auto build = [&](const char* part, auto fn) {
    MeshData m;
    fn(m);
    return shapes::finish(std::move(m), n + part);
  };
  StyleMeshes sm;
  sm.shell = build("shell", [&](MeshData& m) {
    add_shell(m, st, false);
    add_pillars(m, st);
    add_door(m, -1, 0.95f, false);
  });
  sm.shell_far = build("shell_far", [&](MeshData& m) {
    add_shell(m, st, true);
    add_door(m, -1, 0.95f, true);
  });
  sm.roof = build("roof", [&](MeshData& m) { add_roof(m, st, false); });
  sm.roof_far = build("roof_far", [&](MeshData& m) { add_roof(m, st, true); });
  sm.trim = build("trim", [&](MeshData& m) { add_trim(m, st, false); });
  sm.trim_far = build("trim_far", [&](MeshData& m) { add_trim(m, st, true); });
  sm.lamps = build("lamps", [&](MeshData& m) { add_lamps(m, st, false); });
  sm.lamps_far = build("lamps_far", [&](MeshData& m) { add_lamps(m, st, true); });
  sm.side_glass = build("side_glass", [&](MeshData& m) { add_side_glass(m, st); });
  sm.rear_glass = build("rear_glass", [&](MeshData& m) { add_rear_glass(m, st); });
  sm.front_glass = build("front_glass", [&](MeshData& m) { add_front_glass(m, st); });
  sm.bonnet =
      build("bonnet", [&](MeshData& m) { add_lid(m, st, st.screen_base, st.nose - 0.03f, false); });
  sm.bonnet_far = build(
      "bonnet_far", [&](MeshData& m) { add_lid(m, st, st.screen_base, st.nose - 0.03f, true); });
  sm.boot =
      build("boot", [&](MeshData& m) { add_lid(m, st, st.rear_base, st.tail + 0.03f, false); });
  sm.boot_far =
      build("boot_far", [&](MeshData& m) { add_lid(m, st, st.rear_base, st.tail + 0.03f, true); });
  sm.fr = build("door_fr", [&](MeshData& m) { add_door(m, 1, 0.95f, false); });
  sm.fr_far = build("door_fr_far", [&](MeshData& m) { add_door(m, 1, 0.95f, true); });
  sm.br = build("door_br", [&](MeshData& m) { add_door(m, 1, -0.1f, false); });
  sm.br_far = build("door_br_far", [&](MeshData& m) { add_door(m, 1, -0.1f, true); });
  sm.bl = build("door_bl", [&](MeshData& m) { add_door(m, -1, -0.1f, false); });
  sm.bl_far = build("door_bl_far", [&](MeshData& m) { add_door(m, -1, -0.1f, true); });
  return made.emplace(style, std::move(sm)).first->second;
}

// ---- Wheels ---------------------------------------------------------------------------------

struct WheelLook {
  Color tyre, rim;
  float rim_size;  // of the tyre's diameter
  float width;
  shapes::RimStyle style;
};
// Sets 1 to 5 as the tuning's buttons draw them: silver five-spoke, black six-spoke, gold
// eight-spoke, red three-spoke, blue deep-dish ten-spoke in pairs.
const WheelLook kWheelLooks[5] = {
    {{0.08f, 0.08f, 0.08f, 1},
     {0.78f, 0.79f, 0.82f, 1},
     0.62f,
     0.22f,
     {5, 0.55f, 0.25f, false, 0.26f, 0.02f, 0.09f}},
    {{0.08f, 0.08f, 0.08f, 1},
     {0.15f, 0.15f, 0.17f, 1},
     0.68f,
     0.24f,
     {6, 0.5f, 0.3f, false, 0.28f, 0.025f, 0.08f}},
    {{0.07f, 0.07f, 0.07f, 1},
     {0.95f, 0.72f, 0.2f, 1},
     0.7f,
     0.24f,
     {8, 0.42f, 0.26f, false, 0.3f, 0.02f, 0.1f}},
    {{0.08f, 0.08f, 0.08f, 1},
     {0.85f, 0.18f, 0.16f, 1},
     0.7f,
     0.25f,
     {3, 0.7f, 0.45f, false, 0.36f, 0.03f, 0.12f}},
    {{0.07f, 0.07f, 0.07f, 1},
     {0.25f, 0.5f, 0.95f, 1},
     0.78f,
     0.3f,
     {5, 0.5f, 0.34f, true, 0.24f, 0.05f, 0.18f}},
};

struct WheelPlace {
  const char* suffix;
  Vec3 at;
};
constexpr WheelPlace kWheelPlaces[4] = {{"FL", {-0.8f, 0.34f, kFrontAxle}},
                                        {"FR", {0.8f, 0.34f, kFrontAxle}},
                                        {"BL", {-0.8f, 0.34f, kRearAxle}},
                                        {"BR", {0.8f, 0.34f, kRearAxle}}};

constexpr float kWheelRadius = 0.34f;

struct WheelMeshes {
  std::shared_ptr<const MeshData> tyre, tyre_far;
  // By the side the rim faces in the wheel's space: [0] its +y, [1] its -y.
  std::array<std::shared_ptr<const MeshData>, 2> rim, rim_far;
};

std::shared_ptr<const MeshData> rim_disc(float radius, float y, float out) {
  MeshData m;
  std::vector<Vec3> disc;
  for (int k = 0; k < 8; ++k) {
    const float a = 6.2831853f * (static_cast<float>(k) + 0.5f) / 8;
    disc.push_back({radius * std::sin(a), y, radius * std::cos(a)});
  }
  shapes::add_face(m, disc, {0, y - out, 0});
  return shapes::finish(std::move(m), "rim_far");
}

const WheelMeshes& wheel_meshes(int set) {
  static std::array<WheelMeshes, 5> made;
  WheelMeshes& w = made[static_cast<std::size_t>(set)];
  if (w.tyre) return w;
  const WheelLook& look = kWheelLooks[set];
  const float rim_r = kWheelRadius * look.rim_size;
  const std::string n = "car_wheel" + std::to_string(set + 1);
  w.tyre = shapes::tyre_mesh((n + "_tyre").c_str(), kWheelRadius, rim_r - 0.01f, look.width, 12);
  w.tyre_far =
      shapes::tyre_mesh((n + "_tyre_far").c_str(), kWheelRadius, rim_r - 0.01f, look.width, 8);
  for (int side = 0; side < 2; ++side) {
    const float out = side == 0 ? 1.0f : -1.0f;
    w.rim[static_cast<std::size_t>(side)] =
        shapes::rim_mesh((n + "_rim").c_str(), look.style, rim_r, look.width, out, 12);
    w.rim_far[static_cast<std::size_t>(side)] =
        rim_disc(rim_r, out * (look.width / 2 - look.style.dish - 0.02f), out);
  }
  return w;
}

// ---- Spoilers -------------------------------------------------------------------------------

struct SpoilerLook {
  float height, chord, span, attack;  // metres above the deck; degrees, nose down
  float plate;                        // the end plates' depth (0: none)
  bool dark;                          // a dark wing instead of the body's paint
};
// As the tuning's buttons draw them: a lip on the boot, a low wing, a tall wing.
constexpr SpoilerLook kSpoilers[3] = {
    {0.03f, 0.3f, 1.5f, 14, 0, false},      // a lip along the deck's rear edge
    {0.2f, 0.3f, 1.56f, 6, 0.2f, false},    // a low wing with end plates
    {0.42f, 0.4f, 1.76f, 10, 0.34f, true},  // a tall racing wing, dark
};

std::vector<Vec2> airfoil(const SpoilerLook& l) {
  const float c = l.chord, a = -l.attack * 0.0174533f;
  std::vector<Vec2> p{{0.5f * c, 0.012f},  {0.32f * c, 0.038f}, {-0.1f * c, 0.045f},
                      {-0.5f * c, 0.024f}, {-0.5f * c, 0.004f}, {0.3f * c, -0.004f}};
  for (Vec2& v : p)
    v = {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a) + l.height};
  return p;
}

}  // namespace

CarModel build_car_model(Scene& s, std::string name, Object* parent, Vec3 local_position,
                         CarLook look) {
  const BodyStyle& st = kStyles[static_cast<int>(look.style)];
  const StyleMeshes& sm = style_meshes(look.style);
  CarModel car;
  car.paint = make_material(name + "_paint", {0.8f, 0.1f, 0.1f, 1});
  car.glass = make_material(name + "_glass", {0.15f, 0.2f, 0.25f, 0.55f}, true);
  auto trim = make_material(name + "_trim", {1, 1, 1, 1});
  auto dark = make_material(name + "_dark", {0.1f, 0.1f, 0.11f, 1});
  auto lamp = make_material(name + "_lamp", {1, 1, 1, 1});
  lamp->unlit = true;

  Object& root = s.create(name, parent);
  root.set_local_position(local_position);
  car.root = &root;
  Object& body = s.create(name + "_body", &root);
  car.body = &body;
  auto part = [&](const std::string& part_name, Object& under,
                  const std::shared_ptr<const MeshData>& mesh,
                  const std::shared_ptr<const MeshData>& far,
                  const std::shared_ptr<Material>& m) -> Object& {
    Object& o = add_shape(s, part_name, &under, mesh, m, {});
    if (far) far_mesh(o, far, kFarDistance);
    return o;
  };

  part(name + "_shell", body, sm.shell, sm.shell_far, car.paint);
  part(name + "_roof", body, sm.roof, sm.roof_far, car.paint);
  part(name + "_trim", body, sm.trim, sm.trim_far, trim);
  part(name + "_lamps", body, sm.lamps, sm.lamps_far, lamp);
  part(name + "_side_glass", body, sm.side_glass, nullptr, car.glass);
  part(name + "_rear_glass", body, sm.rear_glass, nullptr, car.glass);
  car.front_glass = &part(name + "_front_glass", body, sm.front_glass, nullptr, car.glass);

  // Opening parts. A pivot at its hinge, the panel under it with the closed pose undone.
  const Quat undo = Quat::euler(kClosed).inverse();
  auto hinged = [&](const std::string& pivot_name, Vec3 hinge,
                    const std::shared_ptr<const MeshData>& mesh,
                    const std::shared_ptr<const MeshData>& far) -> Object* {
    Object& pivot = s.create(pivot_name, &body);
    pivot.set_local_position(hinge);
    pivot.set_local_euler_angles(kClosed);
    Object& panel = part(pivot_name + "_panel", pivot, mesh, far, car.paint);
    panel.set_local_rotation(undo);
    panel.set_local_position(undo * -hinge);
    return &pivot;
  };
  // Lids: the boot hinges at the rear window, the bonnet at the windscreen.
  car.car_baggage =
      hinged(part_name(name, "car_baggage"), {0, kHingeY, st.rear_base}, sm.boot, sm.boot_far);
  car.car_bonnet =
      hinged(part_name(name, "car_bonnet"), {0, kHingeY, st.screen_base}, sm.bonnet, sm.bonnet_far);
  // Doors hang behind their front hinges; the front-left one is the driver's, part of the shell.
  car.car_FR_door = hinged(part_name(name, "car_FR_door"), {0.89f, 0.42f, 0.95f}, sm.fr, sm.fr_far);
  car.car_BR_door = hinged(part_name(name, "car_BR_door"), {0.89f, 0.42f, -0.1f}, sm.br, sm.br_far);
  car.car_BL_door =
      hinged(part_name(name, "car_BL_door"), {-0.89f, 0.42f, -0.1f}, sm.bl, sm.bl_far);

  if (look.tuning) {
    // Spoilers on the deck near its rear edge, none fitted at first.
    const float sz = st.rear_base + (st.tail - st.rear_base) * 0.72f;
    static std::array<std::shared_ptr<const MeshData>, 3> wings, stands;
    for (int i = 0; i < 3; ++i) {
      const SpoilerLook& l = kSpoilers[i];
      auto& wing = wings[static_cast<std::size_t>(i)];
      auto& stand = stands[static_cast<std::size_t>(i)];
      if (!wing) {
        MeshData w, st_mesh;
        shapes::add_prism_x(w, airfoil(l), -l.span / 2, l.span / 2);
        for (float x : {-0.45f, 0.45f}) {
          if (l.height < 0.05f) break;  // a lip sits on the deck
          // A stand from the deck to the wing's underside, leaning back on the tall one.
          const Vec3 foot{x, 0, l.dark ? 0.08f : 0.0f}, head{x, l.height + 0.005f, -0.02f};
          shapes::add_beam(st_mesh, foot, head, {1, 0, 0}, 0.04f, 0.1f, tone(0.15f));
          shapes::add_bevel_box(st_mesh, foot + Vec3{0, 0.01f, 0}, {0.08f, 0.02f, 0.16f}, 0.005f,
                                tone(0.15f));
        }
        if (l.plate > 0)
          for (float x : {-l.span / 2, l.span / 2})
            shapes::add_prism_x(st_mesh,
                                {{0.55f * l.chord, l.height - 0.05f},
                                 {0.55f * l.chord, l.height + 0.04f},
                                 {-0.6f * l.chord, l.height + l.plate * 0.5f},
                                 {-0.6f * l.chord, l.height - l.plate * 0.5f}},
                                x - 0.01f, x + 0.01f, tone(0.15f));
        wing = shapes::finish(std::move(w), "spoiler" + std::to_string(i + 1) + "_wing");
        stand = shapes::finish(std::move(st_mesh), "spoiler" + std::to_string(i + 1) + "_stands");
      }
      Object& sp = s.create(name + "_spoiler" + std::to_string(i + 1), &body);
      sp.set_local_position({0, lid_top(st, sz), sz});
      add_shape(s, sp.name() + "_wing", &sp, wing, l.dark ? dark : car.paint, {});
      if (!stand->indices.empty()) add_shape(s, sp.name() + "_stands", &sp, stand, trim, {});
      sp.set_active(false);
      car.spoilers[static_cast<std::size_t>(i)] = &sp;
    }
  }

  // Wheel sets: groups of four, set 1 fitted at first; a car that is not tuned has its one set.
  const int sets = look.tuning ? 5 : 1;
  for (int set = 0; set < sets; ++set) {
    const int shape = look.tuning ? set : std::clamp(look.wheels, 0, 4);
    const WheelLook& wl = kWheelLooks[shape];
    const WheelMeshes& wm = wheel_meshes(shape);
    auto tyre = make_material(name + "_tyre" + std::to_string(set + 1), wl.tyre);
    auto rim = make_material(name + "_rim" + std::to_string(set + 1), wl.rim);
    Object& group = s.create(name + "_wheels" + std::to_string(set + 1), &root);
    for (const auto& place : kWheelPlaces) {
      Object& wheel = s.create(group.name() + "_" + place.suffix, &group);
      wheel.set_local_position(place.at);
      wheel.set_local_euler_angles({0, 0, 90});  // the axle across the car
      // After the turn the wheel's +y points to the car's -x: the left wheels' outer face.
      const std::size_t side = place.at.x < 0 ? 0 : 1;
      far_mesh(part(wheel.name() + "_tyre", wheel, wm.tyre, nullptr, tyre), wm.tyre_far,
               kWheelFarDistance);
      far_mesh(part(wheel.name() + "_rim", wheel, wm.rim[side], nullptr, rim), wm.rim_far[side],
               kWheelFarDistance);
    }
    group.set_active(set == 0);
    car.wheel_sets[static_cast<std::size_t>(set)] = &group;
  }
  add_blob_shadow(s, root, {1.4f, 2.75f});
  return car;
}

}  // namespace dv
