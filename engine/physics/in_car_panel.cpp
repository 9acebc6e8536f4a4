// The in-car panel: the speed, and the get-out button while getting out is allowed.
#include <cmath>
#include <string>

#include "platform/ui.h"
#include "platform/vehicle.h"

namespace dv {

// The panel's own limit for getting out, on the speed it shows.
constexpr int kExitSpeedKmh = 20;

void InCarPanel::on_update() {
  CarEntryLink* link = runtime().car_entry_link();
  bool driving = link && link->driving();
  if (Object* p = panel.get()) p->set_active(driving);
  VehicleController* vc = vehicle.get();
  // Whole km/h, as shown: "below 20" is then the same on the panel and for the button.
  int shown = vc ? static_cast<int>(std::fabs(vc->speed_kmh())) : 0;
  if (Text* t = speed_text.get()) t->text = std::to_string(shown);
  if (Object* b = get_out_button.get())
    b->set_active(driving && link->exit_possible() && shown < kExitSpeedKmh);
}

void InCarPanel::remap(const Remap& r) {
  r.apply(vehicle);
  r.apply(speed_text);
  r.apply(get_out_button);
  r.apply(panel);
}

}  // namespace dv
