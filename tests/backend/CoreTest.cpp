// The client's common part: settings and bases, the reply rules and local codes, the server
// clock, the token tests and tokens at rest.
#include <gtest/gtest.h>

#include "backend/CorvaneSDK.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/io/SecretStore.h"
#include "engine/net/Url.h"
#include "tests/backend/BackendFixture.h"

using namespace vh::test;
namespace be = vh::test::backend;

// The codes just outside the range, 199 and 203, pin both of its ends. 204 is a success in HTTP
// but is refused here, and so is 0.
TEST(CorvaneSDKRules, CheckResultAcceptsOnly200To202) {
    for (int code : {200, 201, 202}) EXPECT_TRUE(CorvaneSDK::CheckResult(code)) << code;
    for (int code : {199, 203, 204, 0, 400, 500})
        EXPECT_FALSE(CorvaneSDK::CheckResult(code)) << code;
}

// The fraction has four digits, so 89 ms is written as 0890. Without the padding zeros, timestamps
// would differ in length and no longer sort as text.
TEST(CorvaneSDKRules, TimestampHasTenThousandthsOfASecond) {
    auto t = DateTime::FromParts(2026, 3, 4, 5, 6, 7, 89, DateTimeKind::Utc);
    EXPECT_EQ(CorvaneSDK::GetTimestamp(t), "202603040506070890");
}

// The local backend stands in for all hosts, so the four bases differ in their path alone. A fresh
// client already has a controller config ID of 24 characters, but no session and no player.
TEST_F(BackendTest, BasesComeFromTheHostSettings) {
    StartSdk();
    EXPECT_EQ(sdk->BASE_AUTHEN_URL, backend->baseUrl() + "/pexsso/");
    EXPECT_EQ(sdk->BASE_CLOUD_URL, backend->baseUrl() + "/api/");
    EXPECT_EQ(sdk->BASE_CONFIG_URL, backend->baseUrl() + "/CorvaneStandalone/");
    EXPECT_EQ(sdk->BASE_LOBBY_URL, backend->baseUrl() + "/lobby/");
    EXPECT_EQ(sdk->requestTimeoutSeconds, kTimeout);
    EXPECT_EQ(sdk->ControllerConfigID().size(), 24u);
    EXPECT_FALSE(sdk->IsAuthenticated());
    EXPECT_EQ(sdk->playerID(), "");
}

TEST_F(BackendTest, HostDefaultsAndRefusedHostSettings) {
    // Offline, so that nothing tries the default hosts.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    // Each setting is judged by itself: the storage host is refused for its scheme and the dev
    // host for its path, while the controller ID beside them is still taken over.
    WriteSettings({{"corvaneStorageHost", "http://storage.example.com"},
                   {"corvaneBackendHostDev", "dev.example.com/path"},
                   {"corvaneControllerConfigID", "0123456789abcdef01234567"}},
                  false);
    StartSdk(false);
    Step(2);
    EXPECT_EQ(sdk->BASE_AUTHEN_URL, "https://backend.corvane.example/pexsso/");
    EXPECT_EQ(sdk->BASE_CLOUD_URL, "https://backend.corvane.example/api/");
    EXPECT_EQ(sdk->BASE_CONFIG_URL, "https://backend.corvane.example/CorvaneStandalone/");
    // Plain http only to 127.0.0.1: the default stays.
    EXPECT_EQ(sdk->BASE_LOBBY_URL, "https://storage.corvane.example/lobby/");
    EXPECT_EQ(sdk->BASE_SERVER_DEV, "dev-backend.corvane.example");
    EXPECT_EQ(sdk->ControllerConfigID(), "0123456789abcdef01234567");
    // Two frames have passed, so a start-up request waiting for the network would show up here.
    EXPECT_EQ(sdk->pendingRequestCount(), 0u);
}

TEST_F(BackendTest, ServerTimeRequestAndClockEstimate) {
    StartSdk();
    // 86400000 ms is 24 * 3600 * 1000, exactly one day after the epoch, which makes the expected
    // date below easy to check by hand.
    backend->SetServerTimeMs(86400000);  // 2 January 1970 00:00:00
    Answer<bool> answer;
    sdk->GetServerTime(answer.ok());
    ASSERT_TRUE(Wait([&] { return answer.done(); }));
    EXPECT_EQ(answer.calls, 1);

    auto r = backend->Last(be::kServerTime);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->method, "POST");
    EXPECT_EQ(r->path(), "/api/common/time");
    EXPECT_EQ(r->fieldNames(), std::vector<std::string>{"T"});
    EXPECT_EQ(r->field("T").value_or(""), "PD");
    // The time request carries neither the game key nor a token, so it can be made before any
    // login.
    EXPECT_FALSE(r->hasHeader("X-Game"));
    EXPECT_FALSE(r->hasHeader("X-Authorization"));

    EXPECT_EQ(sdk->curservertime.readingMs, 86400000);
    // The estimate is the server's reading plus the time passed since the reply: ten seconds on
    // the manual clock turn 00:00:00 into 00:00:10 without another request.
    world().manualClock()->Advance(10);
    EXPECT_EQ(sdk->ServerClockEstimate().ToString("dd/MM/yyyy HH:mm:ss"), "02/01/1970 00:00:10");
}

TEST_F(BackendTest, UnusableServerTimeFallsBackToTheDeviceClockAndStillAnswers) {
    StartSdk();
    // The cases break the reply at different depths: the value itself, the envelope's status, the
    // HTTP status, the JSON and the missing data. GetServerTime has no failure callback, so in
    // each of them the one callback must still come, or the caller would wait forever.
    const std::vector<std::pair<const char*, Scripted>> cases{
        {"time not a number", Scripted::Envelope(200, 0, "Success", R"({"time":"soon"})")},
        {"status 500 in HTTP 200", Scripted::Envelope(500, 9, "Busy", R"({"time":"86400000"})")},
        {"HTTP 500", Scripted::HttpError(500)},
        {"not JSON", Scripted::Body("<html>")},
        {"no data", Scripted::Envelope(200, 0, "Success")},
    };
    for (const auto& [name, script] : cases) {
        SCOPED_TRACE(name);
        // A script serves one request, so each case sets its own just before asking.
        backend->Script(be::kServerTime, script);
        int64_t answeredAt = -1;
        int calls = 0;
        sdk->GetServerTime([&](const bool&) {
            ++calls;
            // The device time is noted inside the callback, which lets the checks below ask for
            // equality instead of a tolerance.
            answeredAt = engine::Time::UnixMs();
        });
        ASSERT_TRUE(Wait([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(sdk->curservertime.readingMs, answeredAt);
        // With both readings equal, the server clock has no offset from the device clock, so the
        // estimate simply follows the device.
        EXPECT_EQ(sdk->curlocaltime.readingMs, answeredAt);
    }
    // A refused connection too.
    backend->Stop();
    int calls = 0;
    sdk->GetServerTime([&](const bool&) { ++calls; });
    ASSERT_TRUE(Wait([&] { return calls > 0; }));
    EXPECT_EQ(sdk->curservertime, sdk->curlocaltime);
}

TEST_F(BackendTest, ExpiryIsJudgedOnTheServerClockEstimate) {
    StartSdk();
    Answer<bool> time;
    sdk->GetServerTime(time.ok());
    ASSERT_TRUE(Wait([&] { return time.done(); }));
    // The cases are built from the estimate and not from the device's time, since the estimate is
    // what the expiry is compared with.
    const int64_t estimate = sdk->ServerClockEstimate().readingMs;
    ASSERT_EQ(estimate, kStartMs);  // no frame has passed since the reply

    // The limit is inclusive: an expiry equal to the estimate still counts as valid, one 60000 ms
    // earlier does not. The unreadable texts fail for different reasons: another date order, a day
    // that the calendar lacks, and a blank in place of a digit.
    const std::vector<std::pair<std::optional<std::string>, bool>> cases{
        {StudioBackend::FormatDate(estimate + 60000), true},
        {StudioBackend::FormatDate(estimate), true},
        {StudioBackend::FormatDate(estimate - 60000), false},
        // Missing or unreadable: expired.
        {std::nullopt, false},
        {"", false},
        {"2026-01-02 00:00:00", false},
        {"31/02/2026 00:00:00", false},
        {" 1/01/2027 00:00:00", false},
    };
    for (const auto& [expiry, expected] : cases) {
        SCOPED_TRACE(expiry.value_or("(none)"));
        // The case before has left its value in the preferences, so a missing expiry has to be
        // made by deleting the key.
        if (expiry)
            engine::Prefs::SetString(CorvaneSDK::TOKEN_EXPIRE, *expiry);
        else
            engine::Prefs::DeleteKey(CorvaneSDK::TOKEN_EXPIRE);
        EXPECT_EQ(sdk->isAccessTokenNotExpired(), expected);
    }
}

TEST_F(BackendTest, TokenTestAnswers) {
    StartSdk();
    // No token: false at once, also through the callback, before the call returns.
    EXPECT_FALSE(sdk->isAccessTokenValid());
    std::optional<bool> answer;
    // The return value of the callback form is not the verdict: it is true here although the
    // answer handed to the callback is false. Callers must read the callback's argument.
    EXPECT_TRUE(sdk->isAccessTokenValid([&](const bool& v) { answer = v; }));
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_EQ(backend->RequestCount(), 0u);

    // With a token: the answer follows a fresh server time.
    sdk->accessToken = "some-token";
    // The token and its expiry are set separately, as no login takes place. 3600000 ms puts the
    // expiry one hour after the start.
    engine::Prefs::SetString(CorvaneSDK::TOKEN_EXPIRE,
                             StudioBackend::FormatDate(kStartMs + 3600000));
    EXPECT_TRUE(sdk->isAccessTokenValid());
    answer.reset();
    EXPECT_TRUE(sdk->isAccessTokenValid([&](const bool& v) { answer = v; }));
    // The callback must not have run inside the call this time, because its verdict waits for the
    // server's time.
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(Wait([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    // One request in all: the form without a callback, used just before, judges by what is stored
    // and asks nobody.
    EXPECT_EQ(backend->Requests(be::kServerTime).size(), 1u);

    // Offline the local answer comes at once instead of never.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    answer.reset();
    sdk->isAccessTokenValid([&](const bool& v) { answer = v; });
    // No frame is stepped in between, so the answer has to come from within the call.
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(*answer);
}

TEST_F(BackendTest, HttpErrorStatusIsReportedWithTheTransportTextNotTheEnvelope) {
    StartSdk();
    sdk->accessToken = "unknown-token";  // the backend answers HTTP 401 with its envelope
    Answer<std::string> profile;
    sdk->GetUserID_New(profile.ok(), profile.fail());
    ASSERT_TRUE(Wait([&] { return profile.done(); }));
    ASSERT_TRUE(profile.failure);
    EXPECT_EQ(profile.failure->code, CorvaneSDK::ERR_EXCEPTION);
    // The message must name the HTTP status, while the text that the backend put into its envelope
    // is dropped. Texts from the envelope reach the caller only when the HTTP status itself was a
    // success.
    EXPECT_NE(profile.failure->message.find("401"), std::string::npos) << profile.failure->message;
    EXPECT_EQ(profile.failure->message.find("Invalid token"), std::string::npos);
    auto r = backend->Last(be::kProfile);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->header("X-Authorization"), "Bearer unknown-token");
}

// The code tells where a request failed. A readable envelope with a refused status passes on its
// own code and message; a transport error, an unreadable body or unusable data gives 102.
TEST_F(BackendTest, EveryScriptedFailureEndsWithOneFailureCallback) {
    StartSdk();
    Login();
    struct Case {
        const char* name;
        Scripted script;
        int32_t code;
        const char* message;  // nullptr: the transport's text
    };
    // The wrongly typed envelope shows how lenient the reading is: the text "200" does not count
    // as the number 200, so the status is refused, and the text "7" gives code 0, but the number 5
    // is accepted as the message "5". In the two cases with status 200 the envelope passes and the
    // data fails, hence 102 and not the envelope's 0.
    const std::vector<Case> cases{
        {"HTTP 500", Scripted::HttpError(500), 102, nullptr},
        {"HTTP 404", Scripted::HttpError(404), 102, nullptr},
        {"not JSON", Scripted::Body("{\"status\":200,"), 102, "Invalid reply"},
        {"JSON array", Scripted::Body("[200]"), 102, "Invalid reply"},
        {"wrongly typed envelope",
         Scripted::Body(R"({"status":"200","code":"7","message":5,"data":{"playerId":"p"}})"), 0,
         "5"},
        {"data null", Scripted::Envelope(200, 0, "Success"), 102, "Invalid reply"},
        {"playerId of the wrong type", Scripted::Envelope(200, 0, "Success", R"({"playerId":[1]})"),
         102, "Invalid reply"},
        {"status 203", Scripted::Envelope(203, 77, "Not quite"), 77, "Not quite"},
        {"status 500", Scripted::Envelope(500, 12, "Boom"), 12, "Boom"},
        {"connection dropped", Scripted::Drop(), 102, nullptr},
        {"slower than the time-out", Scripted::Delay(kTimeout + 2), 102, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->Script(be::kProfile, c.script);
        Answer<std::string> profile;
        sdk->GetUserID_New(profile.ok(), profile.fail());
        // The slowest case replies after kTimeout + 2, while the client should give up at
        // kTimeout. The wait is longer than both, so it cannot be what ends the case.
        ASSERT_TRUE(Wait([&] { return profile.done(); }, kTimeout + 3));
        // The world keeps running a little after the first answer, so that a second callback would
        // still be counted.
        Linger(0.05);
        EXPECT_EQ(profile.calls, 1);
        ASSERT_TRUE(profile.failure);
        EXPECT_EQ(profile.failure->code, c.code);
        if (c.message)
            EXPECT_EQ(profile.failure->message, c.message);
        else
            EXPECT_FALSE(profile.failure->message.empty());
    }
    // With the backend stopped there is no reply at all, not even a broken one, and the failure
    // callback must still come.
    backend->Stop();
    Answer<std::string> refused;
    sdk->GetUserID_New(refused.ok(), refused.fail());
    ASSERT_TRUE(Wait([&] { return refused.done(); }));
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->code, 102);
}

TEST_F(BackendTest, TokensAreSealedAtRestAndSurviveARestart) {
    StartSdk();
    std::string token = Login();
    ASSERT_FALSE(token.empty());
    EXPECT_TRUE(sdk->IsAuthenticated());
    // The store hands out the opened value, which is needed to search the preferences for it
    // below.
    std::string refresh = engine::SecretStore::Get(CorvaneSDK::TOKEN_REFRESH).value_or("");
    ASSERT_FALSE(refresh.empty());
    EXPECT_TRUE(engine::SecretStore::IsSealed(CorvaneSDK::TOKEN_STRING));
    EXPECT_TRUE(engine::SecretStore::IsSealed(CorvaneSDK::TOKEN_REFRESH));
    std::string prefs = PrefsText();
    EXPECT_EQ(prefs.find(token), std::string::npos);
    EXPECT_EQ(prefs.find(refresh), std::string::npos);
    // Only the tokens are sealed. The expiry stays an ordinary preference, as the expiry test
    // reads it from there.
    EXPECT_NE(prefs.find(CorvaneSDK::TOKEN_EXPIRE), std::string::npos);

    RestartWorld();
    StartSdk();
    // A stored token does not make a session: it is loaded and valid, yet the client counts as
    // authenticated only after a login in this run.
    EXPECT_FALSE(sdk->IsAuthenticated());
    // EXPECT_EQ would print both strings on a failure, and with them the token.
    EXPECT_TRUE(sdk->accessToken == token);
    EXPECT_TRUE(sdk->isAccessTokenValid());
    Answer<std::vector<GameCellDownloadDTO>> list;
    sdk->GetGameCellList_New(list.ok(), list.fail());
    ASSERT_TRUE(Wait([&] { return list.done(); }));
    // The backend accepted the restored token, so unsealing gave back exactly what was sealed.
    EXPECT_TRUE(list.value);
    EXPECT_TRUE(backend->Last(be::kCellList)->header("X-Authorization") == "Bearer " + token);
}

TEST_F(BackendTest, PlainTokensOfAnEarlierVersionAreSealedOnce) {
    // The plain tokens lie under the same keys that the sealed ones use later, so the client has
    // to tell the two forms apart by the value.
    engine::Prefs::SetString(CorvaneSDK::TOKEN_STRING, "legacy-access-token");
    engine::Prefs::SetString(CorvaneSDK::TOKEN_REFRESH, "legacy-refresh-token");
    engine::Prefs::Save();
    StartSdk();
    EXPECT_EQ(sdk->accessToken, "legacy-access-token");
    EXPECT_TRUE(engine::SecretStore::IsSealed(CorvaneSDK::TOKEN_STRING));
    EXPECT_TRUE(engine::SecretStore::IsSealed(CorvaneSDK::TOKEN_REFRESH));
    EXPECT_EQ(engine::SecretStore::Get(CorvaneSDK::TOKEN_REFRESH).value_or(""),
              "legacy-refresh-token");
    std::string prefs = PrefsText();
    EXPECT_EQ(prefs.find("legacy-access-token"), std::string::npos);
    EXPECT_EQ(prefs.find("legacy-refresh-token"), std::string::npos);

    // The second start finds sealed values and must leave them as they are. Sealing them again
    // would make the token read back as something else.
    RestartWorld();
    StartSdk();
    EXPECT_EQ(sdk->accessToken, "legacy-access-token");
}

TEST_F(BackendTest, ClearTokenEndsTheSession) {
    StartSdk();
    Login();
    // Taken before the clearing, to show that ClearToken leaves the refresh token alone while it
    // removes the access token from memory and from the store.
    std::string refresh = engine::SecretStore::Get(CorvaneSDK::TOKEN_REFRESH).value_or("");
    sdk->ClearToken();
    EXPECT_FALSE(sdk->IsAuthenticated());
    EXPECT_EQ(sdk->accessToken, "");
    EXPECT_FALSE(engine::SecretStore::Has(CorvaneSDK::TOKEN_STRING));
    EXPECT_EQ(engine::SecretStore::Get(CorvaneSDK::TOKEN_REFRESH).value_or(""), refresh);
    Answer<std::vector<GameCellDownloadDTO>> list;
    sdk->GetGameCellList_New(list.ok(), list.fail());
    ASSERT_TRUE(Wait([&] { return list.done(); }));
    auto r = backend->Last(be::kCellList);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->hasHeader("X-Authorization"));
    EXPECT_EQ(r->header("X-Authorization").rfind("Bearer", 0), 0u);
    // The value may arrive as "Bearer" (6 characters) or with its trailing blank (7), depending on
    // how the server trims headers. Anything longer would mean that a token was still sent.
    EXPECT_LE(r->header("X-Authorization").size(), std::string("Bearer ").size());
}

TEST_F(BackendTest, NoSecretReachesTheLog) {
    engine::Log::SetLevel(engine::Log::Level::Debug);
    // The capture starts before the client does, and at the most talkative level, so that the
    // lines of the start-up are searched too.
    LogCapture log;
    StartSdk();
    const std::string authCode = "auth-code-that-must-not-be-logged";
    const std::string mail = "player.private@example.com";
    std::string token = Login(authCode);
    std::string refresh = engine::SecretStore::Get(CorvaneSDK::TOKEN_REFRESH).value_or("");
    backend->SetSubscriber(mail);
    // Both callbacks count, since either outcome of the mail request will do here.
    int answers = 0;
    sdk->sendSubcriberMail(
        engine::net::EncodeComponent(mail), [&](const std::string&) { ++answers; },
        [&](const std::string&, const std::string&) { ++answers; });
    // The second login is made to fail because error paths log as well, and the auth code is at
    // hand there.
    backend->Script(be::kLoginGoogle, Scripted::HttpError(500));
    Answer<TokenResult> refused;
    sdk->AuthenticateGG(authCode, refused.ok(), refused.fail());
    ASSERT_TRUE(Wait([&] { return answers == 1 && refused.done(); }));
    for (const auto& line : log.lines()) {
        SCOPED_TRACE(line);
        // An empty string is found at position 0 of any line, so a login that gave no token would
        // fail here instead of passing unnoticed.
        EXPECT_EQ(line.find(token), std::string::npos);
        EXPECT_EQ(line.find(refresh), std::string::npos);
        EXPECT_EQ(line.find(authCode), std::string::npos);
        EXPECT_EQ(line.find(kGameKey), std::string::npos);
        EXPECT_EQ(line.find(mail), std::string::npos);
        // The mail address was handed over percent-encoded, with its "@" as %40, so a search for
        // the plain address alone would miss it. This part reads the same in both forms.
        EXPECT_EQ(line.find("player.private"), std::string::npos);
    }
}
