#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/Url.h"

namespace engine {
class World;
}

namespace engine::net {

class BodySink;

// One part of a multipart/form-data body: a text field, or a file with its name and type.
struct MultipartPart {
    std::string name;
    std::string data;  // the text, or the file's bytes
    bool isFile = false;
    std::string fileName;
    std::string contentType;  // file parts only; "application/octet-stream" when empty

    static MultipartPart Text(std::string name, std::string value);
    static MultipartPart File(std::string name, std::string fileName, std::string bytes,
                              std::string contentType = {});
};

struct HttpRequest {
    enum class Method { Get, Post };
    enum class Body { None, Form, Multipart };

    Method method = Method::Get;
    std::string url;
    // Sent as given, in order. They go with redirects to the same scheme, host and port only.
    std::vector<std::pair<std::string, std::string>> headers;
    Body body = Body::None;
    std::vector<FormField> form;       // Body::Form, urlencoded in this order
    std::vector<MultipartPart> parts;  // Body::Multipart, in this order
    double timeoutSeconds = 0;         // whole request, redirects included; 0: the client's
    bool httpsOnly = false;            // https only, also on redirects (see LoopbackHttpAllowed)
    int maxRedirects = 5;              // 0: a redirect reply is delivered as it came
    size_t maxResponseBytes = 0;       // 0: the client's cap
    bool localFile = false;            // a file:// read (GetFile); refused otherwise
    // Takes the body of a 2xx final reply as it arrives, in place of HttpResponse::body (see
    // BodySink.h); the bytes count against the cap. Other replies keep their body.
    std::shared_ptr<BodySink> bodySink;

    static HttpRequest Get(std::string url);
    static HttpRequest PostForm(std::string url, std::vector<FormField> fields);
    static HttpRequest PostMultipart(std::string url, std::vector<MultipartPart> parts);
    // Reads a local file: a "file://" URL or a plain path.
    static HttpRequest GetFile(std::string fileUrlOrPath);

    HttpRequest& Header(std::string name, std::string value);
    HttpRequest& Timeout(double seconds);
};

struct HttpResponse {
    long status = 0;     // HTTP status of the final reply (200 for a file read); 0 when none
    std::string reason;  // its reason phrase
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // of the final reply
    std::string error;  // transport failure text; empty when a reply arrived
    bool timedOut = false;
    std::string url;  // the address the final reply came from

    bool transportFailed() const { return !error.empty(); }
    // A transport failure, or an HTTP status of 400 or more.
    bool failed() const { return transportFailed() || status >= 400; }
    // The transport's text, or "HTTP <status> <reason>" for an error status; "" otherwise.
    std::string errorText() const;
    // First header of that name (any case).
    std::optional<std::string> header(std::string_view name) const;
};

using RequestId = uint64_t;

class HttpTransport;

namespace detail {
class HttpCore;
}

// Cancels its request when destroyed (or reassigned) unless the request has ended.
class HttpHandle {
public:
    HttpHandle() = default;
    HttpHandle(HttpHandle&& other) noexcept;
    HttpHandle& operator=(HttpHandle&& other) noexcept;
    HttpHandle(const HttpHandle&) = delete;
    HttpHandle& operator=(const HttpHandle&) = delete;
    ~HttpHandle();

    void Cancel();
    bool pending() const;
    RequestId id() const { return id_; }

private:
    friend class Http;
    HttpHandle(std::weak_ptr<detail::HttpCore> core, RequestId id)
        : core_(std::move(core)), id_(id) {}
    std::weak_ptr<detail::HttpCore> core_;
    RequestId id_ = 0;
};

// HTTP client over a transport (libcurl's multi interface unless another is given). Transfers
// run on the transport's worker thread; their completions wait until Poll() hands them out,
// so every callback runs on the thread that polls (the main thread, during a frame's early
// hooks when attached to a world). Send, Cancel and Poll are main-thread calls. Each request
// gets exactly one callback unless it is cancelled: explicitly, by its handle, by its owner's
// destruction or by the client's. Only http and https go out (file:// only for GetFile);
// redirects are followed by the transport, not by libcurl, so each hop is checked against the
// same rules and the caller's headers stay with the original scheme, host and port.
class Http {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    Http();                       // the caller polls
    explicit Http(World& world);  // polled by the world's early hook; detached when it ends
    // Over another transport (see HttpTransport.h; the default is libcurl's).
    explicit Http(std::shared_ptr<HttpTransport> transport);
    Http(World& world, std::shared_ptr<HttpTransport> transport);
    ~Http();  // cancels what is still pending
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts a request; `done` runs once on a later Poll. With an owner, the request is
    // cancelled when the owner is destroyed and the callback never runs after that.
    RequestId Send(HttpRequest request, Callback done, Object* owner = nullptr);
    // As Send, cancelled when the returned handle goes.
    [[nodiscard]] HttpHandle SendScoped(HttpRequest request, Callback done);
    void Cancel(RequestId id);
    void CancelAll();
    bool IsPending(RequestId id) const;
    size_t pendingCount() const;

    // Delivers finished requests and cancels those whose owner is gone.
    void Poll();

    void SetDefaultTimeout(double seconds);
    double defaultTimeout() const;
    void SetMaxResponseBytes(size_t bytes);

    // Extra certificate authorities (PEM, one or more certificates) for https requests to
    // exactly `host`: added to the system's trusted certificates for those requests, never in
    // place of them, and not to other hosts. Connections made so are not reused. False when
    // the text holds no certificate. Any thread.
    static bool AddTrustedCertificate(const std::string& host, const std::string& pem);
    static void ClearTrustedCertificates();

    static constexpr double kDefaultTimeoutSeconds = 30;
    static constexpr size_t kDefaultMaxResponseBytes = 64u << 20;

private:
    std::shared_ptr<detail::HttpCore> core_;
    World* world_ = nullptr;
    uint64_t hookId_ = 0;
    uint64_t quitListener_ = 0;
};

}  // namespace engine::net
