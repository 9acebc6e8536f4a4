// GameControl: the car's opening parts, offered by where the player stands and turned in place.
#include <algorithm>
#include <cmath>

#include "game/play/game_control.h"

using dv::Vec3;

// The order is fixed: part_of finds a row by trigger number minus one, so trigger n must stand in
// row n. Poses are absolute local angles, not offsets from the closed pose: the boot goes from -90
// to -24 about x, a turn of 66 degrees. The left door swings the opposite way from the right ones,
// hence its positive angle.
const std::array<GameControl::Part, 5> GameControl::kParts{{
    {1, "OpenCar_BaggageTrigger", &GameControl::open_baggage_trigger, &GameControl::car_baggage,
     &GameControl::baggageOpen, {-24, 0, 0}, "open boot", "close boot",
     "открыть багажник", "закрыть багажник"},
    {2, "OpenCar_BonnetTrigger", &GameControl::open_bonnet_trigger, &GameControl::car_bonnet,
     &GameControl::bonnetOpen, {-142, 0, 0}, "open bonnet", "close bonnet", "открыть капот",
     "закрыть капот"},
    {3, "OpenCar_FRDoorTrigger", &GameControl::open_FR_door_trigger, &GameControl::car_FR_door,
     &GameControl::FRDoorOpen, {-90, -70, 0}, "open door", "close door", "открыть дверь",
     "закрыть дверь"},
    {4, "OpenCar_BRDoorTrigger", &GameControl::open_BR_door_trigger, &GameControl::car_BR_door,
     &GameControl::BRDoorOpen, {-90, -70, 0}, "open door", "close door", "открыть дверь",
     "закрыть дверь"},
    {5, "OpenCar_BLDoorTrigger", &GameControl::open_BL_door_trigger, &GameControl::car_BL_door,
     &GameControl::BLDoorOpen, {-90, 70, 0}, "open door", "close door", "открыть дверь",
     "закрыть дверь"},
}};

namespace {
constexpr const char* kDriveEn = "drive";
constexpr const char* kDriveRu = "за руль";

// References left unset are skipped, so a car without one of the parts or volumes still works.
void set_active(const dv::Ref<dv::Object>& o, bool on) {
  if (o) o->set_active(on);
}
}  // namespace

// Numbers 1 to 5 give rows 0 to 4. Null covers 0 (no part), kHandleTrigger and anything else, so
// callers can pass the raw trigger number.
const GameControl::Part* GameControl::part_of(std::int32_t trigger) {
  if (trigger < 1 || trigger > static_cast<std::int32_t>(kParts.size())) return nullptr;
  return &kParts[static_cast<std::size_t>(trigger - 1)];
}

void GameControl::turn_towards(dv::Object& part, Vec3 pose, float speed, float dt) {
  const dv::Quat q = part.local_rotation();
  const dv::Quat t = dv::Quat::euler(pose);
  // The dot product of two unit quaternions is the cosine of half the angle between them. The
  // absolute value is needed because q and -q are the same rotation, and the cap keeps rounding
  // from handing acos a value above 1.
  const float c = std::min(std::fabs(dv::dot(q, t)), 1.0f);
  // Below about 0.16 degrees the part snaps to the pose, which also keeps the division by the
  // angle further down away from zero.
  if (c > 0.999999f) {
    part.set_local_rotation(t);
    return;
  }
  const float a = 2 * std::acos(c) * dv::kRadToDeg;
  // The fraction is this frame's turn over the angle left: at 100 degrees per second, a 0.02
  // second frame and 50 degrees to go, it is 0.04. The cap at 1 prevents overshoot.
  part.set_local_rotation(dv::slerp(q, t, std::min(1.0f, speed * dt / a)));
}

// Maps the trigger number to what is shown: the handle hides everything, 0 turns all volumes on
// again, and a part shows its button and leaves only its own volume on. Far from the car or while
// driving, only the button is touched.
void GameControl::offer_parts() {
  if (!active_open_elements || driving) {
    set_active(button_open_carElements, false);
    return;
  }
  const bool ru = russian();
  if (button_incar_text) button_incar_text->text = ru ? kDriveRu : kDriveEn;
  if (opencar_trigger_control == kHandleTrigger) {
    set_active(button_open_carElements, false);
    for (auto& p : kParts) set_active(this->*p.volume, false);
  } else if (opencar_trigger_control == 0) {
    set_active(button_open_carElements, false);
    for (auto& p : kParts) set_active(this->*p.volume, true);
    if (openbut_text) openbut_text->text.clear();
  } else if (const Part* offered = part_of(opencar_trigger_control); offered && !open_element) {
    set_active(button_open_carElements, true);
    for (auto& p : kParts) set_active(this->*p.volume, &p == offered);
    const bool is_open = this->*offered->open;
    openclose = !is_open;
    if (openbut_text)
      openbut_text->text = is_open ? (ru ? offered->close_ru : offered->close_en)
                                   : (ru ? offered->open_ru : offered->open_en);
  }
}

// Turns the flagged parts shut until the timer ends and only then clears the flags, since a part
// whose flag is down is no longer turned. The timer must outlast the widest turn: 70 degrees at 80
// per second take under a second, and the callers give two or three.
void GameControl::close_all(float dt) {
  set_active(button_open_carElements, false);
  close_all_elements_timer -= dt;
  for (auto& p : kParts)
    if (this->*p.open && this->*p.object) turn_towards(*(this->*p.object), kClosedPose, kCloseAllSpeed, dt);
  if (close_all_elements_timer <= 0) {
    set_active(button_open_carElements, true);
    close_all_elements = false;
    for (auto& p : kParts) this->*p.open = false;
  }
}

// The open flag picks the direction for the whole turn and flips only when the timer ends;
// flipping it sooner would send the part back. Two seconds at kOpenSpeed allow 200 degrees, so the
// part is at rest well before that.
void GameControl::animate_button(float dt) {
  set_active(button_open_carElements, false);
  open_element_timer -= dt;
  if (const Part* p = part_of(opencar_trigger_control)) {
    // Remembered so that the flag can still be flipped at the end if the trigger number no longer
    // names a part by then.
    current_trigger = opencar_trigger_control;
    if (auto* part = (this->*p->object).get()) {
      if (this->*p->open)
        turn_towards(*part, kClosedPose, kCloseSpeed, dt);
      else
        turn_towards(*part, p->open_pose, kOpenSpeed, dt);
    }
  }
  if (open_element_timer <= 0) {
    set_active(button_open_carElements, true);
    if (const Part* p = part_of(current_trigger)) this->*p->open = !(this->*p->open);
    open_element = false;
  }
}
