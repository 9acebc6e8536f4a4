/*
 * Hands the 32 distances to this object's camera, and does nothing where there is none.
 */
#include "game/play/world/layer_distance.h"

#include "platform/fields.h"
#include "platform/render.h"

void Layer_Distance::apply() {
  if (auto* camera = object().get<dv::Camera>()) camera->layer_cull_distances = distances;
}

void Layer_Distance::fields(dv::FieldTable& t) { DV_FIELD(t, Layer_Distance, distances); }
