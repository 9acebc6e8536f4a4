// Getting into and out of the car, and telling the game where at the car the player stands.
#include <array>
#include <string_view>
#include <utility>

#include "platform/character.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene_names.h"
#include "platform/vehicle.h"

namespace dv {

namespace {

constexpr int kHandle = 6;
constexpr std::array<std::pair<std::string_view, int>, 6> kVolumes{{
    {"OpenCar_BaggageTrigger", 1},
    {"OpenCar_BonnetTrigger", 2},
    {"OpenCar_FRDoorTrigger", 3},
    {"OpenCar_BRDoorTrigger", 4},
    {"OpenCar_BLDoorTrigger", 5},
    {"HandleTrigger", kHandle},
}};

void show(Object* o, bool on) {
  if (o) o->set_active(on);
}

}  // namespace

int CarEntry::volume_value(std::string_view tag) {
  for (auto& [t, v] : kVolumes)
    if (t == tag) return v;
  return 0;
}

bool CarEntry::is_car_volume(const Collider& c) const {
  if (volume_value(c.object().tag()) == 0) return false;
  // Another car's volumes (a copy of the same model) are not ours.
  Object* mine = car.get();
  return !mine || &c.object() == mine || c.object().is_descendant_of(*mine);
}

void CarEntry::on_trigger_enter(Collider& other) { in_volume(other); }
void CarEntry::on_trigger_stay(Collider& other) { in_volume(other); }

void CarEntry::in_volume(Collider& other) {
  CarEntryLink* link = runtime().car_entry_link();
  if (!link || seated_ || !is_car_volume(other)) return;
  int value = volume_value(other.object().tag());
  if (value == kHandle) {
    if (handle_.get() != &other.object()) mark_handle(false);
    handle_ = Ref<Object>(other.object());
    in_handle_ = true;
    link->set_opencar_trigger_control(kHandle);
    show(link->get_in_vehicle_button(), true);
  } else if (!in_handle_ && !link->open_element()) {
    // At a handle getting in comes first; a part volume touching it offers nothing there.
    link->set_opencar_trigger_control(value);
  }
}

void CarEntry::on_trigger_exit(Collider& other) {
  CarEntryLink* link = runtime().car_entry_link();
  if (!link || seated_ || !is_car_volume(other)) return;
  const bool handle = volume_value(other.object().tag()) == kHandle;
  if (!handle && in_handle_) return;  // still at the handle
  link->set_opencar_trigger_control(0);
  if (handle) {
    in_handle_ = false;
    show(link->get_in_vehicle_button(), false);
    mark_handle(false);
  }
}

// Shown while getting in is offered at that handle: the button shows and no one is seated.
void CarEntry::mark_handle(bool on) {
  if (Object* h = handle_.get())
    if (Object* m = h->child(names::kHandleMarker); m && m->active_self() != on) m->set_active(on);
  if (!on) handle_ = {};
}

void CarEntry::on_update() {
  CarEntryLink* link = runtime().car_entry_link();
  if (!link) return;
  if (handle_) {
    const Object* button = link->get_in_vehicle_button();
    const bool offered = in_handle_ && !seated_ && button && button->active_in_hierarchy();
    if (Object* h = handle_.get())
      if (Object* m = h->child(names::kHandleMarker); m && m->active_self() != offered)
        m->set_active(offered);
  }
  if (!seated_ && in_handle_ && link->driving())
    seat_character(true);
  else if (seated_ && !link->driving())
    seat_character(false);
}

void CarEntry::seat_character(bool in) {
  Object* car_obj = car.get();
  if (!car_obj) return;
  Object& me = object();
  CarEntryLink* link = runtime().car_entry_link();
  auto* vc = car_obj->get<VehicleController>();
  auto* manager = scene().find_component<VehicleManager>();
  auto* rb = me.get<Rigidbody>();
  if (in) {
    // The character rides hidden in the seat; its own body, colliders and walking are off.
    switched_off_.clear();
    std::vector<Component*> parts;
    me.get_all_in_children(parts);
    for (Component* c : parts) {
      bool off = dynamic_cast<Collider*>(c) || dynamic_cast<MeshRenderer*>(c) ||
                 dynamic_cast<SkinnedMeshRenderer*>(c) || dynamic_cast<CharacterMotor*>(c) ||
                 dynamic_cast<CharacterUserControl*>(c);
      if (off && c->enabled()) {
        c->set_enabled(false);
        switched_off_.emplace_back(c);
      }
    }
    if (rb) {
      was_kinematic_ = rb->is_kinematic();
      rb->set_kinematic(true);
      rb->set_velocity({});
    }
    me.set_parent(seat.get() ? seat.get() : car_obj, false);
    me.set_local_position({});
    me.set_local_rotation({});
    seated_ = true;
    // Seated is away from every volume: nothing is offered at the car while driving.
    in_handle_ = false;
    mark_handle(false);
    if (link) {
      link->set_opencar_trigger_control(0);
      show(link->get_in_vehicle_button(), false);
    }
    if (vc) vc->set_driver(this);
    if (manager) manager->set_driving(true);
    return;
  }
  me.set_parent(nullptr, true);
  const Vec3 at = exit_place(*car_obj);
  const float heading = exit_point.get() ? exit_point->heading() : car_obj->heading();
  me.set_position(at);
  me.set_rotation(Quat::euler(0, heading, 0));
  for (auto& ref : switched_off_)
    if (Component* c = ref.get()) c->set_enabled(true);
  switched_off_.clear();
  if (rb) {
    rb->set_kinematic(was_kinematic_);
    rb->set_velocity({});
  }
  seated_ = false;
  if (vc) vc->set_driver(nullptr);
  if (manager) manager->set_driving(false);
}

Vec3 CarEntry::exit_place(Object& car_obj) const {
  // Beside the driver's door (the exit point, else on the left), else the other side, the back
  // or the front, whichever is clear of walls; with the car boxed in, the nearest clear place.
  const Vec3 c = car_obj.position(), right = car_obj.right(), fwd = car_obj.forward();
  const Vec3 lift{0, 0.2f, 0};
  const Vec3 left_side = exit_point.get() ? exit_point->position() : c - right * 2.0f + lift;
  const Vec3 local = left_side - c;
  const Vec3 right_side = left_side - right * (2 * dot(local, right));
  const Vec3 candidates[] = {left_side, right_side, c - fwd * 3.3f + lift, c + fwd * 3.3f + lift};
  Physics& physics = runtime().physics();
  auto clear = [&](Vec3 p) {
    return clear_at(physics, {p + Vec3{0, 0.6f, 0}, p + Vec3{0, 1.3f, 0}}, 0.3f, &car_obj);
  };
  for (Vec3 p : candidates)
    if (clear(p)) return p;
  return nearest_clear_place(left_side, 0.75f, 15, clear).value_or(left_side);
}

void CarEntry::fields(FieldTable& t) {
  DV_FIELD(t, CarEntry, car);
  DV_FIELD(t, CarEntry, seat);
  DV_FIELD(t, CarEntry, exit_point);
  t.add("switched_off", &CarEntry::switched_off_);
  t.add("handle", &CarEntry::handle_);
}

}  // namespace dv
