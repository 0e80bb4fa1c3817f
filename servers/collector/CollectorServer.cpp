/*
 * Receives posted JSON lines over HTTP, turns each into a Record and keeps them in memory for
 * callers to read or wait for. The server's handler writes the shared state in Impl under one
 * mutex and signals a condition variable; the reading methods take the same mutex and return
 * copies. Failure and delay settings are atomics that the handler reads without the lock.
 */
#include "servers/collector/CollectorServer.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace collector {

std::optional<std::string> Record::param(const std::string& key) const {
    for (const auto& [k, v] : params)
        if (k == key) return v;
    return std::nullopt;
}

// Strict about the members a record needs and silent about others: malformed JSON, a missing
// member or a `time` such as 1.5 gives nullopt. An `advertisingId` that is absent or not a string
// still gives a record, just without one.
std::optional<Record> CollectorServer::Parse(const std::string& line) {
    auto j = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto service = text("service");
    auto name = text("name");
    auto params = j.find("params");
    auto time = j.find("time");
    if (!service || !name || params == j.end() || !params->is_array() || time == j.end() ||
        !time->is_number_integer())
        return std::nullopt;
    Record r{*service, *name, {}, time->get<int64_t>(), text("advertisingId")};
    for (const auto& p : *params) {
        // One bad pair rejects the whole record, so no record is kept with part of its parameters.
        if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
            return std::nullopt;
        r.params.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
    }
    return r;
}

// `mutex` guards `records` and `posts`, and `changed` is waited on with it. `port` is written only
// in the constructor: above 0 once bound, otherwise 0 or less.
struct CollectorServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<int> failing{0};
    std::atomic<int64_t> delayMs{0};
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Record> records;
    size_t posts = 0;
};

CollectorServer::CollectorServer() : CollectorServer(Options{}) {}

CollectorServer::CollectorServer(Options options) : impl_(std::make_unique<Impl>()) {
    Impl* impl = impl_.get();
    impl->server.Post("/records", [impl](const httplib::Request& req, httplib::Response& res) {
        // Read once per post, so changing the delay during a stall neither shortens it nor changes
        // its 503.
        const int64_t stallMs = impl->delayMs.load();
        if (stallMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
        std::vector<Record> got;
        bool allGood = true;
        size_t start = 0;
        const std::string& body = req.body;
        while (start < body.size()) {
            size_t end = body.find('\n', start);
            // The last line needs no newline: for "a\nb" the ends are 1 and 3, and `start` becomes
            // 2, then 4, which ends the loop. Blank lines are skipped, so an empty body is
            // answered 200.
            if (end == std::string::npos) end = body.size();
            std::string line = body.substr(start, end - start);
            start = end + 1;
            if (line.empty()) continue;
            if (auto r = Parse(line))
                got.push_back(std::move(*r));
            else
                allGood = false;
        }
        // A stall takes precedence over the status from SetFailing.
        const int failing = stallMs > 0 ? 503 : impl->failing.load();
        {
            std::lock_guard lock(impl->mutex);
            ++impl->posts;
            if (!failing)
                for (auto& r : got) impl->records.push_back(std::move(r));
        }
        // Also signalled for posts that added nothing; WaitForRecords tests the count again each
        // time it wakes.
        impl->changed.notify_all();
        res.status = failing ? failing : (allGood ? 200 : 400);
        res.set_content(failing ? "failing" : (allGood ? "ok" : "bad line"), "text/plain");
    });
    if (options.port)
        impl->port = impl->server.bind_to_port("127.0.0.1", options.port) ? options.port : -1;
    else
        impl->port = impl->server.bind_to_any_port("127.0.0.1");
    // No thread was started, so ok() is false and Stop() finds nothing to join.
    if (impl->port <= 0) return;
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // A stop before the listen loop runs would not reach it: wait for it.
    for (int i = 0; i < 5000 && !impl->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CollectorServer::~CollectorServer() {
    Stop();
}

bool CollectorServer::ok() const {
    return impl_->port > 0;
}
uint16_t CollectorServer::port() const {
    return impl_->port > 0 ? static_cast<uint16_t>(impl_->port) : 0;
}
std::string CollectorServer::address() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

void CollectorServer::SetFailing(int status) {
    impl_->failing = status;
}
void CollectorServer::SetDelay(std::chrono::milliseconds delay) {
    impl_->delayMs = delay.count();
}

void CollectorServer::Stop() {
    impl_->server.stop();
    // The join lets the handlers finish before Impl is freed, so it also waits out a post held by
    // a delay. A repeated call, as from the destructor, finds the thread no longer joinable.
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::vector<Record> CollectorServer::records() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

std::vector<Record> CollectorServer::recordsOf(const std::string& service) const {
    std::vector<Record> out;
    for (auto& r : records())
        if (r.service == service) out.push_back(r);
    return out;
}

size_t CollectorServer::posts() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->posts;
}

bool CollectorServer::WaitForRecords(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    // Returns at once when `n` records are already there, and false if the time runs out first.
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->records.size() >= n; });
}

}  // namespace collector
