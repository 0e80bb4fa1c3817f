/*
 * Answers scripted HTTP exchanges in memory for tests. Reply fills a list of responses for each
 * address, Start picks one, logs the request and calls the function given to Open before it
 * returns, and sent and cancelled hand out copies of the logs. One mutex guards the script, the
 * logs and the answer function, and it is released before the body sink or the answer function is
 * called.
 */
#include "engine/net/HttpTransport.h"

#include <algorithm>

#include "engine/net/BodySink.h"

namespace engine::net {

void RecordingHttpTransport::Reply(const std::string& url, HttpResponse response) {
    std::lock_guard lock(mutex_);
    script_[url].push_back(std::move(response));
}

void RecordingHttpTransport::Reply(const std::string& url, long status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    Reply(url, std::move(r));
}

std::vector<RecordingHttpTransport::Sent> RecordingHttpTransport::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

std::vector<RequestId> RecordingHttpTransport::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void RecordingHttpTransport::Open(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
    // Lets a closed transport be opened again; the script and the logs carry over.
    closed_ = false;
}

void RecordingHttpTransport::Start(RequestId id, HttpRequest request, double timeoutSeconds,
                                   size_t maxResponseBytes) {
    Answer answer;
    HttpResponse reply;
    std::shared_ptr<BodySink> sink;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        // Copied under the lock and called after it is released, so the callback can call Start or
        // Reply without deadlocking on mutex_.
        answer = answer_;
        auto it = script_.find(request.url);
        if (it == script_.end() || it->second.empty()) {
            reply.error = "no scripted reply for " + request.url;
        } else {
            reply = it->second.front();
            // With replies A and B scripted, successive requests get A, B, B and so on.
            if (it->second.size() > 1) it->second.erase(it->second.begin());
        }
        if (!reply.transportFailed() && reply.body.size() > maxResponseBytes) {
            // Drops the status and headers with the body, leaving just the error. A reply already
            // scripted to fail skips this check.
            reply = {};
            reply.error = "the reply is larger than " + std::to_string(maxResponseBytes) + " bytes";
        }
        if (reply.url.empty()) reply.url = request.url;
        // Taken before the request is moved into the log. Unscripted requests are logged too,
        // those after Close are not.
        sink = request.bodySink;
        sent_.push_back({id, std::move(request), timeoutSeconds, maxResponseBytes});
    }
    // A streamed body goes to the sink in pieces, as a real transfer's would; a scripted reply
    // with both a body and an error delivers that body and then fails (a cut-off transfer).
    if (sink && reply.status >= 200 && reply.status < 300) {
        const auto* data = reinterpret_cast<const uint8_t*>(reply.body.data());
        for (size_t at = 0; at < reply.body.size(); at += kStreamPieceBytes) {
            // A body of 4000 bytes goes out as 1500, 1500 and 1000; an empty one causes no Write.
            size_t n = std::min(kStreamPieceBytes, reply.body.size() - at);
            if (!sink->Write(data + at, n)) {
                reply.error = "the reply's body could not be stored";
                break;
            }
        }
        // The sink has had the bytes, so the response doesn't repeat them.
        reply.body.clear();
    }
    if (answer) answer(id, std::move(reply));
}

void RecordingHttpTransport::Cancel(RequestId id) {
    std::lock_guard lock(mutex_);
    // Only logged: Start has no pending work to stop, and unknown or repeated ids are kept as
    // given.
    cancelled_.push_back(id);
}

void RecordingHttpTransport::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    answer_ = nullptr;
}

}  // namespace engine::net
