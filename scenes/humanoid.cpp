// The humanoid: bones as a tree of objects with rounded meshes, proportioned by a look.
#include "scenes/humanoid.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/build_util.h"
#include "scenes/figure_mesh.h"

namespace dv {

namespace {


// Beyond this a figure draws its far mesh: a limb there is two or three pixels across, and the
// dozens of figures in view cost more vertices than the blocks behind them.
constexpr float kFarDistance = 10;
// Beyond this, the distant mesh: the figure is a couple of dozen pixels tall, its limbs two.
constexpr float kDistantDistance = 35;

// The colour slots of a figure's mesh, in the order of its materials.
enum Slot : int { kSkin, kTop, kBottom, kShoes, kHair, kEyes, kSlots };
constexpr const char* kSlotNames[kSlots] = {"_skin", "_top", "_bottom", "_shoes", "_hair", "_eyes"};

// Lengths of the standard figure (1.78 m), in metres.
struct Frame {
  // Hips height matches the leg chain: 0.95 less 0.05 to the hip joint, 0.42 of upper leg and 0.40
  // of lower leg leaves the ankle 0.08 above the ground, about what the foot's box needs below it.
  // Change one of these and the feet sink or float.
  float hips_y = 0.95f;
  float torso_up = 0.08f, torso_len = 0.44f, neck_len = 0.07f;
  // Measured from the torso's joint, not from the hips or the ground.
  float shoulder_x = 0.19f, shoulder_y = 0.40f;
  float upper_arm = 0.28f, lower_arm = 0.25f, hand = 0.17f;
  float leg_x = 0.095f, leg_y = -0.05f, upper_leg = 0.42f, lower_leg = 0.40f;
};

// The right hand's rest turn and origin, so the props' local poses put a prop at the grip (see
// the header). Worked out in the wrist's frame, where the hand hangs along -y with its palm
// towards -x and its thumb towards +z: the prop's +y goes along the fingers and its -z out past
// the thumb, which is where the eyes are when the forearm is raised to look at a phone.
struct HandFrame {
  // The hand bone's local rotation under the lower arm.
  Quat rotation;
  Vec3 origin;  // from the wrist
};
HandFrame right_hand_frame(float size) {
  // How the prop should end up turned in the wrist's frame: its +z along -z and its +y along -y.
  const Quat wanted = Quat::look_rotation({0, 0, -1}, {0, -1, 0});
  // The prop's own local pose under the hand, turn and place. These must agree with the poses the
  // props are given, or they leave the grip.
  const Quat prop = Quat::euler(106.64f, -39.765f, 70.457f);
  const Vec3 prop_at{-0.155f, -0.07f, -0.02f};
  // Solves hand * prop = wanted for the hand's turn, hence the inverse on the right.
  const Quat q = (wanted * prop.inverse()).normalized();
  // The grip scales with the figure but the prop's offset does not, as props keep one local pose
  // for all sizes. At size 1.04 the grip is (-0.0312, -0.0884, 0.0156). The origin is then chosen
  // so that origin + q * prop_at lands exactly there.
  const Vec3 grip = Vec3{-0.03f, -0.085f, 0.015f} * size;
  return {q, grip - q * prop_at};
}

}  // namespace

std::span<const HumanLook> humanoid_looks() {
  // The rows are filled by position, so they depend on the order of HumanLook's members. The array
  // is static, which keeps the returned span valid after the call.
  static const HumanLook looks[] = {
      {false,
       1.0f,
       1.0f,
       {0.93f, 0.76f, 0.62f, 1},
       {0.2f, 0.38f, 0.75f, 1},
       {0.15f, 0.15f, 0.2f, 1},
       {0.1f, 0.08f, 0.07f, 1},
       {0.25f, 0.15f, 0.08f, 1},
       Hair::short_cut,
       Clothes::trousers,
       false},
      {false,
       1.04f,
       1.22f,
       {0.78f, 0.57f, 0.42f, 1},
       {0.85f, 0.85f, 0.82f, 1},
       {0.25f, 0.3f, 0.45f, 1},
       {0.35f, 0.2f, 0.1f, 1},
       {0.1f, 0.08f, 0.06f, 1},
       Hair::none,
       Clothes::trousers,
       true},
      {false,
       0.97f,
       0.88f,
       {0.55f, 0.38f, 0.26f, 1},
       {0.75f, 0.2f, 0.18f, 1},
       {0.45f, 0.4f, 0.3f, 1},
       {0.9f, 0.9f, 0.9f, 1},
       {0.06f, 0.05f, 0.05f, 1},
       Hair::short_cut,
       Clothes::trousers,
       false},
      {false,
       1.06f,
       1.05f,
       {0.95f, 0.8f, 0.68f, 1},
       {0.2f, 0.45f, 0.3f, 1},
       {0.3f, 0.22f, 0.15f, 1},
       {0.15f, 0.1f, 0.08f, 1},
       {0.8f, 0.65f, 0.35f, 1},
       Hair::ponytail,
       Clothes::trousers,
       true},
      {true,
       1.0f,
       1.0f,
       {0.93f, 0.76f, 0.62f, 1},
       {0.85f, 0.2f, 0.45f, 1},
       {0.85f, 0.2f, 0.45f, 1},
       {0.6f, 0.1f, 0.2f, 1},
       {0.45f, 0.25f, 0.1f, 1},
       Hair::long_hair,
       Clothes::dress,
       false},
      {true,
       0.96f,
       0.9f,
       {0.6f, 0.42f, 0.3f, 1},
       {0.95f, 0.75f, 0.2f, 1},
       {0.12f, 0.15f, 0.3f, 1},
       {0.1f, 0.1f, 0.1f, 1},
       {0.08f, 0.06f, 0.05f, 1},
       Hair::bun,
       Clothes::skirt,
       false},
      {true,
       1.04f,
       1.15f,
       {0.9f, 0.72f, 0.58f, 1},
       {0.4f, 0.6f, 0.8f, 1},
       {0.2f, 0.2f, 0.25f, 1},
       {0.3f, 0.2f, 0.15f, 1},
       {0.75f, 0.55f, 0.3f, 1},
       Hair::ponytail,
       Clothes::trousers,
       true},
      {true,
       0.98f,
       0.95f,
       {0.96f, 0.82f, 0.72f, 1},
       {0.3f, 0.25f, 0.35f, 1},
       {0.3f, 0.25f, 0.35f, 1},
       {0.08f, 0.08f, 0.08f, 1},
       {0.7f, 0.2f, 0.1f, 1},
       Hair::long_hair,
       Clothes::dress,
       true},
  };
  return looks;
}

namespace {

// How finely a figure is made: near, or far off where it is a few dozen pixels tall.
struct Detail {
  bool near;
  int round;       // steps round a limb
  int body_round;  // round the torso, hips and skirt
  int rings;       // along a limb
  bool distant = false;
};
constexpr Detail kNear{true, 8, 12, 3}, kFar{false, 5, 6, 2}, kDistant{false, 3, 4, 2, true};

using Rests = std::array<SkinnedMeshRenderer::Rest, kBoneCount>;

// The figure's clothes, skin and hair as one mesh, each part on its bone, in the figure's frame
// with the bones at rest. Sizes are those of the standard figure, scaled by `size`.
std::shared_ptr<MeshData> dress(const HumanLook& look, const Rests& rest, const Detail& d) {
  const float size = look.height * (look.woman ? 0.95f : 1.0f);
  const float w = look.build;
  const Frame f;
  auto L = [&](float v) { return v * size; };
  auto V = [&](float x, float y, float z) { return Vec3{x, y, z} * size; };
  const bool dress = look.clothes == Clothes::dress;
  const bool skirt = look.clothes != Clothes::trousers;
  FigureMesh m(std::string("humanoid_") +
               (d.near ? "figure" : (d.distant ? "figure_distant" : "figure_far")));
  auto on = [&](Bone b, int slot) {
    const auto& r = rest[static_cast<std::size_t>(bone_index(b))];
    m.carry(bone_index(b), slot, r.position, r.rotation);
  };
  // A profile scaled by the figure's size: x across, y up.
  auto scaled = [&](std::vector<Vec2> p, float across) {
    for (Vec2& v : p) v = {v.x * across * size, v.y * size};
    return p;
  };
  // Far off, every other point of a profile, and in the distance every third (its ends kept).
  auto thin = [&](std::vector<Vec2> p) {
    if (d.near || p.size() < 5) return p;
    const std::size_t step = d.distant ? 3 : 2;
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (i == 0 || i + 1 == p.size() || i % step == 1) out.push_back(p[i]);
    return out;
  };

  // Hips: the trousers' seat or the dress's, and a skirt or dress below.
  const float hx = (look.woman ? 0.18f : 0.16f) * w;
  const float hz = 0.094f * w;  // behind the shirt's hem, which hangs over it
  on(Bone::hips, dress ? kTop : kBottom);
  m.lathe(thin(scaled({{0, -0.11f}, {0.8f, -0.1f}, {0.97f, -0.04f}, {1, 0.02f}, {0.93f, 0.08f},
                       {0.86f, 0.13f}, {0, 0.14f}},
                      hx)),
          d.body_round, hz / hx);
  if (skirt) {
    // Open below, wider at the hem than at the hips; a dress reaches the knees.
    const float hem = dress ? -0.46f : -0.36f, flare = dress ? 1.5f : 1.38f;
    m.paint(dress ? kTop : kBottom);
    m.lathe(thin(scaled({{flare, hem},
                         {flare * 0.99f, hem + 0.02f},
                         {1.2f, hem * 0.5f},
                         {1.02f, -0.02f},
                         {0.92f, 0.09f},
                         {0, 0.12f}},
                        hx)),
            d.body_round, 1.25f * hz / hx);
  }

  // Legs: trousers to the ankle, or bare below a skirt; shoes.
  for (bool left : {true, false}) {
    on(left ? Bone::upper_leg_left : Bone::upper_leg_right, skirt ? kSkin : kBottom);
    const float thigh = (skirt ? 0.068f : 0.078f) * w;
    m.limb(V(0, 0.03f, 0), L(f.upper_leg + 0.03f), L(thigh), L(thigh * 0.74f), d.rings, d.round,
           d.near);
    on(left ? Bone::lower_leg_left : Bone::lower_leg_right, skirt ? kSkin : kBottom);
    const float calf = (skirt ? 0.05f : 0.057f) * w;
    m.limb({}, L(f.lower_leg - (skirt ? 0.02f : 0.035f)), L(calf), L(calf * (skirt ? 0.68f : 0.86f)),
           d.rings, d.round, d.near);
    if (!skirt && d.near)  // the hem, a little wider
      m.lathe(scaled({{1.0f, -0.372f}, {1.06f, -0.36f}, {1.04f, -0.32f}, {0.98f, -0.3f}},
                     calf),
              d.round);
    on(left ? Bone::foot_left : Bone::foot_right, kShoes);
    const float shoe = (look.woman ? 0.043f : 0.05f) * w;
    m.blob(V(0, -0.04f, 0.045f), {L(shoe), L(look.woman ? 0.036f : 0.04f), L(0.125f)},
           d.near ? 4 : (d.distant ? 2 : 3), d.near ? 8 : (d.distant ? 3 : 5), 3);
  }

  // Torso: the shirt or the dress, wider at the chest, round over the shoulders, a collar.
  const float cx = (look.woman ? 0.18f : 0.21f) * w, cz = (look.woman ? 0.118f : 0.115f) * w;
  on(Bone::torso, kTop);
  const float waist = look.woman ? 0.76f : 0.84f;
  m.lathe(thin(scaled({{0, -0.06f},
                       {0.86f, -0.06f},
                       {waist, 0.08f},
                       {0.92f, 0.2f},
                       {1.0f, 0.31f},
                       {0.99f, 0.38f},
                       {0.86f, 0.44f},
                       {0.45f, 0.475f},
                       {0, 0.485f}},
                      cx)),
          d.body_round, cz / cx);
  if (d.near)
    m.lathe(scaled({{0.056f, 0.45f}, {0.062f, 0.47f}, {0.06f, 0.5f}, {0.054f, 0.505f}}, 1),
            d.body_round, 1, V(0, 0, 0.004f));

  // Neck and head: skull and jaw, nose, ears, eyes and brows, then the hair.
  on(Bone::neck, kSkin);
  if (!d.distant) m.limb(V(0, 0.1f, 0), L(0.13f), L(0.046f), L(0.05f), 2, d.near ? 8 : 4, false);
  on(Bone::head, kSkin);
  if (d.near) {
    m.blob(V(0, 0.12f, 0), V(0.095f, 0.115f, 0.105f), 8, 12);
    m.blob(V(0, 0.065f, 0.026f), V(0.07f, 0.058f, 0.076f), 5, 10);
    m.blob(V(0, 0.106f, 0.104f), V(0.014f, 0.026f, 0.02f), 3, 5, 2, Quat::euler(-12, 0, 0));
    for (float x : {-1.0f, 1.0f}) {
      m.paint(kSkin);
      m.blob(V(0.094f * x, 0.112f, -0.006f), V(0.014f, 0.03f, 0.021f), 3, 5);
      m.paint(kEyes);
      m.blob(V(0.037f * x, 0.133f, 0.094f), V(0.016f, 0.012f, 0.01f), 3, 5);
      m.paint(kHair);
      m.blob(V(0.038f * x, 0.157f, 0.097f), V(0.022f, 0.006f, 0.01f), 2, 4, 2,
             Quat::euler(0, 0, -8 * x));
    }
  } else if (!d.distant) {
    m.blob(V(0, 0.115f, 0.008f), V(0.095f, 0.12f, 0.108f), 4, 6);
  } else {  // down to the shoulders, for the neck
    m.blob(V(0, 0.09f, 0.008f), V(0.095f, 0.15f, 0.105f), 3, 4);
  }
  if (look.hair != Hair::none) {
    m.paint(kHair);
    // A cap over the skull, tilted back so it sits higher over the brow than at the nape.
    m.blob(V(0, 0.123f, -0.01f), V(0.104f, 0.128f, 0.118f), d.near ? 5 : 2,
           d.near ? 12 : (d.distant ? 4 : 6), 2, Quat::euler(-25, 0, 0),
           look.hair == Hair::short_cut ? 0.5f : 0.55f);
    switch (d.distant && look.hair != Hair::long_hair ? Hair::none : look.hair) {
      case Hair::long_hair:  // down the back to the shoulders
        m.blob(V(0, 0.03f, -0.07f), V(0.098f, 0.16f, 0.045f), d.near ? 4 : 2,
               d.near ? 8 : (d.distant ? 3 : 5), 2.5f);
        break;
      case Hair::bun:
        m.blob(V(0, 0.19f, -0.125f), V(0.05f, 0.047f, 0.05f), d.near ? 4 : 2, d.near ? 7 : 4);
        break;
      case Hair::ponytail:
        m.blob(V(0, 0.07f, -0.13f), V(0.032f, 0.09f, 0.032f), d.near ? 4 : 2, d.near ? 6 : 4, 2,
               Quat::euler(-15, 0, 0));
        break;
      default:
        break;
    }
  }

  // Arms: sleeves in the top's colour, short ones ending above the elbow, long ones at a cuff;
  // the hands a palm, the fingers together, and a thumb.
  const float arm = 0.048f * w, fore = 0.04f * w;
  for (bool left : {true, false}) {
    const float side = left ? -1.0f : 1.0f;  // along x, out from the body
    // Far off a short sleeve is the whole upper arm: the skin below it is a pixel or two.
    on(left ? Bone::upper_arm_left : Bone::upper_arm_right,
       look.long_sleeves || !d.near ? kTop : kSkin);
    m.limb(V(0, 0.02f, 0), L(f.upper_arm + 0.02f), L(arm), L(arm * 0.84f), d.rings, d.round,
           d.near);
    if (!look.long_sleeves && d.near) {
      m.paint(kTop);
      m.lathe(thin(scaled({{1.2f, -0.16f},
                           {1.26f, -0.15f},
                           {1.24f, -0.06f},
                           {1.14f, 0.02f},
                           {0.75f, 0.06f},
                           {0, 0.07f}},
                          arm)),
              d.round);
    }
    on(left ? Bone::lower_arm_left : Bone::lower_arm_right, look.long_sleeves ? kTop : kSkin);
    m.limb({}, L(f.lower_arm), L(fore), L(fore * 0.8f), d.rings, d.round, d.near);
    if (look.long_sleeves && d.near)
      m.lathe(scaled({{0.94f, -0.252f}, {1.02f, -0.245f}, {1.02f, -0.21f}, {0.96f, -0.2f}}, fore),
              d.round);
    // The hand in the wrist's frame: it hangs along -y, the palm towards the body, the thumb
    // forward. The right hand's bone is turned to the grip, so the frame is the wrist's.
    const auto& lower = rest[static_cast<std::size_t>(
        bone_index(left ? Bone::lower_arm_left : Bone::lower_arm_right))];
    const Vec3 wrist = lower.position + lower.rotation * V(0, -f.lower_arm, 0);
    m.carry(bone_index(left ? Bone::hand_left : Bone::hand_right), kSkin, wrist, lower.rotation);
    const float palm_side = -side;  // the palm faces the body
    if (d.near) {
      m.blob(V(0, -0.05f, 0), V(0.02f, 0.048f, 0.042f), 4, 6, 3);
      m.blob(V(0.006f * palm_side, -0.112f, -0.004f), V(0.016f, 0.036f, 0.038f), 4, 6, 3,
             Quat::euler(0, 0, 12 * palm_side));
      m.blob(V(0.012f * palm_side, -0.05f, 0.042f), V(0.013f, 0.03f, 0.013f), 3, 5, 2,
             Quat::euler(-35, 0, 0));
    } else {
      m.blob(V(0, -0.075f, 0.004f), V(0.02f, 0.075f, 0.045f), 2, d.distant ? 3 : 4, 2.5f);
    }
  }
  return m.take();
}

// Figures of one shape share their meshes, whatever their colours: the city makes a template of
// each look and copies it.
struct Shape {
  bool woman;
  float height, build;
  Hair hair;
  Clothes clothes;
  bool long_sleeves;
  auto operator<=>(const Shape&) const = default;
};
struct Meshes {
  std::shared_ptr<const MeshData> near, far, distant;
};
Meshes figure_meshes(const HumanLook& look, const Rests& rest) {
  static std::map<Shape, Meshes> made;
  const Shape key{look.woman, look.height, look.build, look.hair, look.clothes, look.long_sleeves};
  auto it = made.find(key);
  if (it == made.end())
    it = made.emplace(key, Meshes{dress(look, rest, kNear), dress(look, rest, kFar),
                                  dress(look, rest, kDistant)})
             .first;
  return it->second;
}

}  // namespace

Humanoid build_humanoid(Scene& s, Object& root, const HumanLook& look) {
  const float size = look.height * (look.woman ? 0.95f : 1.0f);
  const float w = look.build;
  const Frame f;
  auto L = [&](float v) { return v * size; };
  const std::string& n = root.name();

  Humanoid h;
  h.root = &root;
  auto bone = [&](Bone b, Bone parent, Vec3 at) -> Object& {
    Object* p = parent == b ? &root : h.bone(parent);
    Object& o = s.create(std::string(kBoneNames[static_cast<std::size_t>(bone_index(b))]), p);
    o.set_local_position(at);
    h.bones[static_cast<std::size_t>(bone_index(b))] = &o;
    return o;
  };

  Object& hips = bone(Bone::hips, Bone::hips, {0, L(f.hips_y), 0});
  for (bool left : {true, false}) {
    const float x = L(f.leg_x * (look.woman ? 1.05f : 1.0f) * w) * (left ? -1 : 1);
    bone(left ? Bone::upper_leg_left : Bone::upper_leg_right, Bone::hips, {x, L(f.leg_y), 0});
    bone(left ? Bone::lower_leg_left : Bone::lower_leg_right,
         left ? Bone::upper_leg_left : Bone::upper_leg_right, {0, -L(f.upper_leg), 0});
    bone(left ? Bone::foot_left : Bone::foot_right,
         left ? Bone::lower_leg_left : Bone::lower_leg_right, {0, -L(f.lower_leg), 0});
  }
  bone(Bone::torso, Bone::hips, {0, L(f.torso_up), 0});
  bone(Bone::neck, Bone::torso, {0, L(f.torso_len), 0});
  bone(Bone::head, Bone::neck, {0, L(f.neck_len), 0});
  const HandFrame grip = right_hand_frame(size);
  for (bool left : {true, false}) {
    const float x = L((look.woman ? 0.17f : f.shoulder_x) * w) * (left ? -1 : 1);
    bone(left ? Bone::upper_arm_left : Bone::upper_arm_right, Bone::torso, {x, L(f.shoulder_y), 0});
    bone(left ? Bone::lower_arm_left : Bone::lower_arm_right,
         left ? Bone::upper_arm_left : Bone::upper_arm_right, {0, -L(f.upper_arm), 0});
    const Vec3 wrist{0, -L(f.lower_arm), 0};
    Object& hand = bone(left ? Bone::hand_left : Bone::hand_right,
                        left ? Bone::lower_arm_left : Bone::lower_arm_right, wrist);
    const Vec3 middle{0, -L(f.hand / 2), 0};  // of the hand, from the wrist
    if (left) {
      h.palms[0] = middle;
    } else {
      hand.set_local_position(wrist + grip.origin);
      hand.set_local_rotation(grip.rotation);
      h.palms[1] = grip.rotation.inverse() * (middle - grip.origin);
    }
  }

  // The figure: one mesh on the bones, in the root's frame at rest, drawn by a child of the
  // root (which keeps its own layer for the body physics moves).
  Object& figure = s.create(std::string(kFigureName), &root);
  Rests rest{};
  const Quat facing = root.rotation().inverse();
  for (int i = 0; i < kBoneCount; ++i) {
    const Object& b = *h.bones[static_cast<std::size_t>(i)];
    rest[static_cast<std::size_t>(i)] = {root.inverse_transform_point(b.position()),
                                         (facing * b.rotation()).normalized()};
  }
  const Meshes meshes = figure_meshes(look, rest);
  auto& r = figure.add<SkinnedMeshRenderer>();
  r.mesh = meshes.near;
  r.far_mesh = meshes.far;
  r.far_distance = kFarDistance;
  r.distant_mesh = meshes.distant;
  r.distant_distance = kDistantDistance;
  r.margin = L(0.3f);
  for (int i = 0; i < kBoneCount; ++i) {
    r.bones.emplace_back(h.bones[static_cast<std::size_t>(i)]);
    r.rest.push_back(rest[static_cast<std::size_t>(i)]);
  }
  const Color colors[kSlots] = {look.skin,  look.top,        look.bottom,
                                look.shoes, look.hair_color, {0.08f, 0.08f, 0.1f, 1}};
  for (int i = 0; i < kSlots; ++i) r.materials.push_back(make_material(n + kSlotNames[i], colors[i]));
  h.figure = &r;

  // The skeleton remembers the rest pose it was built in.
  auto& skel = root.add<Skeleton>();
  for (int i = 0; i < kBoneCount; ++i) {
    skel.bones[static_cast<std::size_t>(i)] = h.bones[static_cast<std::size_t>(i)];
    skel.rest_rotations[static_cast<std::size_t>(i)] =
        h.bones[static_cast<std::size_t>(i)]->local_rotation();
  }
  skel.hips_rest = hips.local_position();
  skel.size = size;
  h.skeleton = &skel;
  h.animator = root.get<Animator>();
  if (!h.animator) h.animator = &root.add<Animator>();
  add_blob_shadow(s, root, {0.45f * size, 0.45f * size});
  return h;
}

// ---- Ragdoll ------------------------------------------------------------------------------

void add_ragdoll(const Humanoid& h, float mass) {
  // Needs a figure from build_humanoid, still in its rest pose: the skeleton supplies rest turns
  // and size, and the right hand's current position is read below. What is added stays dormant,
  // bodies kinematic and colliders off, until set_ragdoll turns it on.
  const Skeleton& skel = *h.skeleton;
  // Shapes follow the figure's size but not its build, so slim and stout figures of one size fall
  // alike.
  const float k = skel.size;
  const Frame f;
  // One body of the ragdoll, with lengths for the standard figure before scaling.
  struct Part {
    Bone bone;
    Bone parent;
    float share;   // of the mass
    float length;  // down the bone (up for the torso, neck and head)
    float radius;
    float swing, twist;  // degrees; the twist is about the bone's x, the way knees bend
  };
  // Parents must come before their children, because a joint looks up the parent's Rigidbody as it
  // is made. The shares add up to 1: 0.55 for trunk and head, 0.06 for each arm and 0.165 for each
  // leg, so the bodies together weigh `mass`.
  const Part parts[] = {
      {Bone::hips, Bone::hips, 0.15f, 0.2f, 0.15f, 0, 0},
      {Bone::torso, Bone::hips, 0.31f, -f.torso_len, 0.15f, 15, 25},
      {Bone::neck, Bone::torso, 0.02f, -0.08f, 0.05f, 20, 25},
      {Bone::head, Bone::neck, 0.07f, -0.24f, 0.11f, 25, 30},
      {Bone::upper_arm_left, Bone::torso, 0.03f, f.upper_arm, 0.05f, 60, 45},
      {Bone::lower_arm_left, Bone::upper_arm_left, 0.02f, f.lower_arm, 0.042f, 10, 60},
      {Bone::hand_left, Bone::lower_arm_left, 0.01f, f.hand, 0.045f, 30, 30},
      {Bone::upper_arm_right, Bone::torso, 0.03f, f.upper_arm, 0.05f, 60, 45},
      {Bone::lower_arm_right, Bone::upper_arm_right, 0.02f, f.lower_arm, 0.042f, 10, 60},
      {Bone::hand_right, Bone::lower_arm_right, 0.01f, f.hand, 0.045f, 30, 30},
      {Bone::upper_leg_left, Bone::hips, 0.1f, f.upper_leg, 0.075f, 25, 45},
      {Bone::lower_leg_left, Bone::upper_leg_left, 0.05f, f.lower_leg, 0.055f, 5, 60},
      {Bone::foot_left, Bone::lower_leg_left, 0.015f, 0.08f, 0.05f, 10, 25},
      {Bone::upper_leg_right, Bone::hips, 0.1f, f.upper_leg, 0.075f, 25, 45},
      {Bone::lower_leg_right, Bone::upper_leg_right, 0.05f, f.lower_leg, 0.055f, 5, 60},
      {Bone::foot_right, Bone::lower_leg_right, 0.015f, 0.08f, 0.05f, 10, 25},
  };
  for (const Part& p : parts) {
    Object& o = *h.bone(p.bone);
    // The bone's frame may be turned (the right hand's is): place the shape in the frame the
    // limb hangs in, which is the parent's.
    const Quat inv = skel.rest_rotations[static_cast<std::size_t>(bone_index(p.bone))].inverse();
    Vec3 joint_at{};  // the joint, in the bone's own frame
    // The right hand's origin lies off the wrist, so the joint has to be carried into its frame.
    // Elsewhere the bone's origin is the joint, and zero is right.
    if (p.bone == Bone::hand_right) {
      const Vec3 wrist{0, -f.lower_arm * k, 0};
      joint_at = inv * (wrist - o.local_position());
    }
    // Half-way along the part. At size 1 an upper arm of 0.28 gives y -0.14, while the torso's
    // negative length gives +0.22, upwards.
    const Vec3 mid = joint_at + inv * Vec3{0, -p.length * k / 2, 0};
    if (p.bone == Bone::hips) {
      auto& box = o.add<BoxCollider>();
      box.size = {0.3f * k, p.length * k, 0.2f * k};
      box.set_enabled(false);
    } else if (p.bone == Bone::hand_left || p.bone == Bone::hand_right || p.bone == Bone::head ||
               p.bone == Bone::foot_left || p.bone == Bone::foot_right) {
      auto& sphere = o.add<SphereCollider>();
      sphere.radius = p.radius * k;
      // A foot's sphere sits ahead of the ankle, where the foot's mesh is, rather than straight
      // below the joint.
      sphere.center = p.bone == Bone::foot_left || p.bone == Bone::foot_right
                          ? Vec3{0, -0.04f * k, 0.05f * k}
                          : mid;
      sphere.set_enabled(false);
    } else {
      auto& cap = o.add<CapsuleCollider>();
      cap.radius = p.radius * k;
      // The sign of the length only tells up from down, so it is dropped for the height.
      cap.height = std::fabs(p.length) * k;
      cap.center = mid;
      cap.set_enabled(false);
    }
    auto& rb = o.add<Rigidbody>();
    // With a mass of 70 the torso gets 21.7 and each hand 0.7.
    rb.mass = mass * p.share;
    rb.angular_drag = 0.5f;
    rb.set_kinematic(true);
    // The hips are the root of the joint tree; their row names themselves as parent, and a joint
    // there would tie a body to itself.
    if (p.bone != Bone::hips) {
      auto& j = o.add<Joint>();
      j.connected_body = h.bone(p.parent)->get<Rigidbody>();
      // The body turns about the anatomical joint, not about the middle of its shape.
      j.anchor = joint_at;
      j.swing_limit = p.swing;
      j.twist_limit = p.twist;
    }
  }
}

// Switches the whole figure between animated and falling. `hips` must be the hips bone itself,
// since the Animator is sought on its parent, the figure's root.
void set_ragdoll(Object& hips, bool on, Vec3 velocity) {
  // The Animator is stopped first so that it does not pose bones the physics is about to move.
  // Switching off leaves the Animator's state alone.
  if (on)
    if (Object* root = hips.parent())
      if (auto* a = root->get<Animator>()) a->set_enabled(false);
  std::vector<Rigidbody*> bodies;
  hips.get_all_in_children(bodies);
  // Each body starts with the same velocity, so the figure carries on in one piece and only then
  // crumples. When switching off, `velocity` is ignored.
  for (auto* rb : bodies) {
    rb->set_kinematic(!on);
    if (on) rb->set_velocity(velocity);
  }
  std::vector<Collider*> colliders;
  hips.get_all_in_children(colliders);
  // Covers whatever colliders are found under the hips, not just those add_ragdoll made, so a
  // collider on something held in a hand is switched too.
  for (auto* c : colliders) c->set_enabled(on);
}

}  // namespace dv
