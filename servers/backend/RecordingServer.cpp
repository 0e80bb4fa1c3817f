/*
 * Serves HTTP or HTTPS on the loopback address, turns what arrives into a RecordedRequest and
 * answers with the Reply its handler returns. Start binds the port and runs the listening loop on
 * a thread of its own; the library then calls Impl::Process from its worker threads, possibly
 * several at once. Records and the stopping flag share one mutex, and one condition variable wakes
 * both delayed replies and WaitForRequests. The route callbacks hold a raw pointer to Impl, so
 * Stop has to join the thread before Impl goes away.
 */
#include "servers/backend/RecordingServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/Strings.h"

namespace vh::servers {

namespace {
// Steady time, so gaps between two arrivals stay right when the wall clock is set; the value is no
// date.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Decoded with the server library's own decoder, not the client's.
NameValues ParsePairs(const std::string& text) {
    // Keeps order and duplicates. "a=1&&b" gives {a, 1} and {b, ""}: the empty piece is skipped,
    // and a name without "=" gets an empty value.
    NameValues out;
    size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop; an empty text makes one pass and
    // adds nothing.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        if (!piece.empty()) {
            // The first "=" splits, so "k=a=b" has the value "a=b". Decoding comes after
            // splitting, which keeps an escaped "&" or "=" inside its value.
            size_t eq = piece.find('=');
            std::string name = piece.substr(0, eq);
            std::string value = eq == std::string::npos ? "" : piece.substr(eq + 1);
            out.emplace_back(httplib::detail::decode_url(name, true),
                             httplib::detail::decode_url(value, true));
        }
        start = end + 1;
    }
    return out;
}
}  // namespace

// ---------------------------------------------------------------- records

std::string RecordedRequest::effectiveMethod() const {
    return method == "POST" && !methodOverride.empty() ? methodOverride : method;
}

// Built from decoded segments, so an escaped slash inside a segment looks like a separator here;
// rawPath still tells them apart.
std::string RecordedRequest::path() const {
    std::string out;
    for (auto& s : segments) out += "/" + s;
    return out.empty() ? "/" : out;
}

// Tells an absent header from an empty one, which header() cannot.
bool RecordedRequest::hasHeader(std::string_view name) const {
    for (auto& [k, v] : headers)
        if (common::EqualsNoCase(k, name)) return true;
    return false;
}

// The first match wins when a header is repeated.
std::string RecordedRequest::header(std::string_view name) const {
    for (auto& [k, v] : headers)
        if (common::EqualsNoCase(k, name)) return v;
    return {};
}

std::vector<std::string> RecordedRequest::fieldNames() const {
    std::vector<std::string> out;
    if (!parts.empty()) {
        for (auto& p : parts) out.push_back(p.name);
    } else {
        for (auto& [k, v] : form) out.push_back(k);
    }
    return out;
}

// Urlencoded fields come first, then multipart parts without a file name. A file part is passed
// over; part() finds it.
std::optional<std::string> RecordedRequest::field(std::string_view name) const {
    for (auto& [k, v] : form)
        if (k == name) return v;
    for (auto& p : parts)
        if (p.name == name && !p.isFile()) return p.data;
    return std::nullopt;
}

// The pointer leads into this record's parts and is valid while they are neither changed nor
// destroyed.
const RecordedPart* RecordedRequest::part(std::string_view name) const {
    for (auto& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const {
    for (auto& [k, v] : query)
        if (k == name) return v;
    return std::nullopt;
}

Reply Reply::Json(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply Reply::Text(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = "text/plain";
    return r;
}

Reply Reply::Status(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = "text/plain";
    return r;
}

Reply Reply::Redirect(int status, std::string location) {
    Reply r = Status(status);
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

// ---------------------------------------------------------------- server

struct RecordingServer::Impl {
    // Set before the port is bound and then called from worker threads without a lock, so a
    // handler guards its own state.
    Handler handler;
    std::unique_ptr<httplib::Server> owned;
    httplib::Server* server = nullptr;
    bool tls = false;
    int port = 0;
    std::thread thread;
    // Set once the port is bound and cleared by Stop; the loop ending by itself does not clear it.
    std::atomic<bool> running{false};
    // Lets Stop give up waiting for a loop that has already returned.
    std::atomic<bool> listenEnded{false};

    // Guards records and stopping.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<RecordedRequest> records;
    bool stopping = false;

    // A null reader means the body is not read, as for GET. The handler runs before the request is
    // recorded, so a request that WaitForRequests has counted has also had its effect.
    void Process(const httplib::Request& req, httplib::Response& res,
                 const httplib::ContentReader* reader) {
        RecordedRequest r;
        r.arrivedAt = Now();
        r.method = req.method;
        r.target = req.target;
        size_t q = r.target.find('?');
        r.rawPath = r.target.substr(0, q);
        r.rawQuery = q == std::string::npos ? "" : r.target.substr(q + 1);
        // Starts behind the leading slash. "/" gives no segments, while "/a//b/" gives "a", "",
        // "b", "": empty segments are kept.
        size_t start = 1;
        while (start <= r.rawPath.size() && r.rawPath.size() > 1) {
            size_t slash = r.rawPath.find('/', start);
            if (slash == std::string::npos) slash = r.rawPath.size();
            // Decoded after splitting, so an escaped slash stays within its segment; "false"
            // leaves "+" as it is.
            r.segments.push_back(
                httplib::detail::decode_url(r.rawPath.substr(start, slash - start), false));
            start = slash + 1;
        }
        r.query = ParsePairs(r.rawQuery);
        for (auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
        r.methodOverride = r.header("X-HTTP-Method-Override");
        r.contentType = r.header("Content-Type");
        if (reader) {
            if (req.is_multipart_form_data()) {
                (*reader)(
                    [&](const httplib::MultipartFormData& file) {
                        // Added when the part's headers arrive, so the data chunks that follow
                        // belong to the last part.
                        r.parts.push_back({file.name, file.filename, file.content_type, {}});
                        return true;
                    },
                    [&](const char* data, size_t n) {
                        if (!r.parts.empty()) r.parts.back().data.append(data, n);
                        return true;
                    });
            } else {
                (*reader)([&](const char* data, size_t n) {
                    r.body.append(data, n);
                    return true;
                });
            }
        }
        if (r.contentType.starts_with("application/x-www-form-urlencoded"))
            r.form = ParsePairs(r.body);

        Reply reply;
        try {
            // The handler may change the record, and the copy stored below includes that.
            reply = handler ? handler(r) : Reply::Status(404);
        } catch (...) {
            // An exception becomes a 500 and the request is still recorded.
            reply = Reply::Status(500, "handler failed");
        }
        {
            std::lock_guard lock(mutex);
            records.push_back(r);
        }
        changed.notify_all();

        if (reply.delaySeconds > 0) {
            // Waiting on the condition instead of sleeping frees the mutex and lets Stop cut the
            // delay short.
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds),
                             [&] { return stopping; });
        }
        res.status = reply.status;
        for (auto& [k, v] : reply.headers) res.set_header(k.c_str(), v);
        if (reply.drop) {
            // Announces 64 bytes more than the body has, and the provider then fails at once, so
            // even an empty body is cut off after the headers.
            size_t length = reply.body.size() + 64;
            res.set_content_provider(length, reply.contentType.c_str(),
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
        } else if (!reply.body.empty() || reply.status != 204) {
            res.set_content(reply.body, reply.contentType.c_str());
        }
    }
};

RecordingServer::RecordingServer(Handler handler) : impl_(std::make_unique<Impl>()) {
    impl_->owned = std::make_unique<httplib::Server>();
    Start(std::move(handler));
}

RecordingServer::RecordingServer(Handler handler, const std::string& certPem,
                                 const std::string& keyPem)
    : impl_(std::make_unique<Impl>()) {
    BIO* cb = BIO_new_mem_buf(certPem.data(), static_cast<int>(certPem.size()));
    BIO* kb = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
    X509* cert = cb ? PEM_read_bio_X509(cb, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* key = kb ? PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr) : nullptr;
    if (cert && key) impl_->owned = std::make_unique<httplib::SSLServer>(cert, key);
    // The TLS context holds its own references, so these can be released; the free functions
    // accept null.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(cb);
    BIO_free(kb);
    if (!impl_->owned)
        impl_->owned = std::make_unique<httplib::Server>();  // not TLS: will not bind
    impl_->tls = cert && key;
    Start(std::move(handler));
}

// Handler and server pointer are in place before the thread starts, since the callbacks read them
// without a lock.
void RecordingServer::Start(Handler handler) {
    impl_->handler = std::move(handler);
    impl_->server = impl_->owned.get();
    if (!impl_->server->is_valid()) return;
    auto& s = *impl_->server;
    Impl* self = impl_.get();
    s.Get(".*", [self](const httplib::Request& q, httplib::Response& r) {
        self->Process(q, r, nullptr);
    });
    // The reader form hands the body over as it arrives, which keeps the order of the parts.
    auto withBody = [self](const httplib::Request& q, httplib::Response& r,
                           const httplib::ContentReader& c) { self->Process(q, r, &c); };
    s.Post(".*", withBody);
    s.Put(".*", withBody);
    s.Patch(".*", withBody);
    s.Delete(".*", withBody);
    s.set_keep_alive_timeout(1);
    // 64 << 20 is 67,108,864 bytes; the library refuses a larger body.
    s.set_payload_max_length(64u << 20);
    // Bound on the caller's thread, so port() is known when the constructor returns. After a
    // failure no thread exists and running() stays false.
    impl_->port = s.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) return;
    impl_->running = true;
    impl_->thread = std::thread([self] {
        self->server->listen_after_bind();
        self->listenEnded = true;
    });
}

RecordingServer::~RecordingServer() {
    Stop();
}

int RecordingServer::port() const {
    return impl_->port;
}

std::string RecordingServer::url(std::string_view path) const {
    return (impl_->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(impl_->port) +
           std::string(path);
}

bool RecordingServer::running() const {
    return impl_->running;
}

// Can be called again: the thread is then no longer joinable. Records stay readable.
void RecordingServer::Stop() {
    {
        // Raised before the join, which would otherwise wait out any delayed reply.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    if (impl_->thread.joinable()) {
        // stop() does nothing until the loop runs.
        while (!impl_->server->is_running() && !impl_->listenEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        impl_->server->stop();
        impl_->thread.join();
    }
    impl_->running = false;
}

std::vector<RecordedRequest> RecordingServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

size_t RecordingServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records.size();
}

void RecordingServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->records.clear();
}

// Counts the records held now, so ClearRequests starts the count afresh. False when the time runs
// out first.
bool RecordingServer::WaitForRequests(size_t n, double seconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [&] { return impl_->records.size() >= n; });
}

// Port 0 lets the system choose and getsockname reads the choice; 1 is the answer when a call
// fails. Nothing reserves the port after the return.
int RecordingServer::ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 1;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);  // never listened on: connecting is refused
    return port;
}

}  // namespace vh::servers

// The server library is a prebuilt shared object that ThreadSanitizer cannot see into: the
// synchronisation inside it looks like races. Our own code stays checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
