#include "scenes/scenes.h"

namespace dv {

void build_city(Scene&, const Config&) {}

}  // namespace dv
