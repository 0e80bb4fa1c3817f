// The match server as a program: prints its port, then serves on 127.0.0.1 until killed.
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "servers/match/MatchServer.h"

int main(int argc, char** argv) {
    match::MatchServer::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                std::fprintf(stderr, "match_server: bad port %s\n", argv[i]);
                return 2;
            }
            options.port = static_cast<uint16_t>(port);
        } else {
            std::fprintf(stderr, "usage: match_server [--port N]\n");
            return 2;
        }
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the serving thread starts

    match::MatchServer server(options);
    if (!server.ok()) {
        std::fprintf(stderr, "match_server: cannot listen: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("%u\n", server.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
