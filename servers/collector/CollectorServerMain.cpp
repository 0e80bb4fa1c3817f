// The local collector on its own: prints its address, then one line for every record it
// receives, until killed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "servers/collector/CollectorServer.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
// Only sets a flag, as little else is allowed in a signal handler; the loop in main does the rest.
void OnSignal(int) {
    g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    collector::CollectorServer::Options options;
    if (argc > 1) {
        char* end = nullptr;
        const long port = std::strtol(argv[1], &end, 10);
        // `*end` rejects trailing text such as "80x"; an empty argument parses as 0 and fails the
        // range test.
        if (!end || *end || port <= 0 || port > 65535) {
            std::fprintf(stderr, "usage: collector_server [port]\n");
            return 2;
        }
        options.port = static_cast<uint16_t>(port);
    }
    collector::CollectorServer server(options);
    if (!server.ok()) {
        std::fprintf(stderr, "collector_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\n", server.address().c_str());
    std::fflush(stdout);
    // Count of records already printed. The collector only appends, so it is also the index of the
    // next one.
    size_t shown = 0;
    while (!g_stop) {
        // The result is ignored: after a time-out the loop below prints nothing. The 200 ms limit
        // is how often `g_stop` gets checked while no records arrive.
        server.WaitForRecords(shown + 1, std::chrono::milliseconds(200));
        auto records = server.records();
        for (; shown < records.size(); ++shown) {
            const auto& r = records[shown];
            std::string params;
            for (const auto& [k, v] : r.params)
                params += (params.empty() ? "" : ", ") + k + "=" + v;
            std::printf("%s %s {%s}%s\n", r.service.c_str(), r.name.c_str(), params.c_str(),
                        r.advertisingId ? " +advertising id" : "");
        }
        std::fflush(stdout);
    }
    return 0;
}
