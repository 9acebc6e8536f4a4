/*
 * Keeps a list of text labels in the current language, writing them at the start and again only
 * when an update finds a language other than the last one written.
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
  // Only exactly 1 gives Russian; 0 and 2 both give English.
  for (auto& l : labels)
    if (l.text) l.text->text = language == 1 ? l.russian : l.english;
}

void Control_labels::fields(dv::FieldTable& t) {
  t.add("garage_controller", &Control_labels::garage_controller);
  t.add("labels", &Control_labels::labels, [](dv::FieldTable& e) {
    e.add("text", &Label::text);
    e.add("english", &Label::english);
    e.add("russian", &Label::russian);
  });
}
