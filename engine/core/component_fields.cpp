// The field tables of the platform's data components: widgets, physics, rendering, audio and
// navigation.
#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace dv {

// ---- Widgets --------------------------------------------------------------------------------

void Canvas::fields(FieldTable& t) {
  // Decides which canvas lies over another; the review dialog uses 200 for its own.
  DV_FIELD(t, Canvas, sort_order);
  DV_FIELD(t, Canvas, screen);
}

// The one field all widgets share. Each widget type below calls this first, and one that didn't
// would lose its size from the table.
void Widget::fields(FieldTable& t) { DV_FIELD(t, Widget, size); }

void Text::fields(FieldTable& t) {
  Widget::fields(t);
  // The font size is separate from the widget's size, so a label needs both set.
  DV_FIELD(t, Text, text);
  DV_FIELD(t, Text, color);
  DV_FIELD(t, Text, font_size);
  DV_FIELD(t, Text, align);
}

void Image::fields(FieldTable& t) {
  Widget::fields(t);
  // An image adds only its colour to the size; the review dialog's card is one such plain panel.
  DV_FIELD(t, Image, color);
}

void Slider::fields(FieldTable& t) {
  Widget::fields(t);
  DV_FIELD(t, Slider, min_value);
  DV_FIELD(t, Slider, max_value);
  // Added by hand under the name "value", because the member is called value_ and the table's name
  // has no underscore.
  t.add("value", &Slider::value_);
  DV_FIELD(t, Slider, on_value_changed);
}

void TextField::fields(FieldTable& t) {
  Widget::fields(t);
  // The text typed so far; ReviewDialog::Send() reads this member for the comment.
  DV_FIELD(t, TextField, text);
  DV_FIELD(t, TextField, placeholder);
  DV_FIELD(t, TextField, character_limit);
  DV_FIELD(t, TextField, color);
  DV_FIELD(t, TextField, on_value_changed);
  DV_FIELD(t, TextField, on_submit);
}

void Button::fields(FieldTable& t) {
  Widget::fields(t);
  DV_FIELD(t, Button, interactable);
  DV_FIELD(t, Button, color);
  // A list of calls, each naming an object, a component type, a method and an argument. The
  // caption is not a field: the review dialog puts it in a child Text.
  DV_FIELD(t, Button, on_click);
  DV_FIELD(t, Button, on_press);
  DV_FIELD(t, Button, on_release);
}

void ScreenAnchor::fields(FieldTable& t) {
  // No call to Widget::fields() here, so an anchor has no size entry of its own.
  DV_FIELD(t, ScreenAnchor, at);
  DV_FIELD(t, ScreenAnchor, stretch_x);
  DV_FIELD(t, ScreenAnchor, stretch_y);
  DV_FIELD(t, ScreenAnchor, fill_window);
}

void CameraView::fields(FieldTable& t) {
  Widget::fields(t);
  // The camera comes on top of the widget's size.
  DV_FIELD(t, CameraView, camera);
}

void KeyShortcuts::fields(FieldTable& t) {
  DV_FIELD(t, KeyShortcuts, actions);
  DV_FIELD(t, KeyShortcuts, buttons);
  DV_FIELD(t, KeyShortcuts, help);
  // Named by hand for the same reason as the slider's value: the member is held_.
  t.add("held", &KeyShortcuts::held_);
}

void Joystick::fields(FieldTable& t) {
  Widget::fields(t);
  // Separate from the size that Widget::fields() adds.
  DV_FIELD(t, Joystick, radius);
  DV_FIELD(t, Joystick, color);
}

// ---- Physics --------------------------------------------------------------------------------

void Rigidbody::fields(FieldTable& t) {
  DV_FIELD(t, Rigidbody, mass);
  DV_FIELD(t, Rigidbody, drag);
  DV_FIELD(t, Rigidbody, angular_drag);
  DV_FIELD(t, Rigidbody, use_gravity);
  DV_FIELD(t, Rigidbody, freeze_rotation);
  // The table says is_kinematic where the member is kinematic_, so renaming the member leaves the
  // table's name alone. The velocity that AnimationSystem reads has no entry.
  t.add("is_kinematic", &Rigidbody::kinematic_);
}

void Collider::fields(FieldTable& t) {
  // Shared by the box, sphere and capsule, which call this before adding their own dimensions. A
  // field added here reaches all three.
  DV_FIELD(t, Collider, center);
  DV_FIELD(t, Collider, friction);
  DV_FIELD(t, Collider, bounciness);
  // The name is given by hand, as the member is trigger_.
  t.add("is_trigger", &Collider::trigger_);
}

void BoxCollider::fields(FieldTable& t) {
  // Without this call a box would lose its centre, friction, bounciness and trigger flag from the
  // table.
  Collider::fields(t);
  DV_FIELD(t, BoxCollider, size);
}

void SphereCollider::fields(FieldTable& t) {
  Collider::fields(t);
  DV_FIELD(t, SphereCollider, radius);
}

void CapsuleCollider::fields(FieldTable& t) {
  Collider::fields(t);
  DV_FIELD(t, CapsuleCollider, radius);
  DV_FIELD(t, CapsuleCollider, height);
}

void Joint::fields(FieldTable& t) {
  // The other body comes first, then the anchor and the two limits; no base table is called.
  DV_FIELD(t, Joint, connected_body);
  DV_FIELD(t, Joint, anchor);
  DV_FIELD(t, Joint, swing_limit);
  DV_FIELD(t, Joint, twist_limit);
}

// ---- Rendering, audio, navigation -----------------------------------------------------------

void MeshRenderer::fields(FieldTable& t) {
  // These two fields are listed again for SkinnedMeshRenderer, which doesn't call this function,
  // so a field meant for both must be added in both places.
  DV_FIELD(t, MeshRenderer, cast_shadows);
  DV_FIELD(t, MeshRenderer, far_distance);
}

void SkinnedMeshRenderer::fields(FieldTable& t) {
  // Its own bone list, separate from the one Skeleton puts in its table.
  DV_FIELD(t, SkinnedMeshRenderer, bones);
  DV_FIELD(t, SkinnedMeshRenderer, far_distance);
  DV_FIELD(t, SkinnedMeshRenderer, distant_distance);
  DV_FIELD(t, SkinnedMeshRenderer, margin);
  DV_FIELD(t, SkinnedMeshRenderer, cast_shadows);
}

void Camera::fields(FieldTable& t) {
  DV_FIELD(t, Camera, field_of_view);
  DV_FIELD(t, Camera, near_clip);
  DV_FIELD(t, Camera, far_clip);
  DV_FIELD(t, Camera, orthographic);
  DV_FIELD(t, Camera, orthographic_size);
  DV_FIELD(t, Camera, depth);
  DV_FIELD(t, Camera, culling_mask);
  // Separate from far_clip above, and from the distances at which AnimationSystem poses figures
  // less often.
  DV_FIELD(t, Camera, layer_cull_distances);
  DV_FIELD(t, Camera, clear_color);
  DV_FIELD(t, Camera, background);
  DV_FIELD(t, Camera, sky);
}

void Light::fields(FieldTable& t) {
  DV_FIELD(t, Light, kind);
  DV_FIELD(t, Light, color);
  DV_FIELD(t, Light, intensity);
  DV_FIELD(t, Light, range);
}

void ParticleSystem::fields(FieldTable& t) {
  DV_FIELD(t, ParticleSystem, kind);
  DV_FIELD(t, ParticleSystem, color);
  DV_FIELD(t, ParticleSystem, rate);
  DV_FIELD(t, ParticleSystem, speed);
  DV_FIELD(t, ParticleSystem, lifetime);
  DV_FIELD(t, ParticleSystem, play_on_awake);
}

void AudioSource::fields(FieldTable& t) {
  DV_FIELD(t, AudioSource, volume);
  DV_FIELD(t, AudioSource, pitch);
  DV_FIELD(t, AudioSource, loop);
  // ParticleSystem has a field of the same name; each type lists its own.
  DV_FIELD(t, AudioSource, play_on_awake);
  DV_FIELD(t, AudioSource, spatial_blend);
  DV_FIELD(t, AudioSource, rolloff);
  DV_FIELD(t, AudioSource, custom_curve);
  DV_FIELD(t, AudioSource, min_distance);
  DV_FIELD(t, AudioSource, max_distance);
}

void NavMeshSource::fields(FieldTable& t) {
  DV_FIELD(t, NavMeshSource, area);
  DV_FIELD(t, NavMeshSource, walkable);
}

void NavObstacle::fields(FieldTable& t) {
  // Centre and size, like a BoxCollider, but listed on its own: changing one type's table doesn't
  // touch the other's.
  DV_FIELD(t, NavObstacle, center);
  DV_FIELD(t, NavObstacle, size);
}

void NavAgent::fields(FieldTable& t) {
  DV_FIELD(t, NavAgent, speed);
  DV_FIELD(t, NavAgent, angular_speed);
  DV_FIELD(t, NavAgent, acceleration);
  DV_FIELD(t, NavAgent, stopping_distance);
  DV_FIELD(t, NavAgent, radius);
  // Position and rotation have separate switches.
  DV_FIELD(t, NavAgent, update_position);
  DV_FIELD(t, NavAgent, update_rotation);
}

}  // namespace dv
