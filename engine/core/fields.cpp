// Field tables: the JSON of field values, the per-class cache and the scene's field check.
#include "platform/fields.h"

#include <stdexcept>

namespace dv {

namespace field_json {

std::string text(const std::string& s) { return ClassValues::to_json(s); }

// Narrowed to float first, so a double loses the digits a float can't hold.
std::string number(double v) { return ClassValues::to_json(static_cast<float>(v)); }

// References are written as names, so two objects with one name look the same in the output.
std::string name_of(const Object* o) { return o ? text(o->name()) : "null"; }

std::string name_of(const Component* c) { return c ? text(c->object().name()) : "null"; }

std::string call(const BoundCall& c) {
  // Stays "null" when the argument holds none of the three types below; a variant holds one value
  // at a time, so at most one branch applies.
  std::string arg = "null";
  if (auto* i = std::get_if<int>(&c.arg)) arg = std::to_string(*i);
  if (auto* f = std::get_if<float>(&c.arg)) arg = number(*f);
  if (auto* b = std::get_if<bool>(&c.arg)) arg = *b ? "true" : "false";
  return "{\"target\": " + name_of(c.target.get()) + ", \"behaviour\": " + text(c.behaviour) +
         ", \"method\": " + text(c.method) + ", \"arg\": " + arg + "}";
}

}  // namespace field_json

namespace {

std::string numbers(std::initializer_list<float> v) {
  std::string out = "[";
  for (float x : v) {
    if (out.size() > 1) out += ", ";
    out += field_json::number(x);
  }
  return out + "]";
}

}  // namespace

std::string FieldValue<Vec2>::json(Vec2 v) { return numbers({v.x, v.y}); }
std::string FieldValue<Vec3>::json(Vec3 v) { return numbers({v.x, v.y, v.z}); }
std::string FieldValue<Color>::json(Color v) { return numbers({v.r, v.g, v.b, v.a}); }
std::string FieldValue<Quat>::json(Quat v) { return numbers({v.x, v.y, v.z, v.w}); }

// ---- FieldTable -----------------------------------------------------------------------------

const FieldTable::Field* FieldTable::find(std::string_view name) const {
  for (auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

bool FieldTable::has_refs() const { return ref_field_count() > 0; }

std::size_t FieldTable::ref_field_count() const {
  std::size_t n = 0;
  for (auto& f : fields_)
    if (f.has_refs) ++n;
  return n;
}

// An empty optional means no such field, not an empty value.
std::optional<std::string> FieldTable::json(const Component& c, std::string_view name) const {
  const Field* f = find(name);
  if (!f) return std::nullopt;
  return f->json(&c);
}

// owner is untyped, so it must be of the class whose fields filled this table.
void FieldTable::remap_at(void* owner, const Remap& r) const {
  for (auto& f : fields_)
    if (f.remap) f.remap(owner, r);
}

// Fields without a flag carry no demand and are passed over; the first failing one in table order
// is returned, null when all are met.
const FieldTable::Field* FieldTable::first_unmet_at(const void* owner) const {
  for (auto& f : fields_)
    if (f.flags != FieldFlag::none && f.unmet(owner)) return &f;
  return nullptr;
}

void FieldTable::each_target_at(const void* owner,
                                const std::function<void(const void*)>& fn) const {
  for (auto& f : fields_)
    if (f.each_target) f.each_target(owner, fn);
}

std::string FieldTable::json_object(const void* owner) const {
  std::string out = "{";
  for (auto& f : fields_) {
    if (out.size() > 1) out += ", ";
    out += field_json::text(f.name) + ": " + f.json(owner);
  }
  return out + "}";
}

std::string object_path(const Object& o) {
  std::string path = o.name();
  // Each parent's name goes in front: leaf, then arm/leaf, then root/arm/leaf.
  for (const Object* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// ---- The runtime's tables and check ---------------------------------------------------------

struct Runtime::FieldCache {
  // One table per type name. References to the map's values stay valid as it grows, which fields()
  // needs for what it returns.
  std::unordered_map<std::string, FieldTable> tables;
};

const FieldTable& Runtime::fields(const Component& c) {
  if (!field_cache_) field_cache_ = std::make_shared<FieldCache>();
  auto key = std::string(c.type_name());
  auto& tables = field_cache_->tables;
  auto it = tables.find(key);
  if (it != tables.end()) return it->second;
  FieldTable t;
  // The first instance of a type fills the table for all later ones, so a fields() method must
  // register the same set whatever the instance holds. The cast is there because that method isn't
  // const.
  const_cast<Component&>(c).fields(t);
  return tables.emplace(key, std::move(t)).first->second;
}

// Stops at the first unmet field in the scene and throws, naming the object's path, the component
// type and the field.
void Runtime::check_fields() {
  for (auto* o : scene_->objects())
    for (auto& c : o->components()) {
      const FieldTable& t = fields(*c);
      const FieldTable::Field* f = t.first_unmet(*c);
      if (!f) continue;
      throw std::runtime_error("object " + object_path(*o) + ": " + std::string(c->type_name()) +
                               " " + f->unmet(c.get()) + " field " + f->name);
    }
}

std::optional<std::string> Runtime::field_json(const Object& obj, std::string_view field) {
  // Components are asked in order, so when two share a field name the earlier one answers.
  for (auto& c : obj.components())
    if (auto v = fields(*c).json(*c, field)) return v;
  return std::nullopt;
}

}  // namespace dv
