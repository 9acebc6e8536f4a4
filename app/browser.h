#pragma once
// The game in a browser page: the frame loop is the page's animation callback, and the page talks
// to the game through one automation channel (the same commands as --script).
#include "app/session.h"
#include "scenes/config.h"

namespace dv {

// Starts the frame loop and returns at once; the game lives on in the page. 3 when the session
// cannot open.
int run_in_browser(const AppOptions& options, Config config);

}  // namespace dv
