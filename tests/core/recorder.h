/*
 * Engine calls and bound methods alike go through note, which appends id, a colon and the call to
 * a list the test owns. Tests match these strings exactly, so the wording and the order of entries
 * are part of what they check.
 */
#pragma once
// A behaviour that writes down every engine call it gets.
#include <string>
#include <vector>

#include "platform/frame.h"

namespace dv::test {

class Recorder : public Behaviour {
  DV_COMPONENT(Recorder)
 public:
  std::vector<std::string>* out = nullptr;
  std::string id;
  void note(const std::string& what) {
    // Without a list the call is dropped, so a recorder can also serve as silent filler.
    if (out) out->push_back(id + ":" + what);
  }
  void on_create() override { note("create"); }
  void on_start() override { note("start"); }
  void on_update() override { note("update"); }
  void on_fixed_update() override { note("fixed"); }
  void on_late_update() override { note("late"); }
  void on_application_quit() override { note("quit"); }
  void Ping() { note("ping"); }
  void Count(int n) { note("count " + std::to_string(n)); }
  void Scale(float f) { note("scale " + std::to_string(f)); }
  void Flag(bool b) { note(b ? "flag on" : "flag off"); }
  void bind(BindingTable& t) override {
    DV_METHOD(t, Recorder, Ping);
    DV_METHOD(t, Recorder, Count);
    DV_METHOD(t, Recorder, Scale);
    DV_METHOD(t, Recorder, Flag);
  }
};

}  // namespace dv::test
