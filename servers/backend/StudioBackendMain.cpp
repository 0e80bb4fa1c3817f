// The studio backend as a program for the desktop build: prints its base URL on the first line
// and serves on 127.0.0.1 (at a port the system picks) until it gets SIGINT or SIGTERM.
//   studio_backend [--data DIR] [--game-key KEY] [--config FILE] [--controller-mapping FILE]
//                  [--match-port PORT]  (the match server on 127.0.0.1 the lobby names)
//                  [--subscriber MAIL]...  (an address the newsletter list holds, subscribed)
// With --data its accounts, tokens and cells are kept in DIR across runs; without, in memory.
// A database that is damaged or held by another backend is reported in one line on stderr and
// the program exits with 1.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "servers/backend/StudioBackend.h"

namespace {
std::optional<std::string> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Usage() {
    std::fprintf(stderr,
                 "usage: studio_backend [--data DIR] [--game-key KEY] [--config FILE] "
                 "[--controller-mapping FILE] [--match-port PORT] [--subscriber MAIL]...\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, gameKey;
    int matchPort = 0;
    std::optional<std::string> config, mapping;
    std::vector<std::string> subscribers;
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) return Usage();
        if (arg == "--data") {
            dataDir = value;
        } else if (arg == "--subscriber") {
            subscribers.emplace_back(value);
        } else if (arg == "--game-key") {
            gameKey = value;
        } else if (arg == "--match-port") {
            const int port = std::atoi(value);
            if (port < 1 || port > 65535 || std::to_string(port) != value) {
                std::fprintf(stderr, "studio_backend: bad port %s\n", value);
                return 2;
            }
            matchPort = port;
        } else if (arg == "--config" || arg == "--controller-mapping") {
            auto text = ReadFile(value);
            if (!text) {
                std::fprintf(stderr, "studio_backend: cannot read %s\n", value);
                return 2;
            }
            (arg == "--config" ? config : mapping) = std::move(*text);
        } else {
            return Usage();
        }
    }

    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Blocked before any server thread starts, so only sigwait below sees them.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::unique_ptr<vh::servers::StudioBackend> backend;
    if (dataDir.empty()) {
        backend = std::make_unique<vh::servers::StudioBackend>();
    } else {
        common::Error err;
        backend = vh::servers::StudioBackend::Open(dataDir, &err);
        if (!backend) {
            std::fprintf(stderr, "studio_backend: %s\n", err.message.c_str());
            return 1;
        }
    }
    if (!gameKey.empty()) backend->SetGameKey(gameKey);
    if (matchPort) backend->lobby().SetMatchServer("127.0.0.1", matchPort);
    if (config) backend->SetConfigText(*config);
    if (mapping) backend->SetControllerMappingText(*mapping);
    for (const std::string& mail : subscribers) backend->SetSubscriber(mail);
    if (!backend->running()) {
        std::fprintf(stderr, "studio_backend: could not listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("%s\n", backend->baseUrl().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    backend->Stop();
    return 0;
}
