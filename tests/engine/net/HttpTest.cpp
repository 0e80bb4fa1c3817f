/*
 * Drives the HTTP client against real servers on the loopback address and compares both ends: what
 * the callback gets and what the server recorded. Requests travel while the test thread waits, but
 * answers are handed over when frames run, so a test must step the world, or poll a client that
 * has none, to see one. Fetch wraps that cycle for one request at a time; tests about timing and
 * cancelling call Send themselves. Extra certificates and the loopback permission are shared by
 * the process rather than held by one client, so the tests that set them also undo them.
 */
#include "engine/net/Http.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include <optional>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/MainThread.h"
#include "engine/io/Files.h"
#include "servers/backend/RecordingServer.h"
#include "servers/backend/TestCertificate.h"
#include "tests/support/Loopback.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace engine::net;
using vh::servers::RecordedRequest;
using vh::servers::RecordingServer;
using vh::servers::Reply;
using vh::test::StepFor;
using vh::test::StepUntil;

namespace {

class HttpTest : public vh::test::WorldTest {
protected:
    // Sends and runs frames until the answer; none when it did not come in time.
    std::optional<HttpResponse> Fetch(Http& http, HttpRequest request, double seconds = 5) {
        // An empty result means no answer at all; a failed request still arrives as a response
        // that says so. The request is a copy, so callers can send the same one several times.
        std::optional<HttpResponse> got;
        http.Send(std::move(request), [&](const HttpResponse& r) { got = r; });
        StepUntil(
            world(), [&] { return got.has_value(); }, seconds);
        return got;
    }
};

// Has no behaviour of its own; a request is tied to it so that destroying its object should
// silence the callback.
class Owner : public Component {};

// Takes one connection, keeps what arrived up to the end of the head, answers 200.
class RawServer {
public:
    // The socket listens before the constructor returns, so a client may connect at once, even if
    // the thread has not reached accept yet. The thread starts in the body, when all the members
    // it uses already exist.
    RawServer() {
        fd_ = vh::test::ListenOnLoopback(1, port_);
        thread_ = std::thread([this] {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string head;
            char buf[4096];
            // The whole text is searched after each read, because the blank line that ends the
            // head can be split over two reads.
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            {
                // Stored before the reply goes out, so a test that has its answer can rely on
                // received() holding the full head.
                std::lock_guard lock(mutex_);
                received_ = head;
            }
            // The array includes the terminating zero, hence the minus one in the send.
            // MSG_NOSIGNAL turns a connection closed by the client into an error return instead of
            // a signal that ends the process.
            const char reply[] =
                "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            ::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
            ::close(c);
        });
    }
    // The shutdown wakes a thread still blocked in accept, which then returns a negative value and
    // ends. Without it the join would wait forever in a test that never connected.
    ~RawServer() {
        ::shutdown(fd_, SHUT_RDWR);
        // Joined before the close, so the thread cannot use the descriptor number after it has
        // been given to something else.
        thread_.join();
        ::close(fd_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    // Guards received_, which the server thread writes and the test thread reads.
    mutable std::mutex mutex_;
    std::string received_;
};

// Uses 201 rather than the usual 200, so the status and reason must really come from the server.
// The reply header is set as "X-Reply" and read as "x-reply", which shows that lookup ignores
// case.
TEST_F(HttpTest, GetSendsHeadersAsGivenAndDeliversTheReply) {
    RecordingServer server([](RecordedRequest&) {
        Reply r = Reply::Json(R"({"ok":true})", 201);
        r.headers.emplace_back("X-Reply", "yes");
        return r;
    });
    Http http(world());
    auto request = HttpRequest::Get(server.url("/api/games/players/me?x=1&y=a%2Fb"))
                       .Header("X-Authorization", "Bearer tok")
                       .Header("X-Game", "key");
    auto r = Fetch(http, request);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->failed()) << r->errorText();
    EXPECT_EQ(r->status, 201);
    EXPECT_EQ(r->reason, "Created");
    EXPECT_EQ(r->body, R"({"ok":true})");
    EXPECT_EQ(r->header("x-reply").value_or(""), "yes");

    ASSERT_EQ(server.requestCount(), 1u);
    auto got = server.requests()[0];
    EXPECT_EQ(got.method, "GET");
    // The target must keep %2F as written: a client that decoded and rebuilt the address would
    // send "a/b" here. The next check decodes it on the server's side.
    EXPECT_EQ(got.target, "/api/games/players/me?x=1&y=a%2Fb");
    EXPECT_EQ(got.queryValue("y").value_or(""), "a/b");
    EXPECT_EQ(got.header("X-Authorization"), "Bearer tok");
    EXPECT_EQ(got.header("X-Game"), "key");
    EXPECT_FALSE(got.hasHeader("Expect"));
}

TEST_F(HttpTest, HeadersGoOutByteForByte) {
    // The server library drops empty header values and trims blanks, so look at the wire.
    RawServer raw;
    Http http(world());
    auto r = Fetch(http, HttpRequest::Get(raw.url("/me"))
                             .Header("X-Authorization", "Bearer ")
                             .Header("X-Empty", ""));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    std::string head = raw.received();
    // The blank after "Bearer" has to survive up to the line end, while an empty value leaves
    // nothing after the colon, not even a space.
    EXPECT_NE(head.find("\r\nX-Authorization: Bearer \r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
}

TEST_F(HttpTest, FormFieldsGoInOrderAndEncoded) {
    RecordingServer server([](RecordedRequest&) { return Reply::Json("{}"); });
    Http http(world());
    auto r = Fetch(
        http,
        HttpRequest::PostForm(
            server.url("/api/games/cloud/cells"),
            {{"platform", "3"}, {"lang", "en US"}, {"cheat", "a&b=c+d/é"}, {"category", ""}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    auto got = server.requests().at(0);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.contentType, "application/x-www-form-urlencoded");
    // A space becomes "+", so a real "+" must become %2B to stay distinct. The "é" is sent as its
    // two UTF-8 bytes, C3 and A9, and the empty field keeps its name and equals sign.
    EXPECT_EQ(got.body, "platform=3&lang=en+US&cheat=a%26b%3Dc%2Bd%2F%C3%A9&category=");
    vh::servers::NameValues expected{
        {"platform", "3"}, {"lang", "en US"}, {"cheat", "a&b=c+d/é"}, {"category", ""}};
    // Compares the decoded fields as a sequence, so a changed order fails as well as a changed
    // value.
    EXPECT_EQ(got.form, expected);
}

TEST_F(HttpTest, MultipartPartsGoInOrderWithFileNamesAndTypes) {
    RecordingServer server([](RecordedRequest&) { return Reply::Status(204); });
    Http http(world());
    // The explicit length is needed because the data starts with a zero byte, which would
    // otherwise give an empty string. The line break and dashes inside imitate a boundary line, so
    // a parser splitting on those alone would cut the part short.
    std::string bytes("\x00\x01\xff\r\n--binary--\r\n", 16);
    auto r = Fetch(http,
                   HttpRequest::PostMultipart(
                       server.url("/storage/upload"),
                       {MultipartPart::Text("key", "cells/1"), MultipartPart::Text("policy", "p w"),
                        MultipartPart::Text("Content-Type", "text/plain"),
                        MultipartPart::File("file", "cell-1", bytes),
                        MultipartPart::File("file2", "save", "text", "text/plain"),
                        MultipartPart::Text("after", "last")}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    auto got = server.requests().at(0);
    // rfind with position 0 can match only at the start, so this is a prefix check; the boundary
    // itself varies.
    EXPECT_EQ(got.contentType.rfind("multipart/form-data; boundary=", 0), 0u) << got.contentType;
    EXPECT_EQ(got.fieldNames(), (std::vector<std::string>{"key", "policy", "Content-Type", "file",
                                                          "file2", "after"}));
    ASSERT_EQ(got.parts.size(), 6u);
    EXPECT_EQ(got.parts[1].data, "p w");
    // A text part whose name happens to be a header name must stay an ordinary field and not set
    // the type of anything.
    EXPECT_FALSE(got.parts[2].isFile());
    EXPECT_EQ(got.parts[2].data, "text/plain");
    EXPECT_EQ(got.parts[3].fileName, "cell-1");
    // This part was given no type, so the default is expected; the next file names its own.
    EXPECT_EQ(got.parts[3].contentType, "application/octet-stream");
    EXPECT_EQ(got.parts[3].data, bytes);
    EXPECT_EQ(got.parts[4].fileName, "save");
    EXPECT_EQ(got.parts[4].contentType, "text/plain");
    EXPECT_EQ(got.parts[5].data, "last");
}

// Separates two kinds of failure. An error status is an answer: failed() is true,
// transportFailed() is false and the body is kept. A dropped connection, a closed port or an
// oversized reply counts as a transport failure.
TEST_F(HttpTest, ErrorStatusesAndTransportFailures) {
    RecordingServer server([](RecordedRequest& q) {
        if (q.path() == "/drop") {
            Reply r = Reply::Json("{}");
            r.drop = true;
            return r;
        }
        return Reply::Json(R"({"status":401,"code":141})", 401);
    });
    Http http(world());

    auto unauthorized = Fetch(http, HttpRequest::Get(server.url("/x")));
    ASSERT_TRUE(unauthorized);
    EXPECT_TRUE(unauthorized->failed());
    EXPECT_FALSE(unauthorized->transportFailed());
    EXPECT_EQ(unauthorized->errorText(), "HTTP 401 Unauthorized");
    EXPECT_EQ(unauthorized->body, R"({"status":401,"code":141})");

    auto dropped = Fetch(http, HttpRequest::Get(server.url("/drop")));
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->transportFailed());
    EXPECT_FALSE(dropped->errorText().empty());

    auto refused =
        Fetch(http, HttpRequest::Get(
                        "http://127.0.0.1:" + std::to_string(RecordingServer::ClosedPort()) + "/"));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->transportFailed());
    // With no answer from a server there is no status to report, so it stays 0.
    EXPECT_EQ(refused->status, 0);

    auto big = HttpRequest::Get(server.url("/x"));
    // The reply body is 25 bytes, well over 4. The whole answer then fails, and no cut-off body is
    // delivered that could be taken for a complete one.
    big.maxResponseBytes = 4;
    auto capped = Fetch(http, big);
    ASSERT_TRUE(capped);
    EXPECT_TRUE(capped->transportFailed());
    EXPECT_TRUE(capped->body.empty());
}

// Covers foreign schemes, an address without a scheme and an empty one. Each still gets its
// callback, so callers need no separate path for refused addresses.
TEST_F(HttpTest, OnlyHttpAndHttpsGoOut) {
    Http http(world());
    for (std::string url :
         {"ftp://127.0.0.1/x", "file:///etc/hostname", "gopher://127.0.0.1/", "127.0.0.1/x", ""}) {
        // Catches a callback run from inside Send, which would surprise callers that finish their
        // own setup after the call returns.
        bool calledInSend = false;
        std::optional<HttpResponse> got;
        http.Send(HttpRequest::Get(url), [&](const HttpResponse& r) {
            got = r;
            calledInSend = true;
        });
        EXPECT_FALSE(calledInSend) << "answers come on a later frame";
        ASSERT_TRUE(StepUntil(world(), [&] { return got.has_value(); })) << url;
        EXPECT_TRUE(got->transportFailed()) << url;
    }
}

TEST_F(HttpTest, HttpsOnlyRequestsRefusePlainHttpUnlessTestsAllowLoopback) {
    RecordingServer server([](RecordedRequest&) { return Reply::Json("{}"); });
    Http http(world());
    auto request = HttpRequest::Get(server.url("/a"));
    request.httpsOnly = true;
    auto refused = Fetch(http, request);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->transportFailed());
    // The failure alone could have come after the request went out; the count proves that nothing
    // reached the server.
    EXPECT_EQ(server.requestCount(), 0u);

    SetLoopbackHttpAllowed(true);
    auto allowed = Fetch(http, request);
    // Switched back before the assertions, since a failing ASSERT leaves the test at once and
    // would keep plain HTTP allowed for the tests that follow.
    SetLoopbackHttpAllowed(false);
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->status, 200);
    EXPECT_EQ(server.requestCount(), 1u);
}

// Sends one request through five stages of trust: none, a certificate added for another name, one
// added for the right host, and none again after clearing, with an unreadable certificate turned
// down along the way.
TEST_F(HttpTest, AnExtraCertificateIsTrustedForItsHostOnly) {
    auto cert = vh::servers::TestCertificate::SelfSigned();
    RecordingServer server([](RecordedRequest&) { return Reply::Json("{}"); }, cert.certPem,
                           cert.keyPem);
    ASSERT_TRUE(server.running());
    Http http(world());
    auto request = HttpRequest::Get(server.url("/secure"));
    request.httpsOnly = true;

    auto untrusted = Fetch(http, request);
    ASSERT_TRUE(untrusted);
    EXPECT_TRUE(untrusted->transportFailed()) << "a private authority is not trusted by default";

    EXPECT_FALSE(Http::AddTrustedCertificate("127.0.0.1", "not a certificate"));
    // The certificate is the right one, but it is filed under "localhost" while the request goes
    // to 127.0.0.1. The two names are compared as text, not by where they lead.
    ASSERT_TRUE(Http::AddTrustedCertificate("localhost", cert.certPem));
    auto otherHost = Fetch(http, request);
    ASSERT_TRUE(otherHost);
    EXPECT_TRUE(otherHost->transportFailed()) << "trust for another host name does not apply";

    ASSERT_TRUE(Http::AddTrustedCertificate("127.0.0.1", cert.certPem));
    auto trusted = Fetch(http, request);
    ASSERT_TRUE(trusted);
    EXPECT_EQ(trusted->status, 200) << trusted->errorText();

    // Added, not replacing: and gone for good once cleared, also for a connection made before.
    Http::ClearTrustedCertificates();
    auto cleared = Fetch(http, request);
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->transportFailed());
    // Only the request sent while the certificate applied was recorded. The others failed before
    // the server saw a request, including the last, which could have reused the open connection.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpTest, ReadsLocalFilesOnlyWhenAskedTo) {
    // The blank, "%" and "#" have special meaning in addresses, so a path pasted into one
    // unescaped would name a different file.
    auto file = Files::Data("Settings/a file%#.txt");
    // The length of 11 counts the zero byte in the middle; it proves that the body is not handled
    // as a C string.
    ASSERT_TRUE(Files::WriteAtomic(file, std::string("local\0bytes", 11)));
    Http http(world());

    auto read = Fetch(http, HttpRequest::GetFile(file.string()));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->failed()) << read->errorText();
    EXPECT_EQ(read->status, 200);
    EXPECT_EQ(read->body, std::string("local\0bytes", 11));

    auto missing = Fetch(http, HttpRequest::GetFile(Files::Data("none.txt").string()));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->transportFailed());

    // GetFile takes its argument as a path, so a web address fails instead of being fetched.
    auto notFile = Fetch(http, HttpRequest::GetFile("http://127.0.0.1:1/x"));
    ASSERT_TRUE(notFile);
    EXPECT_TRUE(notFile->transportFailed());
}

// The server holds its reply for 10 seconds, so an answer after about 0.3 can come only from the
// time limit. The first request sets its own limit, the second takes the client's default.
TEST_F(HttpTest, TimeOutIsReportedAsAFailure) {
    RecordingServer server([](RecordedRequest&) {
        Reply r = Reply::Json("{}");
        r.delaySeconds = 10;
        return r;
    });
    Http http(world());
    auto start = std::chrono::steady_clock::now();
    auto r = Fetch(http, HttpRequest::Get(server.url("/slow")).Timeout(0.3));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->transportFailed());
    EXPECT_TRUE(r->timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    http.SetDefaultTimeout(0.3);
    auto byDefault = Fetch(http, HttpRequest::Get(server.url("/slow")));
    ASSERT_TRUE(byDefault);
    EXPECT_TRUE(byDefault->timedOut);
}

// Covers three ways to give up a request: its owner is destroyed, its id is cancelled, or its
// scoped handle goes away. All three must be silent even though the server later answers.
TEST_F(HttpTest, NoCallbackAfterTheOwnerIsDestroyedOrTheRequestCancelled) {
    // Replies wait for the test's word, so none can arrive before the cancellations.
    std::atomic<bool> release{false};
    // Both atomics are declared before the server, so they outlive it; its handler reads them from
    // other threads until it is gone.
    std::atomic<int> arrived{0};
    RecordingServer server([&](RecordedRequest&) {
        ++arrived;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The time limit lets the handlers end even when an assertion leaves the test before
        // release is set.
        while (!release && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Reply::Json("{}");
    });
    Http http(world());
    auto* go = world().CreateObject("owner");
    auto* owner = go->AddComponent<Owner>();
    int calls = 0;
    http.Send(
        HttpRequest::Get(server.url("/owned")), [&](const HttpResponse&) { ++calls; }, owner);
    auto cancelled = http.Send(HttpRequest::Get(server.url("/cancelled")),
                               [&](const HttpResponse&) { ++calls; });
    std::optional<HttpHandle> handle = http.SendScoped(HttpRequest::Get(server.url("/scoped")),
                                                       [&](const HttpResponse&) { ++calls; });
    EXPECT_TRUE(handle->pending());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // No frame runs while waiting, so all three requests are known to be in flight and unanswered
    // when they are dropped.
    while (arrived < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(arrived, 3);

    world().Destroy(go);
    http.Cancel(cancelled);
    handle.reset();
    Step(2);  // destruction happens at the end of the first
    EXPECT_EQ(http.pendingCount(), 0u);
    release = true;
    // Gives the released replies time to arrive, so a callback that was still attached would be
    // counted.
    StepFor(world(), 0.3);
    EXPECT_EQ(calls, 0);

    // A request that ends normally is not disturbed by its handle going afterwards.
    std::optional<HttpResponse> got;
    {
        auto h = http.SendScoped(HttpRequest::Get(server.url("/kept")),
                                 [&](const HttpResponse& r) { got = r; });
        ASSERT_TRUE(StepUntil(world(), [&] { return got.has_value(); }));
        EXPECT_FALSE(h.pending());
    }
    EXPECT_EQ(got->status, 200);
}

// The client goes out of scope once the server has the request. Stepping for 0.4 seconds outlasts
// the reply's 0.2, so a late callback would show.
TEST_F(HttpTest, DestroyingTheClientCancelsEverything) {
    RecordingServer server([](RecordedRequest&) {
        Reply r = Reply::Json("{}");
        r.delaySeconds = 0.2;
        return r;
    });
    int calls = 0;
    {
        Http http(world());
        http.Send(HttpRequest::Get(server.url("/a")), [&](const HttpResponse&) { ++calls; });
        ASSERT_TRUE(server.WaitForRequests(1, 5));
    }
    StepFor(world(), 0.4);
    EXPECT_EQ(calls, 0);
}

// Redirects are followed on the server's word, so the scheme of each target has to be checked
// again. An endless loop must end in a failure too.
TEST_F(HttpTest, RedirectsAreFollowedButNotToOtherSchemes) {
    RecordingServer server([](RecordedRequest& q) {
        if (q.path() == "/to-ftp") return Reply::Redirect(302, "ftp://127.0.0.1/secret");
        if (q.path() == "/to-file") return Reply::Redirect(302, "file:///etc/passwd");
        if (q.path() == "/loop") return Reply::Redirect(302, "/loop");
        if (q.path() == "/see-other") return Reply::Redirect(303, "/final");
        if (q.path() == "/temporary") return Reply::Redirect(307, "/final");
        return Reply::Json(R"({"at":")" + q.path() + R"("})");
    });
    Http http(world());

    for (std::string path : {"/to-ftp", "/to-file"}) {
        auto r = Fetch(http, HttpRequest::Get(server.url(path)));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->transportFailed()) << path;
        // The status of the redirect that was not followed is still reported next to the failure.
        EXPECT_EQ(r->status, 302);
    }
    auto loop = Fetch(http, HttpRequest::Get(server.url("/loop")));
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->transportFailed());

    // Forgets the earlier requests, so index 0 below is the redirecting request and index 1 the
    // one it led to.
    server.ClearRequests();
    auto seeOther = Fetch(http, HttpRequest::PostForm(server.url("/see-other"), {{"a", "1"}}));
    ASSERT_TRUE(seeOther);
    EXPECT_EQ(seeOther->body, R"({"at":"/final"})");
    EXPECT_EQ(seeOther->url, server.url("/final"));
    auto hops = server.requests();
    ASSERT_EQ(hops.size(), 2u);
    // A 303 turns the POST into a GET, whereas the 307 further down repeats the method and the
    // body.
    EXPECT_EQ(hops[1].method, "GET");

    server.ClearRequests();
    auto temporary = Fetch(http, HttpRequest::PostForm(server.url("/temporary"), {{"a", "1"}}));
    ASSERT_TRUE(temporary);
    hops = server.requests();
    ASSERT_EQ(hops.size(), 2u);
    EXPECT_EQ(hops[1].method, "POST");
    EXPECT_EQ(hops[1].body, "a=1");

    auto notFollowed = HttpRequest::Get(server.url("/see-other"));
    // With no redirects allowed the 303 itself is the answer, not a failure, and the caller can
    // read its Location.
    notFollowed.maxRedirects = 0;
    auto raw = Fetch(http, notFollowed);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->status, 303);
    EXPECT_EQ(raw->header("Location").value_or(""), "/final");
}

// Headers set by the caller may carry credentials, so they must not follow a redirect to another
// server, yet must stay on one that leads back to the same server.
TEST_F(HttpTest, CallerHeadersStayWithTheirHostOnRedirects) {
    // Created first because the redirecting server's handler needs its address, which the handler
    // keeps as its own copy.
    RecordingServer other([](RecordedRequest&) { return Reply::Json("{}"); });
    std::string otherUrl = other.url("/elsewhere");
    RecordingServer server([otherUrl](RecordedRequest& q) {
        if (q.path() == "/away") return Reply::Redirect(307, otherUrl);
        if (q.path() == "/same") return Reply::Redirect(302, "/here");
        return Reply::Json("{}");
    });
    Http http(world());
    auto withHeaders = [](HttpRequest r) {
        return r.Header("X-Authorization", "Bearer secret-token").Header("X-Game", "game-key");
    };

    auto away = Fetch(http, withHeaders(HttpRequest::Get(server.url("/away"))));
    ASSERT_TRUE(away);
    EXPECT_EQ(away->status, 200);
    ASSERT_EQ(other.requestCount(), 1u);
    auto there = other.requests()[0];
    EXPECT_FALSE(there.hasHeader("X-Authorization"));
    EXPECT_FALSE(there.hasHeader("X-Game"));

    server.ClearRequests();
    auto same = Fetch(http, withHeaders(HttpRequest::Get(server.url("/same"))));
    ASSERT_TRUE(same);
    auto hops = server.requests();
    ASSERT_EQ(hops.size(), 2u);
    EXPECT_EQ(hops[1].path(), "/here");
    EXPECT_EQ(hops[1].header("X-Authorization"), "Bearer secret-token");
}

TEST_F(HttpTest, CompletionsRunOnTheMainThreadDuringAFrame) {
    RecordingServer server([](RecordedRequest&) { return Reply::Json("{}"); });
    bool inFrame = false;
    // The two hooks mark the span from the early to the late phase, and each callback checks that
    // it runs inside it.
    uint64_t frameHook = world().AddHook(World::Phase::Early, [&] { inFrame = true; });
    uint64_t lateHook = world().AddHook(World::Phase::Late, [&] { inFrame = false; });
    Http http(world());
    int answered = 0;
    bool onMain = true, duringFrame = true;
    for (int i = 0; i < 4; ++i) {
        http.Send(HttpRequest::Get(server.url("/" + std::to_string(i))),
                  [&](const HttpResponse& r) {
                      ++answered;
                      // Joined with the earlier result, so a single wrong callback keeps the flag
                      // false.
                      onMain = onMain && MainThread::IsMainThread();
                      duringFrame = duringFrame && inFrame && r.status == 200;
                  });
    }
    ASSERT_TRUE(server.WaitForRequests(4, 5));
    // Leaves the replies time to come in while no frame runs, so the zero below shows that they
    // are held back, not merely slow.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(answered, 0) << "nothing arrives between frames";
    ASSERT_TRUE(StepUntil(world(), [&] { return answered == 4; }));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(duringFrame);
    // The hooks refer to local variables and the world outlives this function, so they must be
    // removed before it returns.
    world().RemoveHook(frameHook);
    world().RemoveHook(lateHook);
}

// A client built without a world is not served by frames: stepping leaves the answer waiting, and
// Poll on the calling thread delivers it.
TEST_F(HttpTest, AnUnattachedClientDeliversOnPoll) {
    RecordingServer server([](RecordedRequest&) { return Reply::Json("{}"); });
    Http http;
    std::optional<HttpResponse> got;
    http.Send(HttpRequest::Get(server.url("/")), [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(server.WaitForRequests(1, 5));
    StepFor(world(), 0.1);
    EXPECT_FALSE(got);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!got && std::chrono::steady_clock::now() < end) {
        http.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
}

TEST_F(HttpTest, TheWorldEndingCancelsPendingRequests) {
    RecordingServer server([](RecordedRequest&) {
        Reply r = Reply::Json("{}");
        r.delaySeconds = 0.2;
        return r;
    });
    int calls = 0;
    // Held by pointer so that the test decides when the client is destroyed, here after the world
    // it was attached to.
    auto http = std::make_unique<Http>(world());
    http->Send(HttpRequest::Get(server.url("/")), [&](const HttpResponse&) { ++calls; });
    RestartWorld();
    EXPECT_EQ(http->pendingCount(), 0u);
    http.reset();  // after its world: must not touch it
    EXPECT_EQ(calls, 0);
}

}  // namespace
