// The help desk as a program: prints its base URL on the first line, then one line for every
// request it receives, and serves on 127.0.0.1 until it gets SIGINT or SIGTERM.
//   desk_server [HELP_CENTER.json]
// It accepts any well-formed application and client id.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "servers/desk/DeskServer.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: desk_server [HELP_CENTER.json]\n");
        return 2;
    }
    vh::servers::DeskServer desk;
    if (!desk.running()) {
        std::fprintf(stderr, "desk_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    if (argc == 2) {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in || !desk.SetHelpCenter(std::string(std::istreambuf_iterator<char>(in), {}))) {
            std::fprintf(stderr, "desk_server: %s is not a help centre\n", argv[1]);
            return 1;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\n", desk.url().c_str());
    std::fflush(stdout);
    size_t shown = 0;
    while (!g_stop) {
        desk.http().WaitForRequests(shown + 1, 0.2);
        const auto requests = desk.http().requests();
        for (; shown < requests.size(); ++shown)
            std::printf("%s %s -> %s\n", requests[shown].method.c_str(),
                        requests[shown].path.c_str(),
                        requests[shown].route.empty() ? "(none)" : requests[shown].route.c_str());
        std::fflush(stdout);
    }
    return 0;
}
