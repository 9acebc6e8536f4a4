// The humanoid: bones as a tree of objects with rounded meshes, proportioned by a look.
#include "scenes/humanoid.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/build_util.h"

namespace dv {

namespace {

constexpr float kPi = 3.14159265358979f;

// Unit shapes, shared by every humanoid so the renderer batches them: 16 steps round near by,
// 6 beyond kFarDistance.
constexpr int kRound = 16, kFarRound = 6;
// Beyond this a figure's parts draw their far meshes: a limb there is two or three pixels
// across, and the few figures in view cost more triangles than the blocks behind them.
constexpr float kFarDistance = 15;

struct PartMeshes {
  std::shared_ptr<const MeshData> near, far;
};
// A part revolved from its (radius, height) profile, near and far.
PartMeshes revolved(const std::string& name, const std::vector<Vec2>& profile) {
  return {revolve_mesh(name.c_str(), profile, kRound),
          revolve_mesh((name + "_far").c_str(), profile, kFarRound)};
}
const PartMeshes& torso_mesh() {
  // From the waist (y 0) to the shoulders (y 1); wider at the chest.
  static const PartMeshes m = revolved("humanoid_torso", {{0, 0},
                                                          {0.40f, 0.0f},
                                                          {0.42f, 0.25f},
                                                          {0.48f, 0.62f},
                                                          {0.5f, 0.82f},
                                                          {0.42f, 0.96f},
                                                          {0.12f, 1.0f},
                                                          {0, 1.0f}});
  return m;
}
const PartMeshes& pelvis_mesh() {
  static const PartMeshes m = revolved(
      "humanoid_pelvis",
      {{0, -0.5f}, {0.30f, -0.5f}, {0.46f, -0.3f}, {0.5f, 0.1f}, {0.44f, 0.5f}, {0, 0.5f}});
  return m;
}
// From the waist (y 0) down to the hem (y -1), flaring.
const PartMeshes& skirt_mesh() {
  static const PartMeshes m =
      revolved("humanoid_skirt", {{0, -1}, {0.5f, -1}, {0.42f, -0.5f}, {0.3f, 0}, {0, 0}});
  return m;
}
const PartMeshes& capsule() {
  static const PartMeshes m{small_capsule_mesh(), far_capsule_mesh()};
  return m;
}
const PartMeshes& sphere() {
  static const PartMeshes m{small_sphere_mesh(), far_sphere_mesh()};
  return m;
}
const PartMeshes& box() {
  static const PartMeshes m{box_mesh(), nullptr};
  return m;
}

Object& shape(Scene& s, Object& bone, const std::string& name, const PartMeshes& mesh,
              const std::shared_ptr<Material>& m, Vec3 at, Vec3 size, Quat rot = {}) {
  Object& o = add_shape(s, name, &bone, mesh.near, m, at, size);
  o.set_local_rotation(rot);
  return mesh.far ? far_mesh(o, mesh.far, kFarDistance) : o;
}

// Lengths of the standard figure (1.78 m), in metres.
struct Frame {
  float hips_y = 0.95f;
  float torso_up = 0.08f, torso_len = 0.44f, neck_len = 0.07f;
  float shoulder_x = 0.19f, shoulder_y = 0.40f;
  float upper_arm = 0.28f, lower_arm = 0.25f, hand = 0.17f;
  float leg_x = 0.095f, leg_y = -0.05f, upper_leg = 0.42f, lower_leg = 0.40f;
};

// The right hand's rest turn and origin, so the props' local poses put a prop at the grip (see
// the header). Worked out in the wrist's frame, where the hand hangs along -y with its palm
// towards -x and its thumb towards +z: the prop's +y goes along the fingers and its -z out past
// the thumb, which is where the eyes are when the forearm is raised to look at a phone.
struct HandFrame {
  Quat rotation;
  Vec3 origin;  // from the wrist
};
HandFrame right_hand_frame(float size) {
  const Quat wanted = Quat::look_rotation({0, 0, -1}, {0, -1, 0});
  const Quat prop = Quat::euler(106.64f, -39.765f, 70.457f);
  const Vec3 prop_at{-0.155f, -0.07f, -0.02f};
  const Quat q = (wanted * prop.inverse()).normalized();
  const Vec3 grip = Vec3{-0.03f, -0.085f, 0.015f} * size;
  return {q, grip - q * prop_at};
}

}  // namespace

std::span<const HumanLook> humanoid_looks() {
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

Humanoid build_humanoid(Scene& s, Object& root, const HumanLook& look) {
  const float size = look.height * (look.woman ? 0.95f : 1.0f);
  const float w = look.build;
  const Frame f;
  auto L = [&](float v) { return v * size; };
  const std::string& n = root.name();
  auto skin = make_material(n + "_skin", look.skin);
  auto top = make_material(n + "_top", look.top);
  auto bottom = make_material(n + "_bottom", look.bottom);
  auto shoes = make_material(n + "_shoes", look.shoes);
  auto hair = make_material(n + "_hair", look.hair_color);
  auto eyes = make_material(n + "_eyes", {0.08f, 0.08f, 0.1f, 1});
  const bool dress = look.clothes == Clothes::dress;
  const bool skirt = look.clothes != Clothes::trousers;

  Humanoid h;
  h.root = &root;
  auto bone = [&](Bone b, Bone parent, Vec3 at) -> Object& {
    Object* p = parent == b ? &root : h.bone(parent);
    Object& o = s.create(std::string(kBoneNames[static_cast<std::size_t>(bone_index(b))]), p);
    o.set_local_position(at);
    h.bones[static_cast<std::size_t>(bone_index(b))] = &o;
    return o;
  };
  // A limb's meshes hang along -y from the joint.
  auto limb = [&](Object& o, const std::string& name, const std::shared_ptr<Material>& m,
                  float length, float radius) {
    shape(s, o, name, capsule(), m, {0, -length / 2, 0},
          {2 * radius, length / 2 + radius, 2 * radius});
  };

  // Hips and legs.
  Object& hips = bone(Bone::hips, Bone::hips, {0, L(f.hips_y), 0});
  const float hip_w = (look.woman ? 0.36f : 0.32f) * w;
  shape(s, hips, "pelvis", pelvis_mesh(), skirt && !dress ? bottom : (dress ? top : bottom),
        {0, -L(0.02f), 0}, {L(hip_w), L(0.2f), L(0.21f * w)});
  if (skirt)
    shape(s, hips, "skirt", skirt_mesh(), dress ? top : bottom, {0, L(0.06f), 0},
          {L(hip_w * 1.25f), L(dress ? 0.5f : 0.4f), L(0.3f * w)});
  for (bool left : {true, false}) {
    const float x = L(f.leg_x * (look.woman ? 1.05f : 1.0f) * w) * (left ? -1 : 1);
    const char* side = left ? "_left" : "_right";
    Object& upper =
        bone(left ? Bone::upper_leg_left : Bone::upper_leg_right, Bone::hips, {x, L(f.leg_y), 0});
    limb(upper, std::string("upper_leg") + side + "_mesh", skirt ? skin : bottom, L(f.upper_leg),
         L(0.075f * w));
    Object& lower =
        bone(left ? Bone::lower_leg_left : Bone::lower_leg_right,
             left ? Bone::upper_leg_left : Bone::upper_leg_right, {0, -L(f.upper_leg), 0});
    limb(lower, std::string("lower_leg") + side + "_mesh", skirt ? skin : bottom, L(f.lower_leg),
         L(0.055f * w));
    Object& foot =
        bone(left ? Bone::foot_left : Bone::foot_right,
             left ? Bone::lower_leg_left : Bone::lower_leg_right, {0, -L(f.lower_leg), 0});
    shape(s, foot, std::string("foot") + side + "_mesh", box(), shoes, {0, -L(0.043f), L(0.05f)},
          {L(0.1f * w), L(0.075f), L(0.25f)});
  }

  // Torso, neck and head.
  Object& torso = bone(Bone::torso, Bone::hips, {0, L(f.torso_up), 0});
  const float chest_w = (look.woman ? 0.36f : 0.42f) * w;
  shape(s, torso, "torso_mesh", torso_mesh(), top, {0, -L(0.04f), 0},
        {L(chest_w), L(f.torso_len + 0.04f), L(0.23f * w)});
  Object& neck = bone(Bone::neck, Bone::torso, {0, L(f.torso_len), 0});
  shape(s, neck, "neck_mesh", capsule(), skin, {0, L(0.04f), 0}, {L(0.1f), L(0.09f), L(0.1f)});
  Object& head = bone(Bone::head, Bone::neck, {0, L(f.neck_len), 0});
  shape(s, head, "head_mesh", sphere(), skin, {0, L(0.12f), L(0.01f)},
        {L(0.21f), L(0.25f), L(0.23f)});
  for (float x : {-0.045f, 0.045f})
    shape(s, head, x < 0 ? "eye_left" : "eye_right", sphere(), eyes, {L(x), L(0.14f), L(0.112f)},
          {L(0.035f), L(0.035f), L(0.02f)});
  if (look.hair != Hair::none) {
    shape(s, head, "hair", sphere(), hair, {0, L(0.155f), -L(0.012f)},
          {L(0.228f), L(0.2f), L(0.248f)});
    switch (look.hair) {
      case Hair::long_hair:
        shape(s, head, "hair_back", box(), hair, {0, L(0.02f), -L(0.085f)},
              {L(0.2f), L(0.3f), L(0.07f)});
        break;
      case Hair::bun:
        shape(s, head, "hair_bun", sphere(), hair, {0, L(0.21f), -L(0.11f)},
              {L(0.11f), L(0.11f), L(0.11f)});
        break;
      case Hair::ponytail:
        shape(s, head, "hair_tail", capsule(), hair, {0, L(0.06f), -L(0.14f)},
              {L(0.06f), L(0.09f), L(0.06f)}, Quat::euler(-15, 0, 0));
        break;
      default:
        break;
    }
  }

  // Arms: the sleeves in the top's colour, long ones down to the wrist.
  const HandFrame grip = right_hand_frame(size);
  for (bool left : {true, false}) {
    const float x = L((look.woman ? 0.17f : f.shoulder_x) * w) * (left ? -1 : 1);
    const char* side = left ? "_left" : "_right";
    Object& upper = bone(left ? Bone::upper_arm_left : Bone::upper_arm_right, Bone::torso,
                         {x, L(f.shoulder_y), 0});
    limb(upper, std::string("upper_arm") + side + "_mesh", top, L(f.upper_arm), L(0.052f * w));
    Object& lower =
        bone(left ? Bone::lower_arm_left : Bone::lower_arm_right,
             left ? Bone::upper_arm_left : Bone::upper_arm_right, {0, -L(f.upper_arm), 0});
    limb(lower, std::string("lower_arm") + side + "_mesh", look.long_sleeves ? top : skin,
         L(f.lower_arm), L(0.042f * w));
    const Vec3 wrist{0, -L(f.lower_arm), 0};
    Object& hand = bone(left ? Bone::hand_left : Bone::hand_right,
                        left ? Bone::lower_arm_left : Bone::lower_arm_right, wrist);
    // The hand's mesh, flat across the palm, placed in the wrist's frame.
    Quat inv{};
    Vec3 from_origin{};
    if (!left) {
      hand.set_local_position(wrist + grip.origin);
      hand.set_local_rotation(grip.rotation);
      inv = grip.rotation.inverse();
      from_origin = grip.origin;
    }
    shape(s, hand, std::string("hand") + side + "_mesh", capsule(), skin,
          inv * (Vec3{0, -L(f.hand / 2), 0} - from_origin), {L(0.035f), L(0.1f), L(0.085f)}, inv);
  }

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
  const Skeleton& skel = *h.skeleton;
  const float k = skel.size;
  const Frame f;
  struct Part {
    Bone bone;
    Bone parent;
    float share;   // of the mass
    float length;  // down the bone (up for the torso, neck and head)
    float radius;
    float swing, twist;  // degrees; the twist is about the bone's x, the way knees bend
  };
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
    if (p.bone == Bone::hand_right) {
      const Vec3 wrist{0, -f.lower_arm * k, 0};
      joint_at = inv * (wrist - o.local_position());
    }
    const Vec3 mid = joint_at + inv * Vec3{0, -p.length * k / 2, 0};
    if (p.bone == Bone::hips) {
      auto& box = o.add<BoxCollider>();
      box.size = {0.3f * k, p.length * k, 0.2f * k};
      box.set_enabled(false);
    } else if (p.bone == Bone::hand_left || p.bone == Bone::hand_right || p.bone == Bone::head ||
               p.bone == Bone::foot_left || p.bone == Bone::foot_right) {
      auto& sphere = o.add<SphereCollider>();
      sphere.radius = p.radius * k;
      sphere.center = p.bone == Bone::foot_left || p.bone == Bone::foot_right
                          ? Vec3{0, -0.04f * k, 0.05f * k}
                          : mid;
      sphere.set_enabled(false);
    } else {
      auto& cap = o.add<CapsuleCollider>();
      cap.radius = p.radius * k;
      cap.height = std::fabs(p.length) * k;
      cap.center = mid;
      cap.set_enabled(false);
    }
    auto& rb = o.add<Rigidbody>();
    rb.mass = mass * p.share;
    rb.angular_drag = 0.5f;
    rb.set_kinematic(true);
    if (p.bone != Bone::hips) {
      auto& j = o.add<Joint>();
      j.connected_body = h.bone(p.parent)->get<Rigidbody>();
      j.anchor = joint_at;
      j.swing_limit = p.swing;
      j.twist_limit = p.twist;
    }
  }
}

void set_ragdoll(Object& hips, bool on, Vec3 velocity) {
  if (on)
    if (Object* root = hips.parent())
      if (auto* a = root->get<Animator>()) a->set_enabled(false);
  std::vector<Rigidbody*> bodies;
  hips.get_all_in_children(bodies);
  for (auto* rb : bodies) {
    rb->set_kinematic(!on);
    if (on) rb->set_velocity(velocity);
  }
  std::vector<Collider*> colliders;
  hips.get_all_in_children(colliders);
  for (auto* c : colliders) c->set_enabled(on);
}

}  // namespace dv
