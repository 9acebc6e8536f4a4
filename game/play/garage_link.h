#pragma once

// Lets scene pieces (interior doors, prompts) ask the garage object to fade
// the screen without knowing the garage class itself.
struct GarageFade {
  virtual void BlackOutDisplay() = 0;
  virtual ~GarageFade() = default;
};
