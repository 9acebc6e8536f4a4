#pragma once
// Small helpers the scene builders share: materials, shapes, widgets and checked bindings.
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace dv {

// The colours the city's screens share: a button of one kind has one colour on every screen.
namespace palette {
inline constexpr Color kText{1, 1, 1, 1};
inline constexpr Color kBlueButton{0.16f, 0.42f, 0.86f, 0.95f};  // go on, confirm, the store
inline constexpr Color kGreenButton{0.16f, 0.6f, 0.3f, 0.95f};   // buy, rate
}  // namespace palette

std::shared_ptr<Material> make_material(std::string name, Color color, bool transparent = false);

// A child object with a mesh, placed by local position and scale.
Object& add_shape(Scene& s, std::string name, Object* parent,
                  const std::shared_ptr<const MeshData>& mesh,
                  const std::shared_ptr<Material>& material, Vec3 local_position,
                  Vec3 local_scale = {1, 1, 1});
// The shape's mesh renderer draws `far` instead of its mesh beyond `distance`: a coarser
// stand-in for what is only a few pixels across there.
Object& far_mesh(Object& shape, const std::shared_ptr<const MeshData>& far, float distance);

// A soft dark disc on the ground under a figure, a car or a prop, where the sun would leave its
// shadow: `half_size` metres across each way (x, z) in the parent's space, just above its
// origin (which stands on the ground). Blended, and darkest in the middle.
Object& add_blob_shadow(Scene& s, Object& parent, Vec2 half_size);

// A screen-space root for widgets.
Object& add_canvas(Scene& s, std::string name, int sort_order = 0);
// A panel: an object with a local position (layout pixels) and optionally a backing image.
Object& add_panel(Scene& s, std::string name, Object* parent, Vec2 pos, Vec2 size = {0, 0},
                  Color color = {0, 0, 0, 0});
Text& add_text(Scene& s, std::string name, Object* parent, Vec2 pos, std::string text,
               float font_size = 24, Color color = {1, 1, 1, 1}, Vec2 size = {300, 40});
Image& add_image(Scene& s, std::string name, Object* parent, Vec2 pos, Vec2 size,
                 Color color = {1, 1, 1, 1}, std::shared_ptr<const Picture> picture = nullptr);
// Pins an object to a point of the screen: -1 to 1 on each axis, (-1, 1) the top left corner.
Object& anchor(Object& o, Vec2 at, bool stretch_x = false, bool stretch_y = false);
// A button with an optional label child named "<name>_text".
Button& add_button(Scene& s, std::string name, Object* parent, Vec2 pos, Vec2 size,
                   std::string label = "", Color color = {0.2f, 0.2f, 0.25f, 0.9f});

// Binds after checking that the behaviour and the method exist; throws naming what is missing.
void bind_click(Button& b, Object& target, std::string behaviour, std::string method, Arg arg = {});
void bind_press(Button& b, Object& target, std::string behaviour, std::string method, Arg arg = {});
void bind_release(Button& b, Object& target, std::string behaviour, std::string method,
                  Arg arg = {});
BoundCall checked_call(Runtime& rt, Object& target, std::string behaviour, std::string method,
                       Arg arg = {});

// An audio player on an object.
AudioSource& add_audio(Object& o, std::shared_ptr<const AudioClip> clip, bool loop = false,
                       float spatial_blend = 0);

}  // namespace dv
