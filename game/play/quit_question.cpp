/*
 * Opens and closes a yes/no panel on the pause key. The panel's own active state is the one record
 * of whether the question is open, so the key and the buttons work from the same answer.
 */
#include "game/play/quit_question.h"

#include "game/play/pref_keys.h"
#include "platform/fields.h"
#include "platform/input.h"

bool Quit_question::asking() const {
  const dv::Object* p = panel.get();
  return p && p->active_self();
}

void Quit_question::on_start() {
  if (dv::Object* p = panel.get()) p->set_active(false);
}

void Quit_question::on_update() {
  if (!runtime().input().pressed(dv::Action::pause)) return;
  if (asking())
    No();
  else
    Ask();
}

// The texts are written at each opening and before the panel shows, so they follow the language
// number stored at that moment: 1 gives Russian, another number English.
void Quit_question::Ask() {
  // In the language the menu wrote its texts in.
  const bool ru = keys::read(store(), keys::language) == 1;
  if (dv::Text* t = text_question.get()) t->text = ru ? "Выйти из игры?" : "Quit the game?";
  if (dv::Text* t = text_yes.get()) t->text = ru ? "да" : "yes";
  if (dv::Text* t = text_no.get()) t->text = ru ? "нет" : "no";
  if (dv::Object* p = panel.get()) p->set_active(true);
}

void Quit_question::Yes() { runtime().request_quit(); }

void Quit_question::No() {
  if (dv::Object* p = panel.get()) p->set_active(false);
}

void Quit_question::bind(dv::BindingTable& b) {
  DV_METHOD(b, Quit_question, Ask);
  DV_METHOD(b, Quit_question, Yes);
  DV_METHOD(b, Quit_question, No);
}

void Quit_question::fields(dv::FieldTable& t) {
  DV_FIELD(t, Quit_question, panel, dv::FieldFlag::required);
  DV_FIELD(t, Quit_question, text_question);
  DV_FIELD(t, Quit_question, text_yes);
  DV_FIELD(t, Quit_question, text_no);
}
