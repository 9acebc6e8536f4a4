/*
 * Compares the garage's language number with the last one written on each frame, and rewrites the
 * label texts only when the two differ.
 */
#include "game/play/control_labels.h"

#include "game/play/language.h"
#include "platform/fields.h"

void Control_labels::on_start() { write(language_of(garage_controller.get())); }

void Control_labels::on_update() {
  float language = language_of(garage_controller.get());
  if (language != written_) write(language);
}

void Control_labels::write(float language) {
  written_ = language;
  // Language 1 picks the Russian text; any other number picks the English.
  for (auto& l : labels)
    if (l.text) l.text->text = language == 1 ? l.russian : l.english;
}

void Control_labels::fields(dv::FieldTable& t) {
  DV_FIELD(t, Control_labels, garage_controller);
  DV_FIELD(t, Control_labels, labels, [](dv::FieldTable& e) {
    DV_FIELD(e, Label, text);
    DV_FIELD(e, Label, english);
    DV_FIELD(e, Label, russian);
  });
}
