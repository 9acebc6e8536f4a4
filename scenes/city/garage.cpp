#include "scenes/city/city_parts.h"

namespace dv {

void build_city_garage(Scene&, const Config&, CityParts&) {}

}  // namespace dv
