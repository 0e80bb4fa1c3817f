#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/net/Http.h"

namespace engine::net {

// What carries Http's requests. Start begins one exchange, redirects followed as the request
// asks (each hop through RefusedAddress); the transport answers it exactly once, from any
// thread, through the sink given to Open, unless Cancel came first. After Close returns no
// answer comes. A transport serves one client.
class HttpTransport {
public:
    using Answer = std::function<void(RequestId, HttpResponse)>;

    virtual ~HttpTransport() = default;
    // Before the first Start.
    virtual void Open(Answer answer) = 0;
    // `timeoutSeconds` covers the whole exchange; a reply over `maxResponseBytes` fails.
    virtual void Start(RequestId id, HttpRequest request, double timeoutSeconds,
                       size_t maxResponseBytes) = 0;
    virtual void Cancel(RequestId id) = 0;
    virtual void Close() = 0;
};

// libcurl's multi interface on a worker thread of its own (Http's default).
std::shared_ptr<HttpTransport> MakeCurlTransport();

// Why the request's address may not be fetched (not http or https, https asked for, a file
// read that is not a file URL), or nothing when it may.
std::optional<std::string> RefusedAddress(const HttpRequest& request);

// One line of a reply's head as it arrives (with or without its CR LF). A status line
// ("HTTP/1.1 200 OK") starts a new reply, as after "100 Continue": the headers and reason so far
// are dropped. Other lines with a colon add a header, trimmed; the rest is ignored.
void ReadReplyHeadLine(std::string_view line, HttpResponse& response);

// What a reply of `status` that names `location` (resolved against the request's address) does
// to the request that got it, after `redirects` earlier hops from `firstUrl`.
struct RedirectStep {
    enum class Kind { Final, Follow, Refuse } kind = Kind::Final;
    HttpRequest next;          // Follow: the request for the next hop
    bool keepHeaders = false;  // Follow: the caller's headers go along (the origin is the same)
    std::string refused;       // Refuse: why the request fails
};
bool IsRedirectStatus(long status);
RedirectStep NextRedirectStep(HttpRequest request, long status, const char* location, int redirects,
                              const std::string& firstUrl, bool keepHeaders);

// Answers from a script and keeps every request it is given, for tests. A scripted reply is
// the final one (no redirects are followed); answers reach the client's callbacks at its next
// Poll, as a real transport's would. A request with a body sink gets a 2xx reply's body through
// it in pieces of kStreamPieceBytes; a reply scripted with a body and an error hands over that
// body and then fails, as a transfer cut off part way does.
class RecordingHttpTransport : public HttpTransport {
public:
    static constexpr size_t kStreamPieceBytes = 1500;

    struct Sent {
        RequestId id = 0;
        HttpRequest request;
        double timeoutSeconds = 0;
        size_t maxResponseBytes = 0;
    };

    // Requests to exactly `url` (query included) get these replies in turn; the last one stays.
    void Reply(const std::string& url, HttpResponse response);
    void Reply(const std::string& url, long status, std::string body);
    // A request nothing answers fails as a transport failure naming its address.

    std::vector<Sent> sent() const;
    std::vector<RequestId> cancelled() const;

    void Open(Answer answer) override;
    void Start(RequestId id, HttpRequest request, double timeoutSeconds,
               size_t maxResponseBytes) override;
    void Cancel(RequestId id) override;
    void Close() override;

private:
    mutable std::mutex mutex_;
    Answer answer_;
    bool closed_ = false;
    std::unordered_map<std::string, std::vector<HttpResponse>> script_;
    std::vector<Sent> sent_;
    std::vector<RequestId> cancelled_;
};

}  // namespace engine::net
