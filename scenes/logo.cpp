#include "scenes/scenes.h"

namespace dv {

// Filled by the logo's own work; an empty scene until then.
void build_logo(Scene&, const Config&) {}

}  // namespace dv
