#include "engine/net/Http.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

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

HttpRequest HttpRequest::GetFile(std::string fileUrlOrPath) {
    HttpRequest r;
    r.localFile = true;
    if (fileUrlOrPath.starts_with("file:")) {
        r.url = std::move(fileUrlOrPath);
    } else {
        std::error_code ec;
        auto abs = std::filesystem::absolute(fileUrlOrPath, ec);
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

// ---------------------------------------------------------------- core

namespace detail {

namespace {
using Clock = std::chrono::steady_clock;

std::once_flag g_curlInit;
constexpr double kLongestTimeoutSeconds = 24 * 3600;  // keeps the deadline arithmetic in range

// Extra trust per host.
using CertList = std::vector<std::shared_ptr<X509>>;
std::mutex g_trustMutex;
std::unordered_map<std::string, std::shared_ptr<const CertList>> g_trust;

std::shared_ptr<const CertList> TrustFor(const std::string& url) {
    auto o = ParseOrigin(url);
    if (!o || o->scheme != "https") return nullptr;
    std::lock_guard lock(g_trustMutex);
    auto it = g_trust.find(o->host);
    return it == g_trust.end() ? nullptr : it->second;
}

CURLcode AddTrust(CURL*, void* sslCtx, void* user) {
    auto* certs = static_cast<const CertList*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    if (!store) return CURLE_SSL_CERTPROBLEM;
    for (auto& c : *certs) X509_STORE_add_cert(store, c.get());  // a duplicate is harmless
    return CURLE_OK;
}

bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
}  // namespace

// One hop of a request on the worker thread.
struct Transfer {
    RequestId id = 0;
    HttpRequest request;
    std::string firstUrl;  // the caller's headers belong to its origin
    bool keepHeaders = true;
    Clock::time_point deadline;
    int redirects = 0;
    size_t cap = 0;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    std::string formBody;
    HttpResponse response;
    bool overCap = false;
    std::shared_ptr<const CertList> extraTrust;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->response.body.size() + n > t->cap) {
            t->overCap = true;
            return 0;  // ends the transfer with a write error
        }
        t->response.body.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            // A new reply (after "100 Continue" or an interim one): start over.
            t->response.headers.clear();
            t->response.reason.clear();
            size_t sp1 = line.find(' ');
            size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
            if (sp2 != std::string_view::npos)
                t->response.reason = common::Trim(line.substr(sp2 + 1));
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            t->response.headers.emplace_back(common::Trim(line.substr(0, colon)),
                                             common::Trim(line.substr(colon + 1)));
        }
        return n;
    }
};

class HttpCore : public std::enable_shared_from_this<HttpCore> {
public:
    HttpCore() {
        std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        worker_ = std::thread([this] { Run(); });
    }

    ~HttpCore() {
        Shutdown();
        if (multi_) curl_multi_cleanup(multi_);
    }

    // ---- main thread

    RequestId Send(HttpRequest request, Http::Callback done, Object* owner) {
        if (shutdown_) return 0;
        RequestId id = ++nextId_;
        Pending p;
        p.done = std::move(done);
        if (owner) {
            p.owner = Ref<Object>(owner);
            p.hasOwner = true;
        }
        pending_.emplace(id, std::move(p));
        Command c;
        c.kind = Command::Add;
        c.id = id;
        c.timeout = std::min(request.timeoutSeconds > 0 ? request.timeoutSeconds : defaultTimeout_,
                             kLongestTimeoutSeconds);
        c.cap = request.maxResponseBytes > 0 ? request.maxResponseBytes : maxBytes_;
        c.request = std::move(request);
        Push(std::move(c));
        return id;
    }

    void Cancel(RequestId id) {
        if (pending_.erase(id) == 0) return;
        Command c;
        c.kind = Command::Cancel;
        c.id = id;
        Push(std::move(c));
    }

    void CancelAll() {
        std::vector<RequestId> ids;
        for (auto& [id, p] : pending_) ids.push_back(id);
        for (auto id : ids) Cancel(id);
    }

    bool IsPending(RequestId id) const { return pending_.count(id) > 0; }
    size_t pendingCount() const { return pending_.size(); }

    void Poll() {
        if (shutdown_) return;
        auto keep = shared_from_this();  // a callback may destroy the client
        std::vector<RequestId> orphaned;
        for (auto& [id, p] : pending_)
            if (p.hasOwner && !p.owner) orphaned.push_back(id);
        for (auto id : orphaned) Cancel(id);

        std::vector<Completion> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(done_);
        }
        for (auto& c : batch) {
            if (shutdown_) break;
            auto it = pending_.find(c.id);
            if (it == pending_.end()) continue;  // cancelled meanwhile
            Pending p = std::move(it->second);
            pending_.erase(it);
            if (p.hasOwner && !p.owner) continue;
            if (!p.done) continue;
            try {
                p.done(c.response);
            } catch (const std::exception& e) {
                Log::Error(std::string("an HTTP completion handler failed: ") + e.what());
            } catch (...) {
                Log::Error("an HTTP completion handler failed");
            }
        }
    }

    void Shutdown() {
        if (worker_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stop_ = true;
            }
            curl_multi_wakeup(multi_);
            worker_.join();
        }
        shutdown_ = true;
        pending_.clear();
    }

    double defaultTimeout_ = Http::kDefaultTimeoutSeconds;
    size_t maxBytes_ = Http::kDefaultMaxResponseBytes;

private:
    struct Pending {
        Http::Callback done;
        Ref<Object> owner;
        bool hasOwner = false;
    };
    struct Command {
        enum Kind { Add, Cancel } kind = Add;
        RequestId id = 0;
        HttpRequest request;
        double timeout = 0;
        size_t cap = 0;
    };
    struct Completion {
        RequestId id;
        HttpResponse response;
    };

    void Push(Command c) {
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(std::move(c));
        }
        curl_multi_wakeup(multi_);
    }

    // ---- worker thread

    void Run() {
        try {
            for (;;) {
                std::vector<Command> commands;
                {
                    std::lock_guard lock(mutex_);
                    if (stop_) break;
                    commands.swap(commands_);
                }
                for (auto& c : commands) {
                    if (c.kind == Command::Cancel) {
                        Remove(c.id);
                    } else {
                        auto deadline =
                            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(c.timeout));
                        std::string first = c.request.url;
                        Start(c.id, std::move(c.request), std::move(first), true, deadline, 0,
                              c.cap);
                    }
                }
                int running = 0;
                curl_multi_perform(multi_, &running);
                int left = 0;
                while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                    if (msg->msg != CURLMSG_DONE) continue;
                    void* priv = nullptr;
                    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
                    auto id = static_cast<RequestId>(reinterpret_cast<uintptr_t>(priv));
                    Finish(id, msg->data.result);
                }
                curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
            }
        } catch (...) {
            // Out of memory or the like: end the worker; pending requests simply never answer.
        }
        for (auto& [id, t] : transfers_) curl_multi_remove_handle(multi_, t->easy);
        transfers_.clear();
    }

    void Complete(RequestId id, HttpResponse response) {
        std::lock_guard lock(mutex_);
        done_.push_back({id, std::move(response)});
    }

    void Fail(RequestId id, std::string error, bool timedOut = false, long status = 0) {
        HttpResponse r;
        r.error = std::move(error);
        r.timedOut = timedOut;
        r.status = status;
        Complete(id, std::move(r));
    }

    void Remove(RequestId id) {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        curl_multi_remove_handle(multi_, it->second->easy);
        transfers_.erase(it);
    }

    void Start(RequestId id, HttpRequest request, std::string firstUrl, bool keepHeaders,
               Clock::time_point deadline, int redirects, size_t cap) {
        if (request.localFile) {
            if (!IsFileUrl(request.url)) return Fail(id, "not a file URL");
        } else if (!IsHttpOrHttps(request.url)) {
            return Fail(id, "only http and https addresses are allowed");
        } else if (request.httpsOnly && !IsSecureOrAllowedLoopback(request.url)) {
            return Fail(id, "only https addresses are allowed");
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Fail(id, "the request timed out", true);

        auto t = std::make_unique<Transfer>();
        t->id = id;
        t->request = std::move(request);
        t->firstUrl = std::move(firstUrl);
        t->keepHeaders = keepHeaders;
        t->deadline = deadline;
        t->redirects = redirects;
        t->cap = cap;
        t->easy = curl_easy_init();
        if (!t->easy) return Fail(id, "out of transfer handles");
        CURL* e = t->easy;
        const HttpRequest& rq = t->request;

        curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, rq.localFile ? "file" : "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        if ((t->extraTrust = TrustFor(rq.url))) {
            // A store of its own (not libcurl's shared cached one), on a connection nobody else
            // reuses, so the extra trust stays with this host and this request.
            curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
            curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &AddTrust);
            curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, const_cast<CertList*>(t->extraTrust.get()));
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        }

        if (!rq.localFile) {
            if (t->keepHeaders) {
                for (auto& [name, value] : rq.headers) {
                    // "Name;" is libcurl's form for a header with an empty value.
                    std::string line = value.empty() ? name + ";" : name + ": " + value;
                    t->headerList = curl_slist_append(t->headerList, line.c_str());
                }
            }
            // No "Expect: 100-continue" round trip for larger bodies.
            t->headerList = curl_slist_append(t->headerList, "Expect:");
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
        }

        if (rq.method == HttpRequest::Method::Post && !rq.localFile) {
            if (rq.body == HttpRequest::Body::Multipart) {
                t->mime = curl_mime_init(e);
                for (auto& part : rq.parts) {
                    curl_mimepart* mp = curl_mime_addpart(t->mime);
                    curl_mime_name(mp, part.name.c_str());
                    curl_mime_data(mp, part.data.data(), part.data.size());
                    if (part.isFile) {
                        curl_mime_filename(mp, part.fileName.c_str());
                        curl_mime_type(mp, part.contentType.empty() ? "application/octet-stream"
                                                                    : part.contentType.c_str());
                    }
                }
                curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
            } else {
                if (rq.body == HttpRequest::Body::Form) t->formBody = EncodeForm(rq.form);
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(t->formBody.size()));
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->formBody.c_str());
            }
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }

        if (curl_multi_add_handle(multi_, e) != CURLM_OK)
            return Fail(id, "could not start the transfer");
        transfers_[id] = std::move(t);
    }

    void Finish(RequestId id, CURLcode result) {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers_.erase(it);
        curl_multi_remove_handle(multi_, t->easy);

        HttpResponse r = std::move(t->response);
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = status;
        if (char* url = nullptr;
            curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
            r.url = url;
        if (result != CURLE_OK) {
            if (t->overCap)
                r.error = "the reply is larger than " + std::to_string(t->cap) + " bytes";
            else
                r.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result);
            r.timedOut = result == CURLE_OPERATION_TIMEDOUT;
            r.body.clear();
            return Complete(id, std::move(r));
        }
        if (t->request.localFile) {
            r.status = 200;
            return Complete(id, std::move(r));
        }
        if (!IsRedirect(status) || t->request.maxRedirects <= 0) return Complete(id, std::move(r));

        char* next = nullptr;
        curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &next);
        if (!next) return Complete(id, std::move(r));  // a redirect status without a target
        std::string location = next;
        if (t->redirects >= t->request.maxRedirects)
            return Fail(id, "too many redirects", false, status);
        if (!IsHttpOrHttps(location) ||
            (t->request.httpsOnly && !IsSecureOrAllowedLoopback(location)))
            return Fail(id, "a redirect to a disallowed address was refused", false, status);

        HttpRequest again = std::move(t->request);
        again.url = location;
        bool post = again.method == HttpRequest::Method::Post;
        if (status == 303 || (post && (status == 301 || status == 302))) {
            again.method = HttpRequest::Method::Get;
            again.body = HttpRequest::Body::None;
            again.form.clear();
            again.parts.clear();
        }
        bool keep = t->keepHeaders && SameOrigin(t->firstUrl, location);
        Start(id, std::move(again), std::move(t->firstUrl), keep, t->deadline, t->redirects + 1,
              t->cap);
    }

    // main thread
    std::unordered_map<RequestId, Pending> pending_;
    RequestId nextId_ = 0;
    bool shutdown_ = false;

    // shared
    std::mutex mutex_;
    std::vector<Command> commands_;
    std::vector<Completion> done_;
    bool stop_ = false;

    // worker thread (multi_ is created before and cleaned up after it)
    CURLM* multi_ = nullptr;
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> transfers_;
    std::thread worker_;
};

}  // namespace detail

// ---------------------------------------------------------------- handle

HttpHandle::HttpHandle(HttpHandle&& other) noexcept
    : core_(std::move(other.core_)), id_(other.id_) {
    other.id_ = 0;
}

HttpHandle& HttpHandle::operator=(HttpHandle&& other) noexcept {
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

void HttpHandle::Cancel() {
    if (auto c = core_.lock(); c && id_) c->Cancel(id_);
    core_.reset();
    id_ = 0;
}

bool HttpHandle::pending() const {
    auto c = core_.lock();
    return c && id_ && c->IsPending(id_);
}

// ---------------------------------------------------------------- client

Http::Http() : core_(std::make_shared<detail::HttpCore>()) {}

Http::Http(World& world) : core_(std::make_shared<detail::HttpCore>()), world_(&world) {
    std::weak_ptr<detail::HttpCore> weak = core_;
    hookId_ = world.AddHook(World::Phase::Early, [weak] {
        if (auto c = weak.lock()) c->Poll();
    });
    quitListener_ = world.quitting.AddListener([this] {
        // The world is ending: nothing is delivered any more.
        world_->RemoveHook(hookId_);
        world_->quitting.RemoveListener(quitListener_);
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
    core_->defaultTimeout_ = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
}
double Http::defaultTimeout() const {
    return core_->defaultTimeout_;
}
bool Http::AddTrustedCertificate(const std::string& host, const std::string& pem) {
    detail::CertList added;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return false;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
        added.emplace_back(cert, &X509_free);
    BIO_free(bio);
    if (added.empty()) return false;
    std::string key = common::Lower(host);
    std::lock_guard lock(detail::g_trustMutex);
    auto merged = std::make_shared<detail::CertList>();
    if (auto it = detail::g_trust.find(key); it != detail::g_trust.end()) *merged = *it->second;
    merged->insert(merged->end(), added.begin(), added.end());
    detail::g_trust[key] = std::move(merged);
    return true;
}

void Http::ClearTrustedCertificates() {
    std::lock_guard lock(detail::g_trustMutex);
    detail::g_trust.clear();
}

void Http::SetMaxResponseBytes(size_t bytes) {
    core_->maxBytes_ = bytes > 0 ? bytes : kDefaultMaxResponseBytes;
}

}  // namespace engine::net
