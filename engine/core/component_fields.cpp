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
  t.add("sort_order", &Canvas::sort_order);
  t.add("screen", &Canvas::screen);
}

void Widget::fields(FieldTable& t) { t.add("size", &Widget::size); }

void Text::fields(FieldTable& t) {
  Widget::fields(t);
  t.add("text", &Text::text);
  t.add("color", &Text::color);
  t.add("font_size", &Text::font_size);
  t.add("align", &Text::align);
}

void Image::fields(FieldTable& t) {
  Widget::fields(t);
  t.add("color", &Image::color);
}

void Slider::fields(FieldTable& t) {
  Widget::fields(t);
  t.add("min_value", &Slider::min_value);
  t.add("max_value", &Slider::max_value);
  t.add("value", &Slider::value_);
  t.add("on_value_changed", &Slider::on_value_changed);
}

void TextField::fields(FieldTable& t) {
  Widget::fields(t);
  t.add("text", &TextField::text);
  t.add("placeholder", &TextField::placeholder);
  t.add("character_limit", &TextField::character_limit);
  t.add("color", &TextField::color);
  t.add("on_value_changed", &TextField::on_value_changed);
  t.add("on_submit", &TextField::on_submit);
}

void Button::fields(FieldTable& t) {
  Widget::fields(t);
  t.add("interactable", &Button::interactable);
  t.add("color", &Button::color);
  t.add("on_click", &Button::on_click);
  t.add("on_press", &Button::on_press);
  t.add("on_release", &Button::on_release);
}

void ScreenAnchor::fields(FieldTable& t) {
  t.add("at", &ScreenAnchor::at);
  t.add("stretch_x", &ScreenAnchor::stretch_x);
  t.add("stretch_y", &ScreenAnchor::stretch_y);
  t.add("fill_window", &ScreenAnchor::fill_window);
}

void CameraView::fields(FieldTable& t) {
  Widget::fields(t);
  t.add("camera", &CameraView::camera);
}

void KeyShortcuts::fields(FieldTable& t) {
  t.add("actions", &KeyShortcuts::actions);
  t.add("buttons", &KeyShortcuts::buttons);
  t.add("help", &KeyShortcuts::help);
  t.add("held", &KeyShortcuts::held_);
}

void Joystick::fields(FieldTable& t) {
  Widget::fields(t);
  t.add("radius", &Joystick::radius);
  t.add("color", &Joystick::color);
}

// ---- Physics --------------------------------------------------------------------------------

void Rigidbody::fields(FieldTable& t) {
  t.add("mass", &Rigidbody::mass);
  t.add("drag", &Rigidbody::drag);
  t.add("angular_drag", &Rigidbody::angular_drag);
  t.add("use_gravity", &Rigidbody::use_gravity);
  t.add("freeze_rotation", &Rigidbody::freeze_rotation);
  t.add("is_kinematic", &Rigidbody::kinematic_);
}

void Collider::fields(FieldTable& t) {
  t.add("center", &Collider::center);
  t.add("friction", &Collider::friction);
  t.add("bounciness", &Collider::bounciness);
  t.add("is_trigger", &Collider::trigger_);
}

void BoxCollider::fields(FieldTable& t) {
  Collider::fields(t);
  t.add("size", &BoxCollider::size);
}

void SphereCollider::fields(FieldTable& t) {
  Collider::fields(t);
  t.add("radius", &SphereCollider::radius);
}

void CapsuleCollider::fields(FieldTable& t) {
  Collider::fields(t);
  t.add("radius", &CapsuleCollider::radius);
  t.add("height", &CapsuleCollider::height);
}

void Joint::fields(FieldTable& t) {
  t.add("connected_body", &Joint::connected_body);
  t.add("anchor", &Joint::anchor);
  t.add("swing_limit", &Joint::swing_limit);
  t.add("twist_limit", &Joint::twist_limit);
}

// ---- Rendering, audio, navigation -----------------------------------------------------------

void MeshRenderer::fields(FieldTable& t) {
  t.add("cast_shadows", &MeshRenderer::cast_shadows);
  t.add("far_distance", &MeshRenderer::far_distance);
}

void Camera::fields(FieldTable& t) {
  t.add("field_of_view", &Camera::field_of_view);
  t.add("near_clip", &Camera::near_clip);
  t.add("far_clip", &Camera::far_clip);
  t.add("orthographic", &Camera::orthographic);
  t.add("orthographic_size", &Camera::orthographic_size);
  t.add("depth", &Camera::depth);
  t.add("culling_mask", &Camera::culling_mask);
  t.add("layer_cull_distances", &Camera::layer_cull_distances);
  t.add("clear_color", &Camera::clear_color);
  t.add("background", &Camera::background);
}

void Light::fields(FieldTable& t) {
  t.add("kind", &Light::kind);
  t.add("color", &Light::color);
  t.add("intensity", &Light::intensity);
  t.add("range", &Light::range);
}

void ParticleSystem::fields(FieldTable& t) {
  t.add("kind", &ParticleSystem::kind);
  t.add("color", &ParticleSystem::color);
  t.add("rate", &ParticleSystem::rate);
  t.add("speed", &ParticleSystem::speed);
  t.add("lifetime", &ParticleSystem::lifetime);
  t.add("play_on_awake", &ParticleSystem::play_on_awake);
}

void AudioSource::fields(FieldTable& t) {
  t.add("volume", &AudioSource::volume);
  t.add("pitch", &AudioSource::pitch);
  t.add("loop", &AudioSource::loop);
  t.add("play_on_awake", &AudioSource::play_on_awake);
  t.add("spatial_blend", &AudioSource::spatial_blend);
  t.add("rolloff", &AudioSource::rolloff);
  t.add("custom_curve", &AudioSource::custom_curve);
  t.add("min_distance", &AudioSource::min_distance);
  t.add("max_distance", &AudioSource::max_distance);
}

void NavMeshSource::fields(FieldTable& t) {
  t.add("area", &NavMeshSource::area);
  t.add("walkable", &NavMeshSource::walkable);
}

void NavObstacle::fields(FieldTable& t) {
  t.add("center", &NavObstacle::center);
  t.add("size", &NavObstacle::size);
}

void NavAgent::fields(FieldTable& t) {
  t.add("speed", &NavAgent::speed);
  t.add("angular_speed", &NavAgent::angular_speed);
  t.add("acceleration", &NavAgent::acceleration);
  t.add("stopping_distance", &NavAgent::stopping_distance);
  t.add("radius", &NavAgent::radius);
  t.add("update_position", &NavAgent::update_position);
  t.add("update_rotation", &NavAgent::update_rotation);
}

}  // namespace dv
