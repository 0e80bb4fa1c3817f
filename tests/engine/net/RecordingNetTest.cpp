// The recording forms of the HTTP transport and the TCP link: what tests above the engine
// build on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/net/Http.h"
#include "engine/net/HttpTransport.h"
#include "engine/net/TcpLink.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace engine::net;

namespace {

class RecordingNetTest : public vh::test::WorldTest {};

// Replies are scripted per address and used up in order, except that the last one is repeated. The
// three requests to the status address therefore get 503, 200 and 200 again, while an address
// without a script gets a transport failure that names it. One frame delivers all four, in the
// order they were sent.
TEST_F(RecordingNetTest, HttpOverTheRecordingTransportKeepsRequestsAndAnswersFromTheScript) {
    auto transport = std::make_shared<RecordingHttpTransport>();
    const std::string status = "https://backend.example/status";
    transport->Reply(status, 503, "busy");
    transport->Reply(status, 200, "{\"ok\":true}");
    Http http(world(), transport);
    http.SetDefaultTimeout(12);

    std::vector<HttpResponse> got;
    auto keep = [&](const HttpResponse& r) { got.push_back(r); };
    http.Send(HttpRequest::Get(status).Header("Authorization", "Bearer t"), keep);
    http.Send(HttpRequest::PostForm(status, {{"slot", "2"}}).Timeout(3), keep);
    http.Send(HttpRequest::Get(status), keep);
    http.Send(HttpRequest::Get("https://backend.example/none"), keep);
    EXPECT_TRUE(got.empty()) << "answers wait for the frame";
    Step();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].status, 503);
    EXPECT_EQ(got[0].body, "busy");
    EXPECT_EQ(got[1].status, 200);
    EXPECT_EQ(got[2].body, "{\"ok\":true}") << "the last reply stays";
    EXPECT_TRUE(got[3].transportFailed());
    EXPECT_NE(got[3].error.find("https://backend.example/none"), std::string::npos);

    auto sent = transport->sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].request.headers,
              (std::vector<std::pair<std::string, std::string>>{{"Authorization", "Bearer t"}}));
    // The transport sees the limit already resolved: 12 from the client, or 3 where the request
    // set its own.
    EXPECT_EQ(sent[0].timeoutSeconds, 12) << "the client's default";
    EXPECT_EQ(sent[0].maxResponseBytes, Http::kDefaultMaxResponseBytes);
    EXPECT_EQ(sent[1].request.method, HttpRequest::Method::Post);
    ASSERT_EQ(sent[1].request.form.size(), 1u);
    EXPECT_EQ(sent[1].request.form[0].value, "2");
    EXPECT_EQ(sent[1].timeoutSeconds, 3);
}

// Address checks, the size limit and cancelling must work whichever transport is plugged in, so
// they are tested here without a network. Two requests are refused for their address, one reply of
// 100 bytes exceeds its limit of 10, and one request is cancelled before the frame.
TEST_F(RecordingNetTest, TheClientsRulesHoldOverAnyTransport) {
    auto transport = std::make_shared<RecordingHttpTransport>();
    transport->Reply("https://backend.example/big", 200, std::string(100, 'x'));
    Http http(world(), transport);
    std::vector<std::string> errors;
    int answers = 0;
    auto keep = [&](const HttpResponse& r) {
        ++answers;
        errors.push_back(r.error);
    };

    http.Send(HttpRequest::Get("ftp://backend.example/file"), keep);
    auto https = HttpRequest::Get("http://backend.example/plain");
    https.httpsOnly = true;
    http.Send(std::move(https), keep);
    auto big = HttpRequest::Get("https://backend.example/big");
    big.maxResponseBytes = 10;
    http.Send(std::move(big), keep);
    RequestId cancelled = http.Send(HttpRequest::Get("https://backend.example/big"), keep);
    http.Cancel(cancelled);
    Step();

    EXPECT_EQ(answers, 3) << "a cancelled request is never answered";
    EXPECT_EQ(errors, (std::vector<std::string>{"only http and https addresses are allowed",
                                                "only https addresses are allowed",
                                                "the reply is larger than 10 bytes"}));
    // The two are the requests for the big reply. The cancelled one had already been handed over,
    // which is why the transport is also told of its cancellation.
    EXPECT_EQ(transport->sent().size(), 2u) << "refused addresses never reach the transport";
    EXPECT_EQ(transport->cancelled(), std::vector<RequestId>{cancelled});
}

// Writes each link event as one line of text, so a test can compare content and order in a single
// check. The handlers keep a pointer to this object: it must stay in place and outlive the link,
// so the tests declare it first.
struct Events {
    std::vector<std::string> seen;
    TcpLink::Handlers Handlers() {
        TcpLink::Handlers h;
        h.connected = [this] { seen.push_back("connected"); };
        h.failed = [this](const std::string& e) { seen.push_back("failed: " + e); };
        // Copied into a string, because the view need not stay valid after the handler returns.
        h.data = [this](std::string_view b) { seen.push_back("data: " + std::string(b)); };
        h.closed = [this](const std::string& r) { seen.push_back("closed: " + r); };
        return h;
    }
};

// Events wait for the next frame, but the state the caller sees does not always: after PeerCloses
// a send is refused at once, although "closed" has not been delivered yet. "HELLO 1" uses up the
// one queued reply, so "MOVE 3" is recorded and gets no answer.
TEST_F(RecordingNetTest, TheRecordingTcpLinkAnswersSendsFromTheScriptOnTheMainThread) {
    Events events;
    RecordingTcpLink link(events.Handlers());
    TcpLink& tcp = link;  // used as the code above the engine uses any link
    link.QueueReply("WELCOME");
    ASSERT_TRUE(tcp.Connect("127.0.0.1", 7777, 4));
    EXPECT_EQ(tcp.state(), TcpLink::State::Connecting);
    // The connection is only under way until a frame has run, and a refused send is not recorded
    // either, as the list of sent messages shows.
    EXPECT_FALSE(tcp.Send("too early"));
    Step();
    EXPECT_TRUE(tcp.connected());
    EXPECT_TRUE(tcp.Send("HELLO 1"));
    EXPECT_TRUE(tcp.Send("MOVE 3"));  // no reply queued for this one
    EXPECT_TRUE(link.PeerSends("STATE 9"));
    EXPECT_TRUE(link.PeerCloses("gone"));
    EXPECT_FALSE(tcp.Send("late"));
    EXPECT_EQ(events.seen.size(), 1u) << "events run in a later frame";
    Step();
    EXPECT_EQ(events.seen, (std::vector<std::string>{"connected", "data: WELCOME", "data: STATE 9",
                                                     "closed: gone"}));
    EXPECT_EQ(link.sent(), (std::vector<std::string>{"HELLO 1", "MOVE 3"}));
    ASSERT_EQ(link.connects().size(), 1u);
    EXPECT_EQ(link.connects()[0].port, 7777);
    EXPECT_EQ(link.connects()[0].timeoutSeconds, 4);

    // Refused, then closed before the failure is delivered: Close is silent.
    events.seen.clear();
    link.RefuseConnections("connection refused");
    // Connect still returns true here, since it reports only that the attempt began; the refusal
    // arrives as an event. The second attempt is closed before its frame, so just one failure is
    // seen.
    ASSERT_TRUE(tcp.Connect("127.0.0.1", 7777));
    Step();
    ASSERT_TRUE(tcp.Connect("127.0.0.1", 7777));
    tcp.Close();
    EXPECT_EQ(tcp.state(), TcpLink::State::Idle);
    Step();
    EXPECT_EQ(events.seen, std::vector<std::string>{"failed: connection refused"});
}

// With this delivery no frame is needed: Connect returns already connected, and the reply has been
// handled by the time Send returns. Handlers must therefore cope with being called from inside
// those calls.
TEST_F(RecordingNetTest, IoThreadDeliveryRunsTheEventsAtOnce) {
    Events events;
    RecordingTcpLink link(events.Handlers(), TcpLink::Delivery::IoThread);
    link.QueueReply("PONG");
    ASSERT_TRUE(link.Connect("127.0.0.1", 1));
    EXPECT_TRUE(link.connected());
    EXPECT_TRUE(link.Send("PING"));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"connected", "data: PONG"}));
}

}  // namespace
