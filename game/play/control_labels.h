#pragma once
// The labels of the on-screen controls, written in the language in force: at the first frame and
// whenever the language number changes.
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/ui.h"

class Control_labels : public dv::Behaviour {
  DV_COMPONENT(Control_labels)
 public:
  struct Label {
    dv::Ref<dv::Text> text;
    std::string english;
    std::string russian;
  };
  dv::Ref<dv::Object> garage_controller;
  std::vector<Label> labels;

  void fields(dv::FieldTable& t) override;
  void on_start() override;
  void on_update() override;

 private:
  void write(float language);
  float written_ = -1;
};
