/*
 * Keeps a scene's objects as a tree, each with a local placement and an on/off switch, plus cached
 * values that follow from its ancestors. The scene owns the objects through owned_; objects_,
 * roots_ and children_ hold plain pointers for lookup and walking. A changed switch or parent
 * rewrites the active state down the subtree at once, while refresh_world() rebuilds world
 * placement from the local values, parent first. Copying clones the whole tree, then redirects its
 * handles, then lets its components join the engine.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/fields.h"
#include "platform/frame.h"

namespace dv {

// ---- Component -------------------------------------------------------------------------

Component::~Component() { anchor_->alive = false; }

Scene& Component::scene() const { return object_->scene(); }
GameRuntime& Component::runtime() const { return object_->runtime(); }

void Component::set_enabled(bool on) {
  if (on != enabled_) note_switch();
  enabled_ = on;
}

bool Component::active_and_enabled() const {
  return enabled_ && object_ && object_->active_in_hierarchy();
}

bool Component::removing() const { return removing_ || (object_ && object_->in_removal()); }

// ---- Object ----------------------------------------------------------------------------

Object::Object(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

Object::~Object() { anchor_->alive = false; }

GameRuntime& Object::runtime() const { return scene_->runtime(); }

// A mark on an ancestor counts for its whole subtree, so a child can be in removal while its own
// removing_ is false.
bool Object::in_removal() const {
  for (const Object* o = this; o; o = o->parent_)
    if (o->removing_) return true;
  return false;
}

// Turning on a child of an inactive parent records active_self_ but leaves active_in_tree_ false,
// so the engine hears nothing. When the effective state does flip, the engine is told about this
// object, not about its descendants.
void Object::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  bool parent_active = parent_ ? parent_->active_in_tree_ : true;
  bool was = active_in_tree_;
  refresh_active(parent_active);
  if (was != active_in_tree_) {
    if (active_in_tree_)
      scene_->engine().object_activated(*this);
    else
      scene_->engine().object_deactivated(*this);
  }
}

void Object::refresh_active(bool parent_active) {
  active_in_tree_ = parent_active && active_self_;
  for (auto* c : children_) c->refresh_active(active_in_tree_);
}

// Carries the scaled, rotated local axes through the parent's axes, which keeps skew that a
// rotation and a scale alone cannot express. With a parent scaled (2, 1, 1) and an unscaled child
// turned 90 degrees about z, the child's x axis lies along y with length 1, although
// world_scale_.x still comes out as 2.
void Object::refresh_world() const {
  const Vec3 axes[3] = {local_rotation_ * Vec3{local_scale_.x, 0, 0},
                        local_rotation_ * Vec3{0, local_scale_.y, 0},
                        local_rotation_ * Vec3{0, 0, local_scale_.z}};
  if (parent_) {
    const Object& p = parent_->world();
    for (int i = 0; i < 3; ++i) world_axes_[i] = p.transform_vector(axes[i]);
    world_position_ = p.transform_point(local_position_);
    world_rotation_ = (p.world_rotation_ * local_rotation_).normalized();
    world_scale_ = scale(p.world_scale_, local_scale_);
  } else {
    for (int i = 0; i < 3; ++i) world_axes_[i] = axes[i];
    world_position_ = local_position_;
    world_rotation_ = local_rotation_;
    world_scale_ = local_scale_;
  }
  world_stale_ = false;
  ++placement_count_;
}

// Each set bit w queues the object in the scene's moves_[w]. Clearing the mask keeps later moves
// from queuing it again until a bit is set anew.
void Object::report_move() {
  for (std::size_t w = 0; w < kMoveWatchers; ++w)
    if (move_watchers_ >> w & 1u) scene_->moves_[w].push_back(this);
  move_watchers_ = 0;
}

Vec3 Object::position() const { return world().world_position_; }

void Object::set_position(Vec3 p) {
  local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
  moved();
}

Quat Object::rotation() const { return world().world_rotation_; }

void Object::set_rotation(Quat q) {
  q = q.normalized();
  local_rotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q;
  moved();
}

Vec3 Object::lossy_scale() const { return world().world_scale_; }

Vec3 Object::transform_vector(Vec3 local) const {
  const Object& w = world();
  return w.world_axes_[0] * local.x + w.world_axes_[1] * local.y + w.world_axes_[2] * local.z;
}

Vec3 Object::transform_point(Vec3 local) const { return transform_vector(local) + world_position_; }

// Undoes the transforms from the root down, at each level the position, then the rotation, then
// the scale. For an unrotated root at x = 10 with scale 2, world x = 14 becomes 4 and then 2. An
// axis with zero scale has no inverse and gives 0.
Vec3 Object::inverse_transform_point(Vec3 world) const {
  Vec3 p = parent_ ? parent_->inverse_transform_point(world) : world;
  p = local_rotation_.inverse() * (p - local_position_);
  auto safe = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
  return {safe(p.x, local_scale_.x), safe(p.y, local_scale_.y), safe(p.z, local_scale_.z)};
}

void Object::look_at(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  if (d.length() < 1e-6f) return;
  set_rotation(Quat::look_rotation(d, up));
}

float Object::heading() const { return euler_angles().y; }

void Object::set_parent(Object* parent, bool keep_world) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->is_descendant_of(*this)) return;  // would make a loop
  Component::note_switch();
  // The world placement must be read while the old parent is still linked; after the relinking
  // these calls would answer for the new one.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossy_scale();
  bool was_active = active_in_tree_;
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  } else {
    auto& v = scene_->roots_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
  else
    scene_->roots_.push_back(this);
  if (scene_->track_reparents_) scene_->reparented_.push_back(this);
  moved();
  if (keep_world) {
    set_position(wp);
    set_rotation(wr);
    Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3{1, 1, 1};
    // World scale 4 under a parent of 2 gives local 2. Where the parent's scale is zero, the world
    // value itself is stored.
    auto safe = [](float v, float s) { return s != 0 ? v / s : v; };
    local_scale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    moved();
  }
  refresh_active(parent_ ? parent_->active_in_tree_ : true);
  if (was_active != active_in_tree_) {
    if (active_in_tree_)
      scene_->engine().object_activated(*this);
    else
      scene_->engine().object_deactivated(*this);
  }
}

Object* Object::child(std::string_view name) const {
  for (auto* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

// Each step takes the first direct child of that name. For "a/b", a is found and "b" remains, then
// b is found and the empty path ends the loop. An empty path returns this object.
Object* Object::find(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    auto part = path.substr(0, slash);
    cur = cur->child(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(cur);
}

bool Object::is_descendant_of(const Object& other) const {
  for (auto* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

Component* Object::get_by_type_name(std::string_view type) const {
  for (auto& c : components_)
    if (c->type_name() == type) return c.get();
  return nullptr;
}

void Object::attach(std::unique_ptr<Component> c) {
  // The back pointer and the list entry are in place before the engine is told of the component.
  c->object_ = this;
  components_.push_back(std::move(c));
  scene_->engine().component_attached(*components_.back());
}

void Object::destroy(float delay) { scene_->destroy(*this, delay); }

void Object::set_tag(std::string tag) {
  tag_ = std::move(tag);
  scene_->tags_changed();
}

// ---- Scene -----------------------------------------------------------------------------

Scene::Scene(Runtime& runtime, int index) : runtime_(&runtime), face_(&runtime), index_(index) {}

Scene::~Scene() = default;

Object& Scene::create(std::string name, Object* parent) {
  owned_.push_back(std::make_unique<Object>(*this, std::move(name)));
  Object& o = *owned_.back();
  objects_.push_back(&o);
  tags_changed();
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
    o.active_in_tree_ = parent->active_in_tree_;
  } else {
    roots_.push_back(&o);
  }
  return o;
}

// Several objects may share the first name, so they are tried in turn until one holds the rest of
// the path. Inactive objects are found too.
Object* Scene::find(std::string_view name_or_path) const {
  if (name_or_path.find('/') != std::string_view::npos) {
    auto slash = name_or_path.find('/');
    auto first = name_or_path.substr(0, slash);
    auto rest = name_or_path.substr(slash + 1);
    // The first name may be any object of the scene, not only a root.
    for (auto* o : objects_)
      if (o->name_ == first)
        if (auto* hit = o->find(rest)) return hit;
    return nullptr;
  }
  for (auto* o : objects_)
    if (o->name_ == name_or_path) return o;
  return nullptr;
}

int Scene::count_named(std::string_view name) const {
  int n = 0;
  for (auto* o : objects_)
    if (o->name_ == name) ++n;
  return n;
}

Object* Scene::find_with_tag(std::string_view tag) const {
  for (auto* o : objects_)
    if (o->tag_ == tag) return o;
  return nullptr;
}

std::vector<Object*> Scene::find_all_with_tag(std::string_view tag) const {
  auto it =
      std::find_if(tagged_.begin(), tagged_.end(), [&](const auto& e) { return e.first == tag; });
  if (it == tagged_.end()) {
    tagged_.emplace_back(std::string(tag), TagList{});
    it = std::prev(tagged_.end());
  }
  TagList& list = it->second;
  // A list is rebuilt when its generation differs from tag_generation_, so repeated queries
  // between tag changes skip the scan.
  if (list.generation != tag_generation_) {
    list.objects.clear();
    for (auto* o : objects_)
      if (o->tag_ == tag) list.objects.push_back(o);
    list.generation = tag_generation_;
  }
  return list.objects;
}

Object& Scene::copy_tree(const Object& src, Object* parent, Remap& remap) {
  Object& o = create(src.name_, parent);
  remap.add(&src, &o);
  o.tag_ = src.tag_;
  tags_changed();
  o.layer_ = src.layer_;
  o.active_self_ = src.active_self_;
  o.active_in_tree_ = (parent ? parent->active_in_tree_ : true) && src.active_self_;
  o.local_position_ = src.local_position_;
  o.local_rotation_ = src.local_rotation_;
  o.local_scale_ = src.local_scale_;
  // Components go in without attach(), so the engine does not learn of them while their handles
  // still point into the template.
  for (auto& c : src.components_) {
    auto copy = c->clone();
    remap.add(c.get(), copy.get());
    copy->object_ = &o;
    o.components_.push_back(std::move(copy));
  }
  for (auto* ch : src.children_) copy_tree(*ch, &o, remap);
  return o;
}

Object& Scene::instantiate(const Object& tmpl, Object* parent) {
  Remap remap;
  // The tree is built detached and linked afterwards. If it were created under the template
  // itself, the walk over src.children_ would meet the new copy and recurse without end.
  Object& root = copy_tree(tmpl, nullptr, remap);
  if (parent) root.set_parent(parent, false);
  // Components join the engine only now, with every handle pointing into the copy.
  std::vector<Component*> added;
  auto collect = [&](auto&& self, Object& o) -> void {
    for (auto& c : o.components_) added.push_back(c.get());
    for (auto* ch : o.children_) self(self, *ch);
  };
  collect(collect, root);
  for (auto* c : added) runtime_->fields(*c).remap(*c, remap);
  for (auto* c : added) runtime_->component_attached(*c);
  return root;
}

Object& Scene::instantiate(const Object& tmpl, Vec3 position, Quat rotation, Object* parent) {
  Object& o = instantiate(tmpl, parent);
  // The pose is set after the components have joined, so during component_attached() the copy
  // still has the template's local placement.
  o.set_position(position);
  o.set_rotation(rotation);
  return o;
}

void Scene::destroy(Object& obj, float delay) {
  if (delay > 0)
    runtime_->timers().destroy_after(obj, delay);
  else
    runtime_->mark_removal(obj);
}

void Scene::destroy(Component& c) { runtime_->mark_removal(c); }

// Takes the object out of its parent's or the scene's list. Its parent_ pointer, objects_ and
// owned_ stay untouched, so it remains alive.
void Scene::unlink(Object& obj) {
  if (obj.parent_) {
    auto& v = obj.parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), &obj), v.end());
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
  }
}

}  // namespace dv
