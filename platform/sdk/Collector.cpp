/*
 * Queues records in memory and delivers them in batches from a background thread, either as JSON
 * lines appended to files or as an HTTP post. The static Collector functions forward to a single
 * Worker, whose mutex guards the queue, options and counters. Submit adds to the queue and wakes
 * Loop, which copies a batch, sends it unlocked and removes it from the queue after success. A
 * failed batch stays at the front and is tried again after a growing delay. ToJson and FromJson
 * convert between a record and its line.
 */
#include "platform/sdk/Collector.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/net/Url.h"

namespace platform::sdk {

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Ceiling for the doubled retry delay, in seconds.
constexpr double kMaxRetrySeconds = 30;

std::string Dump(const Json& j) {
    // Indent -1 keeps the object on one line, which the line-based format needs. Invalid UTF-8 is
    // replaced, where the default handler would throw.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

size_t Discard(char*, size_t size, size_t n, void*) {
    // curl treats any other return value as a write error and fails the transfer; without a
    // callback it would print the answer to stdout.
    return size * n;
}

// One post of JSON lines; true on a 2xx answer within the time-out.
bool Post(const std::string& address, const std::string& body, double timeoutSeconds) {
    static std::once_flag once;
    // Global initialisation must happen once, before the first handle is made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    // Trailing slashes are stripped first, so a base ending in "//" still gives a single slash
    // before "records".
    std::string url = address;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += "/records";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-ndjson");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which is unsuitable off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // curl doesn't copy the body here, so it must stay alive until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK && status >= 200 && status < 300;
}

// Appends each service's lines to its file in one write.
bool Append(const std::filesystem::path& folder, const std::vector<CollectorRecord>& records) {
    // Grouped by service, so each file is opened once per batch and its records keep their queue
    // order.
    std::map<std::string, std::string> lines;
    for (const auto& r : records) {
        std::string service;
        // Only letters, digits, '_' and '-' survive, so the name can't lead out of the folder:
        // "../a b" becomes "ab".
        for (char c : r.service)
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') service += c;
        if (service.empty()) service = "other";
        lines[service] += r.ToJson() + "\n";
    }
    // An error here is not checked directly; a missing folder shows up as the failed open below.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& [service, text] : lines) {
        std::FILE* f = std::fopen((folder / (service + ".jsonl")).c_str(), "ab");
        if (!f) return false;
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fclose comes first in the test so the file is closed even after a short write. Its
        // result matters because buffered data may not reach the file until then.
        if (std::fclose(f) != 0 || !ok) return false;
    }
    return true;
}

// Owns the queue and its sending thread. Public methods take the mutex themselves; Loop holds it
// except while a batch is being sent.
class Worker {
public:
    ~Worker() {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        // What waits for the files goes there now; a collector address is not waited for.
        if (configured_ && options_.address.empty() && !queue_.empty()) {
            std::vector<CollectorRecord> rest(queue_.begin(), queue_.end());
            queue_.clear();
            Append(options_.folder, rest);
        }
        lock.unlock();
        wake_.notify_all();
        // The join must come after the unlock: Loop needs the mutex to finish its current batch
        // and see stopping_.
        if (thread_.joinable()) thread_.join();
    }

    void Submit(CollectorRecord record) {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // Without an earlier Configure, the first record selects the default data folder, with no
        // address.
        if (!configured_) {
            options_.folder = engine::Files::Data(Collector::kFolder);
            configured_ = true;
        }
        // A capacity of 0 counts as 1. The sequence number moves with each dropped record, so a
        // batch in flight can tell that its front is already gone.
        if (queue_.size() >= std::max<size_t>(options_.capacity, 1)) {
            queue_.pop_front();
            ++frontSeq_;
            // Warns at the first drop only; the count starts again after Reset.
            if (dropped_++ == 0)
                engine::Log::Warning("[Collector] queue full: the oldest records are dropped");
        }
        queue_.push_back(std::move(record));
        // The thread starts with the first record, so a program that submits nothing has none.
        if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        wake_.notify_all();
    }

    void Configure(Collector::Options options) {
        if (!options.address.empty() && !engine::net::IsHttps(options.address) &&
            !engine::net::IsLoopbackHttp(options.address)) {
            engine::Log::Warning(
                "[Collector] the collector address is neither https nor http to 127.0.0.1; "
                "records go to the data directory's files");
            options.address.clear();
        }
        std::lock_guard lock(mutex_);
        options_ = std::move(options);
        configured_ = true;
        // A new configuration cancels any retry delay, so waiting records are tried at once with
        // the new options. A batch already in flight finishes with the old ones.
        nextAttempt_ = Clock::now();
        backoff_ = options_.retrySeconds;
        wake_.notify_all();
    }

    bool configured() {
        std::lock_guard lock(mutex_);
        return configured_;
    }

    void Reset() {
        std::lock_guard lock(mutex_);
        // Advances past the cleared records so that a batch in flight can't remove later ones.
        // With front 10 and three records in flight, front becomes 13, the batch's end, and a
        // record submitted next stays queued.
        frontSeq_ += queue_.size();
        queue_.clear();
        options_ = {};
        configured_ = false;
        dropped_ = delivered_ = 0;
        idle_.notify_all();
    }

    bool WaitIdle(double seconds) {
        std::unique_lock lock(mutex_);
        // Records waiting for a retry are still queued, so they count as work. The result is false
        // when the time runs out first.
        return idle_.wait_for(lock, std::chrono::duration<double>(seconds),
                              [this] { return queue_.empty() && !sending_; });
    }

    size_t queued() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    uint64_t dropped() {
        std::lock_guard lock(mutex_);
        return dropped_;
    }
    uint64_t delivered() {
        std::lock_guard lock(mutex_);
        return delivered_;
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (queue_.empty()) {
                idle_.notify_all();
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                continue;
            }
            if (Clock::now() < nextAttempt_) {
                // Any wake-up goes back to the top, where stopping, an emptied queue and a changed
                // retry time are checked again.
                wake_.wait_until(lock, nextAttempt_);
                continue;
            }
            // Options and records are copied because Configure, Submit and Reset may change the
            // originals while the lock is released.
            const Collector::Options options = options_;
            const size_t n = std::min(queue_.size(), std::max<size_t>(options.batch, 1));
            std::vector<CollectorRecord> batch(queue_.begin(), queue_.begin() + n);
            const uint64_t firstSeq = frontSeq_;
            sending_ = true;
            lock.unlock();
            bool ok = false;
            try {
                if (options.address.empty()) {
                    ok = Append(options.folder, batch);
                } else {
                    std::string body;
                    for (const auto& r : batch) body += r.ToJson() + "\n";
                    ok = Post(options.address, body, options.timeoutSeconds);
                }
            } catch (...) {
                ok = false;
            }
            lock.lock();
            sending_ = false;
            if (ok) {
                // Records dropped or reset meanwhile are gone from the front already.
                const uint64_t sentEnd = firstSeq + n;
                // With firstSeq 10 and n 3 the end is 13. If one record was dropped during the
                // send, front is already 11 and just two are removed here.
                while (!queue_.empty() && frontSeq_ < sentEnd) {
                    queue_.pop_front();
                    ++frontSeq_;
                }
                delivered_ += n;
                backoff_ = options_.retrySeconds;
            } else {
                // Waits the current delay, then doubles it for the next failure: starting from 2,
                // the delays are 2, 4, 8, 16, 30 and 30 seconds. A success or Configure returns it
                // to retrySeconds.
                nextAttempt_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(backoff_));
                backoff_ = std::min(backoff_ * 2, kMaxRetrySeconds);
            }
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    // wake_ is for Loop (new records, new options, stopping); idle_ is for callers of WaitIdle.
    std::condition_variable wake_, idle_;
    std::deque<CollectorRecord> queue_;
    uint64_t frontSeq_ = 0;  // sequence number of the queue's first record
    Collector::Options options_;
    bool configured_ = false;
    // True while a batch is out of the lock, so WaitIdle doesn't report idle when Reset empties
    // the queue during a send.
    bool sending_ = false;
    bool stopping_ = false;
    uint64_t dropped_ = 0, delivered_ = 0;
    Clock::time_point nextAttempt_ = Clock::now();
    double backoff_ = 2;
    std::thread thread_;
};

Worker& TheWorker() {
    // Created on first use; its destructor runs at normal program exit and does the final write.
    static Worker worker;
    return worker;
}

}  // namespace

std::string CollectorRecord::ToJson() const {
    Json j;
    j["service"] = service;
    j["name"] = name;
    Json list = Json::array();
    // Pairs are written as two-element arrays, not as object keys, so order and repeated keys
    // survive: a=1, a=2 becomes [["a","1"],["a","2"]].
    for (const auto& [k, v] : params) list.push_back(Json::array({k, v}));
    j["params"] = std::move(list);
    j["time"] = timeMs;
    if (advertisingId) j["advertisingId"] = *advertisingId;
    return Dump(j);
}

std::optional<CollectorRecord> CollectorRecord::FromJson(const std::string& text) {
    // With exceptions off, bad text gives a discarded value, which is not an object and so yields
    // nullopt.
    auto j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    // Returns a pointer into j, or null when the key is missing or not a string.
    auto str = [&](const char* key) -> const Json* {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? &*it : nullptr;
    };
    const Json* service = str("service");
    const Json* name = str("name");
    auto params = j.find("params");
    auto time = j.find("time");
    if (!service || !name || params == j.end() || !params->is_array() || time == j.end() ||
        !time->is_number_integer())
        return std::nullopt;
    CollectorRecord r;
    r.service = service->get<std::string>();
    r.name = name->get<std::string>();
    r.timeMs = time->get<int64_t>();
    for (const auto& p : *params) {
        // One malformed pair rejects the whole record instead of returning it with fewer
        // parameters.
        if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
            return std::nullopt;
        r.params.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
    }
    // Optional: a missing or non-string id leaves the field empty and the record valid.
    if (const Json* id = str("advertisingId")) r.advertisingId = id->get<std::string>();
    return r;
}

void Collector::Submit(CollectorRecord record) {
    TheWorker().Submit(std::move(record));
}
void Collector::Configure(Options options) {
    TheWorker().Configure(std::move(options));
}
bool Collector::configured() {
    return TheWorker().configured();
}
void Collector::Reset() {
    TheWorker().Reset();
}
bool Collector::WaitIdle(double seconds) {
    return TheWorker().WaitIdle(seconds);
}
size_t Collector::queued() {
    return TheWorker().queued();
}
uint64_t Collector::dropped() {
    return TheWorker().dropped();
}
uint64_t Collector::delivered() {
    return TheWorker().delivered();
}

}  // namespace platform::sdk
