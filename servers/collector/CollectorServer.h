#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace collector {

// One record as the collector received it.
struct Record {
    std::string service;
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
    int64_t time = 0;
    std::optional<std::string> advertisingId;

    // The value of the first parameter of that name.
    std::optional<std::string> param(const std::string& key) const;
};

// The local collector: an HTTP server on 127.0.0.1 that takes POST /records with a body of
// JSON lines (one record each) and keeps them in arrival order. It answers 200 when every line
// is a record, 400 otherwise (the good lines are kept). Tests make it fail, stall or go down to
// see the senders wait and try again. Every method may be called from any thread.
class CollectorServer {
public:
    struct Options {
        uint16_t port = 0;  // 0: one the system picks
    };

    CollectorServer();
    explicit CollectorServer(Options options);
    ~CollectorServer();
    CollectorServer(const CollectorServer&) = delete;
    CollectorServer& operator=(const CollectorServer&) = delete;

    bool ok() const;
    uint16_t port() const;
    // "http://127.0.0.1:<port>"
    std::string address() const;

    // Answer every post with this status (0: accept); its records are not kept.
    void SetFailing(int status);
    // Stall: hold every answer back this long, then refuse it (503) without keeping its
    // records, as a collector past the sender's time-out would. Zero ends the stall.
    void SetDelay(std::chrono::milliseconds delay);
    // Stops listening; posts are refused from then on.
    void Stop();

    std::vector<Record> records() const;
    std::vector<Record> recordsOf(const std::string& service) const;
    size_t posts() const;  // posts answered, failed ones included
    bool WaitForRecords(size_t n,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // One JSON line as a record; none when it is not one.
    static std::optional<Record> Parse(const std::string& line);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace collector
