/*
 * Finds the number through dynamic_cast, so the garage's concrete class stays unknown here.
 */
#include "game/play/language.h"

float language_of(const dv::Object* garage) {
  if (!garage) return 0;
  for (auto& c : garage->components())
    if (auto* source = dynamic_cast<const LanguageSource*>(c.get())) return source->language_number();
  return 0;
}
