// The pedestrian's first frame, its every-frame timers and walking, and its wandering between
// random points of the navigation mesh.
#include "game/city/ai_character_control.h"

#include <algorithm>

#include "platform/random.h"
#include "platform/scene.h"

namespace {

// The motor's code lives with the physics backend; it is found by its class name, so the game
// links none of it.
dv::CharacterMotor* motor_of(const dv::Object& o) {
  // The cast is unchecked and relies on the type name alone; a null result stays null.
  return static_cast<dv::CharacterMotor*>(o.get_by_type_name(dv::CharacterMotor::kTypeName));
}

}  // namespace

// The routines are started by string in this class, so renaming one means changing those strings
// too; the compiler does not compare them.
void AICharacterControl::bind(dv::BindingTable& b) {
  DV_METHOD(b, AICharacterControl, DisableRagdoll);
  DV_ROUTINE(b, AICharacterControl, Check_near_objects);
  DV_ROUTINE(b, AICharacterControl, Random_agent_action);
  DV_ROUTINE(b, AICharacterControl, Random_agent_action_podbor);
  DV_ROUTINE(b, AICharacterControl, Talk_mode_active);
  DV_ROUTINE(b, AICharacterControl, agent_padenie_car);
  DV_ROUTINE(b, AICharacterControl, padenie_weakness);
}

void AICharacterControl::fields(dv::FieldTable& t) {
  using dv::FieldFlag;
  DV_FIELD(t, AICharacterControl, agent);
  DV_FIELD(t, AICharacterControl, character);
  DV_FIELD(t, AICharacterControl, playerRoot, FieldFlag::required);
  DV_FIELD(t, AICharacterControl, deathSoundClips, FieldFlag::pick_list);
  DV_FIELD(t, AICharacterControl, minBoundsPoint);
  DV_FIELD(t, AICharacterControl, maxBoundsPoint);
  DV_FIELD(t, AICharacterControl, boundsSize);
  DV_FIELD(t, AICharacterControl, m_AnimController);
  DV_FIELD(t, AICharacterControl, near_car);
  DV_FIELD(t, AICharacterControl, near_auto);
  DV_FIELD(t, AICharacterControl, action_timer);
  DV_FIELD(t, AICharacterControl, reaction_pause_timer);
  DV_FIELD(t, AICharacterControl, fear);
  DV_FIELD(t, AICharacterControl, weakness);
  DV_FIELD(t, AICharacterControl, human_action);
  DV_FIELD(t, AICharacterControl, talk_mode);
  DV_FIELD(t, AICharacterControl, talk_timer);
  DV_FIELD(t, AICharacterControl, my_right_hand, FieldFlag::required);
  DV_FIELD(t, AICharacterControl, bootle_pref, FieldFlag::required);
  DV_FIELD(t, AICharacterControl, phone_pref, FieldFlag::required);
  DV_FIELD(t, AICharacterControl, this_my_bootle);
  DV_FIELD(t, AICharacterControl, this_my_phone);
}

void AICharacterControl::on_start() {
  dv::Object& me = object();
  if (!agent) agent = me.get_in_children<dv::NavAgent>();
  if (!character) character = motor_of(me);
  if (!m_AnimController) m_AnimController = me.get_in_children<dv::Animator>();
  // The agent carries the body along; the motor turns it.
  if (auto* a = agent.get()) {
    a->update_position = true;
    a->update_rotation = false;
  }
  near_car = false;
  start_routine("Check_near_objects");
  start_routine("Random_agent_action");
  start_routine("Random_agent_action_podbor");
  action_timer = 0;
  weakness = false;
  // This stop sets no action_timer: the talk_timer countdown in on_update is what resumes the
  // agent.
  if (talk_mode) {
    stop_agent();
    start_routine("Talk_mode_active");
  }
  human_action = false;
}

void AICharacterControl::on_update() {
  // An update can still arrive after die() in the same frame, when the ragdoll already owns the
  // body.
  if (dead_) return;
  const float dt = delta_time();
  if (action_timer > 0) {
    action_timer -= dt;
    if (near_car) {
      // Turns level towards the car, so an upright body is never tipped.
      dv::Object* car = near_auto.get();
      if (car && !car->in_removal()) {
        dv::Vec3 at = car->position();
        at.y = object().position().y;
        object().look_at(at);
      }
    }
    // With 0.12 left and frames of 0.016 s, the first leaves 0.104 and the second 0.088, which
    // ends the stop. A stop therefore runs about 0.1 s short of the time it was given. end_stop
    // zeroes the timer, so it runs once per stop.
    if (action_timer <= kStopEndsAt) end_stop();
  }
  if (talk_timer > 0) {
    talk_timer -= dt;
    // Between 0.2 and 0.1 s the flag is held on so the animator can see it, while talk_mode still
    // keeps the random actions away. A long frame can jump the window: 0.25 less 0.2 leaves 0.05,
    // and the flag goes on and off in the same update.
    if (talk_timer <= kTalkEndsFrom) {
      if (auto* a = agent.get()) {
        a->resume();
        a->speed = kWalkSpeed;
      }
      set_anim(kTalkStop, true);
      if (talk_timer <= kTalkEndsAt) {
        set_anim(kTalkStop, false);
        talk_mode = false;
        talk_timer = 0;
      }
    }
  }
  // The last step may leave this slightly below zero, so readers test for <= 0 rather than for
  // equality.
  if (reaction_pause_timer > 0) reaction_pause_timer -= dt;

  dv::NavAgent* a = agent.get();
  // While a path is pending the agent may not be moving yet; going on would let MuckAbout take
  // that for an arrival and replace the destination.
  if (!a || !a->enabled() || a->path_pending()) return;
  MuckAbout();
  if (dv::CharacterMotor* motor = character.get()) {
    // The motor is fed on both branches, so on arrival it receives a zero move instead of keeping
    // its last one. At walking speed, 1.35 m/s of desired velocity reaches it as 0.675.
    if (a->remaining_distance() > a->stopping_distance)
      motor->move(a->desired_velocity() * kMotorShare, false, false);
    else
      motor->move({}, false, false);
  }
}

// The common end of the stops timed by action_timer, whichever routine began them. Clearing
// human_action lets Random_agent_action and the calm car check act again. The bottle is left to
// its own routine, which removes it 4.6 s into a 5 s drink, before an undisturbed stop ends.
void AICharacterControl::end_stop() {
  if (auto* a = agent.get()) {
    a->resume();
    a->speed = fear ? kFrightenedSpeed : kWalkSpeed;
  }
  set_anim(kPhoneLook, false);
  if (dv::Object* phone = this_my_phone.get()) phone->destroy();
  this_my_phone = nullptr;
  near_car = false;
  human_action = false;
  action_timer = 0;
}

// Sets no timer, so the caller must see that action_timer or talk_timer is running; the code that
// ends those timers also restores the speed zeroed here.
void AICharacterControl::stop_agent() {
  if (auto* a = agent.get()) {
    a->stop();
    a->speed = 0;
  }
}

void AICharacterControl::set_anim(std::string_view name, bool on) {
  if (auto* anim = m_AnimController.get()) anim->set_bool(name, on);
}

// Low desired velocity serves as the sign of arrival. When no point is found nothing is recorded,
// and the next update simply tries again.
void AICharacterControl::MuckAbout() {
  dv::NavAgent* a = agent.get();
  if (!a || a->desired_velocity().length() >= kNewDestinationBelow) return;
  const std::optional<dv::Vec3> to = GetRandomTargetPoint();
  if (!to) return;
  // A new destination does not end a stop: the pedestrian walks there once it resumes.
  const bool held = a->is_stopped();
  if (a->set_destination(*to) && held) a->stop();
}

// Computes the mesh's bounding box once, then draws a point in it and snaps that to nearby
// walkable mesh. The box is kept while boundsSize is not negative, so a mesh that changes later is
// still sampled within the old box.
std::optional<dv::Vec3> AICharacterControl::GetRandomTargetPoint() {
  dv::Navigation& nav = runtime().navigation();
  if (boundsSize < 0) {
    const dv::NavTriangulation mesh = nav.triangulation();
    // No mesh yet gives no box: the box stays to be computed, and nothing is drawn from it.
    if (mesh.vertices.empty()) return std::nullopt;
    // Starting from inverted infinities lets the first vertex set both corners. Vertices (0,0,0)
    // and (3,0,4) give exactly those corners and a boundsSize of 5; a single vertex gives 0, which
    // still counts as computed.
    constexpr float inf = std::numeric_limits<float>::infinity();
    minBoundsPoint = {inf, inf, inf};
    maxBoundsPoint = {-inf, -inf, -inf};
    for (const dv::Vec3& v : mesh.vertices) {
      minBoundsPoint = {std::min(minBoundsPoint.x, v.x), std::min(minBoundsPoint.y, v.y),
                        std::min(minBoundsPoint.z, v.z)};
      maxBoundsPoint = {std::max(maxBoundsPoint.x, v.x), std::max(maxBoundsPoint.y, v.y),
                        std::max(maxBoundsPoint.z, v.z)};
    }
    boundsSize = dv::distance(minBoundsPoint, maxBoundsPoint);
  }
  dv::Random& r = random();
  const dv::Vec3 probe{r.range_float(minBoundsPoint.x, maxBoundsPoint.x),
                       r.range_float(minBoundsPoint.y, maxBoundsPoint.y),
                       r.range_float(minBoundsPoint.z, maxBoundsPoint.z)};
  dv::Vec3 on_mesh;
  // The search radius is 1% of the diagonal: a flat box of 300 by 400 has a diagonal of 500 and a
  // radius of 5. A probe over a gap wider than that finds nothing.
  if (!nav.sample_position_in_areas(probe, boundsSize * kSampleRadiusShare, kWalkableAreas,
                                    &on_mesh))
    return std::nullopt;
  return on_mesh;
}

// Applies no distance limit; callers compare the result with their own range. Since near_auto
// changes even for a distant car, on_update relies on near_car to decide whether to turn towards
// it.
dv::Object* AICharacterControl::findNearObject(const std::string& tagName) {
  dv::Object* kept = nullptr;
  float best = std::numeric_limits<float>::infinity();
  const dv::Vec3 me = object().position();
  for (dv::Object* o : scene().find_all_with_tag(tagName)) {
    if (!o->active_in_hierarchy() || o->in_removal()) continue;
    const float d = dv::distance(me, o->position());
    if (d < best) {  // the first of equally near objects wins
      best = d;
      kept = o;
      near_auto = o;
    }
  }
  return kept;
}
