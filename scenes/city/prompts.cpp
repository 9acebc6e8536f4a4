#include "scenes/city/city_parts.h"

namespace dv {

void build_city_prompts(Scene&, const Config&, CityParts&) {}

}  // namespace dv
