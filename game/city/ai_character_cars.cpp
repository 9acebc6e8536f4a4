// The pedestrian and cars: stopping and gesturing at a car that comes close, the fall after a
// car hit with its weak window, and the ragdoll death after a hard one.
#include <vector>

#include "game/city/ai_character_control.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/scene_names.h"

dv::Routine AICharacterControl::Check_near_objects() {
  for (;;) {
    const bool frightened = fear;  // decided when the wait begins
    co_await dv::seconds(frightened ? kFrightenedCheckEvery : kCalmCheckEvery);
    if (frightened) {
      dv::Object* car = findNearObject(std::string(dv::names::kVehicleTag));
      if (car && dv::distance(object().position(), car->position()) < kFrightenedNear) {
        stop_agent();
        action_timer = kFreezeStop;
      }
      continue;
    }
    if (talk_mode || human_action) continue;
    dv::Object* car = findNearObject(std::string(dv::names::kVehicleTag));
    if (!car || !(dv::distance(object().position(), car->position()) < kCalmNear)) continue;
    stop_agent();
    near_car = true;
    const int draw = random().range_int(0, 100);
    if (reaction_pause_timer <= 0 && draw > kGestureAbove && !fear) {
      const int gesture = random().range_int(1, static_cast<int>(kCarGestures.size()) + 1);
      const std::string_view name = kCarGestures[static_cast<std::size_t>(gesture - 1)];
      set_anim(name, true);
      co_await dv::seconds(kGesturePoseFor);
      set_anim(name, false);
      action_timer = random().range_float(kGestureStopFrom, kGestureStopTo);
      reaction_pause_timer = kGesturePause;
    } else {
      action_timer = random().range_float(kPassStopFrom, kPassStopTo);
    }
  }
}

void AICharacterControl::on_collision_enter(const dv::Collision& c) {
  if (dead_) return;
  const dv::Collider* collider = c.collider.get();
  const dv::Object* other = collider ? &collider->object() : c.other.get();
  if (!other || !other->compare_tag(dv::names::kVehicleTag)) return;
  // The speed the car had coming in: after the step the solver has already slowed it.
  const float speed = c.rigidbody ? c.other_velocity.length() : 0.0f;
  if (speed > kFallAbove) start_routine("agent_padenie_car");
  const bool weak = weakness;  // a fall just started makes nobody weak yet
  if (speed > (weak ? kKillWeakAbove : kKillAbove)) die();
}

void AICharacterControl::die() {
  dead_ = true;
  // The behaviour goes at the end of the frame; its routines end now, so none of them acts on
  // the body the ragdoll has taken over.
  scene().destroy(*this);
  stop_all_routines();
  dv::Object& me = object();
  if (auto* body = me.get<dv::Rigidbody>()) body->set_kinematic(true);
  if (auto* shell = me.get<dv::Collider>()) shell->set_trigger(true);
  if (auto* anim = m_AnimController.get()) anim->set_enabled(false);
  if (auto* a = agent.get()) scene().destroy(*a);
  if (auto* motor = character.get()) motor->set_enabled(false);
  DisableRagdoll(true);
  auto* voice = me.get<dv::AudioSource>();
  if (voice && !deathSoundClips.empty()) {
    const int pick = random().range_int(0, static_cast<int>(deathSoundClips.size()));
    voice->clip = deathSoundClips[static_cast<std::size_t>(pick)];
    voice->play();
  }
  me.destroy(kRemoveAfterDeath);
}

void AICharacterControl::DisableRagdoll(bool active) {
  dv::Object* root = playerRoot.get();
  if (!root) return;
  std::vector<dv::Rigidbody*> bodies;
  root->get_all_in_children(bodies);
  for (dv::Rigidbody* rb : bodies) rb->set_kinematic(!active);
  std::vector<dv::Collider*> colliders;
  root->get_all_in_children(colliders);
  for (dv::Collider* c : colliders) c->set_enabled(active);
}

dv::Routine AICharacterControl::agent_padenie_car() {
  stop_agent();
  fear = true;
  action_timer = kFallStop;
  start_routine("padenie_weakness");
  set_anim(kPhoneLook, false);
  set_anim(kPadenie, true);
  co_await dv::seconds(kFallPoseFor);
  set_anim(kPadenie, false);
}

dv::Routine AICharacterControl::padenie_weakness() {
  co_await dv::seconds(kWeakAfter);
  weakness = true;
  co_await dv::seconds(kWeakFor);
  weakness = false;
}
