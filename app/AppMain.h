#pragma once

#include <string>
#include <vector>

namespace app {

// The whole app after the command line: data folder, scenes, world, window or headless run,
// screenshot. Returns the process exit code (0 done, 1 a requested screenshot is missing,
// 2 bad options or an unknown scene). Scenes registered before the call can be opened too.
int Main(const std::vector<std::string>& args);

}  // namespace app
