/*
 * Builds the pieces scenes are put together from: shapes, ground shadows, widgets, click bindings
 * and sound players. The creating helpers make an object, place it in its parent's space, add one
 * component and fill its fields, then return a reference so the caller can go on setting it up.
 * Meshes, materials, pictures and clips are held by shared pointer, so many objects can draw from
 * one copy. Button bindings all pass through one check before they are stored.
 */
#include "scenes/build_util.h"

#include <cmath>

namespace dv {

// Each call makes a separate material, even for a name used before; shapes share one only when
// given the same pointer, and recolouring it then recolours them all.
std::shared_ptr<Material> make_material(std::string name, Color color, bool transparent) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  m->color = color;
  m->transparent = transparent;
  return m;
}

Object& add_shape(Scene& s, std::string name, Object* parent,
                  const std::shared_ptr<const MeshData>& mesh,
                  const std::shared_ptr<Material>& material, Vec3 local_position,
                  Vec3 local_scale) {
  Object& o = s.create(std::move(name), parent);
  o.set_local_position(local_position);
  o.set_local_scale(local_scale);
  auto& r = o.add<MeshRenderer>();
  r.mesh = mesh;
  r.material = material;
  return o;
}

namespace {

// A disc of radius 1 facing up: full in the middle, fading from near the rim to nothing at it.
std::shared_ptr<const MeshData> make_blob(std::string name, std::uint32_t sides) {
  auto m = std::make_shared<MeshData>();
  m->name = std::move(name);
  // Vertex 0 is the centre; side i then adds its inner point at 1 + 2i and its rim point at 2 +
  // 2i, so 6 sides give 13 vertices.
  m->positions.push_back({0, 0, 0});
  m->colors.push_back({1, 1, 1, 1});
  for (std::uint32_t i = 0; i < sides; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
    const float x = std::cos(a), z = std::sin(a);
    m->positions.push_back({0.72f * x, 0, 0.72f * z});
    m->colors.push_back({1, 1, 1, 0.85f});
    m->positions.push_back({x, 0, z});
    m->colors.push_back({1, 1, 1, 0});
  }
  m->normals.assign(m->positions.size(), Vec3{0, 1, 0});
  for (std::uint32_t i = 0; i < sides; ++i) {
    const std::uint32_t in = 1 + 2 * i, out = in + 1;
    // The remainder closes the ring: with 6 sides, side 5 (points 11 and 12) joins back to points
    // 1 and 2.
    const std::uint32_t next_in = 1 + 2 * ((i + 1) % sides), next_out = next_in + 1;
    // One triangle fills the middle and two span the fading band.
    m->indices.insert(m->indices.end(), {0, in, next_in, in, out, next_out, in, next_out, next_in});
  }
  return m;
}

}  // namespace

Object& add_blob_shadow(Scene& s, Object& parent, Vec2 half_size) {
  // Black is black under any light, and fogs as the ground under it does.
  // Where a shadow map draws the real shadows, the blob stands aside.
  static const auto material = [] {
    auto m = make_material("blob_shadow", {0, 0, 0, 0.6f}, true);
    m->shadow_stand_in = true;
    return m;
  }();
  // Built on the first call and shared by every blob after it, as the material is, so a change to
  // that material shows under all of them.
  static const auto near = make_blob("blob_shadow", 14), far = make_blob("far_blob_shadow", 6);
  // The disc has radius 1, so the scale is its half size: {1.4, 2.75} covers 2.8 by 5.5. The small
  // lift keeps it from flickering against the ground.
  Object& o = add_shape(s, "blob_shadow", &parent, near, material, {0, 0.035f, 0},
                        {half_size.x, 1, half_size.y});
  far_mesh(o, far, 15);
  // Takes the layer the parent has now, so set the parent's layer first.
  o.set_layer(parent.layer());
  o.get<MeshRenderer>()->cast_shadows = false;
  return o;
}

// The shape must already have a MeshRenderer, as add_shape gives it. Returning the shape lets the
// call wrap the one that made it.
Object& far_mesh(Object& shape, const std::shared_ptr<const MeshData>& far, float distance) {
  auto& r = *shape.get<MeshRenderer>();
  r.far_mesh = far;
  r.far_distance = distance;
  return shape;
}

Object& add_canvas(Scene& s, std::string name, int sort_order) {
  Object& o = s.create(std::move(name));
  o.add<Canvas>().sort_order = sort_order;
  return o;
}

Object& add_panel(Scene& s, std::string name, Object* parent, Vec2 pos, Vec2 size, Color color) {
  Object& o = s.create(std::move(name), parent);
  o.set_local_position({pos.x, pos.y, 0});
  // Without a positive width and height the panel is a bare node for grouping children, and the
  // colour goes unused.
  if (size.x > 0 && size.y > 0) {
    auto& img = o.add<Image>();
    img.size = size;
    img.color = color;
  }
  return o;
}

Object& anchor(Object& o, Vec2 at, bool stretch_x, bool stretch_y) {
  // An anchor already there is reused, so a second call moves it; stretch flags left out go back
  // to false.
  auto* a = o.get<ScreenAnchor>();
  if (!a) a = &o.add<ScreenAnchor>();
  a->at = at;
  a->stretch_x = stretch_x;
  a->stretch_y = stretch_y;
  return o;
}

Text& add_text(Scene& s, std::string name, Object* parent, Vec2 pos, std::string text,
               float font_size, Color color, Vec2 size) {
  Object& o = s.create(std::move(name), parent);
  o.set_local_position({pos.x, pos.y, 0});
  auto& t = o.add<Text>();
  t.text = std::move(text);
  t.font_size = font_size;
  t.color = color;
  t.size = size;
  return t;
}

Image& add_image(Scene& s, std::string name, Object* parent, Vec2 pos, Vec2 size, Color color,
                 std::shared_ptr<const Picture> picture) {
  Object& o = s.create(std::move(name), parent);
  o.set_local_position({pos.x, pos.y, 0});
  auto& img = o.add<Image>();
  img.size = size;
  img.color = color;
  img.picture = std::move(picture);
  return img;
}

Button& add_button(Scene& s, std::string name, Object* parent, Vec2 pos, Vec2 size,
                   std::string label, Color color) {
  // Taken before the name is moved into the new object, which leaves the string unspecified.
  std::string label_name = name + "_text";
  Object& o = s.create(std::move(name), parent);
  o.set_local_position({pos.x, pos.y, 0});
  auto& b = o.add<Button>();
  b.size = size;
  b.color = color;
  // The label gets the button's own size and sits at its origin; an empty one makes no child.
  if (!label.empty()) add_text(s, label_name, &o, {0, 0}, std::move(label), 22, {1, 1, 1, 1}, size);
  return b;
}

BoundCall checked_call(Runtime& rt, Object& target, std::string behaviour, std::string method,
                       Arg arg) {
  // The check runs before the call is handed back, so when it throws, the bind functions have
  // added nothing to the button.
  BoundCall c{Ref<Object>(target), std::move(behaviour), std::move(method), arg};
  rt.bindings().check(c);
  return c;
}

void bind_click(Button& b, Object& target, std::string behaviour, std::string method, Arg arg) {
  // Appends, so a button can hold several calls, and binding the same one twice stores it twice.
  // The button's scene supplies the runtime for the check.
  b.on_click.push_back(
      checked_call(b.scene().engine(), target, std::move(behaviour), std::move(method), arg));
}

void bind_press(Button& b, Object& target, std::string behaviour, std::string method, Arg arg) {
  b.on_press.push_back(
      checked_call(b.scene().engine(), target, std::move(behaviour), std::move(method), arg));
}

void bind_release(Button& b, Object& target, std::string behaviour, std::string method, Arg arg) {
  b.on_release.push_back(
      checked_call(b.scene().engine(), target, std::move(behaviour), std::move(method), arg));
}

AudioSource& add_audio(Object& o, std::shared_ptr<const AudioClip> clip, bool loop,
                       float spatial_blend) {
  auto& a = o.add<AudioSource>();
  a.clip = std::move(clip);
  a.loop = loop;
  a.spatial_blend = spatial_blend;
  return a;
}

}  // namespace dv
