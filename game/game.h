#pragma once
// What the application learns of the game at start: its class-wide values.
#include "platform/frame.h"

void register_game(dv::ClassValues& values);
