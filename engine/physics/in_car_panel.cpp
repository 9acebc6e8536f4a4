// The in-car panel: the speed, and the get-out button while getting out is allowed.
#include <cmath>
#include <string>

#include "platform/fields.h"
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

void InCarPanel::fields(FieldTable& t) {
  DV_FIELD(t, InCarPanel, vehicle);
  DV_FIELD(t, InCarPanel, speed_text);
  DV_FIELD(t, InCarPanel, get_out_button);
  DV_FIELD(t, InCarPanel, panel);
}

}  // namespace dv
