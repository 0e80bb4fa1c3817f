/*
 * Serves files held in memory over HTTP on a loopback port the system picks, and answers chosen
 * paths with scripted failures. The constructor binds the port and starts a thread for the listen
 * loop; GET requests end up in Handle, which records them, copies the path's content and script
 * under the mutex, and builds the reply from those copies. Files, scripts and records can
 * therefore be changed while requests are being served. Stop wakes delayed replies, ends the loop
 * and joins the thread.
 */
#include "servers/promo/PromoServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace vh::servers {

namespace {

// The match is case-sensitive, so "/a.PNG" gets the octet-stream fallback.
std::string TypeOf(const std::string& path) {
    auto ends = [&](std::string_view s) { return path.ends_with(s); };
    if (ends(".png")) return "image/png";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    if (ends(".json") || path == "/info") return "application/json";
    return "application/octet-stream";
}

}  // namespace

struct PromoServer::Impl {
    struct Script {
        Failure failure = Failure::None;
        double slowSeconds = 0;
    };

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::atomic<bool> running{false};
    // Tells Stop that the loop has already returned, in which case is_running() would not become
    // true and waiting for it would not end.
    std::atomic<bool> listenEnded{false};

    mutable std::mutex mutex;
    std::condition_variable stopped;
    // Guarded by mutex and not reset, so once it is set a slow reply no longer waits.
    bool stopping = false;
    std::map<std::string, std::string> files;  // path -> content
    std::map<std::string, Script> scripts;
    std::vector<Request> records;

    void Handle(const httplib::Request& req, httplib::Response& res) {
        Request r;
        r.method = req.method;
        r.target = req.target;
        // "/a.png?v=2" gives path "/a.png" and query "v=2". Without a '?', q is npos and substr
        // takes the whole target.
        size_t q = r.target.find('?');
        r.path = r.target.substr(0, q);
        r.query = q == std::string::npos ? "" : r.target.substr(q + 1);
        for (auto& [k, v] : req.headers) r.headers.emplace_back(k, v);

        Script script;
        std::optional<std::string> content;
        {
            std::lock_guard lock(mutex);
            // Recorded before any delay or failure, so slow and missing paths show up in
            // requests() too.
            records.push_back(r);
            if (auto it = scripts.find(r.path); it != scripts.end()) script = it->second;
            if (auto it = files.find(r.path); it != files.end()) content = it->second;
        }
        if (script.failure == Failure::Slow) {
            std::unique_lock lock(mutex);
            // The wait releases the mutex, so other requests and setters go on meanwhile.
            // Afterwards the file is sent as usual through the default case.
            stopped.wait_for(lock, std::chrono::duration<double>(script.slowSeconds),
                             [&] { return stopping; });
        }
        // A path without a file gives 404 whatever its script says, so the failures below need a
        // file to be set.
        if (!content || script.failure == Failure::NotFound) {
            res.status = 404;
            res.set_content("Not Found", "text/plain");
            return;
        }
        switch (script.failure) {
            case Failure::ShortErrorText:
                // No status is set here, so the error text goes out as a 200.
                res.set_content(kShortErrorText, "text/plain");
                return;
            case Failure::EmptyBody:
                res.set_content("", TypeOf(r.path).c_str());
                return;
            case Failure::TruncatedBody: {
                // The provider runs after Handle has returned, so the lambda shares ownership of
                // the bytes.
                auto body = std::make_shared<std::string>(std::move(*content));
                res.set_content_provider(
                    body->size(), TypeOf(r.path),
                    [body](size_t offset, size_t, httplib::DataSink& sink) {
                        // A 5-byte file declares length 5 but sends 2 bytes.
                        const size_t half = body->size() / 2;
                        if (offset < half) sink.write(body->data() + offset, half - offset);
                        return false;  // ends the connection short of the declared length
                    });
                return;
            }
            default:
                res.set_content(*content, TypeOf(r.path).c_str());
        }
    }
};

PromoServer::PromoServer() : impl_(std::make_unique<Impl>()) {
    // The handler and the thread capture the Impl, whose address stays fixed on the heap.
    Impl* self = impl_.get();
    auto& s = impl_->server;
    s.Get(".*", [self](const httplib::Request& q, httplib::Response& r) { self->Handle(q, r); });
    s.set_keep_alive_timeout(1);
    impl_->port = s.bind_to_any_port("127.0.0.1");
    // Without a port no thread is started, running() stays false and Stop has nothing to join.
    if (impl_->port <= 0) return;
    impl_->running = true;
    impl_->thread = std::thread([self] {
        self->server.listen_after_bind();
        self->listenEnded = true;
    });
}

PromoServer::~PromoServer() {
    Stop();
}

int PromoServer::port() const {
    return impl_->port;
}

std::string PromoServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

bool PromoServer::running() const {
    return impl_->running;
}

// May be called again, as the destructor does after an explicit Stop: the thread is then no longer
// joinable and that part is skipped. The flag is raised first because the join waits for handlers,
// which could otherwise sit out their full delay.
void PromoServer::Stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stopped.notify_all();
    if (impl_->thread.joinable()) {
        // stop() does nothing until the loop runs.
        while (!impl_->server.is_running() && !impl_->listenEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        impl_->server.stop();
        impl_->thread.join();
    }
    impl_->running = false;
}

void PromoServer::SetMetadata(std::string json) {
    // Stored like any other file, so Fail("/info", ...) works on it too.
    SetFile("/info", std::move(json));
}

void PromoServer::SetFile(const std::string& path, std::string bytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->files[path] = std::move(bytes);
}

// Takes only regular files directly in the folder. The prefix is joined without a separator:
// "/img/" and a.png give "/img/a.png". When a file cannot be opened, those read before it stay
// served.
bool PromoServer::ServeFolder(const std::filesystem::path& folder, const std::string& prefix) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return false;
    for (const auto& entry : it) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        if (!in) return false;
        SetFile(prefix + entry.path().filename().string(),
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    return true;
}

// A path has one script at a time, so a new failure replaces the old one. The delay is used only
// with Failure::Slow.
void PromoServer::Fail(const std::string& path, Failure failure, double slowSeconds) {
    std::lock_guard lock(impl_->mutex);
    if (failure == Failure::None)
        impl_->scripts.erase(path);
    else
        impl_->scripts[path] = {failure, slowSeconds};
}

std::vector<PromoServer::Request> PromoServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

size_t PromoServer::requestCount(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    size_t n = 0;
    // Compares without the query, so "/a" and "/a?x=1" both count for "/a".
    for (const auto& r : impl_->records)
        if (r.path == path) ++n;
    return n;
}

void PromoServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->records.clear();
}

int PromoServer::ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 1;
    // The zeroed port makes bind pick a free one, which getsockname then reads back. If either
    // call fails, the result stays 1.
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
