/*
 * Turns calls kept as data (an object, a behaviour's class name, a method name and an argument)
 * into real calls. A BoundCall is resolved in steps: the object, the behaviour on it, then the
 * method in that class's table, which is filled through bind on first use and cached by type name.
 * A failed step makes call log an error and return false, while check takes the same steps without
 * calling and throws.
 */
#include "platform/bindings.h"

#include <stdexcept>

#include "platform/frame.h"
#include "platform/log.h"

namespace dv {

const BindingTable::Method* BindingTable::find_method(std::string_view name) const {
  auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : &it->second;
}

const BindingTable::RoutineStart* BindingTable::find_routine(std::string_view name) const {
  auto it = routines_.find(name);
  return it == routines_.end() ? nullptr : &it->second;
}

std::vector<std::string> BindingTable::method_names() const {
  std::vector<std::string> out;
  for (auto& [k, _] : methods_) out.push_back(k);
  return out;
}

// A float is cut towards zero, so 2.9 gives 2 and -2.9 gives -2; an argument that is no number or
// bool gives 0.
int BindingTable::arg_int(const Arg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  return 0;
}

float BindingTable::arg_float(const Arg& a) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1.0f : 0.0f;
  return 0;
}

bool BindingTable::arg_bool(const Arg& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (auto* i = std::get_if<int>(&a)) return *i != 0;
  if (auto* f = std::get_if<float>(&a)) return *f != 0;
  return false;
}

// One instance's bind fills the table used for every instance of that type name, so what it
// registers must not depend on the instance's state.
const BindingTable& Bindings::table(const Behaviour& b) {
  auto key = std::string(b.type_name());
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  BindingTable t;
  const_cast<Behaviour&>(b).bind(t);
  return cache_.emplace(key, std::move(t)).first->second;
}

// The first match in component order wins, so a second behaviour of the same class on the object
// is not reached.
Behaviour* Bindings::behaviour_of(const Object& obj, std::string_view class_name) {
  for (auto& c : obj.components())
    if (c->type_name() == class_name)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) return b;
  return nullptr;
}

bool Bindings::call(Behaviour& b, std::string_view method, const Arg& arg) {
  auto* m = table(b).find_method(method);
  if (!m) {
    log_().error("no method \"" + std::string(method) + "\" on " + std::string(b.type_name()));
    return false;
  }
  m->call(b, arg);
  return true;
}

// The target is looked up on each call because it may have gone since the binding was made.
bool Bindings::call(const BoundCall& c) {
  Object* target = c.target.get();
  if (!target) {
    log_().error("call of \"" + c.method + "\": its object is gone");
    return false;
  }
  Behaviour* b = behaviour_of(*target, c.behaviour);
  if (!b) {
    log_().error("call of \"" + c.method + "\": no " + c.behaviour + " on " + target->name());
    return false;
  }
  return call(*b, c.method, c.arg);
}

void Bindings::check(const BoundCall& c) {
  Object* target = c.target.get();
  if (!target) throw std::runtime_error("binding \"" + c.method + "\" has no object");
  Behaviour* b = behaviour_of(*target, c.behaviour);
  if (!b)
    throw std::runtime_error("binding \"" + c.method + "\": no behaviour " + c.behaviour +
                             " on object " + target->name());
  if (!table(*b).find_method(c.method))
    throw std::runtime_error("binding: " + c.behaviour + " has no bindable method \"" +
                             c.method + "\"");
}

}  // namespace dv
