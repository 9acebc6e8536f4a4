#pragma once
// Scene objects: a tree of named, tagged objects with transforms and components.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/math.h"

namespace dv {

class Object;
class Component;
class Scene;
class Runtime;
class FieldTable;
class Remap;
class GameRuntime;

// Shared by an object or component and every handle to it; dead once the target is removed.
struct Anchor {
  bool alive = true;
};

// A handle that reads as gone once its object or component is removed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), anchor_(p ? p->anchor() : nullptr) {}
  Ref(T& p) : Ref(&p) {}
  template <class U>
  requires std::convertible_to<U*, T*> Ref(const Ref<U>& o)
      : ptr_(o.raw()), anchor_(o.anchor_ref()) {}

  T* get() const { return anchor_ && anchor_->alive ? ptr_ : nullptr; }
  bool gone() const { return get() == nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  // Raw parts, for conversions and for remapping after a copy.
  T* raw() const { return ptr_; }
  const std::shared_ptr<Anchor>& anchor_ref() const { return anchor_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Anchor> anchor_;
};

class Component {
 public:
  virtual ~Component();
  Component() = default;
  // Copies carry the fields, never the engine's bookkeeping.
  Component(const Component& o) : enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  Scene& scene() const;
  GameRuntime& runtime() const;
  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  // Counts, in every scene at once, the switches that have no notice of their own: a component
  // switched on or off, an object given another parent, a collider's trigger flag or shape.
  // A backend that would otherwise look at thousands of components for such a switch looks
  // only when the count moved.
  static std::uint64_t switches() { return switches_; }
  static void note_switch() { ++switches_; }
  // Active in the tree and enabled.
  bool active_and_enabled() const;
  // Marked for removal at the end of the frame: the component, its object or a parent.
  bool removing() const;
  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }

  virtual std::string_view type_name() const = 0;
  virtual std::unique_ptr<Component> clone() const = 0;
  // Lists the class's fields by their exact names (platform/fields.h). Every handle the class
  // holds must be listed, or a template copy keeps pointing at the template.
  virtual void fields(FieldTable&) {}

 private:
  friend class Object;
  friend class Scene;
  friend class Runtime;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool removing_ = false;
  std::shared_ptr<Anchor> anchor_ = std::make_shared<Anchor>();
  static inline std::uint64_t switches_ = 0;
};

// Declares the name and the copy of a component class.
#define DV_COMPONENT(Name)                                          \
 public:                                                            \
  static constexpr std::string_view kTypeName = #Name;              \
  std::string_view type_name() const override { return kTypeName; } \
  std::unique_ptr<::dv::Component> clone() const override { return std::make_unique<Name>(*this); }

// `c` as a T, for a class T nothing derives from: told by its class, which costs far less than
// a dynamic_cast that fails. The systems are told of each of a scene's twenty thousand
// components as it is built, and look for a few classes each.
template <class T>
T* exactly(Component& c) {
  static_assert(std::is_final_v<T>, "a class others derive from needs dynamic_cast");
  return typeid(c) == typeid(T) ? static_cast<T*>(&c) : nullptr;
}

// Systems that keep what they work out from the placements and layers of objects that seldom
// change, and are told of a change instead of looking at every such object each frame.
enum class MoveWatcher : std::uint8_t { physics, renderer };
inline constexpr int kMoveWatchers = 2;

class Object {
 public:
  Object(Scene& scene, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag);
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  // Layers 0 to 31, for cameras' masks and culling distances and for physics.
  int layer() const { return layer_; }
  void set_layer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    if (move_watchers_) report_move();  // what is kept for it may depend on its layer
  }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_tree_; }
  void set_active(bool on);
  // Marked for removal, itself; `in_removal()` also counts its parents.
  bool removing() const { return removing_; }
  bool in_removal() const;

  Scene& scene() const { return *scene_; }
  GameRuntime& runtime() const;
  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }

  // Transform: local values relative to the parent; world values derived through the parents,
  // kept until this object or one above it moves.
  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p) {
    local_position_ = p;
    moved();
  }
  Quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quat q) {
    local_rotation_ = q.normalized();
    moved();
  }
  Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
  void set_local_euler_angles(Vec3 e) {
    local_rotation_ = Quat::euler(e);
    moved();
  }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) {
    local_scale_ = s;
    moved();
  }

  Vec3 position() const;
  void set_position(Vec3 p);
  Quat rotation() const;
  void set_rotation(Quat q);
  Vec3 euler_angles() const { return rotation().euler_angles(); }
  void set_euler_angles(Vec3 e) { set_rotation(Quat::euler(e)); }
  Vec3 lossy_scale() const;
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 transform_point(Vec3 local) const;
  // A direction or offset through rotation and scale, without the position.
  Vec3 transform_vector(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;
  // Changes each time the world placement is worked out again, after this object or one above
  // it moved: what is derived from the placement can be kept while it stays the same.
  std::uint32_t placement_count() const { return world().placement_count_; }
  // The next move of this object or of one above it, or its next change of layer, puts it in
  // its scene's list of moves for `w`, once: see Scene::take_moves.
  void watch_move(MoveWatcher w) {
    world();
    move_watchers_ |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(w));
  }
  void look_at(Vec3 target, Vec3 up = {0, 1, 0});
  void translate(Vec3 world_delta) { set_position(position() + world_delta); }
  // Heading: rotation about y, 0 facing +z, 90 facing +x.
  float heading() const;

  Object* parent() const { return parent_; }
  // Keeps the world placement unless told otherwise. nullptr makes it a root.
  void set_parent(Object* parent, bool keep_world = true);
  const std::vector<Object*>& children() const { return children_; }
  // A direct child by name.
  Object* child(std::string_view name) const;
  // A descendant by "/"-separated path of names.
  Object* find(std::string_view path) const;
  bool is_descendant_of(const Object& other) const;

  template <class T, class... A>
  T& add(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* get() const {
    // Systems ask every step for the body or the animator of hundreds of objects: a component
    // of exactly the class asked for is told by its class name, which costs far less than a
    // dynamic_cast that fails on each of the object's other components. Only what is of a class
    // derived from it needs the cast.
    if constexpr (requires { T::kTypeName; })
      for (auto& c : components_) {
        const Component& held = *c;
        if (held.type_name() == T::kTypeName && typeid(held) == typeid(T))
          return static_cast<T*>(c.get());
      }
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // On this object or any descendant; inactive descendants only when asked.
  template <class T>
  T* get_in_children(bool include_inactive = false) const {
    if (auto* t = get<T>()) return t;
    for (auto* ch : children_) {
      if (!include_inactive && !ch->active_self_) continue;
      if (auto* t = ch->get_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void get_all_in_children(std::vector<T*>& out, bool include_inactive = true) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_)
      if (include_inactive || ch->active_self_) ch->get_all_in_children<T>(out, include_inactive);
  }
  Component* get_by_type_name(std::string_view type) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Removal at the end of this frame, or after a delay in seconds.
  void destroy(float delay = 0);

 private:
  friend class Scene;
  friend class Runtime;
  void attach(std::unique_ptr<Component> c);
  void refresh_active(bool parent_active);
  // Marks the world values of this object and everything below it stale. A stale object's
  // descendants are all stale, so the walk stops at the first one already marked.
  void moved() {
    if (world_stale_) return;
    world_stale_ = true;
    if (move_watchers_) report_move();
    for (auto* c : children_) c->moved();
  }
  void report_move();
  void refresh_world() const;
  const Object& world() const {
    if (world_stale_) refresh_world();
    return *this;
  }

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_tree_ = true;
  bool removing_ = false;
  // Beside the layer and the active flags: the renderer and the physics read these of
  // thousands of objects a frame.
  mutable bool world_stale_ = true;
  mutable std::uint32_t placement_count_ = 0;
  std::uint8_t move_watchers_ = 0;  // one bit for each MoveWatcher
  Object* parent_ = nullptr;
  Vec3 local_position_{};
  Quat local_rotation_{};
  Vec3 local_scale_{1, 1, 1};
  // World values: the columns of rotation times scale, the position, rotation and lossy scale.
  mutable Vec3 world_axes_[3]{};
  mutable Vec3 world_position_{};
  mutable Quat world_rotation_{};
  mutable Vec3 world_scale_{1, 1, 1};
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<Anchor> anchor_ = std::make_shared<Anchor>();
};

class Scene {
 public:
  Scene(Runtime& runtime, int index);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  int index() const { return index_; }
  GameRuntime& runtime() const { return *face_; }
  // The whole runtime, for engine code and scene builders.
  Runtime& engine() const { return *runtime_; }

  Object& create(std::string name, Object* parent = nullptr);
  // An object by unique name, or by "/"-separated path from a root (active or not). A name that
  // several objects share finds the first built.
  Object* find(std::string_view name_or_path) const;
  Object* find_with_tag(std::string_view tag) const;
  // Every object with the tag, in build order. Kept per tag until a tag or the objects change,
  // so the many who look for the cars every second or two do not walk the whole scene.
  std::vector<Object*> find_all_with_tag(std::string_view tag) const;
  // How many objects bear this name.
  int count_named(std::string_view name) const;
  const std::vector<Object*>& roots() const { return roots_; }
  // Every object in build order.
  const std::vector<Object*>& objects() const { return objects_; }

  // A copy of a template with its descendants, components and field values. Creation calls run
  // at once inside the copy; first-frame calls at the next frame.
  Object& instantiate(const Object& tmpl, Object* parent = nullptr);
  Object& instantiate(const Object& tmpl, Vec3 position, Quat rotation, Object* parent = nullptr);

  void destroy(Object& obj, float delay = 0);
  void destroy(Component& c);

  // The objects watched for `w` (Object::watch_move) that moved since the last call, each once,
  // swapped into `out`. Objects removed meanwhile are left out; a watcher may still find some
  // it no longer keeps anything for.
  void take_moves(MoveWatcher w, std::vector<Object*>& out) {
    out.clear();
    out.swap(moves_[static_cast<std::size_t>(w)]);
  }

  // The objects given another parent since the last call (those removed meanwhile left out),
  // swapped into `out`; kept from the first call on.
  void take_reparented(std::vector<Object*>& out) {
    track_reparents_ = true;
    out.clear();
    out.swap(reparented_);
  }

  template <class T>
  T* find_component() const {
    for (auto* o : objects_)
      if (auto* t = o->get<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_components() const {
    std::vector<T*> out;
    for (auto* o : objects_)
      for (auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }

 private:
  friend class Object;
  friend class Runtime;
  Object& copy_tree(const Object& src, Object* parent, Remap& remap);
  void unlink(Object& obj);
  void tags_changed() { ++tag_generation_; }

  struct TagList {
    std::uint64_t generation = ~std::uint64_t{0};
    std::vector<Object*> objects;
  };

  Runtime* runtime_;
  GameRuntime* face_;  // the same runtime, as behaviours see it
  int index_;
  std::vector<Object*> roots_;
  std::vector<Object*> objects_;  // build order; owns through owned_
  std::vector<std::unique_ptr<Object>> owned_;
  std::uint64_t tag_generation_ = 0;
  mutable std::vector<std::pair<std::string, TagList>> tagged_;  // few tags are looked for
  std::vector<Object*> moves_[kMoveWatchers];
  bool track_reparents_ = false;
  std::vector<Object*> reparented_;
};

}  // namespace dv
