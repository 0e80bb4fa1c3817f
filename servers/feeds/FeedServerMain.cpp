// The publisher's feed server as a program: prints its base URL on the first line and serves
// its feeds on 127.0.0.1 until it gets SIGINT or SIGTERM.
//   feed_server [LEGALS.json]
// Without a file the "Legals" feed answers the publisher's links. The legal-version index
// and the country-regulation table answer version 1 and 3 and a small table; the
// cross-promotion router lists three games whose GIFs it serves.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "servers/feeds/CrossPromoFeed.h"
#include "servers/feeds/LegalVersionFeed.h"
#include "servers/feeds/LegalsFeed.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: feed_server [LEGALS.json]\n");
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Blocked before the server's threads start, so only sigwait below sees them.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::string legals = vh::servers::DefaultLegalsJson();
    if (argc == 2) {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "feed_server: cannot read %s\n", argv[1]);
            return 1;
        }
        legals.assign(std::istreambuf_iterator<char>(in), {});
    }
    vh::servers::FeedServer server;
    if (!server.running()) {
        std::fprintf(stderr, "feed_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    vh::servers::ServeLegals(server, legals);
    vh::servers::ServeLegalVersions(server);
    vh::servers::ServeCrossPromo(server);
    std::printf("%s\n", server.url().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
