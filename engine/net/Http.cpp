/*
 * Runs HTTP requests for a main-thread caller over a transport that answers from its own thread.
 * Http and HttpHandle are thin fronts for HttpCore, which keeps the callbacks in a map by request
 * id and hands each accepted request to the transport. Answers are queued under a mutex, and Poll
 * later matches them to the map and runs the callbacks; an answer whose id has left the map is
 * dropped, which is how cancellation works. The free functions hold the rules on addresses, reply
 * heads and redirects.
 */
#include "engine/net/Http.h"

#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpTransport.h"

namespace engine::net {

// ---------------------------------------------------------------- request and response

MultipartPart MultipartPart::Text(std::string name, std::string value) {
    MultipartPart p;
    p.name = std::move(name);
    p.data = std::move(value);
    return p;
}

MultipartPart MultipartPart::File(std::string name, std::string fileName, std::string bytes,
                                  std::string contentType) {
    MultipartPart p;
    p.name = std::move(name);
    p.data = std::move(bytes);
    p.isFile = true;
    p.fileName = std::move(fileName);
    p.contentType = std::move(contentType);
    return p;
}

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::PostForm(std::string url, std::vector<FormField> fields) {
    HttpRequest r;
    r.method = Method::Post;
    r.url = std::move(url);
    r.body = Body::Form;
    r.form = std::move(fields);
    return r;
}

HttpRequest HttpRequest::PostMultipart(std::string url, std::vector<MultipartPart> parts) {
    HttpRequest r;
    r.method = Method::Post;
    r.url = std::move(url);
    r.body = Body::Multipart;
    r.parts = std::move(parts);
    return r;
}

// A string that starts with "file:" is taken as it is, while anything else is treated as a path,
// made absolute and turned into a URL.
HttpRequest HttpRequest::GetFile(std::string fileUrlOrPath) {
    HttpRequest r;
    r.localFile = true;
    if (fileUrlOrPath.starts_with("file:")) {
        r.url = std::move(fileUrlOrPath);
    } else {
        std::error_code ec;
        auto abs = std::filesystem::absolute(fileUrlOrPath, ec);
        // If the path cannot be made absolute, it is used as given.
        std::string path = ec ? fileUrlOrPath : abs.string();
        std::string url = "file://";
        // Each segment encoded on its own so that a name with "%", "#" or "?" stays a name.
        size_t start = 0;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            if (slash == std::string::npos) slash = path.size();
            url += EncodeComponent(std::string_view(path).substr(start, slash - start));
            if (slash < path.size()) url += '/';
            start = slash + 1;
        }
        r.url = std::move(url);
    }
    return r;
}

// Appends without replacing, so the same name can be sent twice. Returns the request for chaining.
HttpRequest& HttpRequest::Header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

HttpRequest& HttpRequest::Timeout(double seconds) {
    timeoutSeconds = seconds;
    return *this;
}

std::string HttpResponse::errorText() const {
    if (!error.empty()) return error;
    if (status >= 400)
        return "HTTP " + std::to_string(status) + (reason.empty() ? "" : " " + reason);
    return {};
}

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (auto& [k, v] : headers)
        if (common::EqualsNoCase(k, name)) return v;
    return std::nullopt;
}

// Returns the reason for a refusal, or nullopt when the address may be used. The two kinds do not
// mix: a file URL passes only with localFile set, and localFile accepts nothing else.
std::optional<std::string> RefusedAddress(const HttpRequest& request) {
    if (request.localFile) {
        if (!IsFileUrl(request.url)) return "not a file URL";
    } else if (!IsHttpOrHttps(request.url)) {
        return "only http and https addresses are allowed";
    } else if (request.httpsOnly && !IsSecureOrAllowedLoopback(request.url)) {
        return "only https addresses are allowed";
    }
    return std::nullopt;
}

// Takes one line of a reply head at a time. A status line drops what earlier lines left, so after
// several heads in a row, as with redirects, only the last one's headers and reason remain.
void ReadReplyHeadLine(std::string_view line, HttpResponse& response) {
    if (line.starts_with("HTTP/")) {
        response.headers.clear();
        response.reason.clear();
        // The reason is what follows the second space: "HTTP/1.1 404 Not Found" has spaces at 8
        // and 12, leaving "Not Found". "HTTP/2 200" has just one, so the reason stays empty.
        const size_t sp1 = line.find(' ');
        const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
        if (sp2 != std::string_view::npos) response.reason = common::Trim(line.substr(sp2 + 1));
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
        response.headers.emplace_back(common::Trim(line.substr(0, colon)),
                                      common::Trim(line.substr(colon + 1)));
    }
}

// Other 3xx codes, such as 304, count as final replies.
bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Decides what follows a reply: nothing, a refusal with its text, or the next request. `redirects`
// is the number already followed, so with maxRedirects = 5 the values 0 to 4 may go on and 5 is
// refused.
RedirectStep NextRedirectStep(HttpRequest request, long status, const char* location, int redirects,
                              const std::string& firstUrl, bool keepHeaders) {
    RedirectStep step;
    if (request.localFile || !IsRedirectStatus(status) || request.maxRedirects <= 0 || !location)
        return step;  // a redirect status without a target is the final reply
    // Set ahead of the checks so that the early returns below are refusals.
    step.kind = RedirectStep::Kind::Refuse;
    const std::string next = location;
    if (redirects >= request.maxRedirects) {
        step.refused = "too many redirects";
        return step;
    }
    if (!IsHttpOrHttps(next) || (request.httpsOnly && !IsSecureOrAllowedLoopback(next))) {
        step.refused = "a redirect to a disallowed address was refused";
        return step;
    }
    step.kind = RedirectStep::Kind::Follow;
    const bool post = request.method == HttpRequest::Method::Post;
    step.next = std::move(request);
    step.next.url = next;
    // A 303 turns any request into a GET, while 301 and 302 do so only for a POST. The form and
    // parts are dropped with the body. A 307 or 308 repeats the method and body unchanged.
    if (status == 303 || (post && (status == 301 || status == 302))) {
        step.next.method = HttpRequest::Method::Get;
        step.next.body = HttpRequest::Body::None;
        step.next.form.clear();
        step.next.parts.clear();
    }
    // Compared with the first address, not the previous hop. Once false it stays false if the
    // caller passes it back in, so a chain that leaves the origin and returns does not get the
    // headers again.
    step.keepHeaders = keepHeaders && SameOrigin(firstUrl, next);
    return step;
}

// ---------------------------------------------------------------- core

namespace detail {

// The client's side: requests pending on the main thread, answers waiting for Poll.
class HttpCore : public std::enable_shared_from_this<HttpCore> {
public:
    explicit HttpCore(std::shared_ptr<HttpTransport> transport) : transport_(std::move(transport)) {
        // The transport is closed before the core goes, so `this` outlives every answer.
        transport_->Open([this](RequestId id, HttpResponse r) { Complete(id, std::move(r)); });
    }

    ~HttpCore() { Shutdown(); }

    // ---- main thread

    RequestId Send(HttpRequest request, Http::Callback done, Object* owner) {
        // Real ids start at 1, so 0 means that nothing was started and the callback will not run.
        if (shutdown_) return 0;
        RequestId id = ++nextId_;
        Pending p;
        p.done = std::move(done);
        if (owner) {
            p.owner = Ref<Object>(owner);
            p.hasOwner = true;
        }
        pending_.emplace(id, std::move(p));
        // A refusal goes through the same queue as a real answer, so the callback runs on a later
        // Poll and not inside Send.
        if (auto refused = RefusedAddress(request)) {
            HttpResponse r;
            r.error = std::move(*refused);
            Complete(id, std::move(r));
            return id;
        }
        const double timeout =
            request.timeoutSeconds > 0 ? request.timeoutSeconds : defaultTimeout_;
        const size_t cap = request.maxResponseBytes > 0 ? request.maxResponseBytes : maxBytes_;
        transport_->Start(id, std::move(request), timeout, cap);
        return id;
    }

    // Removing the entry is what silences the callback: an answer already queued finds no match in
    // Poll. An id that is unknown or already delivered is ignored.
    void Cancel(RequestId id) {
        if (pending_.erase(id) == 0) return;
        transport_->Cancel(id);
    }

    void CancelAll() {
        // Ids are copied first because Cancel erases from the map being walked.
        std::vector<RequestId> ids;
        for (auto& [id, p] : pending_) ids.push_back(id);
        for (auto id : ids) Cancel(id);
    }

    bool IsPending(RequestId id) const { return pending_.count(id) > 0; }
    size_t pendingCount() const { return pending_.size(); }

    void Poll() {
        if (shutdown_) return;
        auto keep = shared_from_this();  // a callback may destroy the client
        // Requests with a destroyed owner are cancelled before any delivery, collected first for
        // the same reason as in CancelAll.
        std::vector<RequestId> orphaned;
        for (auto& [id, p] : pending_)
            if (p.hasOwner && !p.owner) orphaned.push_back(id);
        for (auto id : orphaned) Cancel(id);

        std::vector<Completion> batch;
        {
            std::lock_guard lock(mutex_);
            // Swapping keeps the lock short and lets callbacks run without it. A callback may call
            // Send, which can reach Complete and take this mutex. Answers that arrive during the
            // loop wait for the next Poll.
            batch.swap(done_);
        }
        for (auto& c : batch) {
            // An earlier callback may have destroyed the client, and the rest of the batch is then
            // dropped.
            if (shutdown_) break;
            auto it = pending_.find(c.id);
            if (it == pending_.end()) continue;  // cancelled meanwhile
            // Taken out of the map before the call, so the callback sees its request as no longer
            // pending and may send or cancel others without disturbing this entry.
            Pending p = std::move(it->second);
            pending_.erase(it);
            // Checked again because an earlier callback in this batch may have destroyed the
            // owner.
            if (p.hasOwner && !p.owner) continue;
            if (!p.done) continue;
            // An exception is logged and goes no further, so one failing handler does not cost the
            // others their answers.
            try {
                p.done(c.response);
            } catch (const std::exception& e) {
                Log::Error(std::string("an HTTP completion handler failed: ") + e.what());
            } catch (...) {
                Log::Error("an HTTP completion handler failed");
            }
        }
    }

    // Can be called repeatedly; the transport is closed only the first time. Afterwards Send
    // returns 0 and Poll does nothing, so answers still queued are not delivered.
    void Shutdown() {
        if (!shutdown_) transport_->Close();
        shutdown_ = true;
        pending_.clear();
    }

    // Both limits are read in Send, so a change affects later requests and not those already
    // started.
    double defaultTimeout_ = Http::kDefaultTimeoutSeconds;
    size_t maxBytes_ = Http::kDefaultMaxResponseBytes;

private:
    struct Pending {
        Http::Callback done;
        Ref<Object> owner;
        // Tells a request that never had an owner from one whose owner is gone, since `owner`
        // tests false in both cases.
        bool hasOwner = false;
    };
    struct Completion {
        RequestId id;
        HttpResponse response;
    };

    // Any thread.
    void Complete(RequestId id, HttpResponse response) {
        std::lock_guard lock(mutex_);
        done_.push_back({id, std::move(response)});
    }

    std::shared_ptr<HttpTransport> transport_;

    // main thread
    std::unordered_map<RequestId, Pending> pending_;
    RequestId nextId_ = 0;
    bool shutdown_ = false;

    std::mutex mutex_;
    std::vector<Completion> done_;
};

}  // namespace detail

// ---------------------------------------------------------------- handle

HttpHandle::HttpHandle(HttpHandle&& other) noexcept
    : core_(std::move(other.core_)), id_(other.id_) {
    // The id is cleared so that the moved-from handle cancels nothing when it is destroyed.
    other.id_ = 0;
}

HttpHandle& HttpHandle::operator=(HttpHandle&& other) noexcept {
    // Without this test, assigning a handle to itself would cancel its own request.
    if (this != &other) {
        Cancel();
        core_ = std::move(other.core_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

HttpHandle::~HttpHandle() {
    Cancel();
}

// The handle holds the core weakly, so it may outlive the client, and cancelling then does
// nothing. It is emptied afterwards, which makes a second call harmless.
void HttpHandle::Cancel() {
    if (auto c = core_.lock(); c && id_) c->Cancel(id_);
    core_.reset();
    id_ = 0;
}

// Turns false just before the callback runs, and also once the client is gone.
bool HttpHandle::pending() const {
    auto c = core_.lock();
    return c && id_ && c->IsPending(id_);
}

// ---------------------------------------------------------------- client

Http::Http() : Http(MakeCurlTransport()) {}

Http::Http(World& world) : Http(world, MakeCurlTransport()) {}

Http::Http(std::shared_ptr<HttpTransport> transport)
    : core_(std::make_shared<detail::HttpCore>(std::move(transport))) {}

Http::Http(World& world, std::shared_ptr<HttpTransport> transport)
    : core_(std::make_shared<detail::HttpCore>(std::move(transport))), world_(&world) {
    // The hook holds the core weakly so that the world does not keep it alive.
    std::weak_ptr<detail::HttpCore> weak = core_;
    hookId_ = world.AddHook(World::Phase::Early, [weak] {
        if (auto c = weak.lock()) c->Poll();
    });
    // This listener captures `this`, so the destructor has to remove it if the world has not ended
    // by then.
    quitListener_ = world.quitting.AddListener([this] {
        // The world is ending: nothing is delivered any more.
        world_->RemoveHook(hookId_);
        world_->quitting.RemoveListener(quitListener_);
        // Tells the destructor that the hook and listener are already removed and the world must
        // not be touched.
        world_ = nullptr;
        core_->CancelAll();
    });
}

Http::~Http() {
    if (world_) {
        world_->RemoveHook(hookId_);
        world_->quitting.RemoveListener(quitListener_);
    }
    core_->Shutdown();
}

RequestId Http::Send(HttpRequest request, Callback done, Object* owner) {
    return core_->Send(std::move(request), std::move(done), owner);
}

HttpHandle Http::SendScoped(HttpRequest request, Callback done) {
    // No owner is passed: the returned handle ties the request to a lifetime instead.
    RequestId id = core_->Send(std::move(request), std::move(done), nullptr);
    return HttpHandle(core_, id);
}

void Http::Cancel(RequestId id) {
    core_->Cancel(id);
}
void Http::CancelAll() {
    core_->CancelAll();
}
bool Http::IsPending(RequestId id) const {
    return core_->IsPending(id);
}
size_t Http::pendingCount() const {
    return core_->pendingCount();
}
void Http::Poll() {
    core_->Poll();
}
void Http::SetDefaultTimeout(double seconds) {
    // Zero or a negative value restores the built-in 30 seconds.
    core_->defaultTimeout_ = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
}
double Http::defaultTimeout() const {
    return core_->defaultTimeout_;
}
void Http::SetMaxResponseBytes(size_t bytes) {
    // Zero restores the built-in cap of 64 << 20, or 67108864 bytes.
    core_->maxBytes_ = bytes > 0 ? bytes : kDefaultMaxResponseBytes;
}

}  // namespace engine::net
