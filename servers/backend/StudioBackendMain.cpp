// The local backend as a program for the desktop build: prints its base URL on the first
// line and serves on 127.0.0.1 until it gets SIGINT or SIGTERM.
//   studio_backend [--game-key KEY] [--config FILE] [--controller-mapping FILE]
//                  [--match-port PORT]  (the match server on 127.0.0.1 the lobby names)
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "servers/backend/StudioBackend.h"

namespace {
std::optional<std::string> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

int main(int argc, char** argv) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Blocked before any server thread starts, so only sigwait below sees them.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    vh::servers::StudioBackend backend;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--game-key" && value) {
            backend.SetGameKey(value);
        } else if (arg == "--match-port" && value) {
            const int port = std::atoi(value);
            if (port < 1 || port > 65535 || std::to_string(port) != value) {
                std::fprintf(stderr, "studio_backend: bad port %s\n", value);
                return 2;
            }
            backend.lobby().SetMatchServer("127.0.0.1", port);
        } else if ((arg == "--config" || arg == "--controller-mapping") && value) {
            auto text = ReadFile(value);
            if (!text) {
                std::fprintf(stderr, "studio_backend: cannot read %s\n", value);
                return 2;
            }
            if (arg == "--config")
                backend.SetConfigText(*text);
            else
                backend.SetControllerMappingText(*text);
        } else {
            std::fprintf(stderr,
                         "usage: studio_backend [--game-key KEY] [--config FILE] "
                         "[--controller-mapping FILE] [--match-port PORT]\n");
            return 2;
        }
        ++i;
    }
    if (!backend.running()) {
        std::fprintf(stderr, "studio_backend: could not listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("%s\n", backend.baseUrl().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    backend.Stop();
    return 0;
}
