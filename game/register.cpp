/*
 * Registering the game consists of registering its shared state values.
 */
#include "game/game.h"
#include "game/play/shared_state.h"

void register_game(dv::ClassValues& values) { register_shared_state(values); }
