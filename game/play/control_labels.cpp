#include "game/play/control_labels.h"

#include "game/play/language.h"

void Control_labels::on_start() { write(language_of(garage_controller.get())); }

void Control_labels::on_update() {
  float language = language_of(garage_controller.get());
  if (language != written_) write(language);
}

void Control_labels::write(float language) {
  written_ = language;
  for (auto& l : labels)
    if (l.text) l.text->text = language == 1 ? l.russian : l.english;
}
