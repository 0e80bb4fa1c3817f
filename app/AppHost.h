#pragma once

#include "app/AppOptions.h"

namespace engine {
class World;
}

namespace app {

// Runs a world under the desktop host as the options say (window or headless, frames,
// scripted keys, screenshot) and reports on stdout and stderr under the program's name.
// Returns 0, or 1 when a requested screenshot was not written.
int RunHost(engine::World& world, const AppOptions& opts, const char* program);

}  // namespace app
