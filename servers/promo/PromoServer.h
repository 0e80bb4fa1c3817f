#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vh::servers {

// The promotion kit's server, as a real HTTP server on 127.0.0.1 at a port the system picks:
// "/info" answers the metadata document and other paths the files put under them. Each path
// can be scripted to fail; every request is recorded as it arrived. Serves until Stop() or
// destruction; after Stop() connections are refused.
class PromoServer {
public:
    enum class Failure {
        None,            // answer normally
        NotFound,        // 404 with a short text
        ShortErrorText,  // 200 with a short plain-text message in place of the content
        EmptyBody,       // 200 with no body
        TruncatedBody,   // 200 declaring the whole length, then the connection closes halfway
        Slow,            // the answer waits slowSeconds before it starts
    };

    struct Request {
        std::string method;
        std::string target;  // as sent, query included
        std::string path;    // without the query
        std::string query;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    PromoServer();
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "") const;
    bool running() const;
    void Stop();

    void SetMetadata(std::string json);
    // Content for a path ("/images/icon.png"); the type follows the file name's ending.
    void SetFile(const std::string& path, std::string bytes);
    // Every file of `folder` under `prefix` + its name. False when the folder cannot be read.
    bool ServeFolder(const std::filesystem::path& folder, const std::string& prefix = "/images/");
    // From now on requests to `path` fail so (Failure::None answers normally again).
    void Fail(const std::string& path, Failure failure, double slowSeconds = 0);
    static constexpr const char* kShortErrorText =
        "Temporarily unavailable: the promotion service is being updated. Please try again "
        "later. (code 503-PROMO-UPDATE, no content was sent with this reply)";

    std::vector<Request> requests() const;
    size_t requestCount(std::string_view path) const;
    void ClearRequests();

    // A port on 127.0.0.1 with nothing listening (bound, then released).
    static int ClosedPort();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vh::servers
