// The walking character: an upright capsule floating a step's height above the ground.
#include <algorithm>
#include <cmath>

#include "platform/character.h"
#include "platform/fields.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace dv {

namespace {

constexpr float kProbeShrink = 0.9f;  // the ground probe is a little thinner than the capsule
constexpr float kAirSnap = 0.05f;     // how near the ground counts as landed when in the air
constexpr float kRideSpring = 0.5f;   // share of the height error closed each step
constexpr float kMaxRideSpeed = 6;    // m/s up or down to the ride height
constexpr float kJumpLock = 0.25f;    // seconds
constexpr float kCrouchSpeed = 0.5f;  // share of the speed while crouched
// The ground probe is a sweep through the whole city: while the feet stay this close to where
// it last found fixed ground, that ground is taken again, for at most this many steps.
constexpr float kGroundReuseWithin = 0.06f;  // metres
constexpr int kGroundReuseSteps = 6;
// A walker whose agent is out of sight (stepped at the crowd's lower rate) takes it for longer:
// a kerb's edge is met a few steps late where nobody sees it.
constexpr float kFarGroundReuseWithin = 0.25f;
constexpr int kFarGroundReuseSteps = 12;

float heading_towards(float from, float to, float max_delta) {
  float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  return std::fabs(d) <= max_delta ? to : from + (d > 0 ? max_delta : -max_delta);
}

}  // namespace

void CharacterMotor::on_create() {
  Object& me = object();
  auto* rb = me.get<Rigidbody>();
  if (!rb) {
    rb = &me.add<Rigidbody>();
    rb->mass = mass;
  }
  rb->freeze_rotation = true;
  if (!me.get<CapsuleCollider>()) me.add<CapsuleCollider>();
  shape_capsule(false);
}

// The capsule spans from the step height to the head, so steps pass under it.
void CharacterMotor::shape_capsule(bool crouched) {
  auto* cap = object().get<CapsuleCollider>();
  if (!cap) return;
  float top = std::max(crouched ? crouch_height : height, step_height + 2 * radius);
  cap->radius = radius;
  cap->height = top - step_height;
  cap->center = {0, step_height + cap->height / 2, 0};
  cap->friction = 0;
  cap->shape_changed();
  crouching_ = crouched;
}

bool CharacterMotor::headroom() const {
  CastQuery q;
  q.origin = object().position() + Vec3{0, crouch_height - radius, 0};
  q.direction = {0, 1, 0};
  q.max_distance = std::max(height - crouch_height, 0.0f);
  q.radius = radius * kProbeShrink;
  q.ignore = &object();
  return q.max_distance <= 0 || !runtime().physics().cast(q, nullptr);
}

// A sphere dropped from inside the capsule's lower end, or the fixed ground found a moment ago.
CharacterMotor::Footing CharacterMotor::find_ground(Vec3 feet) {
  Physics& physics = runtime().physics();
  auto slope_ok = [&](Vec3 n) {
    return std::acos(std::clamp(n.y, -1.0f, 1.0f)) * kRadToDeg <= max_slope + 0.01f;
  };
  const float probe = radius * kProbeShrink;
  const float lift = step_height + radius;
  const float snap = grounded_ ? step_height : kAirSnap;
  Footing f;
  bool& near_ground = f.near_ground;
  bool& walkable = f.walkable;
  float& gap = f.gap;  // feet above where they should stand
  Vec3& normal = f.normal;
  Vec3& steep = f.steep;  // the horizontal push-back of a surface too steep to walk
  const Vec3 moved = feet - ground_.feet;
  const NavAgent* agent = object().get<NavAgent>();
  const bool far = agent && agent->out_of_sight();
  const float within = far ? kFarGroundReuseWithin : kGroundReuseWithin;
  if (grounded_ && ground_.fresh > 0 && std::hypot(moved.x, moved.z) < within &&
      std::fabs(moved.y) < within && ground_.normal.y > 0.05f) {
    // Still standing on the fixed ground found a moment ago: its plane gives the gap.
    --ground_.fresh;
    near_ground = walkable = true;
    normal = ground_.normal;
    gap = ground_.gap + moved.y + (normal.x * moved.x + normal.z * moved.z) / normal.y;
  } else {
    CastQuery q;
    q.origin = feet + Vec3{0, lift, 0};
    q.direction = {0, -1, 0};
    q.max_distance = lift - probe + snap;
    q.radius = probe;
    q.ignore = &object();
    RaycastHit hit;
    near_ground = physics.cast(q, &hit);
    ground_.fresh = 0;
    if (near_ground) {
      gap = hit.distance - (lift - probe);
      normal = hit.normal;
      walkable = slope_ok(normal);
      if (!walkable) {
        steep = Vec3{normal.x, 0, normal.z}.normalized();
        RaycastHit below;
        CastQuery down;
        down.direction = {0, -1, 0};
        down.ignore = &object();
        // The probe's rim meets a kerb's edge at a slant: look straight down just past the edge.
        // A step has a flat top there; a steep slope is steep there too.
        Vec3 out = hit.point - feet;
        out.y = 0;
        down.origin = Vec3{hit.point.x, feet.y + lift, hit.point.z} + out.normalized() * 0.02f;
        down.max_distance = lift + snap;
        if (physics.cast(down, &below) && slope_ok(below.normal) &&
            std::fabs(below.point.y - hit.point.y) < 0.05f) {
          walkable = true;
          normal = below.normal;
          steep = {};
        } else {
          // Beside a steep slope or a wall: the ground right under the feet still holds.
          down.origin = feet + Vec3{0, lift, 0};
          if (physics.cast(down, &below) && slope_ok(below.normal)) {
            walkable = true;
            normal = below.normal;
            gap = below.distance - lift;
          }
        }
      }
      ground_normal_ = normal;
      const Collider* under = hit.collider.get();
      // Only ground that cannot move is remembered, and only plain ground under the feet.
      if (walkable && steep == Vec3{} && under && !under->attached_rigidbody())
        ground_ = {feet, normal, gap, far ? kFarGroundReuseSteps : kGroundReuseSteps};
    }
  }
  return f;
}

void CharacterMotor::on_fixed_update() {
  Rigidbody* rb = object().get<Rigidbody>();
  if (!rb || rb->is_kinematic()) return;
  const float dt = runtime().fixed_delta_time();
  const float g = runtime().physics().gravity().y;
  jump_lock_ = std::max(jump_lock_ - dt, 0.0f);

  bool want_crouch = crouch || (crouching_ && !headroom());
  if (want_crouch != crouching_) shape_capsule(want_crouch);

  // Ground under the capsule.
  const Vec3 feet = object().position();
  const Footing f = find_ground(feet);
  const bool near_ground = f.near_ground, walkable = f.walkable;
  const float gap = f.gap;
  const Vec3 normal = f.normal, steep = f.steep;
  bool grounded = near_ground && walkable && jump_lock_ <= 0;
  if (!grounded) ground_normal_ = {0, 1, 0};

  Vec3 want = desired_velocity;
  want.y = 0;
  if (crouching_) want *= kCrouchSpeed;
  // Pushing into a slope too steep to walk would only slide the capsule up it.
  if (float into = dot(want, steep); into < 0) want -= steep * into;
  Vec3 v = rb->velocity();
  if (grounded) {
    v.x = want.x;
    v.z = want.z;
    // Follow the slope, close the height error, and cancel the gravity the step will add.
    Vec3 n = normal;
    float along_slope = n.y > 0.05f ? -(n.x * want.x + n.z * want.z) / n.y : 0.0f;
    v.y = std::clamp(-gap * kRideSpring / dt, -kMaxRideSpeed, kMaxRideSpeed) + along_slope - g * dt;
    if (jump && !crouching_) {
      v.y = jump_speed;
      jump_lock_ = kJumpLock;
      grounded = false;
    }
  } else {
    float step = air_control * dt;
    v.x += std::clamp(want.x - v.x, -step, step);
    v.z += std::clamp(want.z - v.z, -step, step);
  }
  jump = false;
  rb->set_velocity(v);

  if (Vec3{want.x, 0, want.z}.length() > 0.1f) {
    float to = std::atan2(want.x, want.z) * kRadToDeg;
    float h = heading_towards(object().heading(), to, turn_speed * dt);
    object().set_rotation(Quat::euler(0, h, 0));
  }
  // What the step will make of it: the gravity it adds is part of the motion.
  set_state(grounded, v + Vec3{0, g * dt, 0});
}

void CharacterMotor::fields(FieldTable& t) {
  DV_FIELD(t, CharacterMotor, walk_speed);
  DV_FIELD(t, CharacterMotor, run_speed);
  DV_FIELD(t, CharacterMotor, jump_speed);
  DV_FIELD(t, CharacterMotor, height);
  DV_FIELD(t, CharacterMotor, crouch_height);
  DV_FIELD(t, CharacterMotor, radius);
  DV_FIELD(t, CharacterMotor, step_height);
  DV_FIELD(t, CharacterMotor, max_slope);
  DV_FIELD(t, CharacterMotor, mass);
  DV_FIELD(t, CharacterMotor, turn_speed);
  DV_FIELD(t, CharacterMotor, air_control);
  DV_FIELD(t, CharacterMotor, desired_velocity);
  DV_FIELD(t, CharacterMotor, crouch);
  DV_FIELD(t, CharacterMotor, jump);
}

}  // namespace dv
