#include "scenes/scenes.h"

namespace dv {

void build_start_menu(Scene&, const Config&) {}

}  // namespace dv
