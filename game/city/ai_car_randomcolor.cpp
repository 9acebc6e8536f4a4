#include "game/city/ai_car_randomcolor.h"

#include "platform/random.h"
#include "platform/scene.h"

void AIcar_randomcolor::fields(dv::FieldTable& t) {
  DV_FIELD(t, AIcar_randomcolor, thisRenderer);
  DV_FIELD(t, AIcar_randomcolor, car_colors, dv::FieldFlag::pick_list);
}

void AIcar_randomcolor::on_start() {
  // A body of many panels is drawn by the renderers below it: the first one stands for all.
  dv::MeshRenderer* r = object().get_in_children<dv::MeshRenderer>(true);
  thisRenderer = r;
  if (!r || car_colors.empty()) return;
  // Copies of a car share one material: this body takes a copy of its own, and each of its
  // panels that showed the shared one shows the copy.
  const std::shared_ptr<dv::Material> shared = r->material;
  material_ = shared ? std::make_shared<dv::Material>(*shared) : std::make_shared<dv::Material>();
  std::vector<dv::MeshRenderer*> panels;
  object().get_all_in_children(panels);
  for (dv::MeshRenderer* m : panels)
    if (m == r || (shared && m->material == shared)) m->material = material_;
  const int pick = random().range_int(0, static_cast<int>(car_colors.size()));
  material_->color = car_colors[static_cast<std::size_t>(pick)];
}
