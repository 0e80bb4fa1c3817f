// The only translation unit that includes libcurl's transfer interface.
#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "common/Strings.h"
#include "engine/net/BodySink.h"
#include "engine/net/HttpTransport.h"

namespace engine::net {

namespace {
using Clock = std::chrono::steady_clock;

std::once_flag g_curlInit;
constexpr double kLongestTimeoutSeconds = 24 * 3600;  // keeps the deadline arithmetic in range

// Extra trust per host.
using CertList = std::vector<std::shared_ptr<X509>>;
std::mutex g_trustMutex;
std::unordered_map<std::string, std::shared_ptr<const CertList>> g_trust;

// The lookup goes by host alone, so all ports of an https host share one list. The returned
// pointer keeps that list alive for a transfer even when the map entry is replaced or cleared
// meanwhile.
std::shared_ptr<const CertList> TrustFor(const std::string& url) {
    auto o = ParseOrigin(url);
    if (!o || o->scheme != "https") return nullptr;
    std::lock_guard lock(g_trustMutex);
    auto it = g_trust.find(o->host);
    return it == g_trust.end() ? nullptr : it->second;
}

// libcurl calls this while it sets up TLS, long after the option was set, so the list behind user
// must live as long as the transfer; Transfer::extraTrust sees to that. The certificates are added
// to what the store already holds, and the store takes its own references.
CURLcode AddTrust(CURL*, void* sslCtx, void* user) {
    auto* certs = static_cast<const CertList*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    if (!store) return CURLE_SSL_CERTPROBLEM;
    for (auto& c : *certs) X509_STORE_add_cert(store, c.get());  // a duplicate is harmless
    return CURLE_OK;
}

// One hop of a request on the worker thread.
struct Transfer {
    RequestId id = 0;
    HttpRequest request;
    std::string firstUrl;  // the caller's headers belong to its origin
    bool keepHeaders = true;
    // One deadline for the whole chain of hops, carried over unchanged by each redirect.
    Clock::time_point deadline;
    int redirects = 0;
    size_t cap = 0;

    // Raw libcurl handles, owned here and released by the destructor. The easy handle keeps
    // uncopied pointers to this object, headerList and formBody, so they must outlive it and the
    // Transfer must stay at one address.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    std::string formBody;
    HttpResponse response;
    bool overCap = false;
    bool sinkRefused = false;
    size_t streamed = 0;  // bytes handed to the request's body sink
    // Resending: libcurl sends a request again by itself when a reused connection gave no
    // reply, on every pooled connection in turn. Here a request goes out once; only one that
    // no byte of reached a connection may go again, once.
    int attempts = 0;     // connections the request was about to be sent on
    size_t bytesOut = 0;  // bytes written to a connection, over all attempts
    bool resendRefused = false;
    std::shared_ptr<const CertList> extraTrust;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the mime parts and the header
        // list.
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headerList) curl_slist_free_all(headerList);
    }

    // Returning fewer bytes than offered makes libcurl stop with a write error, so the flags
    // record the real reason for Finish. Only a 2xx body goes to the sink; the body of a redirect
    // or an error reply is collected in the response. The cap is inclusive: with a cap of 100 and
    // 90 bytes streamed, a piece of 10 passes and a piece of 11 ends the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->request.bodySink && t->Successful()) {
            if (t->streamed + n > t->cap) {
                t->overCap = true;
                return 0;
            }
            if (!t->request.bodySink->Write(reinterpret_cast<const uint8_t*>(data), n)) {
                t->sinkRefused = true;
                return 0;
            }
            t->streamed += n;
            return n;
        }
        if (t->response.body.size() + n > t->cap) {
            t->overCap = true;
            return 0;  // ends the transfer with a write error
        }
        t->response.body.append(data, n);
        return n;
    }

    // libcurl calls this when a connection is ready and the request is about to go out. The first
    // call passes, and so does a second one while bytesOut is still 0. A second call after, say,
    // 180 bytes, or a third call, aborts the transfer, and Finish reports that the server closed
    // the connection.
    static int OnPrerequest(void* user, char*, char*, int, int) {
        auto* t = static_cast<Transfer*>(user);
        ++t->attempts;
        if (t->attempts == 1 || (t->attempts == 2 && t->bytesOut == 0)) return CURL_PREREQFUNC_OK;
        t->resendRefused = true;
        return CURL_PREREQFUNC_ABORT;
    }

    // Verbose output goes nowhere; only the counts of bytes written are kept.
    static int OnDebug(CURL*, curl_infotype type, char*, size_t size, void* user) {
        auto* t = static_cast<Transfer*>(user);
        if (type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT ||
            type == CURLINFO_SSL_DATA_OUT)
            t->bytesOut += size;
        return 0;
    }

    // The reply being received has a 2xx status (known once its headers are in).
    bool Successful() const {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return status >= 200 && status < 300;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        ReadReplyHeadLine(std::string_view(data, n), t->response);
        return n;
    }
};

// Runs its transfers on one worker thread around a curl multi handle. Other threads only append
// commands under mutex_ and wake the worker; transfers_ belongs to the worker alone and needs no
// lock. Answers are delivered on the worker with mutex_ released, so an answer may itself call
// Start or Cancel, whose commands are taken up in the next round.
class CurlTransport : public HttpTransport {
public:
    CurlTransport() {
        std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
    }

    ~CurlTransport() override {
        // The worker must have ended first, because it uses multi_ until its last step.
        Close();
        if (multi_) curl_multi_cleanup(multi_);
    }

    void Open(Answer answer) override {
        // Commands pushed before this wait in the queue. Open must not be called again while the
        // worker runs: assigning over a joinable std::thread terminates the program.
        answer_ = std::move(answer);
        worker_ = std::thread([this] { Run(); });
    }

    void Start(RequestId id, HttpRequest request, double timeoutSeconds,
               size_t maxResponseBytes) override {
        Command c;
        c.kind = Command::Add;
        c.id = id;
        c.timeout = std::min(timeoutSeconds, kLongestTimeoutSeconds);
        c.cap = maxResponseBytes;
        c.request = std::move(request);
        Push(std::move(c));
    }

    void Cancel(RequestId id) override {
        Command c;
        c.kind = Command::Cancel;
        c.id = id;
        Push(std::move(c));
    }

    void Close() override {
        // Makes a repeated Close, such as the destructor's, do nothing. Close must not be called
        // from an answer, which runs on the worker, since a thread cannot join itself. Transfers
        // still open are dropped without an answer.
        if (!worker_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        worker_.join();
    }

private:
    struct Command {
        enum Kind { Add, Cancel } kind = Add;
        RequestId id = 0;
        HttpRequest request;
        double timeout = 0;
        size_t cap = 0;
    };

    void Push(Command c) {
        {
            std::lock_guard lock(mutex_);
            // A command that comes after Close is dropped silently, so a late Start gets no
            // answer.
            if (stop_) return;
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
                        // The time allowed starts when the worker takes the command up, not when
                        // the caller queued it.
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
                // Finish removes the easy handle, which invalidates msg, so the id and the result
                // are read out before the call and msg is not used after it.
                while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                    if (msg->msg != CURLMSG_DONE) continue;
                    void* priv = nullptr;
                    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
                    auto id = static_cast<RequestId>(reinterpret_cast<uintptr_t>(priv));
                    Finish(id, msg->data.result);
                }
                // Sleeps until a socket is ready, a libcurl timer is due, a second has passed or
                // curl_multi_wakeup is called. A wakeup sent before the poll begins makes it
                // return at once, so a command queued since the swap does not have to wait.
                curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
            }
        } catch (...) {
            // Out of memory or the like: end the worker; pending requests simply never answer.
        }
        // Each easy handle has to leave the multi handle before the Transfer destructor cleans it
        // up.
        for (auto& [id, t] : transfers_) curl_multi_remove_handle(multi_, t->easy);
        transfers_.clear();
    }

    void Complete(RequestId id, HttpResponse response) { answer_(id, std::move(response)); }

    void Fail(RequestId id, std::string error, bool timedOut = false, long status = 0) {
        HttpResponse r;
        r.error = std::move(error);
        r.timedOut = timedOut;
        r.status = status;
        Complete(id, std::move(r));
    }

    // Ends a cancelled request without an answer. An id that has already finished is not found,
    // and nothing happens.
    void Remove(RequestId id) {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        curl_multi_remove_handle(multi_, it->second->easy);
        transfers_.erase(it);
    }

    void Start(RequestId id, HttpRequest request, std::string firstUrl, bool keepHeaders,
               Clock::time_point deadline, int redirects, size_t cap) {
        // Redirects pass through this check too, since Finish starts each further hop with this
        // method.
        if (auto refused = RefusedAddress(request)) return Fail(id, std::move(*refused));
        // A hop gets only the time that is left: with 30 seconds allowed and 12 used before a
        // redirect, 18000 ms. Zero must not reach CURLOPT_TIMEOUT_MS, where it means no limit; a
        // remainder under 1 ms truncates to 0 and counts as timed out.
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
        // libcurl must not follow redirects by itself; Finish puts each one to NextRedirectStep
        // and starts the next hop.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, rq.localFile ? "file" : "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Requests to the local machine go direct even when the environment names a proxy.
        curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        if (!rq.localFile) {
            curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::OnPrerequest);
            curl_easy_setopt(e, CURLOPT_PREREQDATA, t.get());
            curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Transfer::OnDebug);
            curl_easy_setopt(e, CURLOPT_DEBUGDATA, t.get());
            // Without verbose mode libcurl does not call the debug function; bytesOut would stay 0
            // and a request already sent could go out a second time.
            curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        }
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
                // libcurl does not copy CURLOPT_POSTFIELDS, so the encoded form is kept in the
                // Transfer. For a body that is neither multipart nor a form, formBody stays empty
                // and a POST of length 0 is sent.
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
        // Only the pointer moves into the map. The Transfer keeps the address that was given to
        // libcurl as callback data.
        transfers_[id] = std::move(t);
    }

    // Takes the transfer out of the map first, so that a redirect can store its next hop under the
    // same id. A Cancel therefore still finds a redirected request, and the caller gets one answer
    // for the whole chain.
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
        // The flags set by the callbacks are asked first, because libcurl reports their aborts
        // only as general errors. A timeout is marked separately, and a partly received body is
        // not passed on.
        if (result != CURLE_OK) {
            if (t->overCap)
                r.error = "the reply is larger than " + std::to_string(t->cap) + " bytes";
            else if (t->sinkRefused)
                r.error = "the reply's body could not be stored";
            else if (t->resendRefused)
                r.error = "the server closed the connection without a reply";
            else
                r.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result);
            r.timedOut = result == CURLE_OPERATION_TIMEDOUT;
            r.body.clear();
            return Complete(id, std::move(r));
        }
        if (t->request.localFile) {
            // A file URL has no status and libcurl reports 0 for it; 200 lets a successful read
            // pass as an HTTP success.
            r.status = 200;
            return Complete(id, std::move(r));
        }
        char* location = nullptr;
        // With following switched off, libcurl gives here the absolute address it would have gone
        // to, or null when the reply is no redirect.
        curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
        RedirectStep step = NextRedirectStep(std::move(t->request), status, location, t->redirects,
                                             t->firstUrl, t->keepHeaders);
        if (step.kind == RedirectStep::Kind::Final) return Complete(id, std::move(r));
        if (step.kind == RedirectStep::Kind::Refuse)
            return Fail(id, std::move(step.refused), false, status);
        // The redirect's own reply is discarded. The first URL, the deadline and the cap carry
        // over, and only the redirect count grows.
        Start(id, std::move(step.next), std::move(t->firstUrl), step.keepHeaders, t->deadline,
              t->redirects + 1, t->cap);
    }

    Answer answer_;  // set before the worker starts

    // shared
    std::mutex mutex_;
    std::vector<Command> commands_;
    bool stop_ = false;

    // worker thread (multi_ is created before and cleaned up after it)
    CURLM* multi_ = nullptr;
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> transfers_;
    std::thread worker_;
};

}  // namespace

std::shared_ptr<HttpTransport> MakeCurlTransport() {
    return std::make_shared<CurlTransport>();
}

bool Http::AddTrustedCertificate(const std::string& host, const std::string& pem) {
    CertList added;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return false;
    // Reads on until the text holds no further certificate, so a bundle of several works. Each one
    // is freed with the last reference to it.
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
        added.emplace_back(cert, &X509_free);
    BIO_free(bio);
    if (added.empty()) return false;
    std::string key = common::Lower(host);
    std::lock_guard lock(g_trustMutex);
    // Builds a new list instead of extending the stored one, which running transfers may be
    // reading without the lock. With two certificates stored and one added, the host's entry
    // becomes a new list of three.
    auto merged = std::make_shared<CertList>();
    if (auto it = g_trust.find(key); it != g_trust.end()) *merged = *it->second;
    merged->insert(merged->end(), added.begin(), added.end());
    g_trust[key] = std::move(merged);
    return true;
}

void Http::ClearTrustedCertificates() {
    // Transfers already started hold their own reference to a list and keep its trust; later ones
    // go without.
    std::lock_guard lock(g_trustMutex);
    g_trust.clear();
}

}  // namespace engine::net
