/*
 * Sets up the backend client and holds the plumbing its calls share: hosts, stored tokens, the
 * clock estimate and the request path. A call builds a request with ApiGet() or ApiPost(), which
 * put the headers and time-out on it, and a routine sends it, waits for the reply and checks
 * transport, envelope and status in that order before it calls back. Awake() must run first, since
 * it builds the base addresses, creates the network client and loads the access token. Token
 * expiry is judged against a server clock estimated from the last time reply, so expireDate,
 * curservertime and curlocaltime belong together.
 */
#include "backend/CorvaneSDK.h"

#include <charconv>
#include <cstdio>

#include "backend/CorvaneSDKInternal.h"
#include "backend/CorvaneSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "engine/io/SecretStore.h"
#include "engine/net/Url.h"
#include "framework/AppSettings.h"
#include "framework/GameConfigs.h"
#include "framework/NetworkManager.h"
#include "platform/sdk/HttpsTrustPlugin.h"

using engine::net::FormField;
using engine::net::HttpRequest;
using engine::net::HttpResponse;
namespace replies = corvane_replies;

const char* PlatformOSName(int32_t os) {
    switch (os) {
        case 1:
            return "PC";
        case 2:
            return "iOS";
        case 3:
            return "Android";
        default:
            return "UNKNOWN";
    }
}

// ---------------------------------------------------------------- shared helpers

namespace corvane_detail {

DateTime NowUtc() {
    return DateTime::UtcFromUnixMs(engine::Time::UnixMs());
}

// The shape check comes first, so num() only meets digits and no value can be negative. In
// "05/11/2024 08:30:00" the day is read at 0, the month at 3, the year at 6 and the hour at 11,
// which gives 5 November.
std::optional<DateTime> ParseBackendDate(std::string_view t) {
    // dd/MM/yyyy HH:mm:ss
    static constexpr std::string_view kShape = "00/00/0000 00:00:00";
    if (t.size() != kShape.size()) return std::nullopt;
    for (size_t i = 0; i < t.size(); ++i) {
        bool digit = t[i] >= '0' && t[i] <= '9';
        if (kShape[i] == '0' ? !digit : t[i] != kShape[i]) return std::nullopt;
    }
    auto num = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    int d = num(0, 2), mo = num(3, 2), y = num(6, 4), h = num(11, 2), mi = num(14, 2),
        s = num(17, 2);
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    DateTime dt = DateTime::FromParts(y, mo, d, h, mi, s, 0, DateTimeKind::Utc);
    if (dt.day() != d || dt.month() != mo) return std::nullopt;  // 31/02 and the like
    return dt;
}

// The whole text must be the number: "12a", " 12" and "+12" give none, and so does a value beyond
// 64 bits. A leading minus is accepted.
std::optional<int64_t> ParseInt64(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

std::optional<Failure> TransportFailure(const HttpResponse& r, int32_t transportCode) {
    // Tested before failed(), so a time-out is reported as 102 even when the caller passes another
    // transport code.
    if (r.timedOut) return Failure{CorvaneSDK::ERR_EXCEPTION, r.errorText()};
    if (r.failed()) return Failure{transportCode, r.errorText()};
    return std::nullopt;
}

// Writes `out` only on success; on failure it keeps what it held. With `only200` an envelope
// status of 201 or 202 counts as a failure and is reported with the envelope's own code and
// message.
std::optional<Failure> ReadReply(const HttpResponse& r, int32_t transportCode, bool only200,
                                 replies::Envelope& out) {
    if (auto f = TransportFailure(r, transportCode)) return f;
    auto envelope = replies::ReadEnvelope(r.body);
    if (!envelope) return Failure{CorvaneSDK::ERR_EXCEPTION, CorvaneSDK::MSG_INVALID_REPLY};
    bool ok = only200 ? envelope->status == 200 : CorvaneSDK::CheckResult(envelope->status);
    if (!ok) return Failure{envelope->code, envelope->message};
    out = std::move(*envelope);
    return std::nullopt;
}

}  // namespace corvane_detail

using namespace corvane_detail;

// ---------------------------------------------------------------- set-up

CorvaneSDK::CorvaneSDK() {
    // One reading serves all three fields, so until a time reply arrives the server-clock estimate
    // equals the device clock.
    DateTime now = NowUtc();
    expireDate = curservertime = curlocaltime = now;
}

CorvaneSDK::~CorvaneSDK() = default;

std::string CorvaneSDK::ControllerMappingFilePath() {
    return GameConfigs::SETTING_PATH() + "/" + UPDATED_CONTROLLER_MAPPING_FILE;
}

void CorvaneSDK::Awake() {
    CorvaneMonoSingleton<CorvaneSDK>::Awake();
    if (auto* world = engine::World::Current()) http_ = std::make_unique<engine::net::Http>(*world);
    // Nothing below runs for a duplicate, so it neither changes the engine-wide loopback and trust
    // settings nor migrates the stored tokens.
    if (instance() != this) return;  // a duplicate, on its way out

    CorvaneSettings settings = CorvaneSettings::Load();
    BASE_SERVER_PROD = settings.backendHost;
    BASE_SERVER_STAGING = settings.backendHostStaging;
    BASE_SERVER_DEV = settings.backendHostDev;
    BASE_SERVER_LOCAL = settings.backendHostLocal;
    BASE_CONFIG_PROD = settings.storageHost;
    BASE_CONFIG_STAGING = settings.storageHostStaging;
    BASE_CONFIG_DEV = settings.storageHostDev;
    requestTimeoutSeconds = settings.requestTimeoutSeconds;
    controllerConfigID_ = settings.controllerConfigID;
    if (settings.loopbackHttp) engine::net::SetLoopbackHttpAllowed(true);

    // The addresses are composed here once; changing a host field later does not move them.
    const std::string backend = CorvaneSettings::Origin(HTTPS, BASE_SERVER_PROD);
    const std::string storage = CorvaneSettings::Origin(HTTPS, BASE_CONFIG_PROD);
    BASE_AUTHEN_URL = backend + "/" + BASE_AUTH + "/";
    BASE_CLOUD_URL = backend + "/" + BASE_CLOUD + "/";
    BASE_CONFIG_URL = backend + "/" + BASE_CONFIG + "/";
    BASE_LOBBY_URL = storage + "/" + BASE_LOBBY + "/";

    // The development authority is trusted for the backend's own hosts only.
    if (auto pem = engine::Resources::LoadBytes("cert_development")) {
        std::vector<std::string> hosts;
        // These two addresses cover both hosts: the cloud and configuration addresses share the
        // backend origin with BASE_AUTHEN_URL. If backend and storage are the same host, it is
        // listed once.
        for (const auto& base : {BASE_AUTHEN_URL, BASE_LOBBY_URL})
            if (auto o = engine::net::ParseOrigin(base); o && o->scheme == "https") {
                if (std::find(hosts.begin(), hosts.end(), o->host) == hosts.end())
                    hosts.push_back(o->host);
            }
        platform::sdk::HttpsTrustPlugin::AddTrustedCertificate(*pem, hosts,
                                                               settings.developmentTrust);
    }

    // Only the access token is loaded; its expiry stays in the preferences until
    // isAccessTokenNotExpired() reads it.
    accessToken = LoadStoredAccessToken();
    gameDataID = "";
}

void CorvaneSDK::Start() {
    if (instance() != this) return;
    if (NetworkManager::IsConnect()) GetServerTime();
}

size_t CorvaneSDK::pendingRequestCount() const {
    return http_ ? http_->pendingCount() : 0;
}

// ---------------------------------------------------------------- token store

std::string CorvaneSDK::LoadStoredAccessToken() {
    // A plain value from before the secret store is sealed once and the plain text removed.
    std::string migratedAccess;
    bool changed = false;
    for (const char* key : {TOKEN_STRING, TOKEN_REFRESH}) {
        // Skips keys with nothing to move, so after a migration later starts go straight to the
        // secret store.
        if (!engine::Prefs::HasKey(key) || engine::SecretStore::IsSealed(key)) continue;
        std::string plain = engine::Prefs::GetString(key);
        engine::Prefs::DeleteKey(key);
        changed = true;
        if (plain.empty()) continue;
        // The plain copy is already deleted here, even if sealing fails. The access token is then
        // still returned for this run from migratedAccess.
        if (!engine::SecretStore::Set(key, plain))
            engine::Log::Warning(std::string("[CorvaneSDK] could not seal ") + key);
        if (key == std::string_view(TOKEN_STRING)) migratedAccess = plain;
    }
    if (changed) engine::Prefs::Save();
    if (!migratedAccess.empty()) return migratedAccess;
    return engine::SecretStore::Get(TOKEN_STRING).value_or("");
}

// Stores only; accessToken in memory is left to the caller. The expiry is saved as received, and
// isAccessTokenNotExpired() can read it back only in the dd/MM/yyyy HH:mm:ss form.
void CorvaneSDK::StoreTokens(const TokenResult& tokens) {
    if (!engine::SecretStore::Set(TOKEN_STRING, tokens.accessToken) ||
        !engine::SecretStore::Set(TOKEN_REFRESH, tokens.refreshToken))
        engine::Log::Warning("[CorvaneSDK] the session tokens could not be stored");
    engine::Prefs::SetString(TOKEN_EXPIRE, tokens.expireDate);
    engine::Prefs::Save();
}

// Emptying accessToken is enough to make isAccessTokenValid() answer false, whatever expiry is
// still stored.
void CorvaneSDK::ClearToken() {
    isAuthenticated_ = false;
    accessToken.clear();
    engine::SecretStore::Delete(TOKEN_STRING);
    engine::Prefs::Save();
}

// Reads the stored id, which survives a restart, whereas the gameDataID field starts empty in
// Awake(). StoreGameDataID() sets both.
std::string CorvaneSDK::GameDataID() const {
    return engine::Prefs::GetString(GAME_DATA_STRING, "");
}

void CorvaneSDK::StoreGameDataID(const std::string& id) {
    gameDataID = id;
    engine::Prefs::SetString(GAME_DATA_STRING, id);
    engine::Prefs::Save();
}

void CorvaneSDK::Setup(const std::string& id) {
    gameInfoID = id;
}

// ---------------------------------------------------------------- small helpers

bool CorvaneSDK::CheckResult(int responseCode) {
    return responseCode == 200 || responseCode == 201 || responseCode == 202;
}

std::string CorvaneSDK::GetTimestamp(const DateTime& t) {
    char buf[32];
    // The last four digits are ten-thousandths of a second, hence the factor 10: 2024-03-05
    // 08:09:10.007 gives "202403050809100070".
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%04d", t.year(), t.month(), t.day(),
                  t.hour(), t.minute(), t.second(), t.millisecond() * 10);
    return buf;
}

// Adds the device time passed since the last sync to the server time noted then. With server 12:05
// and device 12:00 at the sync, a device time of 12:10 gives 12:15. Both fields must be set
// together, or the offset is wrong.
DateTime CorvaneSDK::ServerClockEstimate() const {
    return curservertime.AddMilliseconds(NowUtc().readingMs - curlocaltime.readingMs);
}

bool CorvaneSDK::IsAllowedServerUrl(std::string_view url) {
    return engine::net::IsSecureOrAllowedLoopback(url);
}

// The key from the loaded configuration wins; the built-in setting serves until then, or when the
// configuration has an empty one.
std::string CorvaneSDK::GameKey() const {
    if (GameConfigs::configLoaded && !GameConfigs::gameKey.empty()) return GameConfigs::gameKey;
    return AppSettings::Get("gameKey").value_or("");
}

std::string CorvaneSDK::CurrentLanguage() const {
    return GameConfigs::ROMLanguageCode();
}

bool CorvaneSDK::CurrentCheat() const {
    return cheatEnabledSource ? cheatEnabledSource() : false;
}

std::string CorvaneSDK::LabelLanguage(const std::string& given) const {
    return labelUploadsWithArguments ? given : CurrentLanguage();
}

bool CorvaneSDK::LabelCheat(std::optional<bool> given) const {
    // `given` is tested for presence, not for its value, so a passed false is used as false and
    // does not fall back to the session's flag.
    return labelUploadsWithArguments && given ? *given : CurrentCheat();
}

// ---------------------------------------------------------------- requests

HttpRequest CorvaneSDK::Request(HttpRequest::Method method, std::string url,
                                std::vector<FormField> form, unsigned headers,
                                const char* methodOverride) const {
    // A GET ignores `form`, so its parameters have to be in the address already.
    HttpRequest r = method == HttpRequest::Method::Get
                        ? HttpRequest::Get(std::move(url))
                        : HttpRequest::PostForm(std::move(url), std::move(form));
    if (methodOverride) r.Header("X-HTTP-Method-Override", methodOverride);
    // The token is copied into the header now; a request built before a login or ClearToken()
    // keeps the old one.
    if (headers & kAuthHeader) r.Header("X-Authorization", "Bearer " + accessToken);
    if (headers & kGameHeader) r.Header("X-Game", GameKey());
    r.Timeout(requestTimeoutSeconds);
    // Also on redirects: the backend speaks https only.
    r.httpsOnly = true;
    return r;
}

HttpRequest CorvaneSDK::ApiGet(const std::string& path, unsigned headers) const {
    return Request(HttpRequest::Method::Get, BASE_CLOUD_URL + path, {}, headers);
}

HttpRequest CorvaneSDK::ApiPost(const std::string& path, std::vector<FormField> form,
                                unsigned headers, const char* methodOverride) const {
    return Request(HttpRequest::Method::Post, BASE_CLOUD_URL + path, std::move(form), headers,
                   methodOverride);
}

// `x` must stay alive until the reply is in, because the callback writes through a reference to
// it. The routines here keep it as a local, which lives in the coroutine frame across the wait.
void CorvaneSDK::Send(Exchange& x, HttpRequest request) {
    x.done = false;
    // Setting `done` at once lets the waiting routine carry on to its normal failure handling
    // instead of waiting for a reply that cannot come.
    if (!http_) {
        x.response.error = "no network client";
        x.done = true;
    } else {
        x.handle = http_->SendScoped(std::move(request), [&x](const HttpResponse& r) {
            x.response = r;
            x.done = true;
        });
    }
}

// Takes its arguments by value because it outlives the call that started it. `onSuccess` must hold
// a function, as it is called unchecked, while `failed` may be empty.
engine::Routine CorvaneSDK::EnvelopeIE(HttpRequest request, int32_t transportCode, bool only200,
                                       EnvelopeReader onSuccess, OnFailed failed) {
    Exchange x;
    Send(x, std::move(request));
    co_await AwaitDone{&x.done};
    replies::Envelope envelope;
    if (auto f = ReadReply(x.response, transportCode, only200, envelope)) {
        if (failed) failed(f->code, f->message);
        co_return;
    }
    // A reader that returns true has already called the success callback, and one that returns
    // false must not have, or the caller would be answered twice.
    if (!onSuccess(envelope) && failed) failed(ERR_EXCEPTION, MSG_INVALID_REPLY);
}

void CorvaneSDK::StartEnvelope(HttpRequest request, int32_t transportCode, bool only200,
                               EnvelopeReader onSuccess, OnFailed failed) {
    StartCoroutine(EnvelopeIE(std::move(request), transportCode, only200, std::move(onSuccess),
                              std::move(failed)));
}

// ---------------------------------------------------------------- server time and token tests

void CorvaneSDK::GetServerTime(OnSucceed<bool> cb) {
    StartCoroutine(GetServerTimeIE(std::move(cb)));
}

engine::Routine CorvaneSDK::GetServerTimeIE(OnSucceed<bool> cb) {
    std::vector<FormField> form{FormField{std::string("T"), std::string("PD")}};
    Exchange x;
    Send(x, ApiPost("common/time", std::move(form), kNoHeaders));
    co_await AwaitDone{&x.done};
    // Both clocks are first set to the device time at the reply. If the request fails or any
    // reading step below finds nothing, the offset stays zero and the estimate falls back to the
    // device clock.
    DateTime now = NowUtc();
    curlocaltime = now;
    curservertime = now;
    if (!x.response.failed()) {
        auto envelope = replies::ReadEnvelope(x.response.body);
        if (envelope && CheckResult(envelope->status))
            if (auto tokens = replies::ReadTokenResult(envelope->data))
                if (auto ms = ParseInt64(tokens->time))
                    curservertime = MyTime::GetTimeSinceUnixEpoch(*ms);
    }
    // Called without a callback, so this only compares the dates and does not start another time
    // request.
    if (cb) cb(isAccessTokenNotExpired());
}

bool CorvaneSDK::isAccessTokenNotExpired(OnSucceed<bool> cb) {
    std::optional<DateTime> stored;
    if (engine::Prefs::HasKey(TOKEN_EXPIRE))
        stored = ParseBackendDate(engine::Prefs::GetString(TOKEN_EXPIRE));
    // An unreadable expiry leaves the current time in expireDate, which could pass the comparison
    // below; that is why the result also requires `stored`. An expiry equal to the estimate still
    // counts as valid.
    expireDate = stored ? *stored : NowUtc();
    // No readable expiry: expired.
    bool notExpired = stored && expireDate.readingMs >= ServerClockEstimate().readingMs;
    if (cb) {
        if (NetworkManager::IsConnect())
            GetServerTime(std::move(cb));
        else
            cb(notExpired);  // offline: the local answer, so a caller never waits forever
    }
    // This is the answer by the clock known now; when a callback was given and the device is
    // online, the later answer can differ.
    return notExpired;
}

// Without a callback the return value is the answer. With one, the return is true in every case
// and only the callback tells whether the token is valid; an empty token is answered at once,
// without a time request.
bool CorvaneSDK::isAccessTokenValid(OnSucceed<bool> cb) {
    if (!cb) return !accessToken.empty() && isAccessTokenNotExpired();
    if (accessToken.empty())
        cb(false);
    else
        isAccessTokenNotExpired(std::move(cb));
    return true;
}
