#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
    int64_t frames = -1;       // run this many frames, then exit (< 0: until quit)
    std::string scene;         // first scene; empty: the start-up path
    std::string dataDir;       // data directory; empty: the default
    bool help = false;
};

// Parses the command line; an error text when it is not understood.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& out);
std::string Usage();

}  // namespace app
