// Following the scene: which components exist, and the Bullet objects built from them.
#include "engine/physics/bullet_world.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace dv::bullet {

namespace {

constexpr float kMinExtent = 0.001f;
constexpr std::size_t kRebalanceAfter = 64;  // bodies built in one go
constexpr std::size_t kRebalanceShare = 4;   // ...and at least a quarter of all
constexpr std::uint64_t kSettleSteps = 4;    // more than the broadphase's stages
constexpr float kTileLength = 48;            // m: longer fixed boxes go in as tiles

Vec3 abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

int depth_of(const Object& o) {
  int d = 0;
  for (const Object* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

// Whether an object is placed in the world by a moving body above it.
bool under_moving_body(const Object& o) {
  for (const Object* p = o.parent(); p; p = p->parent())
    if (p->get<Rigidbody>()) return true;
  return false;
}

btTransform to_bt(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

template <class F>
void each_in_tree(Object& o, F&& f) {
  f(o);
  for (auto* c : o.children()) each_in_tree(*c, f);
}

// Bullet works out each awake body's unconstrained next placement three times a step: for the
// interpolation, for the predictive contacts and for the integration. The first two see the
// same velocities, so the predictive contacts take the first one's answer and hand Bullet, in
// the same order, only the bodies fast enough to sweep (the city's walkers almost never are).
class Dynamics : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void createPredictiveContacts(btScalar dt) override {
    releasePredictiveContacts();
    const bool sweeps = getDispatchInfo().m_useContinuous;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      body->setHitFraction(1.f);
      if (!sweeps || !body->isActive() || body->isStaticOrKinematicObject()) continue;
      const btScalar threshold = body->getCcdSquareMotionThreshold();
      const btScalar motion = (body->getInterpolationWorldTransform().getOrigin() -
                               body->getWorldTransform().getOrigin())
                                  .length2();
      if (threshold && threshold < motion) createPredictiveContactsInternal(&body, 1, dt);
    }
  }
};

}  // namespace

// Layers that ignore each other, and a body's own parts, never pair.
class World::PairFilter : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const World& w) : world_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const Body* a = body_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Body* b = body_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    if (a->group_key == b->group_key) return false;
    return world_.layers_touch(a->layer, b->layer);
  }

 private:
  const World& world_;
};

World::World(Runtime& runtime) : runtime_(runtime) {
  // Bullet's pools are made whole and threaded through at once, 3.6 MB of contact manifolds
  // alone by default; a minute's drive through the city holds at most a dozen manifolds at once,
  // and past a pool's end Bullet allocates one by one.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  // A moving body's box in the tree reaches half its size ahead the way it moves: a walker
  // stays inside it for several steps, where it left the bare margin every other step and was
  // taken out, put back and looked at against both trees each time.
  broadphase_->setVelocityPrediction(0.5f);
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<Dynamics>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                         config_.get());
  dynamics_->setGravity(btVector3(0, -9.81f, 0));
  // Sleeping and fixed bodies keep their boxes; what we move we update ourselves.
  dynamics_->setForceUpdateAllAabbs(false);
  filter_ = std::make_unique<PairFilter>(*this);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
}

World::~World() { unload(); }

void World::unload() {
  for (auto& [_, v] : vehicles_) destroy_vehicle(v);
  for (auto& [_, j] : joints_) destroy_joint(j);
  for (auto& [_, b] : rigid_bodies_) destroy_body(*b);
  for (auto& [_, b] : lone_bodies_) destroy_body(*b);
  vehicles_.clear();
  joints_.clear();
  joint_watch_.clear();
  joints_dirty_ = true;
  rigid_bodies_.clear();
  lone_bodies_.clear();
  collider_body_.clear();
  colliders_.clear();
  rigids_.clear();
  moving_.clear();
  still_.clear();
  still_by_object_.clear();
  moves_.clear();
  fresh_triggers_.clear();
  dirty_.clear();
  pairs_.clear();
  exits_.clear();
  enters_.clear();
  stays_.clear();
  hits_.clear();
  meshes_.clear();
}

// ---- Registry ---------------------------------------------------------------------------

void World::added(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    colliders_.put(
        col, {col, col->object().parent(), col->enabled(), col->is_trigger(), col->revision()});
    mark(col->object());
  } else if (auto* rb = exactly<Rigidbody>(c)) {
    rigids_.put(rb, {rb, rb->revision(), rb->mass, rb->drag, rb->angular_drag, rb->use_gravity,
                     rb->freeze_rotation, rb->is_kinematic()});
    mark(rb->object());
  } else if (auto* j = exactly<Joint>(c)) {
    joints_[j].joint = j;
    joints_dirty_ = true;
  } else if (auto* vc = exactly<VehicleController>(c)) {
    vehicles_[vc].vc = vc;
  }
}

void World::removed(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    destroy_lone(col);
    if (auto it = collider_body_.find(col); it != collider_body_.end()) {
      if (Body* b = it->second) {
        // Its compound is rebuilt before Bullet runs again; until then it must not be reported.
        std::replace(b->colliders.begin(), b->colliders.end(), static_cast<Collider*>(col),
                     static_cast<Collider*>(nullptr));
        mark(*b->obj);
      }
      collider_body_.erase(it);
    }
    colliders_.erase(col);
    forget_pairs(col);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    // Its colliders fall to a body above or become fixed.
    destroy_rigid(rb);
    rigids_.erase(rb);
    mark(rb->object());
  } else if (auto* j = dynamic_cast<Joint*>(&c)) {
    if (auto it = joints_.find(j); it != joints_.end()) {
      destroy_joint(it->second);
      joints_.erase(it);
      joints_dirty_ = true;  // the watch holds it
    }
  } else if (auto* vc = dynamic_cast<VehicleController*>(&c)) {
    if (auto it = vehicles_.find(vc); it != vehicles_.end()) {
      destroy_vehicle(it->second);
      vehicles_.erase(it);
    }
  } else if (auto* w = dynamic_cast<WheelCollider*>(&c)) {
    for (auto& [_, v] : vehicles_)
      for (auto& r : v.wheels)
        if (r.raw() == w) {
          destroy_vehicle(v);
          break;
        }
  }
}

void World::activity(Object& obj) { mark(obj); }

void World::forget_pairs(const Collider* c) {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->first.a == c || it->first.b == c)
      it = pairs_.erase(it);
    else
      ++it;
  }
}

// Changes made through fields and setters that have no notice of their own.
void World::poll() {
  // Colliders change only through the switches counted there, or as they come and go (which
  // the system calls report): with none since the last look there is nothing to find.
  auto& colliders = colliders_.items();
  const bool switched =
      Component::switches() != polled_switches_ || colliders.size() != polled_colliders_;
  const std::size_t count = switched ? colliders.size() : 0;
  polled_switches_ = Component::switches();
  polled_colliders_ = colliders.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Thousands of colliders and their objects lie all over memory: fetch ahead.
    if (i + 8 < count) __builtin_prefetch(colliders[i + 8].first);
    if (i + 4 < count) __builtin_prefetch(&colliders[i + 4].first->object());
    auto& [c, e] = colliders[i];
    bool enabled = c->enabled(), trigger = c->is_trigger();
    Object* parent = c->object().parent();
    if (enabled == e.enabled && trigger == e.trigger && c->revision() == e.revision &&
        parent == e.parent)
      continue;
    e.parent = parent;  // moved to another parent: it may belong to another body now
    // A collider switched off or turned into (or out of) a trigger leaves no leave notice.
    if (!enabled || trigger != e.trigger) forget_pairs(c);
    e.enabled = enabled;
    e.trigger = trigger;
    e.revision = c->revision();
    mark(e.c->object());
  }
  // A kinematic body's mass, drag and gravity mean nothing until it turns dynamic, which is a
  // counted switch: the ragdolls' two thousand switched-off bones wait for one.
  // Between switches the kinematic ones are not even looked at, nor walked past.
  auto& rigids = rigids_.items();
  auto look = [&](std::size_t i) {
    auto& [rb, e] = rigids[i];
    if (rb->revision() == e.revision && rb->mass == e.mass && rb->use_gravity == e.gravity &&
        rb->freeze_rotation == e.freeze && rb->drag == e.drag && rb->angular_drag == e.angular_drag)
      return;
    e = {e.rb,
         rb->revision(),
         rb->mass,
         rb->drag,
         rb->angular_drag,
         rb->use_gravity,
         rb->freeze_rotation,
         rb->is_kinematic()};
    mark(e.rb->object());
  };
  if (switched || unkinematic_at_ != rigids_.changes()) {
    unkinematic_.clear();
    for (std::size_t i = 0; i < rigids.size(); ++i) {
      if (i + 8 < rigids.size()) __builtin_prefetch(rigids[i + 8].first);
      if (switched || !rigids[i].second.kinematic) look(i);
      if (!rigids[i].second.kinematic) unkinematic_.push_back(i);
    }
    unkinematic_at_ = rigids_.changes();
  } else {
    for (std::size_t k = 0; k < unkinematic_.size(); ++k) {
      if (k + 8 < unkinematic_.size()) __builtin_prefetch(rigids[unkinematic_[k + 8]].first);
      look(unkinematic_[k]);
    }
  }
  for (Body* b : moving_)
    if (b->obj->layer() != b->layer) mark(*b->obj);
}

// ---- Building ---------------------------------------------------------------------------

void World::rebuild() {
  std::vector<Ref<Object>> dirty;
  dirty.swap(dirty_);
  std::unordered_set<Rigidbody*> rbs;
  std::unordered_set<Collider*> cols;
  // An object marked under another marked one is walked with it: a new figure marks each of its
  // bones and its root, and walking every bone's tree again costs a scene's build many times over.
  std::unordered_set<const Object*> marked;
  std::unordered_set<const Object*> walked;
  marked.reserve(dirty.size());
  for (auto& ref : dirty)
    if (Object* o = ref.get()) marked.insert(o);
  for (auto& ref : dirty) {
    Object* o = ref.get();
    if (!o) continue;
    bool covered = false;
    for (const Object* p = o->parent(); p && !covered; p = p->parent()) covered = marked.count(p) > 0;
    // The same object marked twice is walked once.
    if (covered || !walked.insert(o).second) continue;
    bool shapes_move = false;  // the body above may gain or lose parts
    each_in_tree(*o, [&](Object& x) {
      for (auto& comp : x.components()) {
        if (auto* col = dynamic_cast<Collider*>(comp.get())) {
          cols.insert(col);
          shapes_move = shapes_move || !col->is_trigger();
        } else if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) {
          rbs.insert(rb);
          shapes_move = true;
        }
      }
    });
    // A car's volumes switched on and off leave the car's own body as it is.
    if (!shapes_move) continue;
    for (Object* p = o->parent(); p; p = p->parent())
      if (auto* rb = p->get<Rigidbody>()) {
        rbs.insert(rb);
        break;
      }
  }
  for (Collider* c : cols) {
    auto it = collider_body_.find(c);
    if (it != collider_body_.end() && it->second && it->second->rb) rbs.insert(it->second->rb);
  }
  for (Rigidbody* rb : rbs) destroy_rigid(rb);
  for (Collider* c : cols) destroy_lone(c);
  for (Rigidbody* rb : rbs) build_rigid(*rb);
  for (Collider* c : cols) place_collider(*c);
  refresh_lists();
  joints_dirty_ = true;
  // Bodies added one by one leave Bullet's bounding-volume trees lopsided, and every ray then
  // walks far too many boxes: a scene's worth of new bodies gets the trees rebuilt whole, once
  // the broadphase has moved the still ones over to its tree of fixed bodies (one by one too).
  // A few bodies made among thousands (a pedestrian and its ragdoll, a pair of them) leave the
  // trees as they were, near enough; rebuilding them costs tens of millions of instructions.
  const std::size_t built = cols.size() + rbs.size();
  const std::size_t all = rigid_bodies_.size() + lone_bodies_.size();
  if (built >= kRebalanceAfter && built * kRebalanceShare >= all)
    rebalance_at_ = steps_ + kSettleSteps;
}

void World::refresh_lists() {
  moving_.clear();
  still_.clear();
  for (auto& [_, b] : rigid_bodies_)
    // A kinematic body with nothing to touch is placed afresh when it gets a collider or turns
    // dynamic (the body is made again then), so it is not followed meanwhile.
    if (b->kind == Kind::dynamic || b->solid) moving_.push_back(b.get());
  still_by_object_.clear();
  for (auto& [_, b] : lone_bodies_) {
    still_.push_back(b.get());
    still_by_object_.emplace(b->obj, b.get());
    b->obj->watch_move(MoveWatcher::physics);
  }
  // Parents are written before their children, so a child's world placement sticks.
  std::sort(moving_.begin(), moving_.end(), [](const Body* a, const Body* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->obj < b->obj;
  });
}

btBvhTriangleMeshShape* World::mesh_shape(const std::shared_ptr<const MeshData>& mesh) {
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end()) return it->second.shape.get();
  MeshEntry e;
  e.mesh = mesh;
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(mesh->indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
  part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
  part.m_numVertices = static_cast<int>(mesh->positions.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->positions.data());
  part.m_vertexStride = sizeof(Vec3);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  e.arrays = std::make_unique<btTriangleIndexVertexArray>();
  e.arrays->addIndexedMesh(part, PHY_INTEGER);
  e.shape = std::make_unique<btBvhTriangleMeshShape>(e.arrays.get(), true);
  auto* shape = e.shape.get();
  meshes_.emplace(mesh.get(), std::move(e));
  return shape;
}

btCollisionShape* World::make_shape(Body& b, const Collider& c, Vec3 scale, bool moving) {
  Vec3 s = abs3(scale);
  std::unique_ptr<btCollisionShape> shape;
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    Vec3 h = dv::scale(abs3(box->size), s) * 0.5f;
    shape = std::make_unique<btBoxShape>(
        btVector3(std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)));
  } else if (auto* sph = dynamic_cast<const SphereCollider*>(&c)) {
    float r = std::fabs(sph->radius) * std::max({s.x, s.y, s.z});
    shape = std::make_unique<btSphereShape>(std::max(r, kMinExtent));
  } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
    float r = std::max(std::fabs(cap->radius) * std::max(s.x, s.z), kMinExtent);
    float h = std::fabs(cap->height) * s.y;
    shape = std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.0f));
  } else if (auto* mc = dynamic_cast<const MeshCollider*>(&c)) {
    if (!mc->mesh || mc->mesh->indices.size() < 3 || mc->mesh->positions.empty()) return nullptr;
    if (moving) {
      // Bullet's triangle meshes cannot move: a moving mesh collides as its convex hull.
      auto hull = std::make_unique<btConvexHullShape>();
      for (Vec3 p : mc->mesh->positions) hull->addPoint(bt(dv::scale(p, scale)), false);
      hull->recalcLocalAabb();
      shape = std::move(hull);
    } else {
      btBvhTriangleMeshShape* base = mesh_shape(mc->mesh);
      if (s == Vec3{1, 1, 1}) return base;
      shape = std::make_unique<btScaledBvhTriangleMeshShape>(base, bt(s));
    }
  } else {
    return nullptr;
  }
  b.owned_shapes.push_back(std::move(shape));
  return b.owned_shapes.back().get();
}

void World::add_to_world(Body& b, int group, int mask) {
  b.co->setUserPointer(&b);
  b.in_world = true;
  if (b.body)
    dynamics_->addRigidBody(b.body, group, mask);
  else
    dynamics_->addCollisionObject(b.co.get(), group, mask);
  for (auto& tile : b.tiles) {
    tile->setUserPointer(&b);
    dynamics_->addRigidBody(tile.get(), group, mask);
  }
}

void World::make_tiles(Body& b, const Collider& c) {
  auto* box = dynamic_cast<btBoxShape*>(b.shape);
  if (!box || !dynamic_cast<const BoxCollider*>(&c)) return;
  const btVector3 h = box->getHalfExtentsWithMargin();
  const int nx = std::max(1, static_cast<int>(std::ceil(h.x() * 2 / kTileLength)));
  const int nz = std::max(1, static_cast<int>(std::ceil(h.z() * 2 / kTileLength)));
  if (nx * nz == 1) return;
  const btVector3 th(h.x() / static_cast<float>(nx), h.y(), h.z() / static_cast<float>(nz));
  b.owned_shapes.push_back(std::make_unique<btBoxShape>(th));
  btCollisionShape* tile_shape = b.owned_shapes.back().get();
  b.shape = tile_shape;
  b.body->setCollisionShape(tile_shape);
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k) {
      btTransform offset = btTransform::getIdentity();
      offset.setOrigin({-h.x() + th.x() * static_cast<float>(2 * i + 1), 0,
                        -h.z() + th.z() * static_cast<float>(2 * k + 1)});
      b.tile_offsets.push_back(offset);
      if (b.tile_offsets.size() == 1) continue;  // the first is the body itself
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, tile_shape);
      info.m_friction = b.body->getFriction();
      info.m_restitution = b.body->getRestitution();
      b.tiles.push_back(std::make_unique<btRigidBody>(info));
    }
  place_tiles(b, b.body->getWorldTransform());
}

void World::place_tiles(Body& b, btTransform t) {
  if (b.tile_offsets.empty()) {
    b.co->setWorldTransform(t);
    return;
  }
  b.co->setWorldTransform(t * b.tile_offsets[0]);
  if (b.body) b.body->setInterpolationWorldTransform(b.co->getWorldTransform());
  for (std::size_t i = 0; i < b.tiles.size(); ++i) {
    b.tiles[i]->setWorldTransform(t * b.tile_offsets[i + 1]);
    b.tiles[i]->setInterpolationWorldTransform(b.tiles[i]->getWorldTransform());
    if (b.in_world) dynamics_->updateSingleAabb(b.tiles[i].get());
  }
}

// The body's shape: of the colliders that move with it, one as it is, several in a compound.
// Returns the first, whose friction and bounce the body takes; null when it has none.
Collider* World::shape_rigid(Body& b, Object& o) {
  // The colliders that move with this body: down the tree, stopping at other rigid bodies.
  std::vector<Collider*> cols;
  auto gather = [&](auto&& self, Object& x) -> void {
    if (!x.active_in_hierarchy()) return;
    for (auto& comp : x.components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->enabled() && !c->is_trigger())
        cols.push_back(c);
    for (auto* ch : x.children())
      if (!ch->get<Rigidbody>()) self(self, *ch);
  };
  gather(gather, o);

  const Vec3 bp = o.position();
  const Quat inv = o.rotation().inverse();
  struct Part {
    Collider* c;
    btCollisionShape* shape;
    btTransform local;
  };
  std::vector<Part> parts;
  for (Collider* c : cols) {
    btCollisionShape* s = make_shape(b, *c, c->object().lossy_scale(), true);
    if (!s) continue;
    Vec3 lp = inv * (c->object().transform_point(c->center) - bp);
    Quat lq = (inv * c->object().rotation()).normalized();
    parts.push_back({c, s, to_bt(lp, lq)});
  }
  if (parts.empty()) {
    // A body with nothing to touch still falls and carries what is below it.
    b.solid = false;
    b.owned_shapes.push_back(std::make_unique<btSphereShape>(0.1f));
    b.shape = b.owned_shapes.back().get();
  } else if (parts.size() == 1 && parts[0].local.getOrigin().length2() < 1e-10f &&
             parts[0].local.getRotation().getAngle() < 1e-5f) {
    b.shape = parts[0].shape;
  } else {
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
    for (auto& p : parts) compound->addChildShape(p.local, p.shape);
    b.owned_shapes.push_back(std::move(compound));
    b.shape = b.owned_shapes.back().get();
  }
  for (auto& p : parts) b.colliders.push_back(p.c);
  return parts.empty() ? nullptr : parts[0].c;
}

void World::build_rigid(Rigidbody& rb) {
  Object& o = rb.object();
  if (!o.active_in_hierarchy()) return;
  auto b = std::make_unique<Body>();
  b->kind = rb.is_kinematic() ? Kind::kinematic : Kind::dynamic;
  b->object = Ref<Object>(o);
  b->obj = &o;
  b->rb = &rb;
  b->group_key = &rb;
  b->layer = o.layer();
  b->depth = depth_of(o);
  b->under_body = under_moving_body(o);

  const Vec3 bp = o.position();
  const Quat bq = o.rotation();
  const Collider* first = shape_rigid(*b, o);
  const float mass = std::max(rb.mass, 1e-3f);

  btVector3 inertia(0, 0, 0);
  bool dynamic = b->kind == Kind::dynamic;
  if (dynamic) {
    if (b->solid)
      b->shape->calculateLocalInertia(mass, inertia);
    else
      inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
  }
  btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0, nullptr, b->shape, inertia);
  info.m_startWorldTransform = to_bt(bp, bq);
  if (first) {
    info.m_friction = first->friction;
    info.m_restitution = first->bounciness;
  }
  // Damping per second, as the component states it.
  info.m_linearDamping = std::clamp(1.0f - std::exp(-std::max(rb.drag, 0.0f)), 0.0f, 1.0f);
  info.m_angularDamping = std::clamp(1.0f - std::exp(-std::max(rb.angular_drag, 0.0f)), 0.0f, 1.0f);
  auto body = std::make_unique<btRigidBody>(info);
  b->body = body.get();
  b->co = std::move(body);
  if (!rb.use_gravity) b->body->setFlags(b->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (rb.freeze_rotation) {
    b->body->setAngularFactor(0);
    // It never turns, so its gyroscopic impulse is always nothing: a body fewer for the
    // solver's Newton step (the walkers are most of the bodies the solver sees).
    b->body->setFlags(b->body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  }
  int group = kGroupDynamic, mask = kGroupDynamic | kGroupFixed | kGroupKinematic | kGroupTrigger;
  if (!dynamic) {
    b->body->setCollisionFlags(b->body->getCollisionFlags() |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
    b->body->setActivationState(DISABLE_DEACTIVATION);
    group = kGroupKinematic;
    mask = kGroupDynamic | kGroupTrigger;
  } else {
    b->body->setLinearVelocity(bt(rb.velocity()));
    b->body->setAngularVelocity(bt(rb.angular_velocity()));
    // Bullet's own thresholds (0.8 m/s) would stop a slowly drifting body dead.
    b->body->setSleepingThresholds(0.1f, 0.1f);
    // Fast bodies are swept, so a speeding car does not pass through a thin post.
    btVector3 lo, hi;
    b->shape->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = (hi - lo) * 0.5f;
    float smallest = std::max(std::min({ext.x(), ext.y(), ext.z()}), 0.02f);
    b->body->setCcdMotionThreshold(smallest);
    b->body->setCcdSweptSphereRadius(smallest * 0.8f);
  }
  if (!b->solid) group = mask = 0;
  b->local_pos = o.local_position();
  b->local_rot = o.local_rotation();
  b->parent = o.parent();
  b->pose = {bp, bq};
  b->step_pos = bp;
  // A kinematic body that touches nothing is left out of Bullet's world: a switched-off
  // ragdoll's bones would otherwise fill the broadphase every cast walks and every step
  // updates. It goes in when it gets a collider or turns dynamic (the body is made again).
  if (b->solid || dynamic)
    add_to_world(*b, group, mask);
  else
    b->co->setUserPointer(b.get());
  for (std::size_t i = 0; i < b->colliders.size(); ++i) collider_body_[b->colliders[i]] = b.get();
  rigid_bodies_[&rb] = std::move(b);
}

void World::place_collider(Collider& c) {
  if (!c.enabled() || !c.object().active_in_hierarchy()) return;
  Rigidbody* attached = c.attached_rigidbody();
  if (!c.is_trigger() && attached) return;  // part of the rigid body's compound
  auto b = std::make_unique<Body>();
  Object& o = c.object();
  b->kind = c.is_trigger() ? Kind::trigger : Kind::fixed;
  b->object = Ref<Object>(o);
  b->obj = &o;
  b->group_key = attached ? static_cast<const void*>(attached) : static_cast<const void*>(&c);
  b->layer = o.layer();
  b->depth = depth_of(o);
  b->shape = make_shape(*b, c, o.lossy_scale(), false);
  if (!b->shape) return;
  b->colliders.push_back(&c);
  b->pose = {o.transform_point(c.center), o.rotation()};
  b->local_pos = o.local_position();
  b->local_rot = o.local_rotation();
  b->parent = o.parent();
  btTransform t = to_bt(b->pose.p, b->pose.q);
  if (b->kind == Kind::fixed) {
    // Fixed colliders are rigid bodies of no mass: the wheels' rays need one to stand on.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b->shape);
    info.m_startWorldTransform = t;
    info.m_friction = c.friction;
    info.m_restitution = c.bounciness;
    auto body = std::make_unique<btRigidBody>(info);
    b->body = body.get();
    b->co = std::move(body);
    make_tiles(*b, c);
    add_to_world(*b, kGroupFixed, kGroupDynamic);
  } else {
    b->co = std::make_unique<btCollisionObject>();
    b->co->setCollisionShape(b->shape);
    b->co->setWorldTransform(t);
    // A volume that stays put sleeps like the city round it: Bullet then leaves its bounds
    // alone and only pairs it with bodies that move. One that moves is woken for good.
    b->co->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                             btCollisionObject::CF_STATIC_OBJECT);
    // Awake for its first step, to meet a sleeping body it was placed over.
    b->co->setActivationState(ACTIVE_TAG);
    fresh_triggers_.push_back(b.get());
    add_to_world(*b, kGroupTrigger, kGroupDynamic | kGroupKinematic);
  }
  collider_body_[&c] = b.get();
  lone_bodies_[&c] = std::move(b);
}

void World::destroy_body(Body& b) {
  if (!b.co) return;
  if (b.body) release_dependents(b.body);
  if (b.in_world) {
    if (b.body)
      dynamics_->removeRigidBody(b.body);
    else
      dynamics_->removeCollisionObject(b.co.get());
    for (auto& tile : b.tiles) dynamics_->removeRigidBody(tile.get());
  }
  b.tiles.clear();
  b.in_world = false;
  b.co.reset();
  b.body = nullptr;
}

void World::destroy_rigid(const Rigidbody* rb) {
  auto it = rigid_bodies_.find(rb);
  if (it == rigid_bodies_.end()) return;
  Body& b = *it->second;
  for (Collider* c : b.colliders)
    if (c) {
      auto ci = collider_body_.find(c);
      if (ci != collider_body_.end() && ci->second == &b) ci->second = nullptr;
    }
  destroy_body(b);
  moving_.erase(std::remove(moving_.begin(), moving_.end(), &b), moving_.end());
  rigid_bodies_.erase(it);
}

void World::destroy_lone(const Collider* c) {
  auto it = lone_bodies_.find(c);
  if (it == lone_bodies_.end()) return;
  Body& b = *it->second;
  auto ci = collider_body_.find(c);
  if (ci != collider_body_.end() && ci->second == &b) ci->second = nullptr;
  destroy_body(b);
  still_.erase(std::remove(still_.begin(), still_.end(), &b), still_.end());
  auto [from, to] = still_by_object_.equal_range(b.obj);
  for (auto at = from; at != to; ++at)
    if (at->second == &b) {
      still_by_object_.erase(at);
      break;
    }
  std::erase(fresh_triggers_, &b);
  lone_bodies_.erase(it);
}

// Constraints and vehicles hold Bullet's rigid bodies: they go first and come back at the next
// sync, built on the new bodies.
void World::release_dependents(const btRigidBody* body) {
  // Most joints hold nothing (a ragdoll switched off): with none held there is nothing to walk,
  // which a scene's thousands of bodies made or unmade at once would otherwise do per body.
  if (held_joints_ > 0)
    for (auto& [_, j] : joints_)
      if (j.a == body || j.b == body) destroy_joint(j);
  for (auto& [_, v] : vehicles_)
    if (v.chassis && v.chassis->body == body) destroy_vehicle(v);
}

// ---- Joints -----------------------------------------------------------------------------

void World::destroy_joint(JointEntry& j) {
  if (j.constraint) {
    dynamics_->removeConstraint(j.constraint.get());
    --held_joints_;
  }
  j.constraint.reset();
  j.a = j.b = nullptr;
}

void World::sync_joints() {
  // What a joint holds changes only with the bodies (rebuilt when one is made, switched or goes)
  // or with its other body: a ragdoll's thousands of joints are not looked at every step.
  if (!joints_dirty_) {
    const std::size_t n = joint_watch_.size();
    std::size_t i = 0;
    for (; i < n; ++i) {
      // Joints and their handles lie all over memory: fetch ahead.
      if (i + 8 < n) __builtin_prefetch(joint_watch_[i + 8].joint);
      // Only a new target is looked for, by its anchor, which the reference holds, so no newer
      // one takes its address: a target that goes was a removed body, which marked its object,
      // and the rebuild that follows looks at every joint.
      const JointWatch& w = joint_watch_[i];
      if (w.joint->connected_body.anchor_ref().get() != w.connected) break;
    }
    if (i == n) return;
  }
  joints_dirty_ = false;
  for (auto& [_, j] : joints_) {
    Joint& joint = *j.joint;
    j.connected = joint.connected_body.get();
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr;
    Object& o = joint.object();
    bool both_kinematic = false;
    if (o.active_in_hierarchy()) {
      Rigidbody* rb = o.get<Rigidbody>();
      if (rb) {
        auto it = rigid_bodies_.find(rb);
        if (it != rigid_bodies_.end()) a = it->second->body;
      }
      if (Rigidbody* other = joint.connected_body.get()) {
        auto it = rigid_bodies_.find(other);
        if (it != rigid_bodies_.end()) b = it->second->body;
        both_kinematic = rb && rb->is_kinematic() && other->is_kinematic();
      }
    }
    // Between two kinematic bodies a joint holds nothing: a ragdoll switched off costs the
    // solver nothing, and its joints are made, at the pose it is in, when it is switched on.
    if (!a || !b || a == b || both_kinematic) a = b = nullptr;
    if (a == j.a && b == j.b) continue;
    destroy_joint(j);
    if (!a) continue;
    // The joint's frame sits at the anchor, axes as the bone's own.
    btTransform frame_a(btQuaternion::getIdentity(), bt(dv::scale(joint.anchor, o.lossy_scale())));
    btTransform frame_b = b->getWorldTransform().inverse() * a->getWorldTransform() * frame_a;
    auto c = std::make_unique<btConeTwistConstraint>(*a, *b, frame_a, frame_b);
    c->setLimit(joint.swing_limit * kDegToRad, joint.swing_limit * kDegToRad,
                joint.twist_limit * kDegToRad);
    dynamics_->addConstraint(c.get(), true);
    j.constraint = std::move(c);
    ++held_joints_;
    j.a = a;
    j.b = b;
  }
  joint_watch_.clear();
  for (const auto& [joint, j] : joints_)
    joint_watch_.push_back({joint, joint->connected_body.anchor_ref().get()});
}

// ---- Vehicles ---------------------------------------------------------------------------

void World::destroy_vehicle(VehicleEntry& v) {
  if (v.rv) dynamics_->removeAction(v.rv.get());
  v.rv.reset();
  v.caster.reset();
  v.chassis = nullptr;
  v.wheels.clear();
}

void World::sync_vehicles() {
  for (auto& [_, v] : vehicles_) {
    VehicleController& vc = *v.vc;
    Body* chassis = nullptr;
    if (vc.object().active_in_hierarchy())
      if (auto* rb = vc.object().get<Rigidbody>()) {
        auto it = rigid_bodies_.find(rb);
        if (it != rigid_bodies_.end() && it->second->kind == Kind::dynamic)
          chassis = it->second.get();
      }
    std::vector<Ref<WheelCollider>> wheels;
    if (chassis)
      for (auto& w : vc.wheels())
        if (w && w->object().active_in_hierarchy()) wheels.push_back(w);
    bool same = chassis == v.chassis && wheels.size() == v.wheels.size() &&
                std::equal(wheels.begin(), wheels.end(), v.wheels.begin());
    if (same && (v.rv || !chassis)) continue;
    destroy_vehicle(v);
    if (!chassis || wheels.empty()) continue;
    v.chassis = chassis;
    v.wheels = wheels;
    v.caster = std::make_unique<WheelCaster>(*this, *chassis);
    btRaycastVehicle::btVehicleTuning tuning;
    v.rv = std::make_unique<btRaycastVehicle>(tuning, chassis->body, v.caster.get());
    v.caster->set_vehicle(v.rv.get());
    v.rv->setCoordinateSystem(0, 1, 2);
    for (auto& w : wheels) {
      Vec3 anchor = vc.object().inverse_transform_point(w->object().position());
      v.rv->addWheel(bt(anchor), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                     std::max(w->suspension_distance, 0.01f), std::max(w->radius, 0.05f), tuning,
                     w->front);
    }
    dynamics_->addAction(v.rv.get());
  }
}

BulletPhysics::Counts World::counts() const {
  BulletPhysics::Counts n;
  for (auto& [_, b] : rigid_bodies_) (b->kind == Kind::dynamic ? n.dynamic : n.kinematic)++;
  for (auto& [_, b] : lone_bodies_) (b->kind == Kind::fixed ? n.fixed : n.triggers)++;
  for (auto& [_, j] : joints_) n.joints += j.constraint ? 1 : 0;
  for (auto& [_, v] : vehicles_) n.vehicles += v.rv ? 1 : 0;
  for (auto& [_, p] : pairs_) n.overlaps += p.trigger ? 1 : 0;
  n.in_world = static_cast<std::size_t>(dynamics_->getNumCollisionObjects());
  return n;
}

}  // namespace dv::bullet
