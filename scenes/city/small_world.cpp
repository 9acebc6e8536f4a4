#include "scenes/city/city_parts.h"

namespace dv {

void build_city_small_world(Scene&, const Config&, CityParts&) {}

}  // namespace dv
