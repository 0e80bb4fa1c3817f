// The match server as a program: prints its port, then serves on 127.0.0.1 until killed.
//   match_server [--port N] [--frame-per-update N]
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
    match::LoginScript login;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--port" || arg == "--frame-per-update") && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            const long top = arg == "--port" ? 65535 : 60;
            // An argument such as "12x" stops the parse at the x, so *end is not the terminator
            // and the program exits with 2. A number too large for long is clamped by strtol to a
            // value above top and is rejected as well.
            if (*end != '\0' || value < (arg == "--port" ? 0 : 1) || value > top) {
                std::fprintf(stderr, "match_server: bad value %s for %s\n", argv[i], arg.c_str());
                return 2;
            }
            if (arg == "--port")
                options.port = static_cast<uint16_t>(value);
            else
                login.framePerUpdate = static_cast<int32_t>(value);
        } else {
            std::fprintf(stderr, "usage: match_server [--port N] [--frame-per-update N]\n");
            return 2;
        }
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // A new thread inherits its creator's signal mask, so neither thread takes the default action,
    // which would end the process without running the server's destructor.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the serving thread starts

    match::MatchServer server(options);
    server.SetLogin(login);
    if (!server.ok()) {
        std::fprintf(stderr, "match_server: cannot listen: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("%u\n", server.port());
    // Output to a pipe is fully buffered, so a parent reading the port would otherwise wait while
    // this process sits in sigwait.
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
