// The promotion kit's server as a program: prints its base URL on the first line and serves on
// 127.0.0.1 until it gets SIGINT or SIGTERM.
//   promo_server METADATA.json [IMAGE_FOLDER]
// The metadata is answered at /info, the folder's files at /images/<name>.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "servers/promo/PromoServer.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: promo_server METADATA.json [IMAGE_FOLDER]\n");
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Blocked before the server thread starts, so only sigwait below sees them.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "promo_server: cannot read %s\n", argv[1]);
        return 1;
    }
    vh::servers::PromoServer server;
    if (!server.running()) {
        std::fprintf(stderr, "promo_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    server.SetMetadata(std::string(std::istreambuf_iterator<char>(in), {}));
    if (argc == 3 && !server.ServeFolder(argv[2])) {
        std::fprintf(stderr, "promo_server: cannot read %s\n", argv[2]);
        return 1;
    }
    std::printf("%s\n", server.url().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
