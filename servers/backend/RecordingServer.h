#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vh::servers {

using NameValues = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart/form-data body as it arrived.
struct RecordedPart {
    std::string name;
    std::string fileName;     // "" for a text part
    std::string contentType;  // "" when the part had none
    std::string data;
    bool isFile() const { return !fileName.empty(); }
};

// A request as the server received it.
struct RecordedRequest {
    std::string method;                 // as sent ("GET", "POST", ...)
    std::string methodOverride;         // the "X-HTTP-Method-Override" header, or ""
    std::string target;                 // the raw request target, escapes included
    std::string rawPath;                // target without the query, escapes included
    std::vector<std::string> segments;  // decoded path segments
    std::string rawQuery;
    NameValues query;  // decoded query pairs, in order
    NameValues headers;
    std::string contentType;
    std::string body;                 // raw body, except for multipart ones
    NameValues form;                  // urlencoded fields, in order
    std::vector<RecordedPart> parts;  // multipart parts, in order
    std::string endpoint;             // set by the backend's router ("" when unknown)
    double arrivedAt = 0;             // seconds on the monotonic clock

    // The method meant: the override of a POST when it has one.
    std::string effectiveMethod() const;
    // Decoded path, "/" + segments joined by "/".
    std::string path() const;
    bool hasHeader(std::string_view name) const;
    std::string header(std::string_view name) const;  // "" when absent
    std::vector<std::string> fieldNames() const;      // form fields, else multipart parts
    std::optional<std::string> field(std::string_view name) const;  // form field or text part
    const RecordedPart* part(std::string_view name) const;
    std::optional<std::string> queryValue(std::string_view name) const;
};

// What to answer. A delay holds the reply back (the request is recorded at once); a drop
// sends the status line and headers, then closes the connection before the body.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    NameValues headers;
    double delaySeconds = 0;
    bool drop = false;

    static Reply Json(std::string body, int status = 200);
    static Reply Text(std::string body, int status = 200);
    static Reply Status(int status, std::string body = {});
    static Reply Redirect(int status, std::string location);
};

// An HTTP server on 127.0.0.1 at a port the system picks, that records every request and
// answers through a handler. Request parsing keeps the order of form fields and multipart
// parts. Serves until Stop() or destruction; after Stop() connections are refused.
class RecordingServer {
public:
    using Handler = std::function<Reply(RecordedRequest&)>;

    explicit RecordingServer(Handler handler);
    // Over TLS with this certificate and key (PEM); url() then starts with "https://".
    RecordingServer(Handler handler, const std::string& certPem, const std::string& keyPem);
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" (or https) followed by `path`.
    std::string url(std::string_view path = "") const;
    bool running() const;
    void Stop();

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    void ClearRequests();
    // Waits (real time) until at least n requests arrived.
    bool WaitForRequests(size_t n, double seconds) const;

    // A port on 127.0.0.1 with nothing listening (bound, then released).
    static int ClosedPort();

    struct Impl;

private:
    void Start(Handler handler);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vh::servers
