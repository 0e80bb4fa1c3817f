// Logins, profile, age, advertising identifier and the newsletter check.
#include <gtest/gtest.h>

#include "backend/CorvaneSDK.h"
#include "engine/core/Time.h"
#include "engine/io/Prefs.h"
#include "engine/io/SecretStore.h"
#include "tests/backend/BackendFixture.h"

using namespace vh::test;
namespace be = vh::test::backend;

namespace {
// Pastes both arguments into the JSON text without escaping, so they must not hold quotes or
// backslashes. The expiry is passed as text rather than a time, which lets a caller send a date
// the client cannot read.
std::string TokenJson(const std::string& expireDate, const std::string& access = "at-scripted") {
    return R"({"accessToken":")" + access + R"(","refreshToken":"rt-scripted","expireDate":")" +
           expireDate + R"("})";
}
}  // namespace

// Follows one login from form to stored state. The server time reply is held back so that the test
// can look at the client between the login reply and the storing of tokens.
TEST_F(BackendTest, LoginSendsItsFormThenTakesTheServerTimeBeforeStoringTokens) {
    StartSdk();
    // Answers within the call itself, with tracking reported as off but an identifier still given.
    // That identifier has to reach the backend unchanged.
    sdk->advertisingIdSource = [](CorvaneSDK::AdvertisingIdAnswer answer) {
        answer("ad-id-42", false, "tracking disabled");
    };
    // Half a second keeps the login waiting on the server time. Without the delay the login could
    // finish before the checks on its unfinished state run.
    backend->Script(be::kServerTime, Scripted::Delay(0.5));
    Answer<TokenResult> login;
    sdk->AuthenticateGG("code-1", login.ok(), login.fail(), "business");

    // A recorded server time request shows that the login has reached its second stage. Until the
    // answer to it comes, nothing may be visible: no callback, no signed-in state, no stored token
    // and no stored expiry.
    ASSERT_TRUE(Wait([&] { return !backend->Requests(be::kServerTime).empty(); }));
    Step(3);
    EXPECT_FALSE(login.done());
    EXPECT_FALSE(sdk->IsAuthenticated());
    EXPECT_FALSE(engine::SecretStore::Has(CorvaneSDK::TOKEN_STRING));
    EXPECT_FALSE(engine::Prefs::HasKey(CorvaneSDK::TOKEN_EXPIRE));

    ASSERT_TRUE(Wait([&] { return login.done(); }));
    // The streamed text is evaluated only when the assertion fails, so failure is read only when
    // no value arrived.
    ASSERT_TRUE(login.value) << login.failure->message;
    EXPECT_EQ(login.calls, 1);
    EXPECT_TRUE(sdk->IsAuthenticated());
    // Comparing inside EXPECT_TRUE prints just the expression on a mismatch, where EXPECT_EQ would
    // print both tokens into the test log. The gameKey and header checks below work the same way.
    EXPECT_TRUE(sdk->accessToken == login.value->accessToken);
    // Memory and storage must agree after a login. Both tokens go to SecretStore, while the expiry
    // goes to Prefs as the text the server sent.
    EXPECT_TRUE(engine::SecretStore::Get(CorvaneSDK::TOKEN_STRING) == login.value->accessToken);
    EXPECT_TRUE(engine::SecretStore::Get(CorvaneSDK::TOKEN_REFRESH) == login.value->refreshToken);
    EXPECT_EQ(engine::Prefs::GetString(CorvaneSDK::TOKEN_EXPIRE), login.value->expireDate);
    EXPECT_EQ(sdk->businessToken, "business");

    auto r = backend->Last(be::kLoginGoogle);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->method, "POST");
    EXPECT_EQ(r->path(), "/pexsso/api/auth/google");
    // rfind with position 0 tests for a prefix, so a charset after the media type is accepted.
    EXPECT_EQ(r->contentType.rfind("application/x-www-form-urlencoded", 0), 0u);
    // Comparing whole vectors checks the order of the fields as well as their names, and fails on
    // an extra one.
    EXPECT_EQ(r->fieldNames(), (std::vector<std::string>{"gameKey", "authCode"}));
    EXPECT_TRUE(r->field("gameKey") == std::string(kGameKey));
    EXPECT_EQ(r->field("authCode").value_or(""), "code-1");
    // The game key travels in the form here, so neither header may be present. The advertising
    // request below carries both.
    EXPECT_FALSE(r->hasHeader("X-Game"));
    EXPECT_FALSE(r->hasHeader("X-Authorization"));

    // The advertising identifier is reported after the login, tracking disabled or not.
    ASSERT_TRUE(Wait([&] { return !backend->Requests(be::kAdvertising).empty(); }));
    EXPECT_EQ(sdk->advertisingId(), "ad-id-42");
    auto ad = backend->Last(be::kAdvertising);
    EXPECT_EQ(ad->fieldNames(), std::vector<std::string>{"advertisingId"});
    EXPECT_EQ(ad->field("advertisingId").value_or(""), "ad-id-42");
    // The report is signed with the token this login has just obtained, so it can only go out once
    // that token is known.
    EXPECT_TRUE(ad->header("X-Authorization") == "Bearer " + login.value->accessToken);
    EXPECT_TRUE(ad->header("X-Game") == kGameKey);
    // The full sequence is compared, so an additional or reordered request fails the test.
    EXPECT_EQ(backend->Endpoints(),
              (std::vector<std::string>{be::kLoginGoogle, be::kServerTime, be::kAdvertising}));
    // The earlier wait ends once the request is recorded. Settle comes before the check of what
    // the backend has kept for the player.
    ASSERT_TRUE(Settle());
    auto player = backend->Player(backend->PlayerIdForAuthCode("code-1"));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->advertisingId.value_or("-"), "ad-id-42");
}

// Logins accept 201 as well as 200, unlike the older storage calls, which treat 201 as a failure.
TEST_F(BackendTest, LoginWithStatus201Succeeds) {
    StartSdk();
    // 3600000 ms puts the expiry one hour after kStartMs, so the expiry check passes and the
    // status is what is being tested.
    backend->Script(be::kLoginGoogle,
                    Scripted::Envelope(201, 0, "Created",
                                       TokenJson(StudioBackend::FormatDate(kStartMs + 3600000))));
    Answer<TokenResult> login;
    sdk->AuthenticateGG("code", login.ok(), login.fail());
    ASSERT_TRUE(Wait([&] { return login.done(); }));
    ASSERT_TRUE(login.value);
    EXPECT_EQ(login.value->accessToken, "at-scripted");
    EXPECT_TRUE(sdk->IsAuthenticated());
}

// Each case gets a login reply with a token in it, and each must still end in one failure with
// nothing stored. A missing or unreadable expiry counts as expired.
TEST_F(BackendTest, LoginWithAnExpiredOrUnreadableExpiryFailsWith142) {
    StartSdk();
    struct Case {
        const char* name;
        std::optional<Scripted> script;  // none: the backend's own reply
    };
    // With a lifetime of 0 the expiry equals the time it is compared with. This pins the boundary:
    // an expiry must lie after the server time, and equality already counts as expired. The
    // scripted cases bring their own date and do not depend on this setting.
    backend->SetTokenLifetimeSeconds(0);  // expires at the server's time exactly
    const std::vector<Case> cases{
        {"expiry equal to the server time", std::nullopt},
        {"expiry an hour before",
         Scripted::Envelope(200, 0, "Success",
                            TokenJson(StudioBackend::FormatDate(kStartMs - 3600000)))},
        {"other date form",
         Scripted::Envelope(200, 0, "Success", TokenJson("2027-01-01T00:00:00Z"))},
        {"no expiry", Scripted::Envelope(200, 0, "Success", R"({"accessToken":"at-x"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script) backend->Script(be::kLoginGoogle, *c.script);
        Answer<TokenResult> login;
        int64_t answeredAt = -1;
        // Wraps the usual failure callback to note the device clock at the moment of the answer,
        // then passes the failure on so that calls and failure are still filled in.
        sdk->AuthenticateGG("code", login.ok(), [&](int32_t code, const std::string& message) {
            answeredAt = engine::Time::UnixMs();
            login.fail()(code, message);
        });
        ASSERT_TRUE(Wait([&] { return login.done(); }));
        // Waiting on after the first answer gives a second callback time to show up in the call
        // count.
        Linger(0.05);
        EXPECT_EQ(login.calls, 1);
        ASSERT_TRUE(login.failure);
        EXPECT_EQ(login.failure->code, CorvaneSDK::ERR_TOKEN_EXPIRED);
        EXPECT_EQ(login.failure->message, "Token expired");
        EXPECT_FALSE(sdk->IsAuthenticated());
        EXPECT_FALSE(engine::SecretStore::Has(CorvaneSDK::TOKEN_STRING));
        EXPECT_FALSE(engine::Prefs::HasKey(CorvaneSDK::TOKEN_EXPIRE));
        // The reading kept in expireDate must match the clock seen inside the callback to the
        // millisecond. Starting answeredAt at -1 makes a callback that did not run show up as a
        // mismatch.
        EXPECT_EQ(sdk->expireDate.readingMs, answeredAt);
    }
}

// A failed time request does not fail the login; only the clock used for the comparison changes.
// The two logins share a 60 second lifetime and differ in the server's clock.
TEST_F(BackendTest, LoginJudgesTheExpiryOnTheDeviceClockWhenTheTimeRequestFails) {
    StartSdk();
    backend->SetTokenLifetimeSeconds(60);
    backend->Script(be::kServerTime, Scripted::HttpError(500));
    Answer<TokenResult> login;
    sdk->AuthenticateGG("code", login.ok(), login.fail());
    ASSERT_TRUE(Wait([&] { return login.done(); }));
    EXPECT_TRUE(login.value);

    // An hour behind the device: the same lifetime has run out by the device's clock.
    backend->SetServerTimeMs(kStartMs - 3600000);
    // The server now issues an expiry of kStartMs - 3600 s + 60 s, which is 3540 s in the past for
    // the device. The time request has to fail again here: judged by the server's own clock, the
    // same token would still have a minute left.
    backend->Script(be::kServerTime, Scripted::HttpError(500));
    Answer<TokenResult> late;
    sdk->AuthenticateGG("code", late.ok(), late.fail());
    ASSERT_TRUE(Wait([&] { return late.done(); }));
    ASSERT_TRUE(late.failure);
    EXPECT_EQ(late.failure->code, CorvaneSDK::ERR_TOKEN_EXPIRED);
}

// Pins which code the game sees for each kind of failure, and that each is reported once and
// leaves the player signed out.
TEST_F(BackendTest, LoginFailuresAndTheirCodes) {
    StartSdk();
    struct Case {
        const char* name;
        Scripted script;
        int32_t code;
        const char* message;  // nullptr: the transport's text
    };
    // A plain HTTP 500 is reported as 401, not 500. An envelope hands on its own code, so status
    // 401 with code 140 gives 140. A success envelope without data and a time-out both give 102.
    const std::vector<Case> cases{
        {"HTTP 500", Scripted::HttpError(500), 401, nullptr},
        {"envelope refusal", Scripted::Envelope(401, 140, "Authentication failed"), 140,
         "Authentication failed"},
        {"no data", Scripted::Envelope(200, 0, "Success"), 102, "Invalid reply"},
        {"time-out", Scripted::Delay(kTimeout + 2), 102, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->Script(be::kLoginGoogle, c.script);
        Answer<TokenResult> login;
        sdk->AuthenticateGG("code", login.ok(), login.fail());
        // The limit exceeds kTimeout because the time-out case cannot fail sooner. Its reply is
        // scripted for kTimeout + 2, too late to count.
        ASSERT_TRUE(Wait([&] { return login.done(); }, kTimeout + 3));
        Linger(0.05);
        EXPECT_EQ(login.calls, 1);
        ASSERT_TRUE(login.failure);
        EXPECT_EQ(login.failure->code, c.code);
        if (c.message) {
            EXPECT_EQ(login.failure->message, c.message);
        }
        EXPECT_FALSE(sdk->IsAuthenticated());
    }
    // This must come last, since the cases above need a running backend. A connection that cannot
    // be made gives 401 like an HTTP error, not 102 like a time-out.
    backend->Stop();
    Answer<TokenResult> refused;
    sdk->AuthenticateGG("code", refused.ok(), refused.fail());
    ASSERT_TRUE(Wait([&] { return refused.done(); }));
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->code, 401);
}

// Starting a login while another is pending drops the earlier one: neither of its callbacks runs,
// and its late reply must not replace the newer token.
TEST_F(BackendTest, ASupersededLoginIsNeverAnswered) {
    StartSdk();
    backend->MapAuthCode("first", "first-account");
    backend->Script(be::kLoginGoogle, Scripted::Delay(1.0));
    Answer<TokenResult> first, second;
    sdk->AuthenticateGG("first", first.ok(), first.fail());
    // The second login may start only after the first request has arrived. Otherwise the scripted
    // one second delay could be used up by the wrong request.
    ASSERT_TRUE(Wait([&] { return backend->Requests(be::kLoginGoogle).size() == 1; }));
    sdk->AuthenticateGG("second", second.ok(), second.fail());
    ASSERT_TRUE(Wait([&] { return second.done(); }));
    // Waiting 1.5 s passes the point where the first reply, delayed by 1.0 s, would come in.
    Linger(1.5);
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    ASSERT_TRUE(second.value);
    EXPECT_TRUE(sdk->accessToken == second.value->accessToken);
    EXPECT_EQ(sdk->authCode, "second");
}

// The field order is part of the check, and gameKey comes last here although it comes first in the
// Google form.
TEST_F(BackendTest, AppleLoginSendsItsFieldsInOrder) {
    StartSdk();
    Answer<TokenResult> login;
    sdk->AuthenticateGameCenter("https://keys.example/key.cer", "G:1", "T:1", "com.example.game",
                                "1700000000", "c2FsdA==", "c2ln", "Ann", login.ok(), login.fail());
    ASSERT_TRUE(Wait([&] { return login.done(); }));
    EXPECT_TRUE(login.value);
    auto r = backend->Last(be::kLoginApple);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->path(), "/pexsso/api/auth/apple");
    EXPECT_EQ(r->fieldNames(), (std::vector<std::string>{"publicKeyURL", "playerID", "teamPlayerID",
                                                         "bundleID", "timestamp", "salt",
                                                         "signature", "playerName", "gameKey"}));
    // The equals signs have a meaning of their own in form data, so this shows that values are
    // escaped on sending and arrive whole.
    EXPECT_EQ(r->field("salt").value_or(""), "c2FsdA==");
    EXPECT_TRUE(r->field("gameKey") == std::string(kGameKey));
    EXPECT_FALSE(r->hasHeader("X-Game"));
}

// Three replies are given to the same client in turn, because the last check depends on the id
// left by the second.
TEST_F(BackendTest, ProfileGivesThePlayerId) {
    StartSdk();
    std::string token = Login("code-p");
    Answer<std::string> profile;
    sdk->GetUserID_New(profile.ok(), profile.fail());
    ASSERT_TRUE(Wait([&] { return profile.done(); }));
    ASSERT_TRUE(profile.value);
    EXPECT_EQ(*profile.value, backend->PlayerIdForAuthCode("code-p"));
    EXPECT_EQ(sdk->playerID(), *profile.value);
    auto r = backend->Last(be::kProfile);
    EXPECT_EQ(r->method, "GET");
    EXPECT_EQ(r->path(), "/api/games/players/me");
    EXPECT_TRUE(r->header("X-Authorization") == "Bearer " + token);
    EXPECT_TRUE(r->header("X-Game") == kGameKey);

    // An id sent as a JSON number is accepted and turned into text, so 12345 becomes "12345".
    backend->Script(be::kProfile, Scripted::Envelope(200, 0, "Success", R"({"playerId":12345})"));
    Answer<std::string> numeric;
    sdk->GetUserID_New(numeric.ok(), numeric.fail());
    ASSERT_TRUE(Wait([&] { return numeric.done(); }));
    EXPECT_EQ(numeric.value.value_or(""), "12345");
    EXPECT_EQ(sdk->playerID(), "12345");

    // Status 200 and code 0 are not enough: without a playerId the reply fails with 102.
    backend->Script(be::kProfile, Scripted::Envelope(200, 0, "Success", R"({"username":"x"})"));
    Answer<std::string> missing;
    sdk->GetUserID_New(missing.ok(), missing.fail());
    ASSERT_TRUE(Wait([&] { return missing.done(); }));
    Linger(0.05);
    EXPECT_EQ(missing.calls, 1);
    ASSERT_TRUE(missing.failure);
    EXPECT_EQ(missing.failure->code, 102);
    EXPECT_EQ(sdk->playerID(), "12345");  // a failure changes nothing
}

// The age is written first and then read back, so the 42 in the second half comes from what the
// backend stored.
TEST_F(BackendTest, AgeIsWrittenAndRead) {
    StartSdk();
    Login();
    Answer<int32_t> update;
    sdk->UpdateUserAge(42, update.ok(), update.fail());
    ASSERT_TRUE(Wait([&] { return update.done(); }));
    // The fallback of -1 turns a missing value into an ordinary mismatch instead of an access to
    // an empty optional.
    EXPECT_EQ(update.value.value_or(-1), 42);
    auto r = backend->Last(be::kUpdateAge);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->method, "POST");
    // The request goes out as POST and names PUT as its intended method in the override.
    EXPECT_EQ(r->methodOverride, "PUT");
    EXPECT_EQ(r->path(), "/api/games/players/me/age");
    EXPECT_EQ(r->fieldNames(), std::vector<std::string>{"age"});
    EXPECT_EQ(r->field("age").value_or(""), "42");
    EXPECT_TRUE(r->hasHeader("X-Authorization") && r->hasHeader("X-Game"));

    Answer<int32_t> age;
    sdk->GetUserAge(age.ok(), age.fail());
    ASSERT_TRUE(Wait([&] { return age.done(); }));
    EXPECT_EQ(age.value.value_or(-1), 42);
    EXPECT_EQ(backend->Last(be::kGetAge)->method, "GET");

    // The reply holds the string "42", not the number. It is refused with 102 instead of being
    // converted, the reverse of the player id, where a number is accepted.
    backend->Script(be::kGetAge, Scripted::Envelope(200, 0, "Success", "\"42\""));
    Answer<int32_t> text;
    sdk->GetUserAge(text.ok(), text.fail());
    ASSERT_TRUE(Wait([&] { return text.done(); }));
    ASSERT_TRUE(text.failure);
    EXPECT_EQ(text.failure->code, 102);
}

// This call reports its failure code as text, so the test collects results in its own Outcome. No
// login takes place, as the check needs only the game key.
TEST_F(BackendTest, NewsletterCheck) {
    StartSdk();
    struct Outcome {
        int calls = 0;
        std::string status, code, message;
    };
    // Runs one check to its end. Both callbacks raise the same counter, so a count of 1 means that
    // exactly one of them ran, and ran once.
    auto check = [&](const std::string& mail) {
        Outcome o;
        sdk->sendSubcriberMail(
            mail,
            [&o](const std::string& status) {
                ++o.calls;
                o.status = status;
            },
            [&o](const std::string& code, const std::string& message) {
                ++o.calls;
                o.code = code;
                o.message = message;
            });
        EXPECT_TRUE(Wait([&] { return o.calls > 0; }));
        Linger(0.05);
        EXPECT_EQ(o.calls, 1);
        return o;
    };

    // The caller escapes the address; the client adds no escaping of its own.
    const std::string odd = "a/b?c#d@example.com";
    backend->SetSubscriber(odd);
    // The dot is written as %2E although it needs no escaping. A client that decoded and escaped
    // the address again would probably send a plain dot, and the raw path comparison below would
    // show it.
    auto subscribed = check("a%2Fb%3Fc%23d%40example%2Ecom");
    EXPECT_EQ(subscribed.status, "subscribed");
    auto r = backend->Last(be::kNewsletter);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->method, "GET");
    EXPECT_EQ(r->rawPath, "/api/common/mailchimp/subscribed/a%2Fb%3Fc%23d%40example%2Ecom");
    // Escaped slashes must not split the path: the backend still sees one last segment, which
    // decodes to the original address.
    EXPECT_EQ(r->segments.back(), odd);
    EXPECT_TRUE(r->header("X-Game") == kGameKey);
    EXPECT_FALSE(r->hasHeader("X-Authorization"));

    // Text that is not one escaped segment is refused before anything is sent.
    const size_t sent = backend->Requests(be::kNewsletter).size();
    // In turn: a bare slash, a bare at sign, an escape cut short, an escape with non-hex digits,
    // and no text at all.
    for (const char* unescaped : {"a/b@example.com", "a@example.com", "a%4", "a%zz", ""}) {
        auto refusedText = check(unescaped);
        EXPECT_EQ(refusedText.code, "102") << unescaped;
        EXPECT_EQ(refusedText.status, "") << unescaped;
    }
    EXPECT_EQ(backend->Requests(be::kNewsletter).size(), sent);

    // Only "subscribed" exactly; otherwise the problem record's title and detail.
    backend->SetSubscriber("case@example.com", "Subscribed");
    // The stored status differs from the accepted one only in its capital S. No title or detail
    // comes with it, so both texts are empty.
    auto otherCase = check("case%40example.com");
    EXPECT_EQ(otherCase.code, "");
    EXPECT_EQ(otherCase.message, "");
    // For an address the backend does not know, the record's title arrives as the code and its
    // detail as the message.
    auto unknown = check("nobody%40example.com");
    EXPECT_EQ(unknown.code, "Resource Not Found");
    EXPECT_EQ(unknown.message, "The requested resource could not be found.");

    // A plain HTTP error gives "102" here, where a login reports 401. An envelope's own code is
    // still handed on, as the text "77".
    backend->Script(be::kNewsletter, Scripted::HttpError(500));
    EXPECT_EQ(check("x%40example.com").code, "102");
    backend->Script(be::kNewsletter, Scripted::Envelope(500, 77, "Bad"));
    auto refused = check("x%40example.com");
    EXPECT_EQ(refused.code, "77");
    EXPECT_EQ(refused.message, "Bad");
    // The word "subscribed" inside an envelope's data does not count as a subscription; the reply
    // is refused as invalid.
    backend->Script(be::kNewsletter,
                    Scripted::Envelope(200, 0, "Success", R"({"status":"subscribed"})"));
    auto notText = check("x%40example.com");
    EXPECT_EQ(notText.code, "102");
    EXPECT_EQ(notText.message, "Invalid reply");
}
