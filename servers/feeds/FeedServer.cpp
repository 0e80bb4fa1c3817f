/*
 * A small HTTP server on the loopback address that answers from a table of routes, lets queued
 * scripts override a route's answer and records the requests it could read. One thread accepts
 * connections and starts a thread for each; that thread reads a single request, has Answer choose
 * the reply, sends it and closes. Routes, scripts, records and the connection list are shared
 * under one mutex, which is released while handlers run and while bytes are sent. Stop wakes
 * whatever is blocked, then joins the acceptor before the connection threads, so no new thread can
 * appear while it waits for the old ones.
 */
#include "servers/feeds/FeedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace vh::servers {

namespace {

// ReadRequest compares this with what has arrived before each further read, so the buffer can pass
// it by up to one 4096-byte chunk.
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 4 * 1024 * 1024;

// Seconds on the monotonic clock: differences between two values mean something, but a value is
// not a time of day.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The length test comes first because std::equal reads as many characters from b as a has.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes (and "+" as a blank in queries); a broken escape stays as written.
std::string Decode(std::string_view s, bool plusAsSpace) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the text, so "%4" at the end is copied as it is. "%41" has
        // size 3, passes at i = 0 and gives "A".
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = Hex(s[i + 1]);
            const int lo = Hex(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusAsSpace && s[i] == '+' ? ' ' : s[i];
    }
    return out;
}

// Splits before decoding, so an escaped "%26" or "%3D" stays part of its name or value. Empty
// pieces are skipped and a piece without "=" gets an empty value: "a=1&&b" gives ("a", "1") and
// ("b", ""). Order and duplicates are kept.
FeedPairs DecodePairs(std::string_view s) {
    FeedPairs out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('&', start);
        if (end == std::string_view::npos) end = s.size();
        std::string_view piece = s.substr(start, end - start);
        if (!piece.empty()) {
            const size_t eq = piece.find('=');
            out.emplace_back(
                Decode(piece.substr(0, eq), true),
                eq == std::string_view::npos ? "" : Decode(piece.substr(eq + 1), true));
        }
        if (end == s.size()) break;
        start = end + 1;
    }
    return out;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
// connection into an error; otherwise SIGPIPE would by default end the process.
bool SendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
        if (k <= 0) return false;
        data += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

}  // namespace

// The first of several equal names wins. A name present without a value gives "", which differs
// from nullopt for an absent one.
std::optional<std::string> FeedRequest::queryValue(std::string_view name) const {
    for (const auto& [k, v] : query)
        if (k == name) return v;
    return std::nullopt;
}

// Names compare without regard to case, as HTTP requires. An absent header and an empty one both
// give "".
std::string FeedRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (EqualNoCase(k, name)) return v;
    return {};
}

// Parses the whole body again at each call and does not look at the content type.
std::optional<std::string> FeedRequest::formValue(std::string_view name) const {
    for (const auto& [k, v] : DecodePairs(body))
        if (k == name) return v;
    return std::nullopt;
}

FeedReply FeedReply::Json(std::string body, int status) {
    FeedReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}
FeedReply FeedReply::Text(std::string body, int status) {
    FeedReply r = Json(std::move(body), status);
    r.contentType = "text/plain; charset=utf-8";
    return r;
}
FeedReply FeedReply::Status(int status, std::string body) {
    return Text(std::move(body), status);
}
// Serve sends nothing for such a reply: the connection is accepted, the request read and recorded,
// and then the connection closes.
FeedReply FeedReply::Refused() {
    FeedReply r;
    r.refuse = true;
    return r;
}
// Serve still announces the full length but sends half the body, rounded down: for 11 bytes the
// client is promised 11 and gets 5.
FeedReply FeedReply::Truncated(std::string body) {
    FeedReply r = Json(std::move(body));
    r.truncate = true;
    return r;
}
// Changes only the delay, so it can wrap another special reply, such as a truncated one.
FeedReply FeedReply::Slow(double seconds, FeedReply reply) {
    reply.delaySeconds = seconds;
    return reply;
}

struct FeedServer::Impl {
    struct Script {
        FeedReply reply;
        int times;  // < 0: every request
    };

    int listenFd = -1;
    // Stop writes a byte to wake[1]; AcceptLoop polls wake[0] beside the listening socket, as a
    // poll without a timeout needs something to end it.
    int wake[2] = {-1, -1};
    int port = 0;
    std::atomic<bool> running{false};
    std::thread acceptor;

    mutable std::mutex mutex;
    std::condition_variable stopped;  // wakes held-back replies
    mutable std::condition_variable arrived;
    // Guarded by the mutex and never reset, so a stopped server cannot be started again.
    bool stopping = false;
    std::vector<Route> routes;
    // Keyed by route name, apart from the routes, so a script may be queued before its route
    // exists and survives the route's replacement.
    std::map<std::string, std::deque<Script>> scripts;
    std::vector<FeedRequest> records;
    // fd turns to -1 when Serve has finished; that is the sign that the thread can be joined with
    // hardly any wait.
    struct Connection {
        int fd;
        std::thread thread;
    };
    // A list, because each Serve thread holds a pointer to its element, which must stay put while
    // others are added, erased or swapped out.
    std::list<Connection> connections;

    void AcceptLoop() {
        for (;;) {
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // The byte in the pipe is never read, so the pipe stays readable once Stop has written
            // to it. Testing it first keeps a waiting connection from delaying the stop.
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            const int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0) continue;
            // Limits each recv to five seconds, so a silent client ends in a failed read instead
            // of holding its thread until Stop.
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            std::lock_guard lock(mutex);
            // Stop has already gone through the connection list by now; a connection added here
            // would miss its shutdown.
            if (stopping) {
                ::close(fd);
                return;
            }
            // Finished connections are reaped as new ones come.
            for (auto it = connections.begin(); it != connections.end();) {
                // Joining under the mutex cannot deadlock: Serve sets fd to -1 while holding it,
                // so whoever sees -1 here knows that the thread has let go of it.
                if (it->fd < 0 && it->thread.joinable()) {
                    it->thread.join();
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
            connections.push_back({fd, {}});
            Connection* c = &connections.back();
            // The thread is stored while the mutex is held. Serve needs the mutex to mark itself
            // finished, so the entry cannot be reaped half filled.
            c->thread = std::thread([this, c] { Serve(c); });
        }
    }

    // Reads one request; false when the peer sent none that can be read.
    static bool ReadRequest(int fd, FeedRequest& r) {
        std::string data;
        char buf[4096];
        size_t headEnd = std::string::npos;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            if (data.size() > kMaxHead) return false;
            const ssize_t k = ::recv(fd, buf, sizeof buf, 0);
            if (k <= 0) return false;
            data.append(buf, static_cast<size_t>(k));
        }
        const std::string head = data.substr(0, headEnd);
        // A recv may bring the start of the body along with the head; these bytes must be kept, as
        // they will not arrive again.
        std::string body = data.substr(headEnd + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t sp1 = requestLine.find(' ');
        // "GET /a?x=1 HTTP/1.1" gives method "GET" and target "/a?x=1"; a line with fewer than two
        // blanks is refused.
        const size_t sp2 = requestLine.find(' ', sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
        r.method = requestLine.substr(0, sp1);
        r.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        size_t length = 0;
        while (pos < head.size()) {
            size_t end = head.find("\r\n", pos);
            if (end == std::string::npos) end = head.size();
            const std::string line = head.substr(pos, end - pos);
            pos = end + 2;
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            std::string value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.erase(0, 1);
            if (EqualNoCase(name, "Content-Length")) {
                // stoul throws on text that does not start as a number or is out of range, and the
                // request is then dropped without a reply. Without this header the length stays 0
                // and the body ends up empty.
                try {
                    length = std::stoul(value);
                } catch (...) {
                    return false;
                }
            }
            r.headers.emplace_back(std::move(name), std::move(value));
        }
        if (length > kMaxBody) return false;
        while (body.size() < length) {
            const ssize_t k = ::recv(fd, buf, sizeof buf, 0);
            if (k <= 0) return false;
            body.append(buf, static_cast<size_t>(k));
        }
        // Cuts off whatever followed the declared body; a connection serves one request only.
        body.resize(length);
        r.body = std::move(body);
        const size_t q = r.target.find('?');
        // The query is split off before decoding, so "%3F" in a path does not start one. "+" stays
        // a plus here, unlike in the query.
        r.path = Decode(r.target.substr(0, q), false);
        r.rawQuery = q == std::string::npos ? "" : r.target.substr(q + 1);
        r.query = DecodePairs(r.rawQuery);
        return true;
    }

    // An empty method matches any. Each query pair of the route must be in the request with the
    // same value, but the request may carry others, so "/a" with x=1 also matches "/a?x=1&y=2".
    static bool Matches(const Route& route, const FeedRequest& r) {
        if (!route.method.empty() && !EqualNoCase(route.method, r.method)) return false;
        if (route.prefix ? r.path.rfind(route.path, 0) != 0 : r.path != route.path) return false;
        for (const auto& [k, v] : route.query)
            if (r.queryValue(k) != v) return false;
        return true;
    }

    FeedReply Answer(FeedRequest& r) {
        // Handler and scripted reply are copied out under the lock and used after it. A handler
        // may therefore call the server's own methods, and a route replaced meanwhile does no
        // harm.
        Handler handler;
        std::optional<FeedReply> scripted;
        {
            std::lock_guard lock(mutex);
            // The first match in order of adding wins, so a specific route must be added before a
            // broader one that also covers its requests.
            for (const Route& route : routes)
                if (Matches(route, r)) {
                    r.route = route.name;
                    handler = route.handler;
                    break;
                }
            r.arrivedAt = Now();
            if (!r.route.empty()) {
                auto& queue = scripts[r.route];
                if (!queue.empty()) {
                    scripted = queue.front().reply;
                    // A script with times 2 goes to 1, then to 0 and leaves the queue, which
                    // brings up the next. A negative count is never lowered, so it hides those
                    // queued behind it until ClearScripts.
                    if (queue.front().times > 0 && --queue.front().times == 0) queue.pop_front();
                }
            }
            // Recorded before any reply is made, so WaitForRequests can return while the client is
            // still waiting. The name and arrival time must be set first, as the record is a copy.
            records.push_back(r);
        }
        arrived.notify_all();
        if (scripted) return *scripted;
        if (r.route.empty() || !handler) return FeedReply::Status(404, "Not Found");
        // An exception leaving a thread's function would end the whole process, so it becomes a
        // 500 here.
        try {
            return handler(r);
        } catch (...) {
            return FeedReply::Status(500, "handler failed");
        }
    }

    void Serve(Connection* c) {
        const int fd = c->fd;
        FeedRequest r;
        if (ReadRequest(fd, r)) {
            FeedReply reply = Answer(r);
            if (reply.delaySeconds > 0) {
                std::unique_lock lock(mutex);
                // Waits on a condition instead of sleeping so that Stop can cut the delay short;
                // the mutex is free during the wait.
                stopped.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds),
                                 [&] { return stopping; });
            }
            if (!reply.refuse) {
                std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                                   Reason(reply.status) + "\r\n";
                head += "Content-Type: " + reply.contentType + "\r\n";
                head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
                head += "Connection: close\r\n";
                for (const auto& [k, v] : reply.headers) head += k + ": " + v + "\r\n";
                head += "\r\n";
                const size_t sent = reply.truncate ? reply.body.size() / 2 : reply.body.size();
                if (SendAll(fd, head.data(), head.size())) SendAll(fd, reply.body.data(), sent);
            }
        }
        ::shutdown(fd, SHUT_RDWR);
        // Closing and marking happen together under the mutex. Otherwise Stop could shut down a
        // descriptor number that the system had already given to something else.
        std::lock_guard lock(mutex);
        ::close(fd);
        c->fd = -1;
    }
};

// Any failure returns early with running still false and no acceptor thread, so callers must check
// running() before they use the address.
FeedServer::FeedServer() : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    if (::pipe(s.wake) != 0) return;
    s.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s.listenFd < 0) return;
    int one = 1;
    ::setsockopt(s.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0 in the zeroed address, which lets the system pick a free one; getsockname
    // then tells which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(s.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(s.listenFd, 64) != 0 ||
        ::getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(s.listenFd);
        s.listenFd = -1;
        return;
    }
    s.port = ntohs(addr.sin_port);
    s.running = true;
    s.acceptor = std::thread([&s] { s.AcceptLoop(); });
}

// The pipe is closed only after Stop has joined the acceptor, which polls it.
FeedServer::~FeedServer() {
    Stop();
    for (int fd : impl_->wake)
        if (fd >= 0) ::close(fd);
}

bool FeedServer::running() const {
    return impl_->running;
}

int FeedServer::port() const {
    return impl_->port;
}

// The path is appended unchanged and needs its own leading slash. The port is kept after Stop, so
// the address stays the same.
std::string FeedServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

void FeedServer::Stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        if (s.stopping) return;
        s.stopping = true;
        // Shutting the sockets down ends any recv or send in progress; closing them is left to
        // their Serve threads.
        for (auto& c : s.connections)
            if (c.fd >= 0) ::shutdown(c.fd, SHUT_RDWR);
    }
    s.stopped.notify_all();
    if (s.wake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] auto k = ::write(s.wake[1], &b, 1);
    }
    if (s.acceptor.joinable()) s.acceptor.join();
    // Only now that the acceptor has ended can the socket be closed without it still being polled.
    if (s.listenFd >= 0) ::close(s.listenFd);
    s.listenFd = -1;
    std::list<Impl::Connection> connections;
    {
        std::lock_guard lock(s.mutex);
        // The threads are joined outside the mutex, since each needs it to finish. Swapping a list
        // moves no elements, so their pointers stay valid.
        connections.swap(s.connections);
    }
    for (auto& c : connections)
        if (c.thread.joinable()) c.thread.join();
    s.running = false;
}

// A route with a known name is replaced in its old place, which keeps its rank in matching; a new
// one goes last.
void FeedServer::AddRoute(Route route) {
    std::lock_guard lock(impl_->mutex);
    for (Route& r : impl_->routes)
        if (r.name == route.name) {
            r = std::move(route);
            return;
        }
    impl_->routes.push_back(std::move(route));
}

void FeedServer::AddStaticRoute(std::string name, std::string path, FeedPairs query,
                                FeedReply reply) {
    // Answers GET only and matches the whole path. The reply is held in the handler and copied for
    // each request.
    AddRoute({std::move(name), std::move(path), std::move(query), "GET", false,
              [reply = std::move(reply)](const FeedRequest&) { return reply; }});
}

bool FeedServer::HasRoute(std::string_view name) const {
    std::lock_guard lock(impl_->mutex);
    return std::any_of(impl_->routes.begin(), impl_->routes.end(),
                       [&](const Route& r) { return r.name == name; });
}

// Replies queue up behind earlier scripts of the same route. Zero times adds nothing, as Answer
// would otherwise take it for an endless one.
void FeedServer::Script(const std::string& route, FeedReply reply, int times) {
    if (times == 0) return;
    std::lock_guard lock(impl_->mutex);
    impl_->scripts[route].push_back({std::move(reply), times});
}

void FeedServer::ClearScripts(const std::string& route) {
    std::lock_guard lock(impl_->mutex);
    if (route.empty())
        impl_->scripts.clear();
    else
        impl_->scripts.erase(route);
}

std::vector<FeedRequest> FeedServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

// An empty name counts all records, including requests that matched no route.
size_t FeedServer::requestCount(std::string_view route) const {
    std::lock_guard lock(impl_->mutex);
    if (route.empty()) return impl_->records.size();
    return static_cast<size_t>(
        std::count_if(impl_->records.begin(), impl_->records.end(),
                      [&](const FeedRequest& r) { return r.route == route; }));
}

// Also restarts the counts that requestCount and WaitForRequests work from.
void FeedServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->records.clear();
}

// n is a total since the records were last cleared, not a number of new requests, so it returns
// true at once when enough are there. False means that the time ran out.
bool FeedServer::WaitForRequests(size_t n, double seconds, std::string_view route) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->arrived.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        if (route.empty()) return impl_->records.size() >= n;
        return static_cast<size_t>(
                   std::count_if(impl_->records.begin(), impl_->records.end(),
                                 [&](const FeedRequest& r) { return r.route == route; })) >= n;
    });
}

// Binds to a port the system picks, reads its number and lets it go. Port 1 is the fallback when a
// step fails.
int FeedServer::ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 1;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);  // never listened on: connecting is refused
    return port;
}

}  // namespace vh::servers
