// Login, profile, age, advertising identifier and newsletter.
#include <cctype>
#include <memory>

#include "backend/CorvaneSDK.h"
#include "backend/CorvaneSDKInternal.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/net/Url.h"
#include "framework/CorvaneDebug.h"

using engine::net::FormField;
using engine::net::HttpRequest;
namespace replies = corvane_replies;
using namespace corvane_detail;

// ---------------------------------------------------------------- login

void CorvaneSDK::AuthenticateGG(const std::string& code, OnSucceed<TokenResult> onSucceed,
                                OnFailed onFailed, const std::string& business) {
    // The callbacks are kept on the object because AuthenticateIE reads them when it answers.
    // Nothing waits between here and Authenticate, so the login being replaced cannot answer
    // through the new ones.
    succeed = std::move(onSucceed);
    failed = std::move(onFailed);
    businessToken = business;
    authCode = code;
    Authenticate(BASE_AUTHEN_URL + "api/auth/google", {{"gameKey", GameKey()}, {"authCode", code}});
}

// Passes the player's identity values on as form fields, unchanged and unchecked. From
// Authenticate on, the flow is the same as in AuthenticateGG.
void CorvaneSDK::AuthenticateGameCenter(const std::string& publicKeyURL, const std::string& player,
                                        const std::string& teamPlayerID,
                                        const std::string& bundleID, const std::string& timestamp,
                                        const std::string& salt, const std::string& signature,
                                        const std::string& playerName,
                                        OnSucceed<TokenResult> onSucceed, OnFailed onFailed,
                                        const std::string& business) {
    succeed = std::move(onSucceed);
    failed = std::move(onFailed);
    businessToken = business;
    Authenticate(BASE_AUTHEN_URL + "api/auth/apple", {{"publicKeyURL", publicKeyURL},
                                                      {"playerID", player},
                                                      {"teamPlayerID", teamPlayerID},
                                                      {"bundleID", bundleID},
                                                      {"timestamp", timestamp},
                                                      {"salt", salt},
                                                      {"signature", signature},
                                                      {"playerName", playerName},
                                                      {"gameKey", GameKey()}});
}

void CorvaneSDK::Authenticate(std::string url, std::vector<FormField> form) {
    // A new login supersedes the one in progress: that one is cancelled and never answers,
    // so the callbacks held in `succeed` and `failed` are answered once.
    ++loginGeneration_;
    // Zero stands for no login in progress; AuthenticateIE sets it back once a login succeeds.
    if (loginRoutine_) StopCoroutine(loginRoutine_);
    loginRoutine_ =
        StartCoroutine(AuthenticateIE(std::move(url), std::move(form), loginGeneration_));
}

// Posts the login, reads the tokens, refreshes the server clock, and only then accepts the
// session. Session fields change after the expiry check, so a rejected login stores no tokens.
engine::Routine CorvaneSDK::AuthenticateIE(std::string url, std::vector<FormField> form,
                                           uint64_t generation) {
    // Tells whether this login is still the latest. If login 1 waits while login 2 starts,
    // loginGeneration_ becomes 2, and login 1 would end without answering. It is asked after each
    // wait, the points where another login can slip in.
    auto current = [this, generation] { return generation == loginGeneration_; };
    // The callbacks are read when answering: a callback may start the next login.
    auto fail = [this](int32_t code, const std::string& message) {
        engine::Log::Info("[CorvaneSDK] login failed with code " + std::to_string(code));
        // Called through a copy: a callback that starts another login assigns `failed`, which
        // would otherwise replace the function while it runs.
        if (auto f = failed) f(code, message);
    };

    Exchange x;
    Send(x, Request(HttpRequest::Method::Post, std::move(url), std::move(form), kNoHeaders));
    co_await AwaitDone{&x.done};
    if (!current()) co_return;
    replies::Envelope envelope;
    // Transport failures count as ERR_UNAUTHORIZE here, where the other ReadReply calls use
    // ERR_EXCEPTION.
    if (auto f = ReadReply(x.response, ERR_UNAUTHORIZE, false, envelope)) {
        fail(f->code, f->message);
        co_return;
    }
    auto tokens = replies::ReadTokenResult(envelope.data);
    // An empty access token is treated like an unreadable reply, as no session could be built on
    // it.
    if (!tokens || tokens->accessToken.empty()) {
        fail(ERR_EXCEPTION, MSG_INVALID_REPLY);
        co_return;
    }

    // The expiry is judged on a fresh server clock.
    auto answered = std::make_shared<bool>(false);
    // The flag is shared because the clock's callback may fire after this routine was cancelled. A
    // plain local would be gone by then.
    GetServerTime([answered](const bool&) { *answered = true; });
    co_await AwaitDone{answered.get()};
    if (!current()) co_return;

    auto expiry = ParseBackendDate(tokens->expireDate);
    // A date that cannot be parsed counts as expired, and so does one equal to the server time:
    // with the clock at 5000 ms, 5000 is refused and 5001 accepted.
    if (!expiry || expiry->readingMs <= curservertime.readingMs) {
        expireDate = NowUtc();
        fail(ERR_TOKEN_EXPIRED, MSG_TOKEN_EXPIRED);
        co_return;
    }
    expireDate = *expiry;
    // The whole session is set up before `succeed` runs, so that callback can already call methods
    // such as UploadSave_New, which checks isAuthenticated_.
    isAuthenticated_ = true;
    StoreTokens(*tokens);
    accessToken = tokens->accessToken;
    // Cleared before the callback: if that starts another login, Authenticate must not stop this
    // routine while it is still running.
    loginRoutine_ = 0;
    // Placed after the tokens are stored, since the request it leads to is sent with both headers.
    GetAndTrackingAdsId();
    if (auto s = succeed) s(*tokens);
}

// ---------------------------------------------------------------- profile and age

void CorvaneSDK::GetUserID_New(OnSucceed<std::string> onSucceed, OnFailed onFailed) {
    StartEnvelope(
        ApiGet("games/players/me", kBothHeaders), ERR_EXCEPTION, false,
        [this, onSucceed](const replies::Envelope& e) {
            auto id = replies::ReadPlayerId(e.data);
            // An unreadable id leaves the earlier playerID_ in place.
            if (!id) return false;
            playerID_ = *id;
            if (onSucceed) onSucceed(playerID_);
            return true;
        },
        std::move(onFailed));
}

namespace {
// Reader shared by both age requests. The number is the envelope's data itself, not a field inside
// it, and anything else is a failure.
CorvaneSDK::EnvelopeReader IntData(CorvaneSDK::OnSucceed<int32_t> onSucceed) {
    return [onSucceed](const replies::Envelope& e) {
        auto value = replies::Int32(e.data);
        if (!value) return false;
        if (onSucceed) onSucceed(*value);
        return true;
    };
}
}  // namespace

void CorvaneSDK::GetUserAge(OnSucceed<int32_t> onSucceed, OnFailed onFailed) {
    StartEnvelope(ApiGet("games/players/me/age", kBothHeaders), ERR_EXCEPTION, false,
                  IntData(std::move(onSucceed)), std::move(onFailed));
}

// Writes to the path GetUserAge reads. The callback gets the age the server answers with, not the
// argument.
void CorvaneSDK::UpdateUserAge(int32_t userAge, OnSucceed<int32_t> onSucceed, OnFailed onFailed) {
    StartEnvelope(ApiPost("games/players/me/age", {FormField{"age", std::to_string(userAge)}},
                          kBothHeaders, "PUT"),
                  ERR_EXCEPTION, false, IntData(std::move(onSucceed)), std::move(onFailed));
}

// ---------------------------------------------------------------- advertising identifier

void CorvaneSDK::GetAndTrackingAdsId() {
    // The answer may arrive after the client is gone, so it holds this reference, and `handle`
    // tests it before touching any member.
    engine::Ref<CorvaneSDK> self(this);
    AdvertisingIdAnswer answer = [self](const std::string& id, bool trackingEnabled,
                                        const std::string& error) {
        // Captures values because a posted call runs after the parameters of the answer have
        // ended.
        auto handle = [self, id, trackingEnabled, error] {
            if (!self) return;
            self->advertisingId_ = id;
            CorvaneDebug::Log("[CorvaneSDK] advertising id: tracking " +
                              std::string(trackingEnabled ? "enabled" : "disabled") +
                              (error.empty() ? "" : ", " + error));
            // The identifier is sent even when empty, as on a platform without a source. Nobody
            // waits for the result, hence the null callbacks.
            self->trackingAdsId(id, nullptr, nullptr);
        };
        // The source may answer from another thread; members are changed and requests started only
        // on the main one.
        if (engine::MainThread::IsMainThread())
            handle();
        else
            engine::MainThread::Post(handle);
    };
    if (advertisingIdSource) {
        advertisingIdSource(std::move(answer));
    } else {
        // Posted, not called directly, so on this branch AuthenticateIE reports the login before
        // the identifier is handled.
        engine::MainThread::Post(
            [answer] { answer("", false, "no advertising identifier on this platform"); });
    }
}

void CorvaneSDK::trackingAdsId(const std::string& adsId, OnSucceed<std::string> onSucceed,
                               OnFailed onFailed) {
    StartEnvelope(
        ApiPost("games/players/advertising", {FormField{"advertisingId", adsId}}, kBothHeaders),
        ERR_UNAUTHORIZE, false,
        [onSucceed](const replies::Envelope& e) {
            // Any accepted envelope is a success here. Data without a text form reaches the
            // callback as an empty string.
            if (onSucceed) onSucceed(replies::TextForm(e.data).value_or(""));
            return true;
        },
        std::move(onFailed));
}

// ---------------------------------------------------------------- newsletter

namespace {

// Unreserved characters and %HH escapes only: text that stays one path segment as it is.
bool IsEscapedSegment(const std::string& text) {
    // The cast matters: passing a negative char to the cctype functions is undefined.
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
            c == '~')
            continue;
        // An escape needs two more characters. In "a%40b" the percent at 1 is followed by 4 and 0,
        // so the scan resumes at 4. "%4" is too short, and a bare "@" fails the first test.
        if (c != '%' || i + 2 >= text.size() || !hex(text[i + 1]) || !hex(text[i + 2]))
            return false;
        i += 2;
    }
    return true;
}

}  // namespace

void CorvaneSDK::sendSubcriberMail(const std::string& mail, OnSucceedSubMail onSucceed,
                                   OnFailedSubMail onFailed) {
    StartCoroutine(SendSubcriberMailIE(mail, std::move(onSucceed), std::move(onFailed)));
}

engine::Routine CorvaneSDK::SendSubcriberMailIE(std::string mail, OnSucceedSubMail onSucceed,
                                                OnFailedSubMail onFailed) {
    // The caller escapes the address; it is sent as it is, and only when it is one path
    // segment. The URL is never logged.
    if (!IsEscapedSegment(mail)) {
        // Waiting a frame keeps the failure from reaching the caller while it is still inside
        // sendSubcriberMail.
        co_await engine::NextFrame();
        if (onFailed) onFailed(std::to_string(ERR_EXCEPTION), "The address is not escaped");
        co_return;
    }
    Exchange x;
    Send(x, Request(HttpRequest::Method::Get,
                    BASE_CLOUD_URL + "common/mailchimp/subscribed/" + mail, {}, kGameHeader));
    co_await AwaitDone{&x.done};
    replies::Envelope envelope;
    if (auto f = ReadReply(x.response, ERR_EXCEPTION, false, envelope)) {
        // This callback takes text, so numeric codes are turned into strings.
        if (onFailed) onFailed(std::to_string(f->code), f->message);
        co_return;
    }
    auto answer = replies::ReadNewsletter(envelope.data);
    if (!answer) {
        if (onFailed) onFailed(std::to_string(ERR_EXCEPTION), MSG_INVALID_REPLY);
    } else if (answer->subscribed) {
        if (onSucceed) onSucceed(answer->status);
    } else {
        // The request worked but the address was not subscribed. The first argument is then the
        // answer's title, not a code, so callers cannot count on a number there.
        if (onFailed) onFailed(answer->title, answer->detail);
    }
}
