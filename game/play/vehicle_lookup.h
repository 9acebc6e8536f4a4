#pragma once
// Reaching the vehicle package's components. They are found by their class names, so the game's
// behaviours depend only on the package's declarations and not on the library behind them.
#include "platform/scene.h"
#include "platform/vehicle.h"

template <class T>
T* package_component(const dv::Object& o) {
  return static_cast<T*>(o.get_by_type_name(T::kTypeName));
}

inline dv::PlayerCamera* player_camera_of(const dv::Object& o) {
  return package_component<dv::PlayerCamera>(o);
}

// The vehicle camera of the package's manager, or null when the scene has none.
inline dv::VehicleCamera* vehicle_camera_in(const dv::Scene& s) {
  for (auto* o : s.objects())
    if (auto* m = package_component<dv::VehicleManager>(*o)) return m->vehicle_camera.get();
  return nullptr;
}
