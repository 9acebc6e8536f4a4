#pragma once
// Where the play behaviours read the language number from. Garage_controller implements it; the
// play side only knows this interface, so it can be built and tested without the garage.
#include "platform/scene.h"

struct LanguageSource {
  virtual ~LanguageSource() = default;
  virtual float language_number() const = 0;
};

// The language number given by the first component of `garage` that is a LanguageSource
// (0 when there is no such object or component).
float language_of(const dv::Object* garage);
