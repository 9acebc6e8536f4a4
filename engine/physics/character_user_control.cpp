// Reads the player's movement for the character motor, relative to where the camera looks.
#include <utility>

#include "platform/animation.h"
#include "platform/character.h"
#include "platform/fields.h"
#include "platform/input.h"

namespace dv {

void CharacterUserControl::on_update() {
  auto* motor = object().get<CharacterMotor>();
  if (!motor || !motor->enabled()) return;
  const Input& in = runtime().input();

  // The stick or the keys, whichever says more; the on-screen jump's request or the jump key.
  // The movement keys themselves count, so a key held by any input source walks, axes or not.
  auto key = [&](Action a) { return in.held(a) ? 1.0f : 0.0f; };
  float h = key(Action::right) - key(Action::left);
  float v = key(Action::forward) - key(Action::back);
  if (h == 0) h = in.horizontal;
  if (v == 0) v = in.vertical;
  const Vec2 stick = in.joystick;
  if (stick.x * stick.x + stick.y * stick.y > h * h + v * v) {
    h = stick.x;
    v = stick.y;
  }
  const bool requested = jump_request && std::exchange(*jump_request, false);
  const bool jump = requested || in.pressed(Action::jump);
  const bool crouch = in.held(Action::crouch);
  const bool walk = in.held(Action::walk);

  Vec3 fwd{0, 0, 1};
  if (Object* cam = camera.get()) {
    Vec3 f = cam->forward();
    f.y = 0;
    if (f.length() > 1e-4f) fwd = f.normalized();
  }
  Vec3 right = cross(Vec3{0, 1, 0}, fwd);
  Vec3 move = fwd * v + right * h;
  if (move.length() > 1) move = move.normalized();
  motor->move(move * (walk ? motor->walk_speed : motor->run_speed), crouch, jump);
  // The figure shows the lowered capsule (which stays down under a low ceiling).
  if (auto* animator = object().get<Animator>())
    if (animator->get_bool("crouch") != motor->crouching())
      animator->set_bool("crouch", motor->crouching());
}

void CharacterUserControl::fields(FieldTable& t) { DV_FIELD(t, CharacterUserControl, camera); }

}  // namespace dv
