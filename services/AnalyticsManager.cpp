/*
 * Collects the game's events and passes them to two services, while tracking play sessions across
 * runs. _AddIntoFirebase gathers events in a list that goes out in batches, by number or after a
 * delay; _SendToAppsFlyer sends at once, or queues until Init has finished. Update drives all the
 * timers: the session's phases, the delayed flush and the queue left from before Init. Session
 * start, pause and end times live in Prefs as text, so that DoStart can close a session which
 * expired while the app was away. Times are in milliseconds.
 */
#include "services/AnalyticsManager.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputDevice.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "framework/MyTime.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/AttributionSdk.h"
#include "services/FirebaseManager.h"
#include "services/ServiceSettings.h"

namespace sdk = platform::sdk;

namespace {

// The enum value is the index into each of these tables, so entries must keep the order of their
// enum; inserting one in the middle renames all that follow.
constexpr const char* kEventNames[] = {
    "app_reopen",
    "game_update",
    "session_length",
    "saves_used",
    "session_with_connectivity",
    "session_without_connectivity",
    "emu_boot",
    "pause_start",
    "pause_duration",
    "ad_init",
    "ad_complete",
    "ad_request",
    "ad_impression",
    "leaderboard",
    "first_open",
    "user_engagement",
    "session_start",
    "app_update",
    "app_remove",
    "os_update",
    "app_clear_data",
    "app_exception",
    "notification_foreground",
    "notification_receive",
    "notification_open",
    "dynamic_link_firt_open",
    "dynamic_link_app_open",
    "dynamic_link_app_update",
    "age_gate",
    "ad_banner_clicked",
    "ad_interstitial_clicked",
    "ad_native_clicked",
};
constexpr const char* kParamNames[] = {
    "ses_id", "timestamp",         "age",         "sec_since_startup", "num_sec",
    "type",   "with_connectivity", "app_version", "num_save"};
constexpr const char* kPropertyNames[] = {
    "App_Version", "Device_Model", "Gender",  "Age",       "Interests", "New",
    "Established", "OS_Version",   "user_id", "fcm_token", "soft_ver",  "sex"};
constexpr const char* kAdTypeNames[] = {"banner", "interstitial", "native", "incent"};
constexpr const char* kLocationNames[] = {"mainMenu", "adImpression", "saveSlot",
                                          "loadSlot", "rewind",       "startNewGame"};

// The array's length is deduced, so a table can grow without a separate count. A value past the
// end gives "", and so does a negative one, which becomes a huge size_t.
template <size_t N, class E>
std::string Lookup(const char* const (&names)[N], E value) {
    const auto i = static_cast<size_t>(value);
    return i < N ? names[i] : "";
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string P(AnalyticsManager::EParam p) {
    return AnalyticsManager::NameOf(p);
}

// The current time as decimal text, since event parameters and stored times are both strings.
std::string Now() {
    return std::to_string(MyTime::CurrentUnixTime());
}

}  // namespace

// The attribution service's conversion callbacks: they only write to its own log.
class AnalyticsManager::ConversionListener : public sdk::IAttributionConversionListener {
public:
    // Joins in key order, as std::map iterates: {b:2, a:1} gives "a=1, b=2", and an empty map
    // gives "".
    static std::string Join(const std::map<std::string, std::string>& data) {
        std::string out;
        for (const auto& [k, v] : data) out += (out.empty() ? "" : ", ") + k + "=" + v;
        return out;
    }
    void onConversionDataSuccess(const std::map<std::string, std::string>& data) override {
        sdk::AttributionSdk::WriteSdkLog("onConversionDataSuccess " + Join(data));
    }
    void onConversionDataFail(const std::string& error) override {
        sdk::AttributionSdk::WriteSdkLog("onConversionDataFail " + error);
    }
    void onAppOpenAttribution(const std::map<std::string, std::string>& data) override {
        sdk::AttributionSdk::WriteSdkLog("onAppOpenAttribution " + Join(data));
    }
    void onAppOpenAttributionFailure(const std::string& error) override {
        sdk::AttributionSdk::WriteSdkLog("onAppOpenAttributionFailure " + error);
    }
};

std::string AnalyticsManager::NameOf(EParam param) {
    return Lookup(kParamNames, param);
}
std::string AnalyticsManager::NameOf(EProperty property) {
    return Lookup(kPropertyNames, property);
}
std::string AnalyticsManager::NameOf(EAdType type) {
    return Lookup(kAdTypeNames, type);
}
std::string AnalyticsManager::NameOf(AdLocation location) {
    return Lookup(kLocationNames, location);
}
std::string AnalyticsManager::NameOf(EEvent event) {
    return Lookup(kEventNames, event);
}

int AnalyticsManager::CacheCountAppOpen() {
    return AnalyticsCounters::AppOpenCount();
}

void AnalyticsManager::CountSave() {
    AnalyticsCounters::CountSave();
}

void AnalyticsManager::Awake() {
    CorvaneMonoSingleton::Awake();
    // Only the singleton registers itself as the receiver of reports; a duplicate instance must
    // not replace it.
    if (instance() == this) Installed<IAnalyticsReports>::Set(this, this);
}

void AnalyticsManager::OnDestroy() {
    Installed<IAnalyticsReports>::Clear(this);
}

// ---------------------------------------------------------------- start

void AnalyticsManager::Init() {
    // The state is -1 before Init, 1 while it runs and 0 once events may go out. Any value but -1
    // means Init was already called, so the attribution service is started at most once per
    // manager.
    if (_appflyerInitState != -1) return;
    _appflyerInitState = 1;
    engine::Log::Info("[AnalyticsManager] starting the attribution service");
    ServiceSettings::ConfigureCollector();
    // Kept for the whole run: the advertising identifier below and the user id in
    // OnUpdtaeUserProperties both follow this snapshot, even if the setting changes later.
    anonymousAtStart_ = GameConfigs::IsAnonymousTracking();
    if (auto key = ServiceSettings::AttributionDevKey()) {
        conversionListener_ = std::make_shared<ConversionListener>();
        sdk::AttributionSdk::SetDebugLog(false);
        sdk::AttributionSdk::Init(*key, "", conversionListener_);
        sdk::AttributionSdk::SetRequestResponseHandler([](int status, const std::string& what) {
            engine::Log::Info("[AnalyticsManager] attribution request answered " +
                              std::to_string(status) + " " + what);
        });
        sdk::AttributionSdk::SetInAppResponseHandler([](int status, const std::string& what) {
            engine::Log::Info("[AnalyticsManager] attribution event answered " +
                              std::to_string(status) + " " + what);
        });
        // Must come before Start, so that the choice about the identifier already holds when the
        // service begins to work.
        sdk::AttributionSdk::SetDisableAdvertisingIdentifier(*anonymousAtStart_);
        sdk::AttributionSdk::Start();
        attributionOn_ = true;
    }
    // Reached without a key as well, so the queue still drains; attributionOn_ then stays false
    // and _SendToAppsFlyer only logs the events.
    _appflyerInitState = 0;
    engine::Log::Info("[AnalyticsManager] attribution " + sdk::AttributionSdk::GetSdkVersion() +
                      ", crash reporting 9.1.0-standin");
    // Started after the state is 0, so the session events sent from DoStart go straight out
    // instead of being queued.
    StartCoroutine(DoStart());
}

engine::Routine AnalyticsManager::DoStart() {
    const int64_t start = StoredTime(kSessionStartPref);
    const int64_t pause = StoredTime(kSessionPausePref);
    const int64_t end = StoredTime(kSessionEndPref);
    // All three times must be stored and the end must have passed. With start 1000, pause 5000,
    // end 9000 and now 20000, the old session is closed at 5000 and a new one starts at 20000;
    // with now 8000 the session goes on from 1000.
    if (start > 0 && pause > 0 && end > 0 && end < MyTime::CurrentUnixTime()) {
        // The previous run's session expired while the app was away.
        SessionEnd(pause);
        // Must follow SessionEnd, which still reads the old start, id and save count from Prefs;
        // SessionStart overwrites them.
        SessionStart();
    } else {
        // Continues the stored session; a start of 0, as on a first run, makes SessionStart use
        // the current time.
        SessionStart(start);
    }
    while (!MessagingAvailable()) co_await engine::NextFrame();
    // Waits for messaging first, because it ends by updating user properties and queues events for
    // the same service.
    AppReOpen();
}

void AnalyticsManager::AppReOpen() {
    const int opens = engine::Prefs::GetInt(kAppOpenPref, 0);
    // The first launch only sets the count to 1: no event, no stored version. The second sends
    // app_reopen and stores the version, so game_update can first appear on the third.
    if (opens == 0) {
        engine::Prefs::SetInt(kAppOpenPref, 1);
        return;
    }
    _AddIntoFirebase(EEvent::app_reopen, {{P(EParam::timestamp), Now()}});
    engine::Prefs::SetInt(kAppOpenPref, opens + 1);
    const std::string version = engine::Application::version();
    const std::string last = engine::Prefs::GetString(kLastVersionPref, "");
    if (!last.empty() && last != version)
        _AddIntoFirebase(EEvent::game_update, {{P(EParam::app_version), version}});
    // Written after the comparison above, which needs the version of the earlier run.
    engine::Prefs::SetString(kLastVersionPref, version);
    UpdateUserProperties(std::nullopt, std::nullopt);
}

// ---------------------------------------------------------------- per frame

void AnalyticsManager::Update() {
    if (_appflyerInitState == -1) return;
    const int64_t now = MyTime::CurrentUnixTime();
    // One phase is handled per frame, in a fixed order: the minimum duration, then the end of the
    // session, then the wait for the next one. A target that is not positive is switched off, so
    // while the minimum runs the end is not checked.
    if (mSessionTargetMinTime > 0) {
        if (mSessionTargetMinTime < now) mSessionTargetMinTime = -1;
    } else if (mSessionTargetEndTime > 0) {
        // Read before the deadline is tested, so a press in the very frame in which the session
        // would expire extends it instead.
        if (PrimaryPointerPressedThisFrame()) _CalculateSessionEndTime();
        if (mSessionTargetEndTime < now) SessionEnd();
    } else if (mSessionTargetNewTime > 0 && mSessionTargetNewTime < now) {
        SessionStart();
    }
    // If the flush is refused, its target time stays set and this tries again on the next frame.
    if (mFlushTargetTime > 0 && mFlushTargetTime < now && MessagingAvailable())
        _FlushFirebaseEvents();
    // Sends one queued event per frame, oldest first, which spreads a long queue over several
    // frames.
    if (_appflyerInitState == 0 && !_listPendingEvents.empty()) {
        // Moved into a local pair first, because the erase below destroys the list's element.
        auto [name, data] = std::move(_listPendingEvents.front());
        _listPendingEvents.erase(_listPendingEvents.begin());
        _SendToAppsFlyer(name, std::move(data));
    }
}

void AnalyticsManager::OnApplicationPause(bool paused) {
    if (!paused) return;
    // DoStart uses this as the end of the session if the app does not come back in time. It is
    // written only while a session is open, that is, while the stored start is not 0.
    if (StoredTime(kSessionStartPref) > 0) engine::Prefs::SetString(kSessionPausePref, Now());
    // Flushed now because the system may end a paused app before the delayed flush is due.
    if (MessagingAvailable()) _FlushFirebaseEvents();
}

bool AnalyticsManager::PrimaryPointerPressedThisFrame() {
    // Either device may be absent, so both pointers are tested; the mouse counts only when there
    // was no touch press.
    if (auto* touch = engine::Touchscreen::current(); touch && touch->press().wasPressedThisFrame())
        return true;
    auto* mouse = engine::Mouse::current();
    return mouse && mouse->leftButton().wasPressedThisFrame();
}

bool AnalyticsManager::MessagingAvailable() {
    auto* fb = FirebaseManager::instance();
    return fb && fb->Status() == FirebaseManager::DependencyStatus::Available;
}

// ---------------------------------------------------------------- pipelines

void AnalyticsManager::_AddIntoFirebase(EEvent type, Params data) {
    // Only queues the event. A full list is flushed at once; otherwise the deadline is set anew,
    // so the delay counts from the latest event, not the first.
    mListEvent.push_back({type, std::move(data)});
    if (static_cast<int>(mListEvent.size()) >= EVENT_FLUSH_NUMBER)
        _FlushFirebaseEvents();
    else
        mFlushTargetTime = MyTime::CurrentUnixTime() + EVENT_FLUSH_TIME;
    // An event counts as activity and pushes back the end of an open session.
    if (mSessionTargetEndTime > 0) _CalculateSessionEndTime();
}

// Sends the whole list or nothing. When collection is not allowed or a needed manager is not
// ready, the events and the deadline stay as they are for a later attempt.
void AnalyticsManager::_FlushFirebaseEvents() {
    auto* fb = FirebaseManager::instance();
    if (!GameConfigs::CanCollectData() || !GameManager::instance() || !fb || !fb->isFBinit ||
        fb->Status() != FirebaseManager::DependencyStatus::Available)
        return;
    const std::string name = "firebase-" + engine::Application::productName();
    for (const Event& e : mListEvent) {
        if (e.Data.empty()) {
            sdk::AnalyticsSdk::LogEvent(name);
            continue;
        }
        // The ordered variant keeps the parameters in the order they were added; a repeated key
        // keeps its first place and takes the last value.
        nlohmann::ordered_json members = nlohmann::ordered_json::object();
        for (const auto& [k, v] : e.Data) members[k] = v;
        // All events share one name, and the type goes along in lower case. The dump is compact,
        // and its replace handler substitutes invalid UTF-8, where the default handler would
        // throw.
        sdk::AnalyticsSdk::LogEvent(
            name, Lower(NameOf(e.Type)),
            members.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
    mListEvent.clear();
    mFlushTargetTime = -1;
}

// Before the state is 0 the event waits in the list with its name unchanged; lower-casing happens
// on sending. Update drains the list only in state 0, so a drained event cannot be queued again.
void AnalyticsManager::_SendToAppsFlyer(const std::string& eventName, Params data) {
    if (_appflyerInitState != 0) {
        _listPendingEvents.emplace_back(eventName, std::move(data));
        return;
    }
    const std::string name = Lower(eventName);
    engine::Log::Info("[AnalyticsManager] attribution event " + name);
    if (attributionOn_) sdk::AttributionSdk::SendEvent(name, data);
}

// ---------------------------------------------------------------- sessions

std::string AnalyticsManager::SessionId() {
    // SessionEnd leaves the id in place, so events reported between two sessions still carry the
    // id of the one that ended.
    return engine::Prefs::GetString(kSessionIdPref, "");
}

// Times are stored as text because a Unix time in milliseconds does not fit a 32-bit int. The
// whole text must be a number: "", "12x" and a value too large for int64_t all give 0, which
// callers treat as not set.
int64_t AnalyticsManager::StoredTime(const char* key) {
    const std::string text = engine::Prefs::GetString(key, "0");
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() ? value : 0;
}

// A positive forcedStart keeps an earlier start for the id and the length, while the timers below
// always run from now. With an open count of 3 and start 1700000000000 the id is
// "ses3_1700000000000".
void AnalyticsManager::SessionStart(int64_t forcedStart) {
    const int64_t now = MyTime::CurrentUnixTime();
    const int64_t start = forcedStart > 0 ? forcedStart : now;
    engine::Prefs::SetString(
        kSessionIdPref, "ses" + std::to_string(CacheCountAppOpen()) + "_" + std::to_string(start));
    mSessionTargetMinTime = now + SESSION_MIN_DURATION;
    mSessionTargetEndTime = now + SESSION_TIMEOUT_DURATION;
    mSessionTargetNewTime = -1;
    engine::Prefs::SetString(kSessionStartPref, std::to_string(start));
    engine::Prefs::SetString(kSessionEndPref, std::to_string(mSessionTargetEndTime));
    engine::Prefs::SetInt(kSessionSavePref, 0);
}

void AnalyticsManager::SessionEnd(int64_t forcedEnd) {
    const int64_t now = MyTime::CurrentUnixTime();
    const int64_t end = forcedEnd > 0 ? forcedEnd : now;
    const int64_t start = StoredTime(kSessionStartPref);
    // An end before the start, as after the clock was set back, reports nothing. Returning early
    // here or below leaves the timers and stored times untouched, so Update calls again on the
    // next frame.
    if (end < start || end < 0 || start < 0) return;
    // A forced end skips this test, so DoStart can close even a very short session of the previous
    // run.
    if (forcedEnd <= 0 && end - start < SESSION_MIN_DURATION) return;
    const std::string id = SessionId();
    // Whole seconds, rounded down: start 1000 and end 61500 give 60.
    Params length{{P(EParam::ses_id), id},
                  {P(EParam::num_sec), std::to_string((end - start) / 1000)}};
    _AddIntoFirebase(EEvent::session_length, length);
    _SendToAppsFlyer(NameOf(EEvent::session_length), length);
    engine::Prefs::SetString(kSessionStartPref, "0");
    engine::Prefs::SetString(kSessionEndPref, "0");
    // Cleared only after the event above is queued, since _AddIntoFirebase moves an end time that
    // is still positive.
    mSessionTargetMinTime = mSessionTargetEndTime = -1;
    // Counted from now, not from a forced end; DoStart's own SessionStart switches this off again.
    mSessionTargetNewTime = now + SESSION_NEXT_DELAY;
    _SendToAppsFlyer(
        NameOf(EEvent::saves_used),
        {{P(EParam::ses_id), id},
         {P(EParam::num_save), std::to_string(engine::Prefs::GetInt(kSessionSavePref, 0))}});
    // Reset only after saves_used has read the count.
    engine::Prefs::SetInt(kSessionSavePref, 0);
}

// The session lasts at most until TomorrowUnixTime: with 10 minutes left until then and a longer
// timeout, the end is 10 minutes away. Only the member changes; the stored end stays as
// SessionStart wrote it.
void AnalyticsManager::_CalculateSessionEndTime() {
    const int64_t now = MyTime::CurrentUnixTime();
    mSessionTargetEndTime =
        now + std::min<int64_t>(SESSION_TIMEOUT_DURATION, MyTime::TomorrowUnixTime() - now);
}

// Lets input other than a pointer press keep the session alive; it does nothing when no session is
// open.
void AnalyticsManager::OnPlayerAction() {
    if (mSessionTargetEndTime > 0) _CalculateSessionEndTime();
}

void AnalyticsManager::OnInternetConnectChanged(bool isConnect) {
    Params data{{P(EParam::ses_id), SessionId()}};
    if (!isConnect) {
        // The loss is only remembered, with the session id of that moment, and sent once the
        // connection is back. A second loss before then replaces the first, so one event is sent.
        trackdisconnect = [this, data] {
            _SendToAppsFlyer(NameOf(EEvent::session_without_connectivity), data);
        };
        return;
    }
    if (trackdisconnect) {
        // Moved out and cleared before the call, as a moved-from std::function has no specified
        // content and could be sent again.
        auto pending = std::move(trackdisconnect);
        trackdisconnect = nullptr;
        pending();
    }
    _SendToAppsFlyer(NameOf(EEvent::session_with_connectivity), std::move(data));
}

// ---------------------------------------------------------------- user properties

engine::Routine AnalyticsManager::OnUpdtaeUserProperties(std::optional<std::string> userID,
                                                         std::optional<std::string> gender) {
    while (!MessagingAvailable()) co_await engine::NextFrame();
    // Fetched after the wait, which may span many frames, so the token is the current one.
    auto* fb = FirebaseManager::instance();
    sdk::AnalyticsSdk::SetUserProperty(NameOf(EProperty::soft_ver), engine::Application::version());
    sdk::AnalyticsSdk::SetUserProperty(NameOf(EProperty::fcm_token), fb ? fb->Token() : "");
    // No user id goes with anonymous tracking.
    if (userID && !anonymousAtStart_.value_or(GameConfigs::IsAnonymousTracking()))
        sdk::AnalyticsSdk::SetUserProperty(NameOf(EProperty::user_id), *userID);
    if (gender) sdk::AnalyticsSdk::SetUserProperty(NameOf(EProperty::sex), *gender);
}

void AnalyticsManager::UpdateUserProperties(std::optional<std::string> userID,
                                            std::optional<std::string> gender) {
    // The coroutine owns its arguments, since the caller's strings may be gone by the time
    // messaging is available. An empty optional leaves that property unchanged.
    StartCoroutine(OnUpdtaeUserProperties(std::move(userID), std::move(gender)));
}

void AnalyticsManager::UpdateUserProperties(const std::string& userID) {
    UpdateUserProperties(std::optional<std::string>(userID), std::nullopt);
}

// ---------------------------------------------------------------- reporting operations

void AnalyticsManager::EmulationBoot() {
    // Reported at most once per manager. The startup time is cut to whole seconds: 12.9 becomes
    // "12".
    if (mIsEmulationBooted) return;
    mIsEmulationBooted = true;
    Params data{{P(EParam::sec_since_startup),
                 std::to_string(static_cast<int64_t>(engine::Time::realtimeSinceStartup()))}};
    _AddIntoFirebase(EEvent::emu_boot, data);
    _SendToAppsFlyer(NameOf(EEvent::emu_boot), data);
}

void AnalyticsManager::PauseMenuOpen() {
    // Read once, so the event's timestamp and the start used by PauseMenuClose are the same.
    const int64_t now = MyTime::CurrentUnixTime();
    Params data{{P(EParam::ses_id), SessionId()}, {P(EParam::timestamp), std::to_string(now)}};
    _AddIntoFirebase(EEvent::pause_start, data);
    _SendToAppsFlyer(NameOf(EEvent::pause_start), data);
    mPauseMenuOpenTime = now;
}

void AnalyticsManager::PauseMenuClose() {
    // A negative time means no pause is open, so a close without an open, or a second close, is
    // ignored. A pause of 5400 ms is reported as 5 seconds.
    if (mPauseMenuOpenTime < 0) return;
    const int64_t now = MyTime::CurrentUnixTime();
    Params data{{P(EParam::ses_id), SessionId()},
                {P(EParam::timestamp), std::to_string(now)},
                {P(EParam::num_sec), std::to_string((now - mPauseMenuOpenTime) / 1000)}};
    _AddIntoFirebase(EEvent::pause_duration, data);
    _SendToAppsFlyer(NameOf(EEvent::pause_duration), data);
    mPauseMenuOpenTime = -1;
}

void AnalyticsManager::AdInitialize() {
    // AdsManager calls this without waiting for the network's answer, so it marks the start of the
    // set-up, not its success.
    if (mIsAdInit) return;
    mIsAdInit = true;
    _AddIntoFirebase(EEvent::ad_init, {});
}

void AnalyticsManager::AdComplete() {
    if (mIsAdInitCompleted) return;
    mIsAdInitCompleted = true;
    _AddIntoFirebase(EEvent::ad_complete, {});
}

void AnalyticsManager::AdRequest(EAdType type) {
    Params data{{P(EParam::ses_id), SessionId()},
                {P(EParam::timestamp), Now()},
                {P(EParam::type), NameOf(type)}};
    // The parameters are passed by copy here because the attribution call below needs them too.
    _AddIntoFirebase(EEvent::ad_request, data);
    _SendToAppsFlyer(NameOf(EEvent::ad_request), data);
}

// One impression becomes three events: ad_impression in the batched list, then ad_view and
// sd_content_view_end for the attribution service. The ad id is left empty.
void AnalyticsManager::AdImpression(EAdType type) {
    _AddIntoFirebase(EEvent::ad_impression, {{P(EParam::ses_id), SessionId()},
                                             {P(EParam::timestamp), Now()},
                                             {P(EParam::type), NameOf(type)}});
    sendAppsFlyerAdViewEvent("successful_view", "launch_game", "", NameOf(type),
                             NameOf(AdLocation::adImpression));
    sendAppsFlyerContentViewEndEvent(NameOf(type), NameOf(AdLocation::adImpression));
}

// All five parameters are strings, so the compiler does not catch a swapped pair; the order here
// differs from that of the event's fields.
void AnalyticsManager::sendAppsFlyerAdViewEvent(const std::string& view_complete,
                                                const std::string& content_type,
                                                const std::string& ad_id,
                                                const std::string& ad_Type,
                                                const std::string& ad_Location) {
    _SendToAppsFlyer("ad_view", {{"adLocation", ad_Location},
                                 {"af_ad_type", ad_Type},
                                 {"view_complete", view_complete},
                                 {"content_type", content_type},
                                 {"ad_id", ad_id}});
}

void AnalyticsManager::sendAppsFlyerContentViewEndEvent(const std::string& ad_Type,
                                                        const std::string& ad_Location) {
    _SendToAppsFlyer("sd_content_view_end", {{"adLocation", ad_Location}, {"af_ad_type", ad_Type}});
}

void AnalyticsManager::sendAppsFlyerAdClickEvent(const std::string& ad_id) {
    _SendToAppsFlyer("ad_cpp_click", {{"source", GameConfigs::gameName}, {"ad_id", ad_id}});
}

void AnalyticsManager::SendRewindEvent(const std::string& rewindStatus) {
    _SendToAppsFlyer("rewind", {{"rewind_status", rewindStatus}});
}

// Goes only to the batched list, not to the attribution service.
void AnalyticsManager::LeaderboardOpen() {
    _AddIntoFirebase(EEvent::leaderboard,
                     {{P(EParam::ses_id), SessionId()}, {P(EParam::timestamp), Now()}});
}

void AnalyticsManager::SendATTtrackingEvent(const std::string& status) {
    _SendToAppsFlyer("att_status", {{"status", status}});
}

void AnalyticsManager::SendFirstSeenEvent(bool value, const std::string& status) {
    Params data{{"value", value ? "true" : "false"}};
    // The status is left out when empty: (true, "") sends only value "true".
    if (!status.empty()) data.emplace_back("status", status);
    _SendToAppsFlyer("first_seen_att", std::move(data));
}
