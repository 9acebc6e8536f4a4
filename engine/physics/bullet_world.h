#pragma once
// Inside the Bullet backend: the records that tie scene components to Bullet objects.
// Nothing here is seen outside engine/physics.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/bullet_physics.h"
#include "platform/vehicle.h"

namespace dv::bullet {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 dv_vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat dv_quat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

enum class Kind : std::uint8_t { dynamic, kinematic, fixed, trigger };

// Broadphase groups: fixed bodies meet only dynamic ones, triggers only moving ones.
constexpr int kGroupDynamic = 1, kGroupFixed = 2, kGroupKinematic = 4, kGroupTrigger = 16;

struct Pose {
  Vec3 p{};
  Quat q{};
  bool operator==(const Pose&) const = default;
};

// One Bullet collision object. A rigid body is one compound of the colliders on its object and
// below it (down to the next rigid body); a collider without a rigid body above it, and every
// trigger, is a body of its own.
struct Body {
  Kind kind = Kind::fixed;
  Ref<Object> object;  // what the body moves with; contacts read it from the user pointer
  Object* obj = nullptr;
  Rigidbody* rb = nullptr;           // dynamic and kinematic bodies
  const void* group_key = nullptr;   // bodies with the same key never touch (a car and its volumes)
  std::vector<Collider*> colliders;  // compound child index -> collider
  std::vector<std::unique_ptr<btCollisionShape>> owned_shapes;
  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCollisionObject> co;
  btRigidBody* body = nullptr;  // co, when it is a rigid body
  // A long fixed box is put in Bullet in tiles: `co` is the first, these the others, each at
  // its offset from the box's placement. One 600 m box spans the broadphase tree, and every
  // ray and sweep anywhere would walk down to it.
  std::vector<std::unique_ptr<btRigidBody>> tiles;
  std::vector<btTransform> tile_offsets;  // of every tile, the first's included
  bool solid = true;            // false: a rigid body without colliders, which touches nothing
  bool in_world = false;        // added to Bullet's world (a kinematic body that touches nothing is not)
  bool under_body = false;      // an ancestor object has a moving body of its own
  bool asleep_written = false;
  int layer = 0;
  int depth = 0;
  // Dynamic bodies: the object's local placement as last written, to tell a teleport.
  Vec3 local_pos{};
  Quat local_rot{};
  Object* parent = nullptr;
  Pose pose{};      // kinematic, fixed and trigger: the placement last given to Bullet
  Vec3 step_pos{};  // kinematic: where it was at the last step
  Vec3 pre_velocity{};

  Collider* collider_at(int index) const {
    if (colliders.empty()) return nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < colliders.size() && colliders.size() > 1)
      return colliders[static_cast<std::size_t>(index)];
    return colliders.front();
  }
};

inline Body* body_of(const btCollisionObject* co) {
  return co ? static_cast<Body*>(co->getUserPointer()) : nullptr;
}

struct ColliderEntry {
  Collider* c = nullptr;
  Object* parent = nullptr;
  bool enabled = true;
  bool trigger = false;
  std::uint32_t revision = 0;
};

struct RigidEntry {
  Rigidbody* rb = nullptr;
  std::uint32_t revision = 0;
  float mass = 0, drag = 0, angular_drag = 0;
  bool gravity = true, freeze = false;
  bool kinematic = false;  // when last looked at
};

struct JointEntry {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  btRigidBody* a = nullptr;
  btRigidBody* b = nullptr;
  const Rigidbody* connected = nullptr;  // the joint's other body when it was last looked at
};

// Entries kept in a vector for the walk every step, found by key through an index.
template <class K, class E>
class Registry {
 public:
  void put(const K* key, E entry) {
    ++changes_;
    auto it = index_.find(key);
    if (it != index_.end()) {
      items_[it->second].second = entry;
      return;
    }
    index_.emplace(key, items_.size());
    items_.emplace_back(key, entry);
  }
  void erase(const K* key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    ++changes_;
    std::size_t i = it->second;
    index_.erase(it);
    if (i + 1 != items_.size()) {
      items_[i] = items_.back();
      index_[items_[i].first] = i;
    }
    items_.pop_back();
  }
  void clear() {
    ++changes_;
    items_.clear();
    index_.clear();
  }
  std::vector<std::pair<const K*, E>>& items() { return items_; }
  // Counts every put and erase: the places of the items hold while it stands still.
  std::uint64_t changes() const { return changes_; }

 private:
  std::uint64_t changes_ = 0;
  std::vector<std::pair<const K*, E>> items_;
  std::unordered_map<const K*, std::size_t> index_;
};

class World;

// Wheel rays that skip the car itself, triggers and layers the car ignores.
class WheelCaster : public btVehicleRaycaster {
 public:
  WheelCaster(const World& world, const Body& chassis) : world_(world), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override;
  // The wheels' rays of one step meet the same few bodies: one look in the broadphase over all
  // of them at the step's first ray, and each ray tests those alone.
  void set_vehicle(const btRaycastVehicle* v) { vehicle_ = v; }

 private:
  bool gather(const btVector3& from, const btVector3& to);

  const World& world_;
  const Body& chassis_;
  const btRaycastVehicle* vehicle_ = nullptr;
  std::uint64_t gathered_step_ = ~std::uint64_t{0};
  btVector3 lo_, hi_;
  std::vector<const btCollisionObject*> near_;
};

struct VehicleEntry {
  VehicleController* vc = nullptr;
  Body* chassis = nullptr;
  std::vector<Ref<WheelCollider>> wheels;
  std::unique_ptr<WheelCaster> caster;
  std::unique_ptr<btRaycastVehicle> rv;
};

struct PairKey {
  const Collider* a;
  const Collider* b;
  bool operator==(const PairKey&) const = default;
};
struct PairHash {
  std::size_t operator()(const PairKey& k) const {
    auto h = std::hash<const void*>{};
    return h(k.a) * 0x9e3779b97f4a7c15ull ^ h(k.b);
  }
};
// A trigger overlap or a touch in force.
struct Pair {
  Ref<Collider> a, b;
  bool trigger = false;
  std::uint64_t seen = 0;
};

struct TriggerNotice {
  Runtime::Notice kind;
  Ref<Collider> a, b;
};
struct HitNotice {
  Ref<Collider> a, b;
  Vec3 va{}, vb{};  // velocities before the step
  Vec3 point{};
};

class World {
 public:
  explicit World(Runtime& runtime);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void added(Component& c);
  void removed(Component& c);
  void activity(Object& obj);
  void step(float dt);
  void unload();
  bool cast(const CastQuery& q, RaycastHit* hit);
  std::uint64_t steps() const { return steps_; }
  // Bullet's ray test, with boxes tested directly.
  void ray_test(const btVector3& from, const btVector3& to,
                btCollisionWorld::RayResultCallback& result) const;
  bool overlaps(const CastQuery& q);
  void ignore_layers(int a, int b, bool ignore);
  bool layers_touch(int a, int b) const {
    return !(ignore_[static_cast<unsigned>(a) & 31u] >> (static_cast<unsigned>(b) & 31u) & 1u);
  }
  Vec3 gravity() const { return dv_vec(dynamics_->getGravity()); }
  BulletPhysics::Counts counts() const;
  btDiscreteDynamicsWorld& dynamics() const { return *dynamics_; }
  // Brings Bullet up to date with the scene: structure, then placements. A query's pull looks
  // for switched colliders and bodies only when nothing did yet this frame.
  void pull(bool for_query = false);

 private:
  class PairFilter;

  // Following the scene.
  void poll();
  void mark(Object& obj) { dirty_.emplace_back(obj); }
  void rebuild();
  void refresh_lists();
  void build_rigid(Rigidbody& rb);
  Collider* shape_rigid(Body& b, Object& o);
  void place_collider(Collider& c);
  void destroy_rigid(const Rigidbody* rb);
  void destroy_lone(const Collider* c);
  void destroy_body(Body& b);
  void add_to_world(Body& b, int group, int mask);
  void make_tiles(Body& b, const Collider& c);
  void place_tiles(Body& b, btTransform t);  // by value: it may be the body's own
  void forget_pairs(const Collider* c);
  void teleport(Body& b, bool bounds_now);
  void place_still(Body& b);
  btCollisionShape* make_shape(Body& b, const Collider& c, Vec3 scale, bool moving);
  btBvhTriangleMeshShape* mesh_shape(const std::shared_ptr<const MeshData>& mesh);
  void sync_joints();
  void destroy_joint(JointEntry& j);
  void sync_vehicles();
  void destroy_vehicle(VehicleEntry& v);
  void release_dependents(const btRigidBody* body);

  // Each step.
  void drive_vehicles(float dt);
  void finish_vehicles(float dt);
  void write_back();
  void collect_contacts();
  void deliver();

  Runtime& runtime_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  std::unique_ptr<PairFilter> filter_;
  std::uint32_t ignore_[32] = {};

  Registry<Collider, ColliderEntry> colliders_;
  Registry<Rigidbody, RigidEntry> rigids_;
  std::unordered_map<const Joint*, JointEntry> joints_;
  std::size_t held_joints_ = 0;  // joints with a constraint in Bullet
  bool joints_dirty_ = true;  // bodies were made or joints came or went since the last look
  // Each joint's other body as last looked at, in one array for the look every step.
  struct JointWatch {
    const Joint* joint;
    const Anchor* connected;  // the anchor of the joint's other body when last looked at
  };
  std::vector<JointWatch> joint_watch_;
  std::unordered_map<const VehicleController*, VehicleEntry> vehicles_;
  std::unordered_map<const Rigidbody*, std::unique_ptr<Body>> rigid_bodies_;
  std::unordered_map<const Collider*, std::unique_ptr<Body>> lone_bodies_;
  std::unordered_map<const Collider*, Body*> collider_body_;
  std::vector<Body*> moving_;          // rigid bodies, parents before children
  std::vector<Body*> still_;           // fixed bodies and triggers
  // The still bodies by object: they are placed again only when the scene reports that their
  // object moved or changed layer (Object::watch_move), not looked at every pull.
  std::unordered_multimap<const Object*, Body*> still_by_object_;
  std::vector<Object*> moves_;
  std::vector<Body*> fresh_triggers_;  // placed since the last step
  std::vector<Ref<Object>> dirty_;

  struct MeshEntry {
    std::shared_ptr<const MeshData> mesh;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
  };
  std::unordered_map<const MeshData*, MeshEntry> meshes_;

  std::unordered_map<PairKey, Pair, PairHash> pairs_;
  std::vector<TriggerNotice> exits_, enters_, stays_;
  std::vector<HitNotice> hits_;
  std::uint64_t steps_ = 0;
  std::uint64_t rebalance_at_ = 0;  // the step after which the broadphase trees are rebuilt
  // Queries pull the scene once per step and once per frame.
  std::uint64_t pulled_step_ = ~0ull;
  std::int64_t pulled_frame_ = -1;
  std::int64_t polled_frame_ = -1;
  std::uint64_t polled_switches_ = ~0ull;
  std::size_t polled_colliders_ = 0;
  // The rigid bodies' entries that are not kinematic, by place, as of the registry's changes.
  std::vector<std::size_t> unkinematic_;
  std::uint64_t unkinematic_at_ = ~std::uint64_t{0};
};

}  // namespace dv::bullet
