/*
 * Turns a still prop into a falling one on its first accepted hit and schedules its removal.
 * on_collision_enter decides who hit it; make_loose then adds the body, the removal timer and the
 * sound emitter, and sound_and_extra plays the crash and leaves the optional copy. The order
 * matters, because the audio source that the hit branches tune exists only after make_loose.
 */
#include "game/city/body_for_objects_and_destroy.h"

#include "platform/scene.h"
#include "platform/scene_names.h"

namespace {

// The hitting side is the collider's object; a car's or a person's collider may sit on a part
// below the tagged root, whose body then is the tagged one.
bool tagged(const dv::Collision& hit, std::string_view tag) {
  if (const auto* o = hit.other.get(); o && o->compare_tag(tag)) return true;
  const auto* body = hit.rigidbody.get();
  return body && body->object().compare_tag(tag);
}

}  // namespace

void Body_forObjects_and_destroy::bind(dv::BindingTable& b) {
  DV_METHOD(b, Body_forObjects_and_destroy, Destroystart);
}

void Body_forObjects_and_destroy::fields(dv::FieldTable& t) {
  DV_FIELD(t, Body_forObjects_and_destroy, vehicle_s);
  DV_FIELD(t, Body_forObjects_and_destroy, humans_s);
  DV_FIELD(t, Body_forObjects_and_destroy, destroytime);
  DV_FIELD(t, Body_forObjects_and_destroy, mass_object);
  DV_FIELD(t, Body_forObjects_and_destroy, DestroySound);
  DV_FIELD(t, Body_forObjects_and_destroy, DestroyAudio);
  DV_FIELD(t, Body_forObjects_and_destroy, template_instantiate);
  DV_FIELD(t, Body_forObjects_and_destroy, template_object);
}

// The body itself is the record of having been hit, so there is no separate flag. A prop that
// already has a body for another reason counts as loose and ignores hits.
bool Body_forObjects_and_destroy::loose() const { return object().get<dv::Rigidbody>() != nullptr; }

void Body_forObjects_and_destroy::on_collision_enter(const dv::Collision& hit) {
  if (vehicle_s && tagged(hit, dv::names::kVehicleTag) && !loose()) {
    make_loose();
    if (auto* a = DestroyAudio.get()) {
      // The source is set up before sound_and_extra starts it, so the crash is heard with this
      // curve from its beginning.
      a->rolloff = dv::Rolloff::custom;
      a->custom_curve.assign(kCarHitCurve.begin(), kCarHitCurve.end());
      a->max_distance = kCarHitMaxDistance;
      a->spatial_blend = 1;
    }
    sound_and_extra();
  }
  // A car's hit above has given the prop its body already, so it is not hit twice.
  if (humans_s && (tagged(hit, dv::names::kPlayerTag) || tagged(hit, dv::names::kHumanTag)) &&
      !loose()) {
    make_loose();
    if (auto* a = DestroyAudio.get()) a->min_distance = kPersonHitMinDistance;
    sound_and_extra();
  }
}

void Body_forObjects_and_destroy::make_loose() {
  dv::Object& prop = object();
  prop.add<dv::Rigidbody>().mass = mass_object;
  // Called by name, so the text must match the method registered in bind. The countdown starts at
  // the hit, not when the prop comes to rest.
  invoke("Destroystart", destroytime);
  dv::Object& emitter = scene().create(kEmitterName);
  emitter.set_position(prop.position());
  emitter.set_rotation(prop.rotation());
  emitter.set_parent(&prop, true);
  DestroyAudio = &emitter.add<dv::AudioSource>();
}

void Body_forObjects_and_destroy::sound_and_extra() {
  if (auto* a = DestroyAudio.get()) {
    a->clip = DestroySound;
    a->loop = false;
    a->play();
  }
  // Works as a one-time switch: it is cleared below even when the template is gone, so a later
  // call leaves nothing more.
  if (!template_instantiate) return;
  if (const auto* t = template_object.get()) {
    dv::Object& copy = scene().instantiate(*t, object().position(), object().rotation());
    copy.set_active(true);
  }
  template_instantiate = false;
}

void Body_forObjects_and_destroy::Destroystart() { object().destroy(); }
