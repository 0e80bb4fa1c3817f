#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vh::servers {

using FeedPairs = std::vector<std::pair<std::string, std::string>>;

// A request as the feed server received it.
struct FeedRequest {
    std::string method;
    std::string target;  // as sent, query included
    std::string path;    // decoded, without the query
    std::string rawQuery;
    FeedPairs query;    // decoded pairs in order
    FeedPairs headers;  // names as sent
    std::string body;
    std::string route;     // the name of the route that answered ("" when none matched)
    double arrivedAt = 0;  // seconds on the monotonic clock

    std::optional<std::string> queryValue(std::string_view name) const;
    std::string header(std::string_view name) const;  // any case; "" when absent
    // A field of an application/x-www-form-urlencoded body.
    std::optional<std::string> formValue(std::string_view name) const;
};

// What to answer. A delay holds the reply back (the request is recorded at once); `truncate`
// declares the whole length and closes the connection half-way through the body; `refuse`
// closes the connection without a byte of reply.
struct FeedReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    FeedPairs headers;
    double delaySeconds = 0;
    bool truncate = false;
    bool refuse = false;

    static FeedReply Json(std::string body, int status = 200);
    static FeedReply Text(std::string body, int status = 200);
    static FeedReply Status(int status, std::string body = {});
    static FeedReply Refused();
    static FeedReply Truncated(std::string body);
    // `reply`, held back `seconds`.
    static FeedReply Slow(double seconds, FeedReply reply);
};

// The publisher's feed server on 127.0.0.1 at a port the system picks: a small route table,
// one route per feed, each answered by its handler unless a scripted reply stands in for it,
// and a record of every request in arrival order. Feeds add their routes (see LegalsFeed.h);
// nothing else about the server changes for them. Plain HTTP/1.1, one request per connection.
// Every method may be called from any thread. Serves until Stop() or destruction; after Stop()
// connections are refused.
class FeedServer {
public:
    using Handler = std::function<FeedReply(const FeedRequest&)>;

    // GET (or `method`) requests whose path is `path` (or starts with it, with `prefix`) and
    // whose query holds every pair of `query`. Routes are tried in the order added; a route
    // added under a name already taken replaces it in place.
    struct Route {
        std::string name;
        std::string path;
        FeedPairs query;
        std::string method = "GET";
        bool prefix = false;
        Handler handler;
    };

    FeedServer();
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    bool running() const;
    int port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "") const;
    void Stop();

    void AddRoute(Route route);
    // A route that always answers `reply`.
    void AddStaticRoute(std::string name, std::string path, FeedPairs query, FeedReply reply);
    bool HasRoute(std::string_view name) const;

    // The next `times` requests of the route (every one while times < 0) get `reply` in place
    // of the handler's. Scripts of a route queue up in order; ClearScripts drops them.
    void Script(const std::string& route, FeedReply reply, int times = -1);
    void ClearScripts(const std::string& route = "");

    // Unmatched requests get 404.
    std::vector<FeedRequest> requests() const;
    size_t requestCount(std::string_view route = "") const;
    void ClearRequests();
    // Waits (real time) until at least n requests of the route (any when "") arrived.
    bool WaitForRequests(size_t n, double seconds, std::string_view route = "") const;

    // A port on 127.0.0.1 with nothing listening (bound, then released).
    static int ClosedPort();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vh::servers
