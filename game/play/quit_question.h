#pragma once
// The start menu's question before the game closes: the pause key (Escape, the pad's Back)
// asks "quit the game?"; yes quits as the application does, no (or the key again) stays.
#include "platform/frame.h"
#include "platform/ui.h"

class Quit_question : public dv::Behaviour {
  DV_COMPONENT(Quit_question)
 public:
  dv::Ref<dv::Object> panel;
  dv::Ref<dv::Text> text_question, text_yes, text_no;

  void fields(dv::FieldTable& t) override;
  void bind(dv::BindingTable& b) override;
  void on_start() override;
  void on_update() override;
  void Ask();
  void Yes();
  void No();
  bool asking() const;
};
