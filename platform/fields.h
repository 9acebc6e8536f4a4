#pragma once
// Field tables: each component class lists its fields once, by exact name and member pointer,
// as it lists its methods in bind(). Copying a template remaps handles through the table, the
// scene build checks required references and pick lists through it, and the automation reads any
// field through it. A handle the table does not list is not remapped.
#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/frame.h"

namespace dv {

// Maps a template's objects and components to their copies, so copied handles point into the copy.
class Remap {
 public:
  void add(const void* from, void* to) { map_[from] = to; }
  template <class T>
  void apply(Ref<T>& ref) const {
    auto it = map_.find(ref.raw());
    if (it != map_.end() && ref.get()) ref = Ref<T>(static_cast<T*>(it->second));
  }

 private:
  std::unordered_map<const void*, void*> map_;
};

enum class FieldFlag : unsigned {
  none = 0,
  required = 1,   // a reference (or every reference of a list) the scene must set
  pick_list = 2,  // a list a random pick is drawn from: it must not be empty
};
constexpr FieldFlag operator|(FieldFlag a, FieldFlag b) {
  return static_cast<FieldFlag>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has_flag(FieldFlag set, FieldFlag f) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(f)) != 0;
}

// How each kind of field is printed, remapped and tested. Kinds without a specialisation do
// not compile, so a table cannot list a field it would silently skip.
template <class T, class = void>
struct FieldValue;

namespace field_json {
std::string text(const std::string& s);
std::string number(double v);
std::string name_of(const Object* o);
std::string name_of(const Component* c);
std::string call(const BoundCall& c);
}  // namespace field_json

template <>
struct FieldValue<bool> {
  static constexpr bool has_refs = false;
  static std::string json(bool v) { return v ? "true" : "false"; }
};
template <class T>
struct FieldValue<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr bool has_refs = false;
  static std::string json(T v) { return std::to_string(v); }
};
template <class T>
struct FieldValue<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr bool has_refs = false;
  static std::string json(T v) { return field_json::number(static_cast<double>(v)); }
};
// Enums print as their number.
template <class T>
struct FieldValue<T, std::enable_if_t<std::is_enum_v<T>>> {
  static constexpr bool has_refs = false;
  static std::string json(T v) {
    return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<T>>(v)));
  }
};
template <>
struct FieldValue<std::string> {
  static constexpr bool has_refs = false;
  static std::string json(const std::string& v) { return field_json::text(v); }
};
template <>
struct FieldValue<Vec2> {
  static constexpr bool has_refs = false;
  static std::string json(Vec2 v);
};
template <>
struct FieldValue<Vec3> {
  static constexpr bool has_refs = false;
  static std::string json(Vec3 v);
};
template <>
struct FieldValue<Color> {
  static constexpr bool has_refs = false;
  static std::string json(Color v);
};
template <>
struct FieldValue<Quat> {
  static constexpr bool has_refs = false;
  static std::string json(Quat v);
};

// A handle prints its target's object name, or null once it is unset or gone.
template <class T>
struct FieldValue<Ref<T>> {
  static constexpr bool has_refs = true;
  static std::string json(const Ref<T>& r) {
    if constexpr (std::is_base_of_v<Object, T>)
      return field_json::name_of(static_cast<const Object*>(r.get()));
    else
      return field_json::name_of(static_cast<const Component*>(r.get()));
  }
  static void remap(Ref<T>& r, const Remap& m) { m.apply(r); }
  static bool missing(const Ref<T>& r) { return r.gone(); }
  template <class F>
  static void each_target(const Ref<T>& r, F&& f) {
    if (r.get()) f(static_cast<const void*>(r.get()));
  }
};

template <>
struct FieldValue<BoundCall> {
  static constexpr bool has_refs = true;
  static std::string json(const BoundCall& c) { return field_json::call(c); }
  static void remap(BoundCall& c, const Remap& m) { m.apply(c.target); }
  static bool missing(const BoundCall& c) { return c.target.gone(); }
  template <class F>
  static void each_target(const BoundCall& c, F&& f) {
    if (c.target.get()) f(static_cast<const void*>(c.target.get()));
  }
};

template <class Seq, class E>
struct FieldSequence {
  static constexpr bool has_refs = FieldValue<E>::has_refs;
  static std::string json(const Seq& v) {
    std::string out = "[";
    for (const auto& e : v) {
      if (out.size() > 1) out += ", ";
      out += FieldValue<E>::json(e);
    }
    return out + "]";
  }
  static void remap(Seq& v, const Remap& m) {
    if constexpr (has_refs)
      for (auto& e : v) FieldValue<E>::remap(e, m);
  }
  // Required on a list: every entry is set.
  static bool missing(const Seq& v) {
    if constexpr (has_refs)
      for (const auto& e : v)
        if (FieldValue<E>::missing(e)) return true;
    return false;
  }
  template <class F>
  static void each_target(const Seq& v, F&& f) {
    if constexpr (has_refs)
      for (const auto& e : v) FieldValue<E>::each_target(e, f);
  }
};
template <class E>
struct FieldValue<std::vector<E>> : FieldSequence<std::vector<E>, E> {};
template <class E, std::size_t N>
struct FieldValue<std::array<E, N>> : FieldSequence<std::array<E, N>, E> {};

class FieldTable {
 public:
  struct Field {
    std::string name;
    FieldFlag flags = FieldFlag::none;
    bool has_refs = false;
    // Each takes the address the field's owner has: the component, or a list's element.
    std::function<std::string(const void*)> json;
    std::function<void(void*, const Remap&)> remap;
    // Why the field is unmet (a required reference unset, a pick list empty), or null.
    std::function<const char*(const void*)> unmet;
    std::function<void(const void*, const std::function<void(const void*)>&)> each_target;
  };

  template <class C, class M>
  void add(std::string name, M C::*member, FieldFlag flags = FieldFlag::none) {
    add_at<C, M>(std::move(name), [member](C& c) -> M& { return c.*member; }, flags);
  }

  // A field reached through `at` (the owner to the field) rather than a member pointer: a
  // member of one record of an array of records.
  template <class C, class M, class At>
  void add_at(std::string name, At at, FieldFlag flags = FieldFlag::none) {
    using V = FieldValue<M>;
    // The table only reads through a const owner, so the const_cast writes nothing.
    auto get = [at](const void* o) -> const M& { return at(const_cast<C&>(*owner<C>(o))); };
    Field f;
    f.name = std::move(name);
    f.flags = flags;
    f.has_refs = V::has_refs;
    f.json = [get](const void* o) { return V::json(get(o)); };
    if constexpr (V::has_refs) {
      f.remap = [at](void* o, const Remap& r) { V::remap(at(*owner<C>(o)), r); };
      f.each_target = [get](const void* o, const std::function<void(const void*)>& fn) {
        V::each_target(get(o), fn);
      };
    }
    f.unmet = [get, flags](const void* o) -> const char* {
      const M& v = get(o);
      (void)v;
      (void)flags;  // unused for kinds that are neither lists nor references
      if constexpr (requires(const M& x) { x.empty(); })
        if (has_flag(flags, FieldFlag::pick_list) && v.empty()) return kEmptyList;
      if constexpr (requires(const M& x) { V::missing(x); })
        if (has_flag(flags, FieldFlag::required) && V::missing(v)) return kUnset;
      return nullptr;
    };
    fields_.push_back(std::move(f));
  }

  // The fields of record `i` of an array of records, each registered under a name of its own
  // ("Button_select_wheel3" for wheel set 3's button), so one loop registers every record.
  template <class C, class R, std::size_t N>
  class Record {
   public:
    using Item = R;
    Record(FieldTable& t, std::array<R, N> C::*list, std::size_t i) : t_(t), list_(list), i_(i) {}
    template <class M>
    void add(std::string name, M R::*member, FieldFlag flags = FieldFlag::none) {
      t_.add_at<C, M>(
          std::move(name),
          [list = list_, i = i_, member](C& c) -> M& { return (c.*list)[i].*member; }, flags);
    }
    // A member of a part of the record (a wheel set's price).
    template <class P, class M>
    void add(std::string name, P R::*part, M P::*member, FieldFlag flags = FieldFlag::none) {
      t_.add_at<C, M>(
          std::move(name),
          [list = list_, i = i_, part, member](C& c) -> M& { return (c.*list)[i].*part.*member; },
          flags);
    }
    // An entry of an array in the record (a wheel set's front-left wheel).
    template <class E, std::size_t K>
    void add(std::string name, std::array<E, K> R::*member, std::size_t k,
             FieldFlag flags = FieldFlag::none) {
      t_.add_at<C, E>(
          std::move(name),
          [list = list_, i = i_, member, k](C& c) -> E& { return ((c.*list)[i].*member)[k]; },
          flags);
    }

   private:
    FieldTable& t_;
    std::array<R, N> C::*list_;
    std::size_t i_;
  };
  template <class C, class R, std::size_t N>
  Record<C, R, N> record(std::array<R, N> C::*list, std::size_t i) {
    return Record<C, R, N>(*this, list, i);
  }

  // A list of plain structs whose own fields are listed by `element` (labels with their text
  // widget, timed events with their call).
  template <class C, class E>
  void add(std::string name, std::vector<E> C::*member, std::function<void(FieldTable&)> element,
           FieldFlag flags = FieldFlag::none) {
    auto inner = std::make_shared<FieldTable>();
    element(*inner);
    Field f;
    f.name = std::move(name);
    f.flags = flags;
    f.has_refs = inner->has_refs();
    f.json = [member, inner](const void* o) {
      std::string out = "[";
      for (const E& e : owner<C>(o)->*member) {
        if (out.size() > 1) out += ", ";
        out += inner->json_object(&e);
      }
      return out + "]";
    };
    if (f.has_refs) {
      f.remap = [member, inner](void* o, const Remap& r) {
        for (E& e : owner<C>(o)->*member) inner->remap_at(&e, r);
      };
      f.each_target = [member, inner](const void* o, const std::function<void(const void*)>& fn) {
        for (const E& e : owner<C>(o)->*member) inner->each_target_at(&e, fn);
      };
    }
    f.unmet = [member, inner, flags](const void* o) -> const char* {
      const auto& v = owner<C>(o)->*member;
      if (has_flag(flags, FieldFlag::pick_list) && v.empty()) return kEmptyList;
      for (const E& e : v)
        if (inner->first_unmet_at(&e)) return kUnset;
      return nullptr;
    };
    fields_.push_back(std::move(f));
  }

  const std::vector<Field>& fields() const { return fields_; }
  const Field* find(std::string_view name) const;
  bool has_refs() const;
  std::size_t ref_field_count() const;

  // On a component of the class this table belongs to.
  void remap(Component& c, const Remap& r) const { remap_at(&c, r); }
  std::optional<std::string> json(const Component& c, std::string_view name) const;
  // The first required field left unset or pick list left empty, or null.
  const Field* first_unmet(const Component& c) const { return first_unmet_at(&c); }
  // Every object or component the component's fields refer to.
  void each_target(const Component& c, const std::function<void(const void*)>& fn) const {
    each_target_at(&c, fn);
  }

  // The same, on any owner address (a component or a list element).
  void remap_at(void* owner, const Remap& r) const;
  const Field* first_unmet_at(const void* owner) const;
  void each_target_at(const void* owner, const std::function<void(const void*)>& fn) const;
  std::string json_object(const void* owner) const;

 private:
  // Components are passed as Component*, so the cast goes through it (a class may have other
  // bases before Component); list elements are passed as themselves.
  template <class C>
  static C* owner(void* p) {
    if constexpr (std::is_base_of_v<Component, C>)
      return static_cast<C*>(static_cast<Component*>(p));
    else
      return static_cast<C*>(p);
  }
  template <class C>
  static const C* owner(const void* p) {
    if constexpr (std::is_base_of_v<Component, C>)
      return static_cast<const C*>(static_cast<const Component*>(p));
    else
      return static_cast<const C*>(p);
  }

  static constexpr const char* kEmptyList = "has an empty pick list";
  static constexpr const char* kUnset = "has no reference set in";

  std::vector<Field> fields_;
};

// Registers a member under its own name, so the name is typed once:
// DV_FIELD(t, Class, member) or DV_FIELD(t, Class, member, flags-or-element-table...).
#define DV_FIELD(table, Class, member, ...) \
  (table).add(#member, &Class::member __VA_OPT__(, ) __VA_ARGS__)

// The object's path from its root, names joined by "/".
std::string object_path(const Object& o);

}  // namespace dv
