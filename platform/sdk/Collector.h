#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::sdk {

using OrderedParams = std::vector<std::pair<std::string, std::string>>;

// One thing an outside service would have received.
struct CollectorRecord {
    std::string service;  // "analytics", "attribution", "push", "notifications"
    std::string name;
    OrderedParams params;                      // in the order sent
    int64_t timeMs = 0;                        // Unix milliseconds of the send, on the app's clock
    std::optional<std::string> advertisingId;  // when the service attached it

    // {"service":..,"name":..,"params":[[name,value],..],"time":..[,"advertisingId":..]}
    std::string ToJson() const;
    static std::optional<CollectorRecord> FromJson(const std::string& text);
};

// Where the stand-ins put what their services would send: by default one JSON-lines file per
// service in the data directory ("Collector/<service>.jsonl"); given a collector address
// (https, or http to 127.0.0.1), records are posted there in batches of JSON lines to
// "<address>/records". The services layer configures it from the settings file.
//
// Submit never waits: records go into a bounded queue that a thread of the collector empties.
// A collector that is down, answers with an error or passes its time-out keeps the records in
// the queue and tries again later; when the queue is full the oldest record is dropped.
class Collector {
public:
    struct Options {
        std::string address;           // "" = the JSON-lines files
        std::filesystem::path folder;  // the files' folder
        size_t capacity = 2000;
        double timeoutSeconds = 3;
        double retrySeconds = 2;  // first wait after a failure; doubles up to 30 s
        size_t batch = 50;        // records per post
    };

    // Hands a record over. Any thread. Without Configure, records go to the files of the
    // data directory current at the first record.
    static void Submit(CollectorRecord record);
    // Replaces the options; records still queued go to the new place. An address that is
    // neither https nor http to 127.0.0.1 is refused (one log line) and the files are used.
    static void Configure(Options options);
    static bool configured();
    // Forgets the queue, the counts and the options (tests).
    static void Reset();

    // Waits (real time) until the queue is empty, at most `seconds`; false when records are
    // still waiting.
    static bool WaitIdle(double seconds = 5);
    static size_t queued();
    static uint64_t dropped();
    static uint64_t delivered();

    static constexpr const char* kFolder = "Collector";
};

}  // namespace platform::sdk
