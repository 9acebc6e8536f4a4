#pragma once
// Names bound to buttons, the automation and routines: each behaviour class registers its
// button-bindable methods and its routines by their exact names, once per class.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/timers.h"

namespace dv {

class Log;

using Arg = std::variant<std::monostate, int, float, bool>;
enum class ArgKind { none, int32, float32, boolean };

class BindingTable {
 public:
  struct Method {
    ArgKind kind;
    std::function<void(Behaviour&, const Arg&)> call;
  };
  using RoutineStart = std::function<Routine(Behaviour&)>;

  template <class T>
  void method(std::string name, void (T::*fn)()) {
    methods_[std::move(name)] = {ArgKind::none, [fn](Behaviour& b, const Arg&) {
                                   (static_cast<T&>(b).*fn)();
                                 }};
  }
  template <class T>
  void method(std::string name, void (T::*fn)(int)) {
    methods_[std::move(name)] = {ArgKind::int32, [fn](Behaviour& b, const Arg& a) {
                                   (static_cast<T&>(b).*fn)(arg_int(a));
                                 }};
  }
  template <class T>
  void method(std::string name, void (T::*fn)(float)) {
    methods_[std::move(name)] = {ArgKind::float32, [fn](Behaviour& b, const Arg& a) {
                                   (static_cast<T&>(b).*fn)(arg_float(a));
                                 }};
  }
  template <class T>
  void method(std::string name, void (T::*fn)(bool)) {
    methods_[std::move(name)] = {ArgKind::boolean, [fn](Behaviour& b, const Arg& a) {
                                   (static_cast<T&>(b).*fn)(arg_bool(a));
                                 }};
  }
  template <class T>
  void routine(std::string name, Routine (T::*fn)()) {
    routines_[std::move(name)] = [fn](Behaviour& b) { return (static_cast<T&>(b).*fn)(); };
  }

  const Method* find_method(std::string_view name) const;
  const RoutineStart* find_routine(std::string_view name) const;
  std::vector<std::string> method_names() const;

  static int arg_int(const Arg& a);
  static float arg_float(const Arg& a);
  static bool arg_bool(const Arg& a);

 private:
  std::map<std::string, Method, std::less<>> methods_;
  std::map<std::string, RoutineStart, std::less<>> routines_;
};

// Registers a method or a routine under its own name, so the name is typed once.
#define DV_METHOD(table, Class, fn) (table).method(#fn, &Class::fn)
#define DV_ROUTINE(table, Class, fn) (table).routine(#fn, &Class::fn)

// A call that a button (or another widget) makes: a method by name on a behaviour of an object.
struct BoundCall {
  Ref<Object> target;
  std::string behaviour;  // class name of the behaviour on target
  std::string method;
  Arg arg;
};

// One binding table per behaviour class, built on first use, and calls by name through them.
class Bindings {
 public:
  // Errors at run time go to the log `log` gives (the runtime's, which may be swapped).
  explicit Bindings(std::function<Log&()> log) : log_(std::move(log)) {}

  const BindingTable& table(const Behaviour& b);
  // The behaviour of a class on an object.
  static Behaviour* behaviour_of(const Object& obj, std::string_view class_name);
  // False (and an error line) when the object, class or name is unknown.
  bool call(const BoundCall& call);
  bool call(Behaviour& b, std::string_view method, const Arg& arg = {});
  // Throws std::runtime_error naming what is missing; scene builders check every binding.
  void check(const BoundCall& call);

 private:
  std::function<Log&()> log_;
  std::unordered_map<std::string, BindingTable> cache_;
};

}  // namespace dv
