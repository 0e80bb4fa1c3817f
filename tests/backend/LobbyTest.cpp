// The lobby's room requests against the local backend, and the invite texts.
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "engine/core/MainThread.h"
#include "framework/GameConfigs.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"
#include "tests/backend/BackendFixture.h"
#include "tests/support/Loopback.h"

using namespace vh::test;
namespace lob = vh::servers::lobby;

namespace {

// The requests run through the static functions of the client, so the client must be started
// before any of them. The lobby names a match server in its replies; it gets a fixed address here
// so that the replies can be checked, and no test connects to it.
class LobbyTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        backend->lobby().SetMatchServer("127.0.0.1", 40123);
        StartSdk();
    }
    // Runs one request and waits for its answer.
    Answer<LoobyDataResult> Run(const char* endpoint, const std::string& room = "") {
        Answer<LoobyDataResult> a;
        // Converted to std::string because == on two char pointers would compare addresses, not
        // texts. An endpoint that is neither quick join nor create counts as find, the one request
        // that uses the room.
        if (std::string(endpoint) == lob::kQuickJoin)
            CorvaneSDK::QuickJoinMachineRequest("DV", "123", a.ok(), a.fail());
        else if (std::string(endpoint) == lob::kCreate)
            CorvaneSDK::CreateMachineRequest("DV", "123", a.ok(), a.fail());
        else
            CorvaneSDK::FindMachineRequest("DV", "123", room, a.ok(), a.fail());
        EXPECT_TRUE(Wait([&] { return a.done(); }));
        // The world runs on for a moment after the answer, so that a second callback would be
        // counted too.
        Linger(0.1);
        EXPECT_EQ(a.calls, 1) << "exactly one callback";
        return a;
    }
};

}  // namespace

TEST_F(LobbyTest, RequestsCarryTheirPathFieldsInOrderAndBothHeaders) {
    const std::string token = Login();
    struct Case {
        const char* endpoint;
        const char* path;
        std::vector<std::string> fields;
    };
    // A real room is created first, so that the find request below has one with a free seat.
    Answer<LoobyDataResult> created = Run(lob::kCreate);
    ASSERT_TRUE(created.value);
    // A token starts with the room code, followed by a colon: "R1:x" gives "R1".
    const std::string room = created.value->token.substr(0, created.value->token.find(':'));
    for (const Case& c :
         {Case{lob::kQuickJoin, "/lobby/room/quick_join", {"gameId", "gameVersion"}},
          Case{lob::kCreate, "/lobby/room/create", {"gameId", "gameVersion"}},
          Case{lob::kFind, "/lobby/room/find", {"gameId", "gameVersion", "room"}}}) {
        SCOPED_TRACE(c.endpoint);
        // Cleared for each case, so that Last cannot return a request of an earlier one.
        backend->ClearRequests();
        Run(c.endpoint, room);
        const auto r = backend->Last(c.endpoint);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->method, "POST");
        EXPECT_EQ(r->path(), c.path);
        // The lists are compared element by element, so a field that is missing, added or out of
        // order fails.
        EXPECT_EQ(r->fieldNames(), c.fields);
        EXPECT_EQ(r->field("gameId"), "DV");
        EXPECT_EQ(r->field("gameVersion"), "123");
        EXPECT_EQ(r->header("X-Authorization"), "Bearer " + token);
        EXPECT_EQ(r->header("X-Game"), kGameKey);
    }
    // Find was the last case and nothing has been cleared since, so its request is still there.
    EXPECT_EQ(backend->Last(lob::kFind)->field("room"), room) << "as typed";
}

// A lobby host that keeps the raw request (HTTP servers drop a value's trailing blanks) and
// answers one fixed envelope.
class RawLobby {
public:
    // The socket listens before the thread starts, so the port is known as soon as the constructor
    // returns, and a client that connects early waits in the queue. The thread serves one
    // connection and then ends.
    RawLobby() {
        fd_ = ListenOnLoopback(4, port_);
        thread_ = std::thread([this] {
            const int c = ::accept(fd_, nullptr, nullptr);
            // No client came: the destructor has shut the socket down, and the thread just ends.
            if (c < 0) return;
            std::string in;
            char buf[4096];
            // TCP may deliver the request in pieces, so reading goes on until the blank line that
            // ends the headers. The body may be cut off, as only the request line and headers are
            // looked at.
            while (in.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                in.append(buf, static_cast<size_t>(n));
            }
            // The data has to pass the client's checks of host, port and token, or the request
            // would end as a failure.
            const std::string body = StudioBackend::EnvelopeText(
                200, 0, "Success", R"({"domain":"127.0.0.1","port":9,"token":"R1:x"})");
            const std::string reply =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                "Content-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
            std::lock_guard lock(mutex_);
            raw_ = in;
        });
    }
    // The shutdown wakes a thread that still waits in accept; without it the join would never
    // return if no client came. The socket is closed after the join, so the thread cannot use a
    // descriptor that is already gone.
    ~RawLobby() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    std::string raw() {
        std::lock_guard lock(mutex_);
        return raw_;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string raw_;
};

class RawLobbyTest : public BackendTest {};

TEST_F(RawLobbyTest, WithoutATokenTheLobbyStillGetsBearerAlone) {
    RawLobby raw;
    // The lobby's base comes from the storage host, so this one setting leads the lobby requests
    // here. Plain http is accepted because the address is 127.0.0.1.
    WriteSettings({{"corvaneStorageHost", "http://127.0.0.1:" + std::to_string(raw.port())}});
    StartSdk(false);
    ASSERT_TRUE(sdk->accessToken.empty());
    Answer<LoobyDataResult> a;
    CorvaneSDK::QuickJoinMachineRequest("DV", "123", a.ok(), a.fail());
    ASSERT_TRUE(Wait([&] { return a.done(); }));
    ASSERT_TRUE(a.value) << (a.failure ? a.failure->message : "");
    EXPECT_EQ(a.value->token, "R1:x");
    const std::string request = raw.raw();
    // rfind from position 0 tests for a prefix: it gives 0 if the request starts with this line.
    EXPECT_EQ(request.rfind("POST /lobby/room/quick_join HTTP/1.1\r\n", 0), 0u) << request;
    // The blank after "Bearer" must still be there before the line end, which only the raw text
    // can show.
    EXPECT_NE(request.find("\r\nX-Authorization: Bearer \r\n"), std::string::npos) << request;
}

// Quick join fills a waiting room before it opens a new one: the first two players share a room,
// and the third gets another because two is the limit.
TEST_F(LobbyTest, TheLobbyNamesTheMatchServerAndSeatsTwoPlayersARoom) {
    auto first = Run(lob::kQuickJoin);
    ASSERT_TRUE(first.value);
    EXPECT_EQ(first.value->domain, "127.0.0.1");
    EXPECT_EQ(first.value->port, 40123);
    EXPECT_GT(first.value->expiredTime, 0);
    auto second = Run(lob::kQuickJoin);
    ASSERT_TRUE(second.value);
    const auto roomOf = [](const LoobyDataResult& r) {
        return r.token.substr(0, r.token.find(':'));
    };
    EXPECT_EQ(roomOf(*second.value), roomOf(*first.value)) << "quick join fills the waiting room";
    // Same room, but a token for each player, so only the part before the colon may be compared.
    EXPECT_NE(second.value->token, first.value->token);
    auto third = Run(lob::kQuickJoin);
    EXPECT_NE(roomOf(*third.value), roomOf(*first.value));

    auto created = Run(lob::kCreate);
    std::string code = roomOf(*created.value);
    for (char& c : code) c = static_cast<char>(std::tolower(c));
    // The creator holds the first seat and this find takes the second, which is why the same code
    // fails with 409 on the next try. A code that names no room gives 404 instead.
    auto found = Run(lob::kFind, code);
    ASSERT_TRUE(found.value) << "a code in either case";
    auto full = Run(lob::kFind, code);
    ASSERT_TRUE(full.failure);
    EXPECT_EQ(full.failure->code, 409);
    EXPECT_EQ(full.failure->message, "Room is full");
    auto unknown = Run(lob::kFind, "NOPE");
    ASSERT_TRUE(unknown.failure);
    EXPECT_EQ(unknown.failure->code, 404);
}

// The lobby accepts status 200 alone, while CheckResult also lets 201 and 202 pass. A refused
// status passes on the envelope's code and message; anything unreadable or unusable becomes 102.
TEST_F(LobbyTest, ScriptedRepliesFailWithTheirCodeOr102) {
    struct Case {
        const char* name;
        Scripted reply;
        int code;
        std::string message;  // "" : not checked
    };
    const std::string noData = StudioBackend::EnvelopeText(200, 0, "Success");
    // Wraps the given members in an envelope that is otherwise good, so that such a case fails for
    // its data alone.
    auto data = [](const std::string& members) {
        return StudioBackend::EnvelopeText(200, 0, "Success", "{" + members + "}");
    };
    // Host, port and token are all required. Ports 0 and 65536 lie just outside the range from 1
    // to 65535, and "80" as text is refused although its value would fit.
    const std::vector<Case> cases = {
        {"201 is a failure here", Scripted::Envelope(201, 7, "_ROOM_CREATED"), 7, "_ROOM_CREATED"},
        {"202 as well", Scripted::Envelope(202, 8, "_LATER"), 8, "_LATER"},
        {"HTTP 500: the transport's text, not the envelope", Scripted::HttpError(500), 102, ""},
        {"not JSON", Scripted::Body("<html>busy</html>"), 102, CorvaneSDK::MSG_INVALID_REPLY},
        {"200 without data", Scripted::Body(noData), 102, CorvaneSDK::MSG_INVALID_REPLY},
        {"no host", Scripted::Body(data(R"("domain":"","port":1,"token":"t")")), 102, ""},
        {"port 0", Scripted::Body(data(R"("domain":"h","port":0,"token":"t")")), 102, ""},
        {"port 65536", Scripted::Body(data(R"("domain":"h","port":65536,"token":"t")")), 102, ""},
        {"port as text", Scripted::Body(data(R"("domain":"h","port":"80","token":"t")")), 102, ""},
        {"no token", Scripted::Body(data(R"("domain":"h","port":80,"token":"")")), 102, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script is used up by the next create request, so the request after the loop gets the
        // backend's normal reply again.
        backend->Script(lob::kCreate, c.reply);
        auto a = Run(lob::kCreate);
        ASSERT_TRUE(a.failure);
        EXPECT_EQ(a.failure->code, c.code);
        if (!c.message.empty()) {
            EXPECT_EQ(a.failure->message, c.message);
        }
        EXPECT_FALSE(a.value);
    }
    EXPECT_NE(Run(lob::kCreate).value, std::nullopt) << "and then a normal reply";
}

TEST_F(LobbyTest, ASlowLobbyTimesOutWith102) {
    backend->Script(lob::kQuickJoin, Scripted::Delay(kTimeout + 1));
    Answer<LoobyDataResult> a;
    CorvaneSDK::QuickJoinMachineRequest("DV", "123", a.ok(), a.fail());
    // The reply is held for kTimeout + 1 and this wait lasts longer still, so it is the client's
    // own time-out that ends the request.
    ASSERT_TRUE(Wait([&] { return a.done(); }, kTimeout + 4));
    ASSERT_TRUE(a.failure);
    EXPECT_EQ(a.failure->code, 102);
}

TEST_F(LobbyTest, AStoppedBackendOrNoClientAtAllFailsWith102) {
    backend->Stop();
    auto a = Run(lob::kFind, "R10001");
    ASSERT_TRUE(a.failure);
    EXPECT_EQ(a.failure->code, 102);

    // Destroyed at once and not with the frame, so that instance() is null for the next call.
    world().DestroyImmediate(sdk->gameObject());
    ASSERT_EQ(CorvaneSDK::instance(), nullptr);
    Answer<LoobyDataResult> none;
    CorvaneSDK::CreateMachineRequest("DV", "123", none.ok(), none.fail());
    EXPECT_FALSE(none.done()) << "answered later, not inside the call";
    // The failure comes with the next frame. A caller thus gets its answer after the call has
    // returned, just as with a real request.
    Step();
    ASSERT_TRUE(none.failure);
    EXPECT_EQ(none.failure->code, 102);
}

TEST_F(LobbyTest, InviteTextsEndInTheirLinkWithTheRoomCodeEscaped) {
    // The game code appears in lower case in the links, "DV" as "dv", while the alias goes into
    // the sentence as it is written.
    GameConfigs::GameCode = "DV";
    GameConfigs::gameAlias = "Dravik";
    const std::string sentence =
        StringFormat(MyLocalizationManager::LoadKey("_MULTIPLAYER_INVITE_JOIN_ROOM"), "Dravik");
    EXPECT_NE(sentence.find("Dravik"), std::string::npos);
    EXPECT_EQ(CorvaneSDK::GenerateLinkInviteToJoinRoom("abc"),
              sentence + sdk->BASE_CLOUD_URL + "invite/dv?goto=multiplayer&room=abc");
    // Without escaping, the "&" would end the room's value and start another parameter. Here "&"
    // becomes %26, "=" becomes %3D and the blank %20.
    EXPECT_EQ(CorvaneSDK::GenerateLinkInviteToJoinRoom("a&b=c d"),
              sentence + sdk->BASE_CLOUD_URL + "invite/dv?goto=multiplayer&room=a%26b%3Dc%20d");
    EXPECT_EQ(CorvaneSDK::GenerateLinkInviteFriend(),
              StringFormat(MyLocalizationManager::LoadKey("_INVITE_FRIENDS"), "Dravik") +
                  sdk->BASE_CLOUD_URL + "invite/dv?goto=invite");
}
