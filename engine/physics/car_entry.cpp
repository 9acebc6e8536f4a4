// Getting into and out of the car, and telling the game where at the car the player stands.
#include <array>
#include <string_view>
#include <utility>

#include "platform/character.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/render.h"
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
    in_handle_ = true;
    link->set_opencar_trigger_control(kHandle);
    show(link->get_in_vehicle_button(), true);
  } else if (!link->open_element()) {
    link->set_opencar_trigger_control(value);
  }
}

void CarEntry::on_trigger_exit(Collider& other) {
  CarEntryLink* link = runtime().car_entry_link();
  if (!link || seated_ || !is_car_volume(other)) return;
  link->set_opencar_trigger_control(0);
  if (volume_value(other.object().tag()) == kHandle) {
    in_handle_ = false;
    show(link->get_in_vehicle_button(), false);
  }
}

void CarEntry::on_update() {
  CarEntryLink* link = runtime().car_entry_link();
  if (!link) return;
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
                 dynamic_cast<CharacterMotor*>(c) || dynamic_cast<CharacterUserControl*>(c);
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
    if (link) {
      link->set_opencar_trigger_control(0);
      show(link->get_in_vehicle_button(), false);
    }
    if (vc) vc->set_driver(this);
    if (manager) manager->set_driving(true);
    return;
  }
  me.set_parent(nullptr, true);
  Vec3 at;
  float heading;
  if (Object* exit = exit_point.get()) {
    at = exit->position();
    heading = exit->heading();
  } else {
    // Beside the driver's door, on the left.
    at = car_obj->position() - car_obj->right() * 2.0f + Vec3{0, 0.2f, 0};
    heading = car_obj->heading();
  }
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

void CarEntry::fields(FieldTable& t) {
  t.add("car", &CarEntry::car);
  t.add("seat", &CarEntry::seat);
  t.add("exit_point", &CarEntry::exit_point);
  t.add("switched_off", &CarEntry::switched_off_);
}

}  // namespace dv
