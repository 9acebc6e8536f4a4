// Contacts: read from Bullet's manifolds after the step, delivered once the step is over, so no
// behaviour changes the world from inside Bullet.
#include <algorithm>

#include "engine/physics/bullet_world.h"

namespace dv::bullet {

namespace {

constexpr std::uint64_t kTouchGrace = 3;  // steps

// A side marked for removal is as good as gone: it takes no further part in this frame's notices
// (the runtime's send_trigger and send_collision say so too).
bool usable(const Collider* c) { return c && c->active_and_enabled() && !c->removing(); }

struct Touch {
  Collider* a;
  Collider* b;
  Body* body_a;
  Body* body_b;
  bool trigger;
  bool touching;
  float depth;
  Vec3 point;
};

// A notice goes to the collider's object and, when the body is elsewhere, to the body's object.
template <class F>
void each_receiver(Collider& c, F&& f) {
  Object& own = c.object();
  f(own);
  if (Rigidbody* rb = c.attached_rigidbody(); rb && &rb->object() != &own) f(rb->object());
}

}  // namespace

void World::collect_contacts() {
  std::vector<Touch> touches;
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int k = m->getNumContacts();
    if (k == 0) continue;
    Body* a = body_of(m->getBody0());
    Body* b = body_of(m->getBody1());
    if (!a || !b) continue;
    const bool trigger = a->kind == Kind::trigger || b->kind == Kind::trigger;
    // One manifold is one pair of bodies: only a compound brings several pairs of colliders.
    const std::size_t first = touches.size();
    for (int j = 0; j < k; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      Collider* ca = a->collider_at(p.m_index0);
      Collider* cb = b->collider_at(p.m_index1);
      if (!ca || !cb) continue;
      float d = p.getDistance();
      // A trigger needs a real overlap; a hit counts once the solver pushed or they meet.
      bool touching = trigger ? d < 0 : (d <= 0 || p.getAppliedImpulse() > 0);
      Vec3 point = dv_vec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      auto same = [&](const Touch& t) {
        return (t.a == ca && t.b == cb) || (t.a == cb && t.b == ca);
      };
      auto it =
          std::find_if(touches.begin() + static_cast<std::ptrdiff_t>(first), touches.end(), same);
      if (it == touches.end()) {
        touches.push_back({ca, cb, a, b, trigger, touching, d, point});
      } else {
        it->touching = it->touching || touching;
        if (d < it->depth) {
          it->depth = d;
          it->point = point;
        }
      }
    }
    // Bullet keeps old points while they drift along the normal, so a ball passing through a
    // volume would still read as inside long after it left. A trigger's manifold pushes nothing:
    // it starts empty each step and holds only what the step's narrowphase found.
    if (trigger) m->clearManifold();
  }

  for (const Touch& t : touches) {
    PairKey key = t.a < t.b ? PairKey{t.a, t.b} : PairKey{t.b, t.a};
    auto it = pairs_.find(key);
    // A trigger holds exactly while the shapes overlap; a touch lasts while Bullet keeps its
    // contact, so a resting body does not hit again and again.
    if (it != pairs_.end() && (t.touching || !t.trigger)) {
      if (it->second.seen == steps_) continue;  // met already in another manifold
      it->second.seen = steps_;
      if (it->second.trigger)
        stays_.push_back({Runtime::Notice::trigger_stay, it->second.a, it->second.b});
      continue;
    }
    if (it != pairs_.end() || !t.touching || !usable(t.a) || !usable(t.b)) continue;
    pairs_.emplace(key, Pair{Ref<Collider>(t.a), Ref<Collider>(t.b), t.trigger, steps_});
    if (t.trigger)
      enters_.push_back({Runtime::Notice::trigger_enter, Ref<Collider>(t.a), Ref<Collider>(t.b)});
    else
      hits_.push_back({Ref<Collider>(t.a), Ref<Collider>(t.b), t.body_a->pre_velocity,
                       t.body_b->pre_velocity, t.point});
  }

  // A body asleep in a resting volume is not looked at by Bullet: it is still inside.
  auto asleep = [this](const Collider* c) {
    auto found = collider_body_.find(c);
    if (found == collider_body_.end()) return false;
    const Body* body = found->second;
    return body && body->kind != Kind::trigger && body->co && !body->co->isActive() && usable(c);
  };
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& p = it->second;
    // A touch lost for a step or two, as a car shoved against a post rocks, is the same touch.
    if (p.seen == steps_ || (!p.trigger && steps_ - p.seen <= kTouchGrace) ||
        (p.trigger && (asleep(p.a.get()) || asleep(p.b.get())))) {
      if (p.seen != steps_ && p.trigger) {
        p.seen = steps_;
        stays_.push_back({Runtime::Notice::trigger_stay, p.a, p.b});
      }
      ++it;
      continue;
    }
    // Only a real parting is a leave: a side removed, switched off or deactivated says nothing.
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (p.trigger && usable(a) && usable(b))
      exits_.push_back({Runtime::Notice::trigger_exit, p.a, p.b});
    it = pairs_.erase(it);
  }
}

void World::deliver() {
  std::vector<TriggerNotice> triggers;
  triggers.swap(exits_);
  triggers.insert(triggers.end(), enters_.begin(), enters_.end());
  triggers.insert(triggers.end(), stays_.begin(), stays_.end());
  enters_.clear();
  stays_.clear();
  std::vector<HitNotice> hits;
  hits.swap(hits_);

  // Each notice is checked again as it goes: an earlier one may have removed or hidden a side.
  for (const TriggerNotice& n : triggers) {
    Collider* a = n.a.get();
    Collider* b = n.b.get();
    if (!usable(a) || !usable(b)) continue;
    each_receiver(*a, [&](Object& to) {
      if (usable(b)) runtime_.send_trigger(to, n.kind, *b);
    });
    each_receiver(*b, [&](Object& to) {
      if (usable(a)) runtime_.send_trigger(to, n.kind, *a);
    });
  }
  for (const HitNotice& n : hits) {
    auto side = [&](const Ref<Collider>& self, const Ref<Collider>& other, Vec3 v_self,
                    Vec3 v_other) {
      Collider* me = self.get();
      Collider* them = other.get();
      if (!usable(me) || !usable(them)) return;
      Collision c;
      c.other = Ref<Object>(them->object());
      c.collider = other;
      c.rigidbody = Ref<Rigidbody>(them->attached_rigidbody());
      c.other_velocity = v_other;
      c.relative_velocity = v_other - v_self;
      c.point = n.point;
      each_receiver(*me, [&](Object& to) {
        if (usable(self.get()) && usable(other.get())) runtime_.send_collision(to, c);
      });
    };
    side(n.a, n.b, n.va, n.vb);
    side(n.b, n.a, n.vb, n.va);
  }
}

}  // namespace dv::bullet
